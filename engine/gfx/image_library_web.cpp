// The page's picture loader: stb's decoders (Debian's libstb-dev headers, compiled into the page) behind
// SDL_image's own three functions, so texture.cpp and the screenshot code read the same either way. Only
// PNG, JPEG and GIF (its first frame) are decoded: the feed's pictures, and screenshots are PNG.
#include "engine/gfx/image_library.h"

#include <cstring>
#include <vector>

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
// Outside input: nothing larger is even tried (the caller's budget is far smaller).
#define STBI_MAX_DIMENSIONS 8192
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine {
namespace {

// Every byte of the stream, closing it when asked to; empty when it cannot be read.
std::vector<unsigned char> ReadAll(SDL_RWops* stream, int closeStream) {
    std::vector<unsigned char> bytes;
    if (stream == nullptr) return bytes;
    const Sint64 size = SDL_RWsize(stream);
    if (size > 0 && size < (Sint64{1} << 30)) {
        bytes.resize(static_cast<std::size_t>(size));
        if (SDL_RWread(stream, bytes.data(), 1, bytes.size()) != bytes.size()) bytes.clear();
    }
    if (closeStream != 0) SDL_RWclose(stream);
    return bytes;
}

SDL_Surface* Decode(SDL_RWops* stream, int closeStream) {
    const std::vector<unsigned char> bytes = ReadAll(stream, closeStream);
    if (bytes.empty()) {
        SDL_SetError("the picture could not be read");
        return nullptr;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        SDL_SetError("not a picture the page can decode (%s)", stbi_failure_reason());
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface != nullptr) {
        for (int row = 0; row < height; ++row) {
            std::memcpy(static_cast<unsigned char*>(surface->pixels) + row * surface->pitch,
                        pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(width) * 4,
                        static_cast<std::size_t>(width) * 4);
        }
    }
    stbi_image_free(pixels);
    return surface;
}

SDL_Surface* LoadRw(SDL_RWops* stream, int closeStream) { return Decode(stream, closeStream); }

SDL_Surface* LoadTypedRw(SDL_RWops* stream, int closeStream, const char*) { return Decode(stream, closeStream); }

void WriteToStream(void* context, void* data, int size) {
    SDL_RWwrite(static_cast<SDL_RWops*>(context), data, 1, static_cast<std::size_t>(size));
}

int SavePngRw(SDL_Surface* surface, SDL_RWops* stream, int closeStream) {
    int result = -1;
    if (surface != nullptr && stream != nullptr) {
        if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0)) {
            result = stbi_write_png_to_func(WriteToStream, stream, rgba->w, rgba->h, 4, rgba->pixels, rgba->pitch) != 0
                         ? 0
                         : -1;
            SDL_FreeSurface(rgba);
        }
    }
    if (result != 0) SDL_SetError("the picture could not be written as PNG");
    if (closeStream != 0 && stream != nullptr) SDL_RWclose(stream);
    return result;
}

}  // namespace

const ImageLibrary* ImageLibrary::Get(std::string&) {
    static const ImageLibrary library{LoadRw, LoadTypedRw, SavePngRw};
    return &library;
}

}  // namespace engine

// The page's GIFs go through stb's decoder (compiled in by image_library_web.cpp), first frame only. The
// caller has measured every frame against its budget already; the decoded size is checked once more.
#include "engine/gfx/gif_decoder.h"

#include <cstring>

#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace engine {

std::optional<GifFrame> DecodeFirstGifFrame(std::span<const std::byte> bytes, int maxSide, std::int64_t maxPixels,
                                            std::string& error) {
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        error = std::string("damaged GIF (") + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    if (width > maxSide || height > maxSide || std::int64_t{width} * height > maxPixels) {
        stbi_image_free(pixels);
        error = "picture too large (" + std::to_string(width) + "x" + std::to_string(height) + ")";
        return std::nullopt;
    }
    GifFrame frame;
    frame.width = width;
    frame.height = height;
    frame.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(pixels);
    return frame;
}

}  // namespace engine

// SDL_image, opened on the first picture decoded or saved: a start does not load
// it and the picture formats it brings (TIFF, WebP, JPEG...) before a frame is up.
#pragma once

#include <SDL_image.h>

#include <string>

namespace engine {

struct ImageLibrary {
    decltype(&IMG_Load_RW) Load_RW = nullptr;
    decltype(&IMG_LoadTyped_RW) LoadTyped_RW = nullptr;
    decltype(&IMG_SavePNG_RW) SavePNG_RW = nullptr;

    /// The library (loaded on the first call, from any thread), or null with the reason in `error`.
    static const ImageLibrary* Get(std::string& error);
};

}  // namespace engine

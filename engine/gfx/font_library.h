// SDL_ttf, opened when the glyph atlases are first made: a start does not load
// it and what it brings (FreeType, HarfBuzz, GLib and their own libraries, ten
// of a start's libraries) before it runs; a window makes the atlases on a worker.
#pragma once

#include <SDL_ttf.h>

#include <string>

namespace engine {

struct FontLibrary {
    decltype(&TTF_Init) Init = nullptr;
    decltype(&TTF_Quit) Quit = nullptr;
    decltype(&TTF_OpenFont) OpenFont = nullptr;
    decltype(&TTF_CloseFont) CloseFont = nullptr;
    decltype(&TTF_FontHeight) FontHeight = nullptr;
    decltype(&TTF_GlyphMetrics32) GlyphMetrics32 = nullptr;
    decltype(&TTF_RenderGlyph32_Blended) RenderGlyph32_Blended = nullptr;

    /// The library (loaded on the first call, from any thread), or null with the reason in `error`.
    static const FontLibrary* Get(std::string& error);
};

}  // namespace engine

/*
 * Binds SDL_ttf's functions by name at run time into a table of pointers that callers use.
 */
#include "engine/gfx/font_library.h"

#include "engine/os/shared_library.h"

namespace engine {

const FontLibrary* FontLibrary::Get(std::string& error) {
    return SharedLibrary::OpenOnce<FontLibrary>(
        "libSDL2_ttf-2.0.so.0",
        [](SharedLibrary& library, FontLibrary& ttf) {
            // The compiler can't check these names against the fields, so each string must name
            // the function whose type its field has.
            library.Bind(ttf.Init, "TTF_Init");
            library.Bind(ttf.Quit, "TTF_Quit");
            library.Bind(ttf.OpenFont, "TTF_OpenFont");
            library.Bind(ttf.CloseFont, "TTF_CloseFont");
            library.Bind(ttf.FontHeight, "TTF_FontHeight");
            library.Bind(ttf.GlyphMetrics32, "TTF_GlyphMetrics32");
            library.Bind(ttf.RenderGlyph32_Blended, "TTF_RenderGlyph32_Blended");
        },
        error);
}

}  // namespace engine

#include "engine/gfx/font_library.h"

#include "engine/os/shared_library.h"

namespace engine {

const FontLibrary* FontLibrary::Get(std::string& error) {
    struct Loaded {
        Loaded() {
            library.Bind(functions.Init, "TTF_Init");
            library.Bind(functions.Quit, "TTF_Quit");
            library.Bind(functions.OpenFont, "TTF_OpenFont");
            library.Bind(functions.CloseFont, "TTF_CloseFont");
            library.Bind(functions.FontHeight, "TTF_FontHeight");
            library.Bind(functions.GlyphMetrics32, "TTF_GlyphMetrics32");
            library.Bind(functions.RenderGlyph32_Blended, "TTF_RenderGlyph32_Blended");
        }
        SharedLibrary library{"libSDL2_ttf-2.0.so.0"};
        FontLibrary functions;
    };
    static const Loaded loaded;
    if (!loaded.library.loaded()) {
        error = loaded.library.error();
        return nullptr;
    }
    return &loaded.functions;
}

}  // namespace engine

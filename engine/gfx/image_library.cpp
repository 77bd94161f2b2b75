#include "engine/gfx/image_library.h"

#include "engine/os/shared_library.h"

namespace engine {

const ImageLibrary* ImageLibrary::Get(std::string& error) {
    struct Loaded {
        Loaded() {
            library.Bind(functions.Load_RW, "IMG_Load_RW");
            library.Bind(functions.SavePNG_RW, "IMG_SavePNG_RW");
        }
        SharedLibrary library{"libSDL2_image-2.0.so.0"};
        ImageLibrary functions;
    };
    static const Loaded loaded;
    if (!loaded.library.loaded()) {
        error = loaded.library.error();
        return nullptr;
    }
    return &loaded.functions;
}

}  // namespace engine

/*
 * Fills a table of SDL_image function pointers at run time, looking each up by its symbol name.
 */
#include "engine/gfx/image_library.h"

#include "engine/os/shared_library.h"

namespace engine {

const ImageLibrary* ImageLibrary::Get(std::string& error) {
    return SharedLibrary::OpenOnce<ImageLibrary>(
        "libSDL2_image-2.0.so.0",
        [](SharedLibrary& library, ImageLibrary& image) {
            // The compiler cannot check these strings, so each must name the function its
            // pointer's type was taken from.
            library.Bind(image.Load_RW, "IMG_Load_RW");
            library.Bind(image.LoadTyped_RW, "IMG_LoadTyped_RW");
            library.Bind(image.SavePNG_RW, "IMG_SavePNG_RW");
        },
        error);
}

}  // namespace engine

// The page carries no picture loader (its libraries would more than double the download for the feed's
// few pictures): pictures read as not decodable and screenshots are the browser's own, as the desktop
// behaves without SDL_image.
#include "engine/gfx/image_library.h"

namespace engine {

const ImageLibrary* ImageLibrary::Get(std::string& error) {
    error = "the web build has no picture loader";
    return nullptr;
}

}  // namespace engine

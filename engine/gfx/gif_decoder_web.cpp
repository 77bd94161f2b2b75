// The page carries no picture loader (see image_library_web.cpp): a GIF reads as not decodable, as every
// other picture does there.
#include "engine/gfx/gif_decoder.h"

namespace engine {

std::optional<GifFrame> DecodeFirstGifFrame(std::span<const std::byte>, int, std::int64_t, std::string& error) {
    error = "the web build has no picture loader";
    return std::nullopt;
}

}  // namespace engine

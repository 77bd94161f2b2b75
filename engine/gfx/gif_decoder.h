// GIF pictures through giflib, opened on the first GIF decoded. SDL_image's
// own GIF reader corrupts its heap on some malformed files (found by fuzzing
// a feed picture), so GIFs do not go through it. Only the first frame is
// decoded, at the size its own descriptor gives, which the caller has
// already measured and budgeted. Safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct GifFrame {
    int width = 0;
    int height = 0;
    /// Row after row from the top, 4 bytes a pixel in R, G, B, A order.
    std::vector<std::uint8_t> rgba;
};

/// The first frame of `bytes`, if neither side is past `maxSide` nor its pixels past `maxPixels`; nothing, with
/// the reason in `error`, when the GIF has no frame, one larger than that, or one that does not decode.
std::optional<GifFrame> DecodeFirstGifFrame(std::span<const std::byte> bytes, int maxSide, std::int64_t maxPixels,
                                            std::string& error);

}  // namespace engine

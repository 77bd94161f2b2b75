// A picture decoded from image bytes (PNG, JPEG, BMP or WebP through SDL_image,
// the first frame of a GIF through giflib), kept as RGBA pixels so it can be made headless; each renderer
// uploads it to the screen when it first draws it. Decoding refuses pictures
// over a pixel budget before decoding them, counting every frame a file holds
// (a GIF's frames can each be far larger than the screen its header names),
// so a few bytes of a hostile file cannot ask for gigabytes of pixels.
// Decoding may run on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Texture {
public:
    /// Largest width or height a picture may have.
    static constexpr int kMaxSide = 4096;
    /// Largest number of pixels (16 megapixels).
    static constexpr std::int64_t kMaxPixels = 16LL * 1024 * 1024;

    /// What one picture may cost.
    struct Budget {
        /// Largest width or height of the picture or any of its frames.
        int maxSide = kMaxSide;
        /// Largest number of pixels, every frame counted.
        std::int64_t maxPixels = kMaxPixels;
    };

    /// Decodes `bytes`; nullptr with `error` set when they are not a picture, or one over the budget.
    static std::shared_ptr<const Texture> Decode(std::span<const std::byte> bytes, std::string& error) {
        return Decode(bytes, Budget{}, error);
    }
    static std::shared_ptr<const Texture> Decode(std::span<const std::byte> bytes, Budget budget, std::string& error);
    /// A picture of plain pixels (tests), `rgba` holding width × height × 4 bytes.
    static std::shared_ptr<const Texture> FromPixels(int width, int height, std::vector<std::uint8_t> rgba);

    int width() const { return width_; }
    int height() const { return height_; }
    /// Row after row from the top, 4 bytes a pixel in R, G, B, A order.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    /// Tells textures apart for renderer caches.
    std::uint64_t id() const { return id_; }

private:
    Texture(int width, int height, std::vector<std::uint8_t> pixels);
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t id_ = 0;
};

/// Width and height read from a picture's header alone, for the formats Texture decodes; nothing for others.
struct PictureSize {
    int width = 0;
    int height = 0;
};
std::optional<PictureSize> ReadPictureSize(std::span<const std::byte> bytes);

/// What decoding a picture would allocate, read from its structure without decoding it: the header's size,
/// the largest side of any frame, and the pixels of the picture and of all its frames together.
struct PictureCost {
    PictureSize size;
    int largestSide = 0;
    std::int64_t pixels = 0;
    /// The decoder SDL_image is told to use (the format the bytes were read as).
    const char* format = "";
};
std::optional<PictureCost> ReadPictureCost(std::span<const std::byte> bytes);

}  // namespace engine

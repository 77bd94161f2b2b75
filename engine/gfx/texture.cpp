#include "engine/gfx/texture.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/gfx/gif_decoder.h"
#include "engine/gfx/image_library.h"

namespace engine {
namespace {

// Span indexing is unchecked, so the caller must already know that bytes at to at + 3 exist; the
// same holds for the two readers below.
std::uint32_t BigEndian32(std::span<const std::byte> bytes, std::size_t at) {
    return (std::to_integer<std::uint32_t>(bytes[at]) << 24) | (std::to_integer<std::uint32_t>(bytes[at + 1]) << 16) |
           (std::to_integer<std::uint32_t>(bytes[at + 2]) << 8) | std::to_integer<std::uint32_t>(bytes[at + 3]);
}

std::uint32_t BigEndian16(std::span<const std::byte> bytes, std::size_t at) {
    return (std::to_integer<std::uint32_t>(bytes[at]) << 8) | std::to_integer<std::uint32_t>(bytes[at + 1]);
}

// Starts at the last byte, the most significant one, and shifts towards the first: 80 07 becomes
// 0x07, then 0x0780, which is 1920. A count above 4 would lose the high bytes.
std::uint32_t LittleEndian(std::span<const std::byte> bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int index = count - 1; index >= 0; --index) {
        value = (value << 8) | std::to_integer<std::uint32_t>(bytes[at + static_cast<std::size_t>(index)]);
    }
    return value;
}

// False when the text would run past the end, so callers can test an offset without a length check
// of their own. The length comes from strlen, so a signature must not contain a zero byte.
bool StartsWith(std::span<const std::byte> bytes, std::size_t at, const char* text) {
    const std::size_t length = std::strlen(text);
    if (bytes.size() < at + length) return false;
    return std::memcmp(bytes.data() + at, text, length) == 0;
}

// The cap of 2^30 keeps both casts to int in range, and the product of two such sides still fits
// the 64 bits Decode uses.
std::optional<PictureSize> Size(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > 1u << 30 || height > 1u << 30) return std::nullopt;
    return PictureSize{static_cast<int>(width), static_cast<int>(height)};
}

// JPEG: walk the markers up to the first start-of-frame, which holds the size.
std::optional<PictureSize> JpegSize(std::span<const std::byte> bytes) {
    // Skips the two-byte start-of-image marker that ReadPictureSize has matched.
    std::size_t at = 2;
    // Four bytes cover the marker and the length field after it, so the reads in the loop stay
    // inside the data.
    while (at + 4 <= bytes.size()) {
        if (std::to_integer<int>(bytes[at]) != 0xFF) return std::nullopt;
        const int marker = std::to_integer<int>(bytes[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // These markers stand alone with no length field; reading one would take the next marker's
        // bytes for a length.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const std::size_t length = BigEndian16(bytes, at + 2);
        // The length counts its own two bytes, so a smaller value is malformed.
        if (length < 2) return std::nullopt;
        // C4, C8 and CC lie within the start-of-frame range but mark Huffman tables, a reserved
        // extension and arithmetic conditioning, none of which hold a size.
        const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            // The frame segment holds a precision byte at offset 4, then height at 5 and width at
            // 7, height first.
            if (at + 9 > bytes.size()) return std::nullopt;
            return Size(BigEndian16(bytes, at + 7), BigEndian16(bytes, at + 5));
        }
        // A segment of length 16 moves on 18 bytes: two for the marker, 16 for the length field
        // and its payload.
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<PictureSize> WebpSize(std::span<const std::byte> bytes) {
    // The furthest read below ends at byte 29, so this one check covers all three chunk kinds.
    if (bytes.size() < 30) return std::nullopt;
    // The extended header stores each side minus one in 24 bits.
    if (StartsWith(bytes, 12, "VP8X")) return Size(LittleEndian(bytes, 24, 3) + 1, LittleEndian(bytes, 27, 3) + 1);
    if (StartsWith(bytes, 12, "VP8L")) {
        // The lossless header packs both sides, each minus one, into 14 bits apiece: the width in
        // bits 0 to 13, the height in bits 14 to 27.
        const std::uint32_t bits = LittleEndian(bytes, 21, 4);
        return Size((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    }
    if (StartsWith(bytes, 12, "VP8 ")) {
        // The lossy header stores the sides as they are; the mask drops the two scaling bits above
        // each.
        return Size(LittleEndian(bytes, 26, 2) & 0x3FFF, LittleEndian(bytes, 28, 2) & 0x3FFF);
    }
    return std::nullopt;
}

// Skips a run of GIF data sub-blocks (a length byte, that many bytes, ..., a zero byte); false when cut short.
bool SkipSubBlocks(std::span<const std::byte> bytes, std::size_t& at) {
    while (at < bytes.size()) {
        const std::size_t length = std::to_integer<std::size_t>(bytes[at]);
        ++at;
        if (length == 0) return true;
        at += length;
    }
    return false;
}

// A GIF's cost: the logical screen plus every image descriptor's own size, which a decoder allocates whatever
// the screen says. The walk reads the blocks as the laxest decoder (SDL_image's) does: a byte that starts no
// block is passed over, and a frame it cannot start (no size, or no sane LZW code size) is passed over from
// just after its code size, so a frame hidden behind junk or inside a broken frame's data is counted too;
// it ends at the trailer or where the bytes do.
PictureCost GifCost(std::span<const std::byte> bytes, PictureSize screen) {
    PictureCost cost;
    cost = {screen, std::max(screen.width, screen.height), static_cast<std::int64_t>(screen.width) * screen.height,
                 "GIF"};
    const auto colourTable = [](std::byte packed) {
        const int flags = std::to_integer<int>(packed);
        return (flags & 0x80) != 0 ? std::size_t{3} << ((flags & 7) + 1) : std::size_t{0};
    };
    if (bytes.size() < 13) return cost;
    std::size_t at = 13 + colourTable(bytes[10]);
    while (at < bytes.size()) {
        const int block = std::to_integer<int>(bytes[at]);
        if (block == 0x21) {  // extension: a label, then sub-blocks
            at += 2;
            if (!SkipSubBlocks(bytes, at)) break;
        } else if (block == 0x2C) {  // an image: its descriptor, a colour table, the code size, sub-blocks
            if (at + 10 > bytes.size()) break;
            const int width = static_cast<int>(LittleEndian(bytes, at + 5, 2));
            const int height = static_cast<int>(LittleEndian(bytes, at + 7, 2));
            cost.largestSide = std::max({cost.largestSide, width, height});
            cost.pixels += static_cast<std::int64_t>(width) * height;
            at += 10 + colourTable(bytes[at + 9]);
            if (at >= bytes.size()) break;
            const int codeSize = std::to_integer<int>(bytes[at]);
            ++at;
            if (width == 0 || height == 0 || codeSize < 2 || codeSize > 8) continue;  // a lax decoder reads on here
            if (!SkipSubBlocks(bytes, at)) break;
        } else if (block == 0x3B) {
            break;
        } else {
            ++at;
        }
    }
    return cost;
}

std::atomic<std::uint64_t>& LastId() {
    static std::atomic<std::uint64_t> id{0};
    return id;
}

}  // namespace

std::optional<PictureSize> ReadPictureSize(std::span<const std::byte> bytes) {
    if (StartsWith(bytes, 0, "\x89PNG\r\n\x1a\n")) {
        if (bytes.size() < 24 || !StartsWith(bytes, 12, "IHDR")) return std::nullopt;
        return Size(BigEndian32(bytes, 16), BigEndian32(bytes, 20));
    }
    if (StartsWith(bytes, 0, "GIF87a") || StartsWith(bytes, 0, "GIF89a")) {
        if (bytes.size() < 10) return std::nullopt;
        return Size(LittleEndian(bytes, 6, 2), LittleEndian(bytes, 8, 2));
    }
    if (StartsWith(bytes, 0, "BM")) {
        if (bytes.size() < 26) return std::nullopt;
        // Height may be negative (a top-down picture).
        const auto height = static_cast<std::int32_t>(LittleEndian(bytes, 22, 4));
        // Negating in 64 bits avoids overflow for the lowest value: -2147483648 becomes
        // 2147483648, which Size then rejects.
        const std::uint32_t rows = height < 0 ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(height))
                                              : static_cast<std::uint32_t>(height);
        return Size(LittleEndian(bytes, 18, 4), rows);
    }
    if (bytes.size() >= 3 && std::to_integer<int>(bytes[0]) == 0xFF && std::to_integer<int>(bytes[1]) == 0xD8 &&
        std::to_integer<int>(bytes[2]) == 0xFF) {
        return JpegSize(bytes);
    }
    if (StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WEBP")) return WebpSize(bytes);
    return std::nullopt;
}

std::optional<PictureCost> ReadPictureCost(std::span<const std::byte> bytes) {
    const std::optional<PictureSize> size = ReadPictureSize(bytes);
    if (!size) return std::nullopt;
    if (StartsWith(bytes, 0, "GIF8")) return GifCost(bytes, *size);
    // The other formats hold one picture whose decoder allocates the size its header gives (a still WebP's
    // bitstream must match its canvas; libpng and libjpeg read the one size they find first, as we do).
    PictureCost cost{*size, std::max(size->width, size->height), static_cast<std::int64_t>(size->width) * size->height,
                     ""};
    if (StartsWith(bytes, 0, "\x89PNG")) {
        cost.format = "PNG";
    } else if (StartsWith(bytes, 0, "BM")) {
        cost.format = "BMP";
    } else if (StartsWith(bytes, 0, "RIFF")) {
        cost.format = "WEBP";
    } else {
        cost.format = "JPG";
    }
    return cost;
}

// The atomic pre-increment makes ids start at 1 and keeps them distinct when textures are made on
// several threads.
Texture::Texture(int width, int height, std::vector<std::uint8_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)), id_(++LastId()) {}

std::shared_ptr<const Texture> Texture::FromPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<const Texture>(new Texture(width, height, std::move(rgba)));
}

std::shared_ptr<const Texture> Texture::Decode(std::span<const std::byte> bytes, Budget budget, std::string& error) {
    const std::optional<PictureCost> cost = ReadPictureCost(bytes);
    if (!cost) {
        error = "not a picture (PNG, JPEG, GIF, BMP or WebP)";
        return nullptr;
    }
    const PictureSize size = cost->size;
    if (size.width > budget.maxSide || size.height > budget.maxSide || size.width > kMaxSide || size.height > kMaxSide) {
        error = "picture too large (" + std::to_string(size.width) + "x" + std::to_string(size.height) + ")";
        return nullptr;
    }
    if (cost->largestSide > std::min(budget.maxSide, kMaxSide)) {
        error = "picture too large (" + std::to_string(size.width) + "x" + std::to_string(size.height) +
                ", with a frame " + std::to_string(cost->largestSide) + " pixels across)";
        return nullptr;
    }
    if (cost->pixels > std::min(budget.maxPixels, kMaxPixels)) {
        error = "picture too large (" + std::to_string(size.width) + "x" + std::to_string(size.height) + ", " +
                std::to_string(cost->pixels) + " pixels in all its frames)";
        return nullptr;
    }
    const ImageLibrary* image = ImageLibrary::Get(error);
    if (image == nullptr) {
        error = "cannot decode pictures: " + error;
        return nullptr;
    }
    if (std::strcmp(cost->format, "GIF") == 0) {
        std::optional<GifFrame> frame =
            DecodeFirstGifFrame(bytes, std::min(budget.maxSide, kMaxSide), std::min(budget.maxPixels, kMaxPixels), error);
        if (!frame) return nullptr;
        return std::shared_ptr<const Texture>(new Texture(frame->width, frame->height, std::move(frame->rgba)));
    }
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (stream == nullptr) {
        error = std::string("cannot read the picture: ") + SDL_GetError();
        return nullptr;
    }
    // The decoder of the format that was measured, never one SDL_image guesses from other bytes.
    SDL_Surface* decoded = image->LoadTyped_RW(stream, 1, cost->format);
    if (decoded == nullptr) {
        error = std::string("picture does not decode: ") + IMG_GetError();
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (rgba == nullptr) {
        error = std::string("picture does not convert: ") + SDL_GetError();
        return nullptr;
    }
    // The header told the truth or the decoder stopped at it; either way the size is checked again here.
    if (rgba->w <= 0 || rgba->h <= 0 || rgba->w > std::min(budget.maxSide, kMaxSide) ||
        rgba->h > std::min(budget.maxSide, kMaxSide)) {
        SDL_FreeSurface(rgba);
        error = "picture too large";
        return nullptr;
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
    SDL_LockSurface(rgba);
    for (int row = 0; row < rgba->h; ++row) {
        std::memcpy(pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(rgba->w) * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(row) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    const int width = rgba->w;
    const int height = rgba->h;
    SDL_FreeSurface(rgba);
    return std::shared_ptr<const Texture>(new Texture(width, height, std::move(pixels)));
}

}  // namespace engine

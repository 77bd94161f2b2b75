// Pictures: what decodes, what is refused before decoding, and a picture
// drawn on an interface image.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/frame_loop.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/display.h"
#include "engine/gfx/glyph_cache.h"
#include "engine/gfx/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

using Bytes = std::vector<std::byte>;

// The length comes from the string object, not from a terminator, so zero bytes inside a
// hand-built header survive as long as the caller gave the string an explicit length.
Bytes Of(const std::string& text) {
    Bytes bytes(text.size());
    std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}

// A width × height picture, its left half red and its right half blue, encoded as PNG or JPEG.
Bytes Encoded(int width, int height, bool jpeg = false) {
    SdlPtr<SDL_Surface> surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    SDL_Rect left{0, 0, width / 2, height};
    // The right half takes what the integer division left over, so an odd width is still covered:
    // 5 splits into 2 and 3.
    SDL_Rect right{width / 2, 0, width - width / 2, height};
    SDL_FillRect(surface.get(), &left, SDL_MapRGBA(surface->format, 255, 0, 0, 255));
    SDL_FillRect(surface.get(), &right, SDL_MapRGBA(surface->format, 0, 0, 255, 255));
    // A memory stream cannot grow, so the encoded picture has to fit into this 1 MiB. The unused
    // tail is cut off below.
    Bytes buffer(1 << 20);
    SDL_RWops* stream = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    // The 0 after the stream tells SDL_image not to close it, because its position is still needed
    // to learn the encoded length. That is why the position is read before SDL_RWclose.
    const int result = jpeg ? IMG_SaveJPG_RW(surface.get(), stream, 0, 95) : IMG_SavePNG_RW(surface.get(), stream, 0);
    EXPECT_EQ(result, 0) << IMG_GetError();
    buffer.resize(static_cast<std::size_t>(SDL_RWtell(stream)));
    SDL_RWclose(stream);
    return buffer;
}

// A PNG that claims `width` × `height` in its header and has no pixels after it.
Bytes PngHeader(std::uint32_t width, std::uint32_t height) {
    // The literal contains zero bytes, so its length is spelled out: 8 bytes of signature, 4 of
    // chunk length (13) and 4 of chunk type make 16.
    std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (std::uint32_t value : {width, height}) {
        // PNG stores numbers with the highest byte first. A width of 5000 is 0x1388 and goes out
        // as 00 00 13 88.
        for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>((value >> shift) & 0xFF);
    }
    header += std::string("\x08\x06\0\0\0", 5);
    return Of(header);
}

// JPEG is lossy, so the colours are compared against thresholds instead of exact values, and both
// formats can share the same checks.
TEST(TextureTest, PicturesDecodeToTheirPixels) {
    for (const bool jpeg : {false, true}) {
        SCOPED_TRACE(jpeg ? "jpeg" : "png");
        const Bytes bytes = Encoded(40, 20, jpeg);
        ASSERT_EQ(ReadPictureSize(bytes)->width, 40);
        std::string error;
        const auto texture = Texture::Decode(bytes, error);
        ASSERT_NE(texture, nullptr) << error;
        EXPECT_EQ(texture->width(), 40);
        EXPECT_EQ(texture->height(), 20);
        const auto& pixels = texture->pixels();
        EXPECT_GT(pixels[0], 240);                       // red on the left
        EXPECT_LT(pixels[2], 15);
        // Four bytes per pixel, rows from the top: row 10, column 35 is pixel 435, and + 2 picks
        // its blue byte. Column 35 is well clear of the colour edge at 20.
        EXPECT_GT(pixels[(40 * 10 + 35) * 4 + 2], 240);  // blue on the right
    }
}

// The expected start of the message tells which stage refused the bytes. The oversized headers
// have no pixels behind them, yet must report their size and not a failed decode; the 64 x 64
// header passes the size check and fails only afterwards.
TEST(TextureTest, WhatIsNotAPictureOrIsAbsurdlyLargeIsRefused) {
    struct Case {
        const char* why;
        Bytes bytes;
        const char* errorStart;
    };
    const Bytes png = Encoded(8, 8);
    const std::vector<Case> cases = {
        {"text", Of("<html>404</html>"), "not a picture"},
        {"nothing", Bytes{}, "not a picture"},
        {"a PNG of 100000 x 100000 pixels", PngHeader(100000, 100000), "picture too large"},
        {"a PNG wider than the largest side", PngHeader(5000, 10), "picture too large"},
        {"a PNG of 20 megapixels within the side limit", PngHeader(4096, 4096 + 1), "picture too large"},
        {"a GIF of 60000 x 60000", Of(std::string("GIF89a\x60\xea\x60\xea", 10)), "picture too large"},
        {"a header and nothing after it", PngHeader(64, 64), "picture does not decode"},
        {"a PNG cut in half", Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2)),
         "picture does not decode"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.why);
        std::string error;
        EXPECT_EQ(Texture::Decode(item.bytes, error), nullptr);
        // rfind with position 0 can match only at the very start, so this is a prefix test and
        // leaves the rest of the message free.
        EXPECT_EQ(error.rfind(item.errorStart, 0), 0u) << error;
    }
}

// The LZW data of `pixels` pixels of colour 0 with a code size of 2: a clear code before each one keeps
// every code three bits wide.
std::string ZeroPixels(int pixels) {
    std::string data;
    std::uint32_t bits = 0;
    int count = 0;
    const auto put = [&](std::uint32_t code) {
        bits |= code << count;
        count += 3;
        while (count >= 8) {
            data += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    for (int pixel = 0; pixel < pixels; ++pixel) {
        put(4);
        put(0);
    }
    put(5);
    if (count > 0) data += static_cast<char>(bits & 0xFF);
    std::string blocks;
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::string part = data.substr(at, 255);
        blocks += static_cast<char>(part.size());
        blocks += part;
    }
    return blocks;
}

// A GIF of a `screenWidth` × `screenHeight` logical screen (two colours) holding one image descriptor per
// frame size given: a small frame with its pixels, a huge one with one byte of image data (it must never
// be decoded).
Bytes Gif(int screenWidth, int screenHeight, const std::vector<std::pair<int, int>>& frames) {
    std::string bytes = "GIF89a";
    const auto little = [&bytes](int value) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>((value >> 8) & 0xFF);
    };
    little(screenWidth);
    little(screenHeight);
    bytes += std::string("\x80\0\0", 3) + std::string("\0\0\0\xff\xff\xff", 6);
    for (const auto& [width, height] : frames) {
        bytes += '\x2c';
        little(0);
        little(0);
        little(width);
        little(height);
        if (static_cast<std::int64_t>(width) * height <= 64 * 64) {
            bytes += std::string("\0\x02", 2) + ZeroPixels(width * height) + std::string(1, '\0');
        } else {
            bytes += std::string("\0\x02\x02\x44\x01\0", 6);
        }
    }
    return Of(bytes + "\x3b");
}

// The header's size is not what a GIF costs: the decoder allocates each frame at its own size.
TEST(TextureTest, EveryFrameOfAGifIsMeasuredBeforeItIsDecoded) {
    const Bytes bomb = Gif(16, 16, {{30000, 30000}});
    ASSERT_EQ(bomb.size(), 35u);
    const auto cost = ReadPictureCost(bomb);
    ASSERT_TRUE(cost);
    EXPECT_EQ(cost->size.width, 16);
    EXPECT_EQ(cost->largestSide, 30000);
    EXPECT_EQ(cost->pixels, 16 * 16 + 30000LL * 30000);

    const struct {
        const char* why;
        Bytes bytes;
        Texture::Budget budget;
        const char* said;  // nullptr: decodes
    } cases[] = {
        {"a frame of 30000 x 30000 behind a 16 x 16 screen", bomb, {}, "with a frame 30000 pixels across"},
        {"a frame of 65535 x 65535", Gif(16, 16, {{65535, 65535}}), {}, "with a frame 65535 pixels across"},
        // The decoder passes over bytes that start no block, so a frame can follow any junk (found by the fuzzer).
        {"a frame behind bytes that start no block",
         Of(std::string("GIF89a\x10\0\x10\0\0\0\x39\x61\x10\0\x10\0\0\x2c\0\0\0\0\x30\x75\x30\x75\0\x02\x02VP8 ", 36)),
         {}, "with a frame 30000 pixels across"},
        // Nor can its data start the frame of 16 x 16 (a code size past 8): the decoder reads on from there.
        {"a frame behind one the decoder cannot start",
         Of(std::string("GIF89a\x10\0\x10\0\0\0\0\x2c\0\0\0\0\x10\0\x10\0\0\x69\x02", 25) +
            std::string("\x2c\0\0\0\0\x30\x75\x30\x75\0\x02\x02\x44\x01\0\x3b", 16)),
         {}, "with a frame 30000 pixels across"},
        // SDL_image's own GIF reader corrupts its heap on this one (found by the fuzzer); giflib refuses it.
        {"a frame with no colour table and data cut short",
         Of(std::string("GIF89a\x04\0\x80\0\0\0\xc0\x2c\0\0\0\0\x04\0\x04\0\0\x02\x02", 25) +
            std::string(92, '\xf7') + std::string("\x4c\x01\0\x3b", 4)),
         {}, "picture does not decode"},
        // giflib gives no words for this error; a null text once ended the program (found by the fuzzer).
        {"a frame cut off inside its descriptor",
         Of(std::string("GIF89a\x0d\0\x04\0\x80\0\0\0\0\0\xff\xff\xff\x21\xf9\x04\0\x0a\0\0\0"
                        "\x2c\x01\0\x10\0\x04\0\x04\0\x3b", 37)),
         {}, "picture does not decode"},
        {"many frames within the side but over the pixels", Gif(64, 64, std::vector<std::pair<int, int>>(40, {64, 64})),
         {4096, 30 * 64 * 64}, "pixels in all its frames"},
        {"the same frames within the pixels", Gif(64, 64, std::vector<std::pair<int, int>>(40, {64, 64})),
         {4096, 41 * 64 * 64}, nullptr},
        {"a plain small GIF", Gif(4, 4, {{4, 4}}), {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::string error;
        const auto texture = Texture::Decode(c.bytes, c.budget, error);
        if (c.said == nullptr) {
            EXPECT_NE(texture, nullptr) << error;
        } else {
            EXPECT_EQ(texture, nullptr);
            EXPECT_NE(error.find(c.said), std::string::npos) << error;
        }
    }
}

TEST(TextureTest, AGifDecodesItsFirstFrameToItsColours) {
    std::string error;
    const auto texture = Texture::Decode(Gif(8, 8, {{4, 3}, {8, 8}}), error);
    ASSERT_NE(texture, nullptr) << error;
    EXPECT_EQ(texture->width(), 4);
    EXPECT_EQ(texture->height(), 3);
    // Colour 0 of the two the screen's table holds: black, opaque.
    EXPECT_EQ(std::vector<std::uint8_t>(texture->pixels().begin(), texture->pixels().begin() + 4),
              (std::vector<std::uint8_t>{0, 0, 0, 255}));
}

TEST(TextureTest, HeadersGiveTheSizeOfEveryFormatRead) {
    // A lossless WebP packs width - 1 and height - 1 into 14 bits each, lowest bits first. The
    // four bytes read as 0x0007C03F: the low 14 bits are 63, the next 14 are 31, giving 64 x 32.
    const std::string webpLossless = std::string("RIFF\0\0\0\0WEBPVP8L\0\0\0\0\x2f", 21) +
                                     std::string("\x3f\xc0\x07\x00", 4) + std::string(8, '\0');
    const auto webp = ReadPictureSize(Of(webpLossless));
    ASSERT_TRUE(webp);
    EXPECT_EQ(webp->width, 64);
    EXPECT_EQ(webp->height, 32);
    // "BM" and 16 zero bytes bring the text to offset 18, where a BMP keeps its width and height
    // as little-endian signed numbers, here 16 and -8.
    const auto bmp = ReadPictureSize(Of(std::string("BM") + std::string(16, '\0') + std::string("\x10\0\0\0\xf8\xff\xff\xff", 8)));
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->width, 16);
    EXPECT_EQ(bmp->height, 8);  // a top-down picture has a negative height
    // A JPEG segment length counts its own two bytes, so the 1 given here is below the smallest
    // possible value.
    EXPECT_FALSE(ReadPictureSize(Of(std::string("\xff\xd8\xff\xe0\x00\x01", 6))));  // a marker length that cannot be
}

TEST(TextureTest, AnImageDrawsItsPictureOverItsRectangle) {
    FrameLoop::ResetAll();
    GameObject& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>().Stretch();
    GameObject& element = GameObject::Create("Picture", &canvas);
    // Anchored at the centre with no offset, the 400 x 200 picture covers 160..560 across on a
    // canvas 720 wide, with its colour edge at 360.
    element.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {}, {400.0f, 200.0f});
    auto& image = element.AddComponent<Image>();
    std::string error;
    image.sprite.texture = Texture::Decode(Encoded(40, 20), error);
    ASSERT_NE(image.sprite.texture, nullptr) << error;
    image.color = Color{1.0f, 1.0f, 1.0f, 1.0f};

    const std::unique_ptr<Display> display = Display::OpenOffscreen();
    ASSERT_NE(display, nullptr);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "brickvolley-texture-test.png";
    ASSERT_TRUE(display->SaveScreenshot(file));
    const SdlPtr<SDL_Surface> loaded(IMG_Load(file.string().c_str()));
    // Removed before the load is checked, so a failed assertion leaves no file behind.
    std::filesystem::remove(file);
    ASSERT_NE(loaded, nullptr);
    // Converting to RGBA32 fixes the byte order to red, green, blue, alpha whatever format the
    // file loaded as. The lambda below depends on that, and steps rows by pitch because a row may
    // be padded.
    const SdlPtr<SDL_Surface> frame(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    const auto at = [&frame](int x, int y) {
        return static_cast<const Uint8*>(frame->pixels) + y * frame->pitch + x * 4;
    };
    EXPECT_GT(at(200, 640)[0], 240);  // the picture's left half, 160..360 across
    EXPECT_GT(at(500, 640)[2], 240);  // its right half
    EXPECT_LT(at(100, 640)[0], 100);  // outside it, the background
    FrameLoop::ResetAll();
}

}  // namespace
}  // namespace engine

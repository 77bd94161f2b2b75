// The picture decoder: the input is a downloaded (or kept) feed picture. It is
// measured (header and every frame) and decoded within a tile's budget; the
// decoder must refuse what is over it before allocating, and never crash.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/gfx/texture.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::InitialiseHeadless();
    // SDL_image sets up each format's decoder on its first picture and keeps what it allocated then for the
    // run (its error text too): done here, once per format, none of it is taken for a leak of an input.
    const std::string warmUps[] = {
        std::string("RIFF\x3c\0\0\0WEBPVP8 VP8\xfeI\xa0\x86\x01\0\x0f\x1e\0\xda\0#", 31),
        std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0", 29),
        std::string("\xff\xd8\xff\xc0\0\x0b\x08\0\x01\0\x01\x01\x01\x11\0", 15),
        std::string("BM") + std::string(16, '\0') + std::string("\x01\0\0\0\x01\0\0\0", 8),
    };
    for (const std::string& bytes : warmUps) {
        std::string error;
        (void)engine::Texture::Decode(std::span(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()), error);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
    // A budget well under the engine's own, so inputs reach the edges of it quickly.
    const engine::Texture::Budget budget{1024, 512 * 1024};
    std::string error;
    const auto texture = engine::Texture::Decode(bytes, budget, error);
    if (texture && (texture->width() > budget.maxSide || texture->height() > budget.maxSide ||
                    static_cast<std::int64_t>(texture->width()) * texture->height() > budget.maxPixels)) {
        __builtin_trap();  // a picture over its budget got through
    }
    return 0;
}

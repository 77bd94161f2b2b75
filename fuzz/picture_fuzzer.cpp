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

// The replay reader: any bytes either read as a replay or are refused as "not a replay", never a crash or
// a sanitizer report; a replay that reads writes back to the same bytes and reads again the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "game/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<brickvolley::Replay> replay = brickvolley::Replay::Decode(bytes, error);
    if (!replay) {
        if (error.rfind("not a replay", 0) != 0) std::abort();
        return 0;
    }
    const std::string written = replay->Encode();
    const std::optional<brickvolley::Replay> again = brickvolley::Replay::Decode(written, error);
    if (!again || again->events != replay->events || !(again->outcome == replay->outcome) || again->Encode() != written) {
        std::abort();
    }
    return 0;
}

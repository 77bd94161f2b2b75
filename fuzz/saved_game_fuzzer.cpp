// The saved-game reader: the input is a saved game as the preference store
// would hand it back, one "KEY=VALUE" a line, and the play scene starts from
// it (resuming it when "j" says so), then the player aims and fires once.
// A value reads as an integer when it is one that fits 32 bits, else as a
// float when strtof takes all of it ("nan", "inf" and "1e10" included), else
// as text, so every type the store can hold reaches every key. Whatever the
// saved game holds, the start and the shot must neither crash nor trip a
// sanitizer.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "app/script_runner.h"
#include "engine/core/scene.h"
#include "engine/gfx/display.h"
#include "engine/store/preferences.h"
#include "fuzz/fuzz_support.h"
#include "scenes/scenes.h"

namespace {

void Store(const std::string& key, const std::string& text) {
    std::int32_t integer = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), integer);
    if (!text.empty() && error == std::errc() && end == text.data() + text.size()) {
        engine::Preferences::SetInt(key, integer);
        return;
    }
    char* floatEnd = nullptr;
    const float real = std::strtof(text.c_str(), &floatEnd);
    if (!text.empty() && floatEnd == text.c_str() + text.size()) {
        engine::Preferences::SetFloat(key, real);
        return;
    }
    engine::Preferences::SetString(key, text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::InitialiseHeadless();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::StartInput(BRICKVOLLEY_SOURCE_DATA_DIR);
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos || equals == 0) continue;
        Store(line.substr(0, equals), line.substr(equals + 1));
    }
    std::ostringstream out;
    app::ScriptRunner runner(out);
    runner.frameBudget = 120;
    runner.screenshotsAllowed = false;
    // The play scene as the game enters it with no level chosen: it resumes the saved game if there is one.
    runner.Run("start 1\npress 0.5 0\ndrag 1 1\nrelease\nwait 1.5\n", "saved-game.script");
    fuzzing::EndInput();
    return 0;
}

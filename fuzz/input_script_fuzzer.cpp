// The input-script runner: the input is a script, parsed and run line by
// line on the real game with the starter levels. A bad line stops the run
// with its number (the parser's verdict); a crash, a sanitizer report or a
// hang is a fault. Runs are kept short by a frame budget, and screenshots,
// the one command that writes files, are refused.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/script_runner.h"
#include "engine/gfx/display.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::InitialiseHeadless();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::StartInput(BRICKVOLLEY_SOURCE_DATA_DIR);
    std::ostringstream out;
    app::ScriptRunner runner(out);
    // Ten seconds of game time: a few turns of play, and quick enough for thousands of inputs.
    runner.frameBudget = 600;
    runner.screenshotsAllowed = false;
    runner.Run(std::string(reinterpret_cast<const char*>(data), size), "fuzz.script");
    fuzzing::EndInput();
    return 0;
}

// The page's entry: web/page.js turns the address's query into the same command line the desktop takes
// (play, or script FILE, with --profile and --seed), so both builds run the same code from here.
#include <emscripten.h>

#include <string>

#include "app/dump.h"
#include "app/profile.h"
#include "app/run.h"
#include "engine/input/input.h"
#include "engine/ui/notice_overlay.h"

// The browser's back gesture reaches the game as its back key.
extern "C" EMSCRIPTEN_KEEPALIVE void brickvolley_back() { engine::Input::PressBack(); }

// The state a script's `dump` prints, as one console line "BV-DUMP <json>", at any moment of play: the
// page's tests read the game through it, as the desktop's tests read a script's dumps.
extern "C" EMSCRIPTEN_KEEPALIVE void brickvolley_dump() {
    const std::string line =
        "BV-DUMP " + app::DumpState().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    EM_ASM({ console.log(UTF8ToString($0)); }, line.c_str());
}

// The page's copy of the profile to the browser's storage failed (`saving` 0, with the browser's reason) or
// works again after failing (1): the player is told, as when the desktop's disk fails the store.
extern "C" EMSCRIPTEN_KEEPALIVE void brickvolley_storage(int saving, const char* problem) {
    engine::NoticeOverlay::Show(saving != 0 ? std::string(app::kSavedAgainNotice)
                                            : app::CannotSaveNotice(problem != nullptr ? problem : "the browser refused"));
}

int main(int argc, char** argv) {
    const int code = app::Main(argc, argv);
    // Reached when the run ended before any frame of the browser's: a script, or a run that could not start.
    EM_ASM({ if (Module.bvRunEnded) Module.bvRunEnded($0); }, code);
    return code;
}

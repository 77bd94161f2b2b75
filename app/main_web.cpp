// The page's entry: web/page.js turns the address's query into the same command line the desktop takes
// (play, or script FILE, with --profile and --seed), so both builds run the same code from here.
#include <emscripten.h>

#include "app/run.h"
#include "engine/input/input.h"

// The browser's back gesture and the page's back button reach the game as its back key.
extern "C" EMSCRIPTEN_KEEPALIVE void brickvolley_back() { engine::Input::PressBack(); }

int main(int argc, char** argv) {
    const int code = app::Main(argc, argv);
    // Reached when the run ended before any frame of the browser's: a script, or a run that could not start.
    EM_ASM({ if (Module.bvRunEnded) Module.bvRunEnded($0); }, code);
    return code;
}

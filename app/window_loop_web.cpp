// In the page the browser calls every frame (requestAnimationFrame, through emscripten_set_main_loop),
// at the display's own rate: no loop of ours runs, and nothing rests between frames.
#include "app/window_loop.h"

#include <emscripten.h>

#include <algorithm>
#include <memory>

#include "engine/audio/audio_source.h"

namespace app {
namespace {

struct Loop {
    std::function<FrameOutcome(double)> frame;
    std::function<void()> end;
    double lastMilliseconds = 0.0;
    long frames = 0;
};

std::unique_ptr<Loop>& Current() {
    static std::unique_ptr<Loop> loop;
    return loop;
}

void Tick() {
    Loop& loop = *Current();
    const double now = emscripten_get_now();
    // A tab in the background gets no frames; coming back counts as one tenth of a second, as a stall does.
    const double seconds = loop.frames == 0 ? 1.0 / 60.0 : std::min(0.1, (now - loop.lastMilliseconds) / 1000.0);
    loop.lastMilliseconds = now;
    const FrameOutcome outcome = loop.frame(seconds);
    const double spent = emscripten_get_now() - now;
    ++loop.frames;
    // The page keeps the first frame's time and, when asked, each frame's cost (the benchmarks read them).
    EM_ASM({ if (Module.bvFrameDone) Module.bvFrameDone($0, $1); }, loop.frames, spent);
    if (!outcome.goOn) {
        emscripten_cancel_main_loop();
        std::function<void()> end = std::move(loop.end);
        end();
    }
}

}  // namespace

void RunWindowLoop(std::function<FrameOutcome(double)> frame, std::function<void()> end) {
    Current() = std::make_unique<Loop>(Loop{std::move(frame), std::move(end)});
    // Never returns: the browser owns the loop from here (the caller's stack is given up).
    emscripten_set_main_loop(Tick, 0, 1);
}

// The browser keeps the sound suspended until the first touch or key; the page resumes it then.
void StartSound() { engine::AudioOutput::Open(); }

void RunEnded(int code) {
    EM_ASM({ if (Module.bvRunEnded) Module.bvRunEnded($0); }, code);
}

}  // namespace app

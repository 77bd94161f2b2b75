// The 1,000-ball volley's frames, timed one by one, in a program small enough to build for the page as well
// as for the desktop: the same scene as the Volley benchmark (bench/volley_scene.cpp), then FRAMES frames
// of the fixed frame time, each frame and each physics step timed. Prints one JSON line:
//   {"balls":1000,"frames":600,"frame_mean_ms":...,"frame_p99_ms":...,"step_mean_ms":...,"step_p99_ms":...}
// bench/web_figures.py runs it natively and in headless Chromium (bench.html) and puts the two side by side.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/script_runner.h"
#include "engine/frame_loop.h"
#include "engine/gfx/display.h"
#include "engine/physics/physics2d.h"
#include "../volley_scene.h"

namespace {

struct Figures {
    double mean = 0.0;
    double p99 = 0.0;
};

Figures Summarise(std::vector<double> milliseconds) {
    Figures figures;
    if (milliseconds.empty()) return figures;
    double sum = 0.0;
    for (const double value : milliseconds) sum += value;
    figures.mean = sum / static_cast<double>(milliseconds.size());
    std::sort(milliseconds.begin(), milliseconds.end());
    const auto at = static_cast<std::size_t>(0.99 * static_cast<double>(milliseconds.size() - 1) + 0.5);
    figures.p99 = milliseconds[std::min(at, milliseconds.size() - 1)];
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const int balls = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 600;
    if (balls < 1 || frames < 1) {
        std::fprintf(stderr, "usage: volley_frames [BALLS [FRAMES]]\n");
        return 1;
    }
    std::string failure;
    if (!bench::VolleyScene::Start(balls, failure)) {
        std::fprintf(stderr, "volley_frames: %s\n", failure.c_str());
        return 1;
    }
    std::vector<double> frameTimes;
    std::vector<double> stepTimes;
    frameTimes.reserve(static_cast<std::size_t>(frames));
    for (int frame = 0; frame < frames; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        engine::FrameLoop::RunFrame(app::ScriptRunner::kFrameSeconds);
        frameTimes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        const engine::FrameStatistics& statistics = engine::FrameLoop::lastFrameStatistics();
        if (statistics.physicsSteps > 0) {
            stepTimes.push_back(1000.0 * statistics.physicsStepSeconds / statistics.physicsSteps);
        }
    }
    const int up = bench::VolleyScene::BallsUp();
    bench::VolleyScene::Stop();
    const Figures frame = Summarise(frameTimes);
    const Figures step = Summarise(stepTimes);
    std::printf("{\"balls\":%d,\"up_at_end\":%d,\"frames\":%d,\"frame_mean_ms\":%.4f,\"frame_p99_ms\":%.4f,"
                "\"step_mean_ms\":%.4f,\"step_p99_ms\":%.4f}\n",
                balls, up, frames, frame.mean, frame.p99, step.mean, step.p99);
    std::fflush(stdout);
    return 0;
}

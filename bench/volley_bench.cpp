// The volley with every ball up (volley_scene.h) at 100, 300, 1,000 and 3,000
// balls, on the swept path and on plain Box2D, both in one run:
// Volley/<path>/<balls>. The box2d case of each count runs first, on the
// same board, so the swept case can report how many times faster it is.
//
// Every case starts a fresh volley: Box2D's bounces gain speed, so a case run
// after a box2d case, or a repetition after another, would otherwise measure
// balls faster than the ones launched.
//
// Each iteration is one frame of 1/60 s of the running volley, all game logic
// included, timed around FrameLoop::RunFrame; the physics steps inside it
// are timed by the loop's own statistics. After a switch of path, a few
// frames go by untimed while the bodies are rebuilt. Counters:
//   balls_up                  balls in flight when the case ends
//   frames, steps             frames and physics steps measured
//   step_mean_ms, step_p99_ms one Physics2D::Step
//   frame_mean_ms, frame_p99_ms  one whole frame
//   allocations_per_frame     heap allocations in a frame (operator new, counted)
//   box2d_step_over_swept, box2d_frame_over_swept   (swept cases) the box2d case's mean over this one's
//   step_over_1000, frame_over_1000                 (3,000 balls) the mean over the 1,000-ball case's, same path
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "allocation_counter.h"
#include "app/script_runner.h"
#include "engine/gfx/display.h"
#include "engine/frame_loop.h"
#include "engine/physics/physics2d.h"
#include "volley_scene.h"

namespace {

using engine::FastMoverPath;

constexpr int kWarmUpFrames = 30;
constexpr int kBallCounts[] = {100, 300, 1000, 3000};

struct Means {
    double step = 0.0;
    double frame = 0.0;
};

// What each case measured in this run, by path and ball count.
std::map<std::pair<FastMoverPath, int>, Means>& Measured() {
    static std::map<std::pair<FastMoverPath, int>, Means> measured;
    return measured;
}

double Mean(const std::vector<double>& values) {
    if (values.empty()) return 0.0;
    double total = 0.0;
    for (const double value : values) total += value;
    return total / static_cast<double>(values.size());
}

double P99(std::vector<double> values) {
    if (values.empty()) return 0.0;
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(std::min(values.size() - 1, values.size() * 99 / 100));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

void RunUntimedFrames(int frames) {
    for (int frame = 0; frame < frames; ++frame) engine::FrameLoop::RunFrame(app::ScriptRunner::kFrameSeconds);
}

void Volley(benchmark::State& state, FastMoverPath path, int balls) {
    std::string failure;
    if (!bench::VolleyScene::Start(balls, failure)) {
        state.SkipWithError(failure.c_str());
        return;
    }
    if (engine::Physics2D::fastMoverPath() != path) {
        engine::Physics2D::SetFastMoverPath(path);
        RunUntimedFrames(kWarmUpFrames);
    }

    std::vector<double> frameSeconds;
    std::vector<double> stepSeconds;
    frameSeconds.reserve(static_cast<std::size_t>(state.max_iterations));
    stepSeconds.reserve(static_cast<std::size_t>(state.max_iterations) * 2);
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        engine::FrameLoop::RunFrame(app::ScriptRunner::kFrameSeconds);
        const auto end = std::chrono::steady_clock::now();
        allocations += bench::AllocationCount() - before;
        frameSeconds.push_back(std::chrono::duration<double>(end - start).count());
        // A frame runs one or two steps at 60 Hz: the longest and the rest are both single steps.
        const engine::FrameStatistics& frame = engine::FrameLoop::lastFrameStatistics();
        if (frame.physicsSteps >= 1) stepSeconds.push_back(frame.longestPhysicsStepSeconds);
        if (frame.physicsSteps == 2) stepSeconds.push_back(frame.physicsStepSeconds - frame.longestPhysicsStepSeconds);
    }

    const auto ms = [](double seconds) { return seconds * 1e3; };
    const Means means{Mean(stepSeconds), Mean(frameSeconds)};
    Measured()[{path, balls}] = means;
    state.counters["balls_up"] = bench::VolleyScene::BallsUp();
    state.counters["frames"] = static_cast<double>(frameSeconds.size());
    state.counters["steps"] = static_cast<double>(stepSeconds.size());
    state.counters["step_mean_ms"] = ms(means.step);
    state.counters["step_p99_ms"] = ms(P99(stepSeconds));
    state.counters["frame_mean_ms"] = ms(means.frame);
    state.counters["frame_p99_ms"] = ms(P99(frameSeconds));
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<std::size_t>(frameSeconds.size(), 1));
    if (path == FastMoverPath::Swept) {
        if (const auto box2d = Measured().find({FastMoverPath::Box2D, balls}); box2d != Measured().end()) {
            state.counters["box2d_step_over_swept"] = box2d->second.step / means.step;
            state.counters["box2d_frame_over_swept"] = box2d->second.frame / means.frame;
        }
    }
    if (balls == 3000) {
        if (const auto thousand = Measured().find({path, 1000}); thousand != Measured().end()) {
            state.counters["step_over_1000"] = means.step / thousand->second.step;
            state.counters["frame_over_1000"] = means.frame / thousand->second.frame;
        }
    }
}

const bool registered = [] {
    for (const int balls : kBallCounts) {
        const std::string count = std::to_string(balls);
        benchmark::RegisterBenchmark(("Volley/box2d/" + count).c_str(), Volley, FastMoverPath::Box2D, balls)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Volley/swept/" + count).c_str(), Volley, FastMoverPath::Swept, balls)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace

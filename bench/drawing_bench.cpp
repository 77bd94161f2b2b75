// The whole frame with drawing, in a real window: Draw/balls/1 and
// Draw/balls/1000, the volley scene (volley_scene.h) with one ball up and
// with 1,000. It needs a display; the figures of bench/README.md come from
//   LP_NUM_THREADS=0 taskset -c 3 xvfb-run -a -s "-screen 0 1280x1024x24"
//     build/release/bench/brickvolley_bench --benchmark_filter=Draw
// (one line)
// that is Mesa's software GL on one core, in a window of 450 x 800 without
// vsync. Each iteration is one frame: FrameLoop::RunFrame, then the display
// draws and presents it. Counters: frame_mean_ms, frame_p99_ms,
// draw_mean_ms (drawing and presenting alone), balls_up, flashes_up (the
// touch flashes on screen: one for each brick hit in the last 0.45 s), and
// for 1,000 balls over_one_ball, its frame mean over the one-ball case's in
// the same run.
//
// Draw/collect/1000 needs no display: the same scene's frame without a
// window, and the gathering of its draw list alone (CollectDrawList: the
// object walk, the moving bodies placed between their steps, the ordering),
// counter collect_mean_ms, items the list's length.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/script_runner.h"
#include "engine/core/game_object.h"
#include "engine/frame_loop.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw_list.h"
#include "game/object_pooler_manager.h"
#include "volley_scene.h"

namespace {

constexpr int kWarmUpFrames = 30;

double& OneBallFrameMean() {
    static double mean = 0.0;
    return mean;
}

// Touch flashes on screen: a brick hit in the last half second or so shows one.
int FlashesUp() {
    const brickvolley::ObjectPoolerManager* pools = brickvolley::ObjectPoolerManager::Instance();
    if (pools == nullptr) return 0;
    int count = 0;
    for (const brickvolley::ObjectPooler* pool : {pools->effectTouchSquarePooler, pools->effectTouchTgblPlooer,
                                                   pools->effectTouchTgbrPooler, pools->effectTouchTgtlPlooer,
                                                   pools->effectTouchTgtrPooler}) {
        if (pool == nullptr) continue;
        for (const engine::GameObject* copy : pool->pooledObjects()) count += copy->activeInHierarchy() ? 1 : 0;
    }
    return count;
}

double Seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

void Drawing(benchmark::State& state, int balls) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        state.SkipWithError("no display: run it under xvfb-run");
        return;
    }
    std::string failure;
    if (!bench::VolleyScene::Ensure(balls, failure)) {
        state.SkipWithError(failure.c_str());
        return;
    }
    // The scene ran headless so far; the window goes to the real display.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    engine::DisplayOptions options;
    options.vsync = false;
    options.capFrameRate = false;
    // xvfb-run's server resets itself when its last client leaves (the window of the repetition
    // before), and a window opened during the reset fails with "x11 not available": try again for
    // up to a second.
    std::unique_ptr<engine::Display> display;
    for (int attempt = 0; attempt < 20 && !display; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        display = engine::Display::OpenWindow(options);
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!display) {
        state.SkipWithError("no window could be opened");
        return;
    }
    for (int frame = 0; frame < kWarmUpFrames; ++frame) {
        display->PollEvents();
        engine::FrameLoop::RunFrame(app::ScriptRunner::kFrameSeconds);
        display->Render();
    }

    std::vector<double> frames;
    std::vector<double> draws;
    frames.reserve(static_cast<std::size_t>(state.max_iterations));
    draws.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        display->PollEvents();
        const auto start = std::chrono::steady_clock::now();
        engine::FrameLoop::RunFrame(app::ScriptRunner::kFrameSeconds);
        const auto simulated = std::chrono::steady_clock::now();
        display->Render();
        const auto end = std::chrono::steady_clock::now();
        frames.push_back(Seconds(start, end));
        draws.push_back(Seconds(simulated, end));
    }
    const int up = bench::VolleyScene::BallsUp();
    const int flashes = FlashesUp();
    if (const char* folder = std::getenv("BRICKVOLLEY_BENCH_SCREENSHOTS"); folder != nullptr && *folder != '\0') {
        display->SaveScreenshot(std::filesystem::path(folder) / ("draw-balls-" + std::to_string(balls) + ".png"));
    }
    display.reset();

    const auto mean = [](const std::vector<double>& values) {
        double total = 0.0;
        for (const double value : values) total += value;
        return values.empty() ? 0.0 : total / static_cast<double>(values.size());
    };
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    const double frameMean = mean(frames);
    if (balls == 1) OneBallFrameMean() = frameMean;
    state.counters["balls_up"] = up;
    state.counters["flashes_up"] = flashes;
    state.counters["frame_mean_ms"] = frameMean * 1e3;
    state.counters["frame_p99_ms"] = sorted.empty() ? 0.0 : sorted[sorted.size() * 99 / 100] * 1e3;
    state.counters["draw_mean_ms"] = mean(draws) * 1e3;
    if (balls != 1 && OneBallFrameMean() > 0.0) state.counters["over_one_ball"] = frameMean / OneBallFrameMean();
}

void Collecting(benchmark::State& state, int balls) {
    std::string failure;
    if (!bench::VolleyScene::Ensure(balls, failure)) {
        state.SkipWithError(failure.c_str());
        return;
    }
    engine::DrawList list;
    double total = 0.0;
    for (auto _ : state) {
        engine::FrameLoop::RunFrame(app::ScriptRunner::kFrameSeconds);
        const auto start = std::chrono::steady_clock::now();
        engine::CollectDrawList(list);
        total += Seconds(start, std::chrono::steady_clock::now());
        benchmark::DoNotOptimize(list.items.data());
    }
    state.counters["balls_up"] = bench::VolleyScene::BallsUp();
    state.counters["items"] = static_cast<double>(list.items.size());
    state.counters["collect_mean_ms"] = state.iterations() > 0 ? total / static_cast<double>(state.iterations()) * 1e3 : 0.0;
}

const bool registered = [] {
    benchmark::RegisterBenchmark("Draw/balls/1", Drawing, 1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Draw/balls/1000", Drawing, 1000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Draw/collect/1000", Collecting, 1000)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

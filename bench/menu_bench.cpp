// What a frame of the menu costs while its level list scrolls: the frame
// itself (the list wraps and refills rows as they pass) and gathering what it
// draws. The list keeps only the rows that fill its view, so the cost should
// not grow with the number of levels.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/script_runner.h"
#include "bench_support.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/frame_loop.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw_list.h"
#include "engine/ui/recycling_list.h"
#include "scenes/scenes.h"

namespace {

void BM_MenuScroll(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(0));
    std::string balls;
    for (int level = 0; level < levels; ++level) balls += "3\n";
    const std::filesystem::path data = bench::WriteDataFolder("menu", {{"ball_starting", balls}});
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::log::SetQuiet(true);
    brickvolley::scenes::StartFreshRun(1);
    engine::Resources::SetDataFolder(data);
    std::ostringstream ignored;
    app::ScriptRunner runner(ignored);
    if (runner.Run("prefs set b " + std::to_string(levels / 2) + "\nstart 2\n", "bench") != 0) {
        state.SkipWithError("the menu did not start");
        bench::StopGame(data);
        return;
    }
    auto* list = engine::SceneManager::FindObjectOfType<engine::RecyclingList>();
    engine::DrawList drawn;
    std::size_t items = 0;
    for (auto _ : state) {
        // A steady scroll of about three rows a second, from the top again at the end.
        if (list->scrollPosition() >= list->maxScrollPosition()) list->SetScrollPosition(0.0f);
        list->ScrollBy(8.0f);
        engine::FrameLoop::RunFrame(app::ScriptRunner::kFrameSeconds);
        engine::CollectDrawList(drawn);
        items = drawn.items.size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["levels"] = levels;
    state.counters["rowObjects"] = static_cast<double>(list->rowObjects().size());
    state.counters["drawItems"] = static_cast<double>(items);
    bench::StopGame(data);
}
BENCHMARK(BM_MenuScroll)->ArgName("levels")->Arg(150)->Arg(1500)->Unit(benchmark::kMicrosecond);

}  // namespace

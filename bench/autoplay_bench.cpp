// The auto-player on shipped levels: one whole level, every candidate aim of
// every turn played in its own forked process, one at a time. What a level of
// the proof costs, and how fast the game runs headless while it is proved.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/auto_player.h"

namespace {

void BM_AutoPlayLevel(benchmark::State& state) {
    app::AutoPlayOptions options;
    options.firstLevel = options.lastLevel = static_cast<int>(state.range(0));
    options.aims = static_cast<int>(state.range(1));
    options.jobs = 1;
    options.dataFolder = BRICKVOLLEY_SOURCE_DATA_DIR;
    nlohmann::json result;
    for (auto _ : state) {
        std::ostringstream out;
        app::RunAutoPlay(options, out);
        result = nlohmann::json::parse(out.str(), nullptr, false);
    }
    if (result.is_discarded() || !result.value("won", false)) {
        state.SkipWithError("the level was not won");
        return;
    }
    const double frames = result.value("framesSimulated", 0.0);
    const double wall = result.value("wallSeconds", 0.0);
    state.counters["turns"] = result.value("turns", 0);
    state.counters["continues"] = result.value("continues", 0);
    state.counters["candidates"] = result.value("candidatesPlayed", 0);
    state.counters["gameSeconds"] = result.value("gameSeconds", 0.0);
    state.counters["framesSimulated"] = frames;
    state.counters["microsecondsPerFrame"] = frames > 0.0 ? 1e6 * wall / frames : 0.0;
}
BENCHMARK(BM_AutoPlayLevel)
    ->ArgNames({"level", "aims"})
    ->Args({10, 12})
    ->Args({50, 12})
    ->Args({100, 12})
    ->Args({150, 12})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

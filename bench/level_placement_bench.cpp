// What a level start costs the controller: reading the level text, and
// placing the board from the pools. A board of 81 cells and a 9,000-cell
// text (of which only the first 81 cells are placed) mix every kind of piece.
// Placing must take copies from the pools, never create scene objects.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/game_controll.h"
#include "game/object_pooler_manager.h"

namespace {

using brickvolley::GameControll;
using brickvolley::ObjectPoolerManager;

constexpr int kBoardLevel = 1;   // 81 cells
constexpr int kLongLevel = 2;    // 9,000 cells
constexpr int kBoardCells = 81;

// Squares (1, 2), the four triangles, the four bombs, the three lasers, an
// extra ball, a rotator and an empty cell. Sixteen kinds over 81 cells put
// at most ten pieces in any one pool (codes 1 and 2 share the square pool),
// so the ten copies each pool starts with are enough.
constexpr int kCodeCycle[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 18, 19, 20, 21, 24};

// The text of a level of `cells` cells. Cells are numbered from the end of
// the text, so the cycle runs over cell numbers and the text is written back to front.
std::string MixedLevel(int cells) {
    std::vector<int> codes(static_cast<std::size_t>(cells));
    std::vector<int> numbers(static_cast<std::size_t>(cells));
    for (int cell = 0; cell < cells; ++cell) {
        const std::size_t at = static_cast<std::size_t>(cells - 1 - cell);
        codes[at] = kCodeCycle[static_cast<std::size_t>(cell) % std::size(kCodeCycle)];
        numbers[at] = codes[at] >= 1 && codes[at] <= 10 ? 1 + cell % 50 : 0;
    }
    return bench::LevelText(codes, numbers);
}

// The scene start has placed the 81-cell board once; had any kind needed
// more than a pool's first ten copies, that pool would have grown.
bool BoardFitsTheFirstCopies(const ObjectPoolerManager& pools) {
    constexpr std::size_t kFirstCopies = 10;
    for (const ObjectPoolerManager::PoolEntry& entry : ObjectPoolerManager::PoolTable()) {
        if (entry.boardPiece && (pools.*entry.pool)->pooledObjects().size() != kFirstCopies) return false;
    }
    return true;
}

std::size_t SceneObjectCount() {
    std::size_t count = 0;
    engine::SceneManager::ForEachObject([&count](engine::GameObject&) { ++count; });
    return count;
}

// The play scene standing on a data folder with both levels; level 1 is on the board.
class PlacementWorld {
public:
    PlacementWorld()
        : folder_(bench::WriteDataFolder("placement", {{"ball_starting", "3\n3\n"},
                                                      {"mapdata1", MixedLevel(kBoardCells)},
                                                      {"mapdata2", MixedLevel(9000)}})),
          started_(bench::StartPlayScene(folder_)) {}
    ~PlacementWorld() { bench::StopGame(folder_); }
    PlacementWorld(const PlacementWorld&) = delete;
    PlacementWorld& operator=(const PlacementWorld&) = delete;

    bool started() const { return started_; }
    GameControll& game() const { return *GameControll::instane.get(); }

private:
    std::filesystem::path folder_;
    bool started_;
};

int LevelWithCells(std::int64_t cells) { return cells == kBoardCells ? kBoardLevel : kLongLevel; }

void BM_ReadLevel(benchmark::State& state) {
    PlacementWorld world;
    if (!world.started()) {
        state.SkipWithError("the play scene did not start");
        return;
    }
    GameControll& game = world.game();
    GameControll::levelPlaying = LevelWithCells(state.range(0));
    for (auto _ : state) {
        game.LoadDataMap();
        benchmark::DoNotOptimize(game.keys->data());
    }
    if (static_cast<std::int64_t>(game.keys->size()) != state.range(0)) {
        state.SkipWithError("the level text read to a different number of cells");
        return;
    }
    state.counters["cells"] = static_cast<double>(game.keys->size());
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(game.valueData[0].size() + game.valueData[1].size() + 1));
}

void BM_PlaceLevel(benchmark::State& state) {
    PlacementWorld world;
    if (!world.started()) {
        state.SkipWithError("the play scene did not start");
        return;
    }
    GameControll& game = world.game();
    ObjectPoolerManager& pools = *ObjectPoolerManager::Instance();
    if (!BoardFitsTheFirstCopies(pools)) {
        state.SkipWithError("the 81-cell board needs more copies of a kind than a pool starts with");
        return;
    }
    GameControll::levelPlaying = LevelWithCells(state.range(0));
    game.LoadDataMap();

    // Pools only grow and nothing is destroyed between frames, so one count
    // around the whole loop catches a copy created in any iteration.
    const std::size_t objectsBefore = SceneObjectCount();
    for (auto _ : state) {
        state.PauseTiming();
        pools.OffAllObject();
        state.ResumeTiming();
        game.GetPositionSpawnItem();
        game.SpawnItemFirst();
    }
    const std::size_t objectsCreated = SceneObjectCount() - objectsBefore;

    state.counters["cells"] = static_cast<double>(game.keys->size());
    state.counters["placed"] = game.loaded;
    state.counters["objectsCreated"] = static_cast<double>(objectsCreated);
    if (objectsCreated != 0) {
        state.SkipWithError("placing the board created scene objects instead of reusing pooled copies");
    } else if (game.loaded != kBoardCells) {
        state.SkipWithError("the board was not filled with 81 cells");
    }
}

BENCHMARK(BM_ReadLevel)->ArgName("cells")->Arg(kBoardCells)->Arg(9000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaceLevel)->ArgName("cells")->Arg(kBoardCells)->Arg(9000)->Unit(benchmark::kMicrosecond);

}  // namespace

// Heap allocations per frame in steady play, counted by the program's own
// operator new (allocation_counter.cpp): Allocations/volley/1000 with 1,000
// balls up (the volley scene of volley_scene.h), and Allocations/aiming, the
// player dragging the aim around on a full board, through the same pointer
// path as the window (the interface event system, then the play area).
// Each iteration is one frame. Counters: allocations_per_frame, the frames
// that allocated and the most any frame made; frames_that_grew_a_pool and
// pool_copies_added (a pool that runs out makes a copy, as the game's pools
// do); allocations_outside_pool_growth, those of every other frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "app/script_runner.h"
#include "engine/gfx/display.h"
#include "bench_support.h"
#include "engine/core/game_object.h"
#include "engine/frame_loop.h"
#include "engine/gfx/camera.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "game/object_pooler.h"
#include "game/object_pooler_manager.h"
#include "game/game_controll.h"
#include "volley_scene.h"

namespace {

// Frames of play before counting: pools and buffers reach their steady sizes.
constexpr int kSettleFrames = 300;
// A pool that runs out makes a copy (about fifteen allocations): frames that
// grew a pool are counted apart.

struct Count {
    std::uint64_t total = 0;
    std::uint64_t framesThatAllocated = 0;
    std::uint64_t most = 0;
    std::uint64_t frames = 0;
    std::uint64_t framesThatGrewAPool = 0;
    std::uint64_t copiesAdded = 0;
    std::uint64_t allocationsOutsidePoolGrowth = 0;
};

// Copies in all the game's pools together.
std::size_t PoolCopies() {
    const brickvolley::ObjectPoolerManager* pools = brickvolley::ObjectPoolerManager::Instance();
    if (pools == nullptr) return 0;
    std::size_t copies = 0;
    for (const engine::GameObject* child : pools->gameObject().children()) {
        if (const auto* pool = child->GetComponent<brickvolley::ObjectPooler>()) copies += pool->pooledObjects().size();
    }
    return copies;
}

template <typename BeforeFrame>
Count CountFrames(benchmark::State& state, const BeforeFrame& beforeFrame) {
    Count count;
    for (auto _ : state) {
        beforeFrame(count.frames);
        const std::uint64_t before = bench::AllocationCount();
        const std::size_t copiesBefore = PoolCopies();
        engine::FrameLoop::RunFrame(app::ScriptRunner::kFrameSeconds);
        const std::uint64_t made = bench::AllocationCount() - before;
        const std::size_t copiesAfter = PoolCopies();
        if (copiesAfter != copiesBefore) {
            ++count.framesThatGrewAPool;
            count.copiesAdded += copiesAfter - copiesBefore;
        } else {
            count.allocationsOutsidePoolGrowth += made;
        }
        count.total += made;
        count.framesThatAllocated += made > 0 ? 1 : 0;
        count.most = std::max(count.most, made);
        ++count.frames;
    }
    return count;
}

void Report(benchmark::State& state, const Count& count) {
    state.counters["frames"] = static_cast<double>(count.frames);
    state.counters["allocations_per_frame"] =
        static_cast<double>(count.total) / static_cast<double>(std::max<std::uint64_t>(count.frames, 1));
    state.counters["frames_that_allocated"] = static_cast<double>(count.framesThatAllocated);
    state.counters["most_in_a_frame"] = static_cast<double>(count.most);
    state.counters["frames_that_grew_a_pool"] = static_cast<double>(count.framesThatGrewAPool);
    state.counters["pool_copies_added"] = static_cast<double>(count.copiesAdded);
    state.counters["allocations_outside_pool_growth"] = static_cast<double>(count.allocationsOutsidePoolGrowth);
}

void VolleyAllocations(benchmark::State& state) {
    std::string failure;
    if (!bench::VolleyScene::Ensure(1000, failure)) {
        state.SkipWithError(failure.c_str());
        return;
    }
    for (int frame = 0; frame < kSettleFrames; ++frame) engine::FrameLoop::RunFrame(app::ScriptRunner::kFrameSeconds);
    Report(state, CountFrames(state, [](std::uint64_t) {}));
}

// A canvas point on a circle round the middle of the board, `frame` frames along.
engine::Vec2 AimPoint(std::uint64_t frame) {
    const float angle = static_cast<float>(frame % 240) / 240.0f * 6.2831853f;
    return {engine::Camera::kFrameWidth * 0.5f + 200.0f * std::cos(angle),
            engine::Camera::kFrameHeight * 0.55f + 150.0f * std::sin(angle)};
}

void AimingAllocations(benchmark::State& state) {
    bench::VolleyScene::Stop();
    std::vector<int> codes(81, 1);
    std::vector<int> numbers(81, 50);
    for (std::size_t cell = 54; cell < 81; ++cell) codes[cell] = 0;  // three empty rows at the bottom
    const std::filesystem::path folder =
        bench::WriteDataFolder("aiming", {{"ball_starting", "30\n"}, {"mapdata1", bench::LevelText(codes, numbers)}});
    if (!bench::StartPlayScene(folder)) {
        bench::StopGame(folder);
        state.SkipWithError("the play scene did not start");
        return;
    }
    const auto moveTo = [](std::uint64_t frame) {
        const engine::Vec2 point = AimPoint(frame);
        engine::Input::SetPointerPosition(point);
        engine::EventSystem::QueuePointerMove(point);
    };
    engine::Input::SetPointerPosition(AimPoint(0));
    engine::Input::SetPointerHeld(true);
    engine::EventSystem::QueuePointerDown(AimPoint(0));
    for (int frame = 0; frame < kSettleFrames; ++frame) {
        moveTo(static_cast<std::uint64_t>(frame));
        engine::FrameLoop::RunFrame(app::ScriptRunner::kFrameSeconds);
    }
    const bool aiming = brickvolley::GameControll::instane.get() != nullptr && brickvolley::GameControll::instane->down;
    const Count count = CountFrames(state, moveTo);
    bench::StopGame(folder);
    if (!aiming) {
        state.SkipWithError("the press did not start an aim");
        return;
    }
    Report(state, count);
}

BENCHMARK(VolleyAllocations)->Name("Allocations/volley/1000");
BENCHMARK(AimingAllocations)->Name("Allocations/aiming");

}  // namespace

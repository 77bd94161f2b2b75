// Speed drift: how far the balls' speeds wander from what they were given,
// over 10,000 bounces on a real board: a full row of bricks on top, the four
// triangles and rotators below it, the play scene's walls, and the floor a
// plain wall (its "bottom" tag taken off) so no ball lands. Ten balls of the
// game's ball pool, with their material, radius, body settings and script,
// are launched the way a volley launches them, in ten directions at the
// plain speed and at both speed-ups. SpeedDrift/<path> runs it on the swept
// path and on plain Box2D.
//
// A perfect bounce keeps a ball's speed. Two things give a ball a new speed
// on purpose, and each is measured from afresh: a rotator's throw, and the
// stall guard (every fifth collision it sets a small component to exactly 1).
// Counters: bounces; throws and stall_guard_corrections; the largest and the
// mean relative deviation |speed - reference| / reference after a bounce;
// within_0_1_percent (1 when every bounce of every ball stayed within 0.1 %).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/script_runner.h"
#include "engine/gfx/display.h"
#include "bench_support.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/frame_loop.h"
#include "engine/physics/physics2d.h"
#include "game/ball_controll.h"
#include "game/game_layers.h"
#include "game/object_pooler_manager.h"
#include "scenes/board_layout.h"

namespace {

using brickvolley::BallControll;
using brickvolley::ObjectPoolerManager;
using engine::FastMoverPath;

constexpr int kBounces = 10000;
constexpr int kBalls = 10;
constexpr float kGameSecondsCap = 3000.0f;

double Speed(engine::Vec2 velocity) {
    // In double: the float square root alone would read 15 units/s as 14.999999.
    return std::hypot(static_cast<double>(velocity.x), static_cast<double>(velocity.y));
}

struct Tally {
    long bounces = 0;
    long throws = 0;
    long corrections = 0;
    double largestDeviation = 0.0;
    double deviationSum = 0.0;
};

// On each ball, after its own script: the game's reactions have happened when this one hears a contact.
class SpeedWatch : public engine::Component {
public:
    engine::Rigidbody2D* body = nullptr;
    Tally* tally = nullptr;
    double reference = 0.0;
    int collisions = 0;

    void OnCollisionEnter2D(const engine::Collision2D&) override {
        ++collisions;
        const engine::Vec2 velocity = body->velocity();
        // The stall guard (every fifth collision) sets a component to exactly 1 or -1.
        if (collisions % 5 == 0 && (std::abs(velocity.x) == 1.0f || std::abs(velocity.y) == 1.0f)) {
            ++tally->corrections;
            reference = Speed(velocity);
            return;
        }
        if (tally->bounces >= kBounces) return;
        ++tally->bounces;
        const double deviation = std::abs(Speed(velocity) - reference) / reference;
        tally->largestDeviation = std::max(tally->largestDeviation, deviation);
        tally->deviationSum += deviation;
    }

    void OnTriggerEnter2D(engine::Collider2D& other) override {
        if (other.gameObject().layer() != brickvolley::layers::kRotator) return;
        ++tally->throws;
        reference = Speed(body->velocity());
    }
};

// Text order: the top row first. 1 brick, 3-6 the triangles, 24 a rotator.
std::string DriftBoard() {
    const std::vector<int> top = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    const std::vector<int> second = {3, 0, 4, 0, 24, 0, 5, 0, 6};
    const std::vector<int> third = {0, 24, 0, 6, 0, 3, 0, 24, 0};
    const std::vector<int> fourth = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const std::vector<int> fifth = {0, 5, 0, 24, 0, 24, 0, 4, 0};
    std::vector<int> codes;
    for (const auto* row : {&top, &second, &third, &fourth, &fifth}) codes.insert(codes.end(), row->begin(), row->end());
    codes.resize(81, 0);
    std::vector<int> numbers(codes.size(), 0);
    for (std::size_t cell = 0; cell < codes.size(); ++cell) {
        if (codes[cell] >= 1 && codes[cell] <= 6) numbers[cell] = 1000000;
    }
    return bench::LevelText(codes, numbers);
}

void SpeedDrift(benchmark::State& state, FastMoverPath path) {
    const std::filesystem::path folder =
        bench::WriteDataFolder("drift", {{"ball_starting", "1\n"}, {"mapdata1", DriftBoard()}});
    if (!bench::StartPlayScene(folder)) {
        bench::StopGame(folder);
        state.SkipWithError("the play scene did not start");
        return;
    }
    engine::Physics2D::SetFastMoverPath(path);
    engine::SceneManager::Find("Bottom")->SetTag("Untagged");

    Tally tally;
    std::vector<SpeedWatch*> watches;
    for (int index = 0; index < kBalls; ++index) {
        engine::GameObject& ball = ObjectPoolerManager::Instance()->ballPooler->GetPooledObject();
        auto& watch = ball.AddComponent<SpeedWatch>();
        watch.body = ball.GetComponent<engine::Rigidbody2D>();
        watch.tally = &tally;
        // Ten directions between 25 and 155 degrees, at the plain speed and both speed-ups.
        const float degrees = 25.0f + 130.0f * static_cast<float>(index) / (kBalls - 1);
        const float radians = degrees * 3.14159265f / 180.0f;
        ball.transform().SetPosition({0.0f, brickvolley::layout::kLaunchY, 0.0f});
        BallControll::direction = {std::cos(radians), std::sin(radians)};
        BallControll::duplicate = index % 3 == 0 ? 1 : (index % 3 == 1 ? 2 : 4);
        ball.SetActive(true);
        watch.reference = Speed(watch.body->velocity());
        watches.push_back(&watch);
    }
    BallControll::duplicate = 1;

    const float start = engine::Time::time();
    bool allUp = true;
    for (auto _ : state) {
        while (tally.bounces < kBounces && engine::Time::time() - start < kGameSecondsCap) {
            engine::FrameLoop::RunFrame(app::ScriptRunner::kFrameSeconds);
        }
    }
    for (const SpeedWatch* watch : watches) allUp = allUp && watch->gameObject().activeInHierarchy();
    const float gameSeconds = engine::Time::time() - start;
    bench::StopGame(folder);

    if (!allUp) {
        state.SkipWithError("a ball left play before the last bounce");
        return;
    }
    if (tally.bounces < kBounces) {
        const std::string message = "only " + std::to_string(tally.bounces) + " bounces";
        state.SkipWithError(message.c_str());
        return;
    }
    state.counters["bounces"] = static_cast<double>(tally.bounces);
    state.counters["balls"] = kBalls;
    state.counters["throws"] = static_cast<double>(tally.throws);
    state.counters["stall_guard_corrections"] = static_cast<double>(tally.corrections);
    state.counters["largest_relative_deviation"] = tally.largestDeviation;
    state.counters["mean_relative_deviation"] = tally.deviationSum / static_cast<double>(tally.bounces);
    state.counters["within_0_1_percent"] = tally.largestDeviation <= 1e-3 ? 1 : 0;
    state.counters["game_seconds"] = gameSeconds;
}

const bool registered = [] {
    benchmark::RegisterBenchmark("SpeedDrift/swept", SpeedDrift, FastMoverPath::Swept)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SpeedDrift/box2d", SpeedDrift, FastMoverPath::Box2D)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

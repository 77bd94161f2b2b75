// Balls in flight, headless, in two scenarios.
//
// The volley: a whole volley on a full board, 100, 300 and 1,000 balls aimed a
// little off vertical at six rows of bricks that never break, frames of
// 1/60 s until the turn ends or the last ball has flown 10 s more.
//
// Two floors: the live floor lands balls as in play, so only the balls
// released in the last second or so are up at once; the closed floor (its
// "bottom" tag taken off) keeps every released ball bouncing, the load the
// ball count names.
//
// Speed drift: how far one ball's speed wanders over 1,000 bounces in the
// game's own world: the play scene's walls around an empty board, the floor a
// plain wall (its "bottom" tag taken off, so the ball never lands), and a
// ball of the game's ball pool with its material, radius, body settings and
// its own script (the stall guard included). Perfect bounces keep the launch
// speed; the solver's rounding and position correction are what this
// measures, at the game's three speeds: plain, after the first speed-up and
// after the second.
//
// Each case runs once; its figures are counters. A frame is timed around
// FrameLoop::RunFrame, a physics step by the loop's own statistics.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/script_runner.h"
#include "bench_support.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/frame_loop.h"
#include "engine/gfx/display.h"
#include "engine/physics/physics2d.h"
#include "game/ball_controll.h"
#include "game/game_controll.h"
#include "game/object_pooler_manager.h"
#include "scenes/board_layout.h"

namespace {

using brickvolley::BallControll;
using brickvolley::GameControll;
using brickvolley::ObjectPooler;
using brickvolley::ObjectPoolerManager;

constexpr float kFlightAfterRelease = 10.0f;
// The game releases a ball every 0.08 s or so; a run longer than this has gone wrong.
constexpr float kReleaseSecondsPerBallBound = 0.12f;
constexpr float kSpareSeconds = 30.0f;

// Six full rows of bricks no volley can break, over three empty rows.
std::string FullBoard() {
    std::vector<int> codes(81, 0);
    std::vector<int> numbers(81, 0);
    for (std::size_t cell = 0; cell < 54; ++cell) {  // text order: the top row comes first
        codes[cell] = 1;
        numbers[cell] = 100000;
    }
    return bench::LevelText(codes, numbers);
}

int BallsInFlight(const ObjectPooler& balls) {
    int count = 0;
    for (const engine::GameObject* ball : balls.pooledObjects()) {
        if (!ball->activeInHierarchy()) continue;
        const auto* control = ball->GetComponent<BallControll>();
        if (control != nullptr && !control->travelling()) ++count;  // not sliding home
    }
    return count;
}

struct Figures {
    long frames = 0;
    long physicsSteps = 0;
    int peakBallsInFlight = 0;
    std::vector<double> frameSeconds;
    double physicsSeconds = 0.0;
    double worstStepSeconds = 0.0;
    // The frames after the last ball was released, when the whole volley is up (on the closed floor).
    long afterReleaseFrames = 0;
    long afterReleaseSteps = 0;
    double afterReleaseFrameSeconds = 0.0;
    double afterReleasePhysicsSeconds = 0.0;
    float gameSeconds = 0.0f;
    bool turnEnded = false;
};

void BM_Volley(benchmark::State& state) {
    const int balls = static_cast<int>(state.range(0));
    const bool closedFloor = state.range(1) != 0;
    const std::filesystem::path folder =
        bench::WriteDataFolder("volley", {{"ball_starting", "100\n"}, {"mapdata1", FullBoard()}});
    if (!bench::StartPlayScene(folder)) {
        bench::StopGame(folder);
        state.SkipWithError("the play scene did not start");
        return;
    }
    GameControll& game = *GameControll::instane.get();
    const ObjectPooler& ballPool = *ObjectPoolerManager::Instance()->ballPooler;
    if (closedFloor) engine::SceneManager::Find("Bottom")->SetTag("Untagged");

    Figures figures;
    std::string failure;
    const std::size_t copiesBefore = ballPool.pooledObjects().size();
    for (auto _ : state) {
        GameControll::totalBall = balls;
        // Aim about ten degrees right of vertical from the launch point, and let go.
        std::ostringstream ignored;
        app::ScriptRunner aim(ignored);
        if (aim.Run("press 1 0\nrelease\n", "volley") != 0 || game.endTurn) {
            failure = "the volley was not released: " + aim.error();
            break;
        }
        const long frameCap = std::lround((static_cast<float>(balls) * kReleaseSecondsPerBallBound +
                                           kFlightAfterRelease + kSpareSeconds) /
                                          app::ScriptRunner::kFrameSeconds);
        const float start = engine::Time::time();
        float releasedAt = -1.0f;
        figures.frameSeconds.reserve(static_cast<std::size_t>(frameCap));
        while (figures.frames < frameCap) {
            const auto frameStart = std::chrono::steady_clock::now();
            engine::FrameLoop::RunFrame(app::ScriptRunner::kFrameSeconds);
            const double frameSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count();
            figures.frameSeconds.push_back(frameSeconds);
            ++figures.frames;
            const engine::FrameStatistics& frame = engine::FrameLoop::lastFrameStatistics();
            figures.physicsSteps += frame.physicsSteps;
            figures.physicsSeconds += frame.physicsStepSeconds;
            figures.worstStepSeconds = std::max(figures.worstStepSeconds, frame.longestPhysicsStepSeconds);
            if (releasedAt >= 0.0f) {
                ++figures.afterReleaseFrames;
                figures.afterReleaseSteps += frame.physicsSteps;
                figures.afterReleaseFrameSeconds += frameSeconds;
                figures.afterReleasePhysicsSeconds += frame.physicsStepSeconds;
            }
            figures.peakBallsInFlight = std::max(figures.peakBallsInFlight, BallsInFlight(ballPool));

            if (game.ballEnd) {
                figures.turnEnded = true;
                break;
            }
            if (releasedAt < 0.0f && !game.shotBall && game.ballShooted == balls) releasedAt = engine::Time::time();
            if (releasedAt >= 0.0f && engine::Time::time() - releasedAt >= kFlightAfterRelease) break;
        }
        figures.gameSeconds = engine::Time::time() - start;
        if (game.ballShooted != balls) failure = "only " + std::to_string(game.ballShooted) + " balls were released";
    }
    const std::size_t copiesCreated = ballPool.pooledObjects().size() - copiesBefore;
    bench::StopGame(folder);
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }

    std::vector<double> sorted = figures.frameSeconds;
    std::sort(sorted.begin(), sorted.end());
    double frameTotal = 0.0;
    for (const double seconds : sorted) frameTotal += seconds;
    const auto ms = [](double seconds) { return seconds * 1e3; };
    state.counters["frames"] = static_cast<double>(figures.frames);
    state.counters["physicsSteps"] = static_cast<double>(figures.physicsSteps);
    state.counters["gameSeconds"] = figures.gameSeconds;
    state.counters["peakBallsInFlight"] = figures.peakBallsInFlight;
    state.counters["ballCopiesCreated"] = static_cast<double>(copiesCreated);
    state.counters["turnEnded"] = figures.turnEnded ? 1 : 0;
    state.counters["meanFrameMs"] = ms(frameTotal / static_cast<double>(sorted.size()));
    state.counters["p99FrameMs"] = ms(sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)]);
    state.counters["worstFrameMs"] = ms(sorted.back());
    state.counters["meanStepMs"] = ms(figures.physicsSeconds / static_cast<double>(std::max(1L, figures.physicsSteps)));
    state.counters["worstStepMs"] = ms(figures.worstStepSeconds);
    if (figures.afterReleaseSteps > 0) {
        state.counters["afterReleaseMeanFrameMs"] =
            ms(figures.afterReleaseFrameSeconds / static_cast<double>(figures.afterReleaseFrames));
        state.counters["afterReleaseMeanStepMs"] =
            ms(figures.afterReleasePhysicsSeconds / static_cast<double>(figures.afterReleaseSteps));
    }
}

BENCHMARK(BM_Volley)
    ->ArgNames({"balls", "closedFloor"})
    ->ArgsProduct({{100, 300, 1000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// ---- speed drift --------------------------------------------------------------

constexpr int kBounces = 1000;
// A launch that is nowhere near an axis, so the stall guard never has to step in.
constexpr engine::Vec2 kLaunchDirection{0.37f, 0.93f};
// Far more game time than 1,000 bounces in a 9 by 12 box take at the slowest speed.
constexpr float kGameSecondsCap = 3000.0f;

double Speed(engine::Vec2 velocity) {
    // In double: the float square root alone would read 15 units/s as 14.999999.
    return std::hypot(static_cast<double>(velocity.x), static_cast<double>(velocity.y));
}

struct BounceTally {
    double launchSpeed = 0.0;
    int bounces = 0;
    double speedAtLast = 0.0;
    double largestDeviation = 0.0;
};

// Counts the ball's contacts and reads its speed after each, as the solver left it.
class BounceCounter : public engine::Component {
public:
    engine::Rigidbody2D* body = nullptr;
    BounceTally tally;

    void OnCollisionEnter2D(const engine::Collision2D&) override {
        if (tally.bounces >= kBounces) return;
        ++tally.bounces;
        const double speed = Speed(body->velocity());
        tally.largestDeviation =
            std::max(tally.largestDeviation, std::abs(speed - tally.launchSpeed) / tally.launchSpeed);
        if (tally.bounces == kBounces) tally.speedAtLast = speed;
    }
};

void BM_SpeedDrift(benchmark::State& state) {
    const int speedUp = static_cast<int>(state.range(0));
    const std::filesystem::path folder = bench::WriteDataFolder(
        "drift", {{"ball_starting", "1\n"}, {"mapdata1", bench::LevelText(std::vector<int>(81, 0), std::vector<int>(81, 0))}});
    if (!bench::StartPlayScene(folder)) {
        bench::StopGame(folder);
        state.SkipWithError("the play scene did not start");
        return;
    }
    engine::SceneManager::Find("Bottom")->SetTag("Untagged");

    // Launched the way the volley launches each ball.
    engine::GameObject& ball = ObjectPoolerManager::Instance()->ballPooler->GetPooledObject();
    auto& counter = ball.AddComponent<BounceCounter>();
    counter.body = ball.GetComponent<engine::Rigidbody2D>();
    const float nominalSpeed = ball.GetComponent<BallControll>()->force * static_cast<float>(speedUp);
    ball.transform().SetPosition({0.0f, brickvolley::layout::kLaunchY, 0.0f});
    BallControll::direction = kLaunchDirection.Normalized();
    BallControll::duplicate = speedUp;
    ball.SetActive(true);

    long physicsSteps = 0;
    const float start = engine::Time::time();
    for (auto _ : state) {
        while (counter.tally.bounces < kBounces && ball.activeInHierarchy() &&
               engine::Time::time() - start < kGameSecondsCap) {
            engine::FrameLoop::RunFrame(app::ScriptRunner::kFrameSeconds);
            const int steps = engine::FrameLoop::lastFrameStatistics().physicsSteps;
            // The speed the body really set off with, read before anything touched it.
            if (physicsSteps == 0 && steps > 0 && counter.tally.bounces == 0) {
                counter.tally.launchSpeed = Speed(counter.body->velocity());
            }
            physicsSteps += steps;
        }
    }
    const float gameSeconds = engine::Time::time() - start;
    const bool stillUp = ball.activeInHierarchy();
    const BounceTally result = counter.tally;
    bench::StopGame(folder);

    if (!stillUp) {
        state.SkipWithError("the ball left play before its last bounce");
        return;
    }
    if (result.bounces < kBounces || result.launchSpeed <= 0.0) {
        const std::string message = "only " + std::to_string(result.bounces) + " bounces in " +
                                    std::to_string(std::lround(gameSeconds)) + " s of game time";
        state.SkipWithError(message.c_str());
        return;
    }
    state.counters["bounces"] = result.bounces;
    state.counters["gameSeconds"] = gameSeconds;
    state.counters["physicsSteps"] = static_cast<double>(physicsSteps);
    state.counters["nominalSpeed"] = nominalSpeed;
    state.counters["launchSpeed"] = result.launchSpeed;
    state.counters["speedAfter"] = result.speedAtLast;
    state.counters["relativeDrift"] = (result.speedAtLast - result.launchSpeed) / result.launchSpeed;
    state.counters["largestRelativeDeviation"] = result.largestDeviation;
}

BENCHMARK(BM_SpeedDrift)->ArgName("speedUp")->Arg(1)->Arg(2)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

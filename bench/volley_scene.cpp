/*
 * Builds and tears down one running volley, remembered in a single function-local static that
 * holds its ball count and data folder. Start clears whatever ran before, writes the level, loads
 * the play scene, has a script fire the shot, then steps frames until the flight time has passed
 * or a frame cap is hit. Its failure exits after that first clearing go through Stop, so a
 * half-started volley leaves no state behind.
 */
#include "volley_scene.h"

#include <cmath>
#include <filesystem>
#include <sstream>
#include <vector>

#include "app/script_runner.h"
#include "engine/gfx/display.h"
#include "bench_support.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/frame_loop.h"
#include "engine/physics/physics2d.h"
#include "game/ball_controll.h"
#include "game/game_controll.h"
#include "game/object_pooler_manager.h"

namespace bench {
namespace {

using brickvolley::BallControll;
using brickvolley::GameControll;
using brickvolley::ObjectPoolerManager;

// The game releases a ball every fifth physics step; a release slower than this has gone wrong.
constexpr float kReleaseSecondsPerBallBound = 0.12f;
constexpr float kFlightAfterRelease = 1.0f;

struct Running {
    int balls = 0;
    std::filesystem::path folder;
};

Running& Current() {
    static Running running;
    return running;
}

// Six full rows of bricks no volley can break, over three empty rows.
std::string FullBoard() {
    std::vector<int> codes(81, 0);
    std::vector<int> numbers(81, 0);
    for (std::size_t cell = 0; cell < 54; ++cell) {  // text order: the top row comes first
        codes[cell] = 1;
        numbers[cell] = 100000;
    }
    return LevelText(codes, numbers);
}

}  // namespace

bool VolleyScene::Ensure(int balls, std::string& failure) {
    // The count alone is not enough: the game object may be gone while the record still names a
    // volley.
    if (Current().balls == balls && GameControll::instane.get() != nullptr) return true;
    return Start(balls, failure);
}

bool VolleyScene::Start(int balls, std::string& failure) {
    Running& running = Current();
    Stop();
    // The folder is recorded before the scene starts, because Stop ends the game only when a
    // folder is set.
    running.folder = WriteDataFolder("volley", {{"ball_starting", "100\n"}, {"mapdata1", FullBoard()}});
    if (!StartPlayScene(running.folder)) {
        failure = "the play scene did not start";
        Stop();
        return false;
    }
    engine::Physics2D::SetFastMoverPath(engine::FastMoverPath::Swept);
    engine::SceneManager::Find("Bottom")->SetTag("Untagged");
    GameControll& game = *GameControll::instane.get();
    GameControll::totalBall = balls;
    std::ostringstream ignored;
    app::ScriptRunner aim(ignored);
    // A script that runs without error can still leave the turn ended, which means no shot went
    // out.
    if (aim.Run("press 1 0\nrelease\n", "volley") != 0 || game.endTurn) {
        failure = "the volley was not released: " + aim.error();
        Stop();
        return false;
    }
    // For 100 balls the cap is 100 * 0.12 + 1 = 13 game seconds, or 780 frames at 1/60 s.
    const long frameCap = std::lround((static_cast<float>(balls) * kReleaseSecondsPerBallBound + kFlightAfterRelease) /
                                      app::ScriptRunner::kFrameSeconds);
    float releasedAt = -1.0f;
    for (long frame = 0; frame < frameCap; ++frame) {
        engine::FrameLoop::RunFrame(app::ScriptRunner::kFrameSeconds);
        // Latched once, on the first frame where shooting is over and the full count is out; -1
        // means not yet.
        if (releasedAt < 0.0f && !game.shotBall && game.ballShooted == balls) releasedAt = engine::Time::time();
        if (releasedAt >= 0.0f && engine::Time::time() - releasedAt >= kFlightAfterRelease) break;
    }
    if (releasedAt < 0.0f || BallsUp() != balls) {
        // The message counts the balls before Stop takes the scene down.
        failure = "only " + std::to_string(BallsUp()) + " of " + std::to_string(balls) + " balls are up";
        Stop();
        return false;
    }
    // Set only on success, so after a failed start the count stays 0.
    running.balls = balls;
    return true;
}

void VolleyScene::Stop() {
    Running& running = Current();
    if (!running.folder.empty()) StopGame(running.folder);
    running = {};
}

int VolleyScene::BallsUp() {
    ObjectPoolerManager* pools = ObjectPoolerManager::Instance();
    if (pools == nullptr || pools->ballPooler == nullptr) return 0;
    int count = 0;
    for (const engine::GameObject* ball : pools->ballPooler->pooledObjects()) {
        if (!ball->activeInHierarchy()) continue;
        const auto* control = ball->GetComponent<BallControll>();
        if (control != nullptr && !control->travelling()) ++count;
    }
    return count;
}

int VolleyScene::balls() { return Current().balls; }

}  // namespace bench

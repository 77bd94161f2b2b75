#include <limits>

#include "services/google_play_services.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/store/preferences.h"
#include "engine/sdk/leaderboard_service.h"
#include "game/data_string.h"
#include "game/replay_recorder.h"
#include "game/game_controll.h"
#include "services/gpgs_ids.h"

namespace brickvolley {
namespace {

using engine::sdk::LeaderboardService;

// The service's errors are written to the log and the game goes on; nothing is retried.
template <typename Step>
void Guarded(const char* where, Step step) {
    try {
        step();
    } catch (const std::exception& error) {
        engine::log::Warn(std::string(where) + ": " + error.what());
    }
}

}  // namespace

void GooglePlayServices::Awake() {
    if (!instance) instance = this;
}

void GooglePlayServices::OnDestroy() {
    // Only the registered component clears the handle, so destroying a later one leaves the first
    // reachable.
    if (instance.get() == this) instance = nullptr;
}

void GooglePlayServices::ShowLeaderboardsUI() {
    Guarded("GooglePlayServices.ShowLeaderboardsUI", [this] {
        LeaderboardService& service = LeaderboardService::Instance();
        // The screen is asked for first, so the player sees it while the sign-in runs.
        try {
            service.ShowLeaderboardUI();
        } catch (const std::exception& error) {
            engine::log::Warn(std::string("GooglePlayServices.ShowLeaderboardsUI: ") + error.what());
        }
        if (!service.IsSignedIn()) {
            if (GooglePlayServices* registered = instance.get()) registered->Startt();
        }
        // One report for each opening: a board keeps the best anyway, and more would only wait on the service.
        StopAllRoutines();
        StartRoutine(UploadScores());
    });
}

void GooglePlayServices::Startt() {
    Guarded("GooglePlayServices.Startt", [this] {
        if (!LeaderboardService::Instance().IsSignedIn()) {
            const auto configuration = engine::sdk::LeaderboardClientConfiguration::Builder().Build();
            LeaderboardService::InitializeInstance(configuration);
            LeaderboardService::Activate();
            SignIn();
        }
    });
}

void GooglePlayServices::SignIn() {
    Guarded("GooglePlayServices.SignIn", [] { LeaderboardService::Instance().SignIn([](bool) {}); });
}

engine::Routine GooglePlayServices::UploadScores() {
    const float giveUpAt = engine::Time::time() + kSignInWaitSeconds;
    co_await engine::WaitUntil([giveUpAt] {
        const LeaderboardService& service = LeaderboardService::Instance();
        return service.IsSignedIn() || !service.signingIn() || engine::Time::time() >= giveUpAt;
    });
    Guarded("GooglePlayServices.UploadScores", [] {
        if (LeaderboardService::Instance().IsSignedIn()) {
            AddScoreToLeaderboard(GPGSIds::leaderboard_level_ranking, PlayerBest());
        }
    });
}

std::int64_t GooglePlayServices::PlayerBest() {
    const std::int32_t reached = DataString::LevelUnlocked();
    return static_cast<std::int64_t>(std::max(reached, GameControll::levelPlaying));
}

void GooglePlayServices::AddScoreToLeaderboard(const std::string& leaderboardId, std::int64_t score) {
    // The level reached goes with its proof: the best kept run of the level before it, a win.
    std::string proof;
    if (score > 1 && score <= std::numeric_limits<std::int32_t>::max() && !ReplayRecorder::folder().empty()) {
        std::string error;
        if (const auto replay = Replay::ReadFile(ReplayRecorder::BestFile(static_cast<std::int32_t>(score - 1)), error)) {
            proof = replay->Encode();
        }
    }
    Guarded("GooglePlayServices.AddScoreToLeaderboard", [&] {
        LeaderboardService::Instance().ReportScore(score, leaderboardId, [](bool) {}, std::move(proof));
    });
}

}  // namespace brickvolley

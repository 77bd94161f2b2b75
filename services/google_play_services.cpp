#include <limits>

#include "services/google_play_services.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/sdk/leaderboard_service.h"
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
            StartRoutine(UploadScores());
        }
        StartRoutine(UploadScores());
    });
}

void GooglePlayServices::SignIn() {
    Guarded("GooglePlayServices.SignIn", [this] {
        LeaderboardService::Instance().SignIn([](bool) {});
        StartRoutine(UploadScores());
    });
}

engine::Routine GooglePlayServices::UploadScores() {
    co_await engine::WaitSeconds(5.0f);
    Guarded("GooglePlayServices.UploadScores", [] {
        if (LeaderboardService::Instance().IsSignedIn()) {
            AddScoreToLeaderboard(GPGSIds::leaderboard_level_ranking,
                                  static_cast<std::int64_t>(GameControll::levelPlaying));
        }
    });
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

// The game's side of the online leaderboard: signs the player in, reports the
// level most recently started in this run and opens the service's leaderboard
// screen. It acts only when the player opens the leaderboard from the menu.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace brickvolley {

class GooglePlayServices : public engine::Component {
public:
    /// The first one created.
    static inline engine::Handle<GooglePlayServices> instance;

    void Awake() override;
    void OnDestroy() override;

    /// The menu's leaderboard button: the screen, a sign-in when signed out, and score reports 5 s later.
    void ShowLeaderboardsUI();
    /// Configures, activates and signs in when signed out; schedules score reports.
    void Startt();
    /// Signs in and schedules one score report.
    void SignIn();
    /// The score-report routine: 5 s of game time, then one report if signed in by then.
    engine::Routine UploadScores();
    static void AddScoreToLeaderboard(const std::string& leaderboardId, std::int64_t score);
};

}  // namespace brickvolley

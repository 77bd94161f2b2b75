// The game's side of the online leaderboard: signs the player in, reports the
// player's best (the furthest level reached) and opens the service's
// leaderboard screen. It acts only when the player opens the leaderboard from
// the menu, and reports as soon as the player is signed in, so the screen
// shows the player's best while it is up rather than a stale or empty line.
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

    /// Seconds a report waits for a sign-in under way before it gives up.
    static constexpr float kSignInWaitSeconds = 5.0f;

    /// The menu's leaderboard button: the screen, a sign-in when signed out, and one report of the best.
    void ShowLeaderboardsUI();
    /// Configures, activates and signs in when signed out.
    void Startt();
    /// Signs in.
    void SignIn();
    /// The score-report routine: one report of the player's best as soon as the player is signed in,
    /// waiting up to kSignInWaitSeconds of game time for a sign-in under way; none if nobody is signed in then.
    engine::Routine UploadScores();
    static void AddScoreToLeaderboard(const std::string& leaderboardId, std::int64_t score);
    /// The furthest level the player has reached: the newest open level, or the level in play if higher.
    static std::int64_t PlayerBest();
};

}  // namespace brickvolley

// The leaderboard service's identifiers for this game.
#pragma once

namespace brickvolley {

class GPGSIds {
public:
    /// The leaderboard ranked by the level reached.
    static constexpr const char* leaderboard_level_ranking = "CgkIt8uVw5EcEAIQAQ";
};

}  // namespace brickvolley

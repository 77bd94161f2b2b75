// The keys of the saved game and of progress in the preference store.
#pragma once

#include <cstdint>

namespace brickvolley {

struct DataString {
    static constexpr const char* levelUnlock = "b";
    static constexpr const char* levelPlaying = "e";
    static constexpr const char* scorePlaying = "d";
    static constexpr const char* totalBallPlaying = "f";
    static constexpr const char* maxScorePlaying = "g";
    static constexpr const char* key = "h";
    static constexpr const char* value = "i";
    static constexpr const char* playing = "j";
    static constexpr const char* posXFirstBall = "m";
    static constexpr const char* posYFirstBall = "n";
    static constexpr const char* levelSave = "o";

    /// The highest open level as stored in "b". Level 1 is always open: a value below 1, or one stored
    /// as text or a float (a hand edit, another tool), reads as 1.
    static std::int32_t LevelUnlocked();
};

}  // namespace brickvolley

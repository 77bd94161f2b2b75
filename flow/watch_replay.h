// Watching a kept run inside the game: a level's best replay plays with the game's own scenes while the
// player's progress stands aside. For as long as the watch lasts the preferences in use are an in-memory copy
// of the player's (so the watched run moves no stars, diamonds, unlocks or saved game), analytics hold, and
// the replay's input is the only input the level takes. Back (the banner's button, Escape, a pad's B) ends it
// and hands over to whoever started it: the end panel shows again, or the menu comes back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "game/replay.h"

namespace brickvolley {

class WatchReplay {
public:
    enum class From { EndPanel, LevelList, Command };
    /// The speeds a watch goes through: game frames run for each frame drawn.
    static constexpr int kSpeeds[] = {1, 3, 10};

    /// The best run kept for `level` that fits the level data read now, or nothing.
    static std::optional<Replay> BestRun(std::int32_t level);
    /// Starts watching `replay` from the next start of its level; `back` runs once the player goes back.
    static void Start(Replay replay, From from, std::function<void()> back);
    static bool watching();
    static From from();
    /// The level being watched (0 when none is).
    static std::int32_t level();
    /// The player's way out: ends the watch and runs what Start was given.
    static void Back();
    /// Ends the watch where it stands, the player's preferences back in use (a level of the player's starts,
    /// the scene goes). Nothing when no watch is under way.
    static void End();

    /// 1, 3 or 10 game frames for each frame drawn (the window's loop reads it; 1 when no watch is under way).
    static int speed();
    static void NextSpeed();
    /// While paused game time stands still; the interface still answers.
    static bool paused();
    static void SetPaused(bool paused);
    static void TogglePause();
    /// The replay's level has come to its end.
    static bool over();
    /// Once over: how the run came out against its recording ("won, score 60, as recorded", or the first
    /// difference).
    static std::string verdict();
};

}  // namespace brickvolley

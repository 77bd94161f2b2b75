// `brickvolley autoplay`: plays levels to their end headless, through the
// game itself (its scenes, physics and rules, driven by the same input as a
// script), and prints one JSON line per level.
//
// Each turn it tries K candidate aims from an exact snapshot of the whole game
// taken where the turn starts: the process forks once per candidate, so every
// child begins from a copy-on-write image of the parent, random generator,
// physics world and all. A child plays its aim until the board has settled and
// reports how the turn went; the parent keeps the best aim by the heuristic
// below and plays it itself, which gives the child's outcome exactly again.
//
// Heuristic, most important first: the level won; no brick reached the danger
// line; the lowest brick as high as possible (up to four rows above the line,
// beyond which height buys nothing); then bricks broken, extra balls caught and
// hits dealt. The blind policies aim without looking, as baselines; the human
// policy (app/human_aim.h) aims once a turn as a person would.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace app {

struct AutoPlayOptions {
    enum class Policy { Best, BlindShallow, BlindSteep, Human };
    int firstLevel = 1;
    int lastLevel = 1;
    std::filesystem::path dataFolder;
    std::uint32_t seed = 1;
    int aims = 12;                 ///< candidate aims a turn (the best policy)
    int jobs = 1;                  ///< candidate processes at once
    Policy policy = Policy::Best;
    int diamonds = 50;             ///< given at the level start: 5 + 15 + 30 pays all three continues
    int turnLimit = 400;           ///< a level still running after this many turns counts as lost
    std::filesystem::path replays; ///< where the replays of the levels played go; empty: none kept
};

/// Plays every level of the range, one after another, each in a process of its own that starts from a fresh
/// game; writes one JSON line per level to `out`. Returns 0 when every level was played to its end (won or
/// lost), 1 when a level could not be played (broken data, a crash).
int RunAutoPlay(const AutoPlayOptions& options, std::ostream& out);

/// "1", "3-7": the levels of `--level`. False when the text is not one of those forms.
bool ParseLevelRange(const std::string& text, int& first, int& last);

}  // namespace app

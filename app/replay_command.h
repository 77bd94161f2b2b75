// `brickvolley replay FILE`: a kept run played again, headless to check it (--verify) or in the window.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>

#include "game/replay.h"

namespace app {

/// What playing a replay headless came to.
struct ReplayVerdict {
    brickvolley::ReplayOutcome played;
    bool ended = false;      ///< the level came to an end within the frames allowed
    bool matches = false;
    std::string difference;  ///< the first difference, when it does not match
};

/// Plays `replay` headless against the data folder already set, as fast as it goes. The replay must fit
/// the data (FitsData) first.
ReplayVerdict PlayReplayHeadless(const brickvolley::Replay& replay);

/// The command: reads FILE, refuses one that does not fit the data, plays it and prints one JSON line.
/// 0 when it matches its recording, 1 otherwise (with the reason on `errors`).
int VerifyReplay(const std::filesystem::path& file, std::ostream& out, std::ostream& errors);

/// The leaderboard's check of a reported level `score` (the level reached): a replay that wins the level
/// before it and plays back as recorded, in a process of its own (`executable replay --verify` over `dataFolder`).
/// Nothing when it holds, else why not. Reaching level 1 needs no proof.
std::optional<std::string> CheckReportedLevel(std::int64_t score, const std::string& replayBytes,
                                              const std::filesystem::path& dataFolder,
                                              const std::filesystem::path& executable = "/proc/self/exe");

/// Reads a replay for playing, checked against the data; nothing with the reason on `errors`.
std::optional<brickvolley::Replay> LoadReplayForData(const std::filesystem::path& file, std::ostream& errors);

}  // namespace app

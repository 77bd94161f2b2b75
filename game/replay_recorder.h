// Keeps every level played as a replay, and plays one back. The game's input handlers pass what reaches
// them through Accept: while recording it is written down with its frame; while a replay plays, only the
// replay's own input gets through, fed to the same handlers at the same frames and frame parts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "game/replay.h"

namespace brickvolley {

class ReplayRecorder {
public:
    enum class Mode { Recording, Playing };

    // ---- set up by the executable ----------------------------------------------
    /// Where replays are kept (the profile's replays/ folder); empty: recorded in memory only.
    static void SetFolder(std::filesystem::path folder);
    static const std::filesystem::path& folder();
    static void SetGameVersion(std::string version);
    static void SetSeed(std::uint32_t seed);

    // ---- hooks in the game -------------------------------------------------------
    /// A level starts afresh: recording begins (or, playing, the clocks and draws are put back).
    static void LevelStarting(std::int32_t level);
    /// The remote ball bonus as play uses it: recorded, or the recording's while playing.
    static std::int32_t BallBonus(std::int32_t live);
    /// Input reaching a handler. False when the handler must ignore it (a player's input while a replay plays).
    static bool Accept(ReplayEventKind kind, float x = 0.0f, float y = 0.0f);
    /// The next continue granted was paid this way (the default is a video).
    static void NextContinueIs(ContinueKind kind);
    static void VolleyFired();
    /// The level came to its end; the replay is kept.
    static void LevelEnded(ReplayEnd end);

    // ---- playing ---------------------------------------------------------------
    /// Plays this replay from the next level start on; recording stops meanwhile.
    static void Play(Replay replay);
    /// Back to recording; a replay playing is dropped.
    static void Stop();
    static Mode mode();
    /// Playing and the replay's level has ended: its played outcome.
    static const std::optional<ReplayOutcome>& playedOutcome();
    /// Frames counted since the level started.
    static std::uint32_t frame();

    /// The replay recorded last (kept also without a folder), and whether one is being recorded.
    static const std::optional<Replay>& lastRecorded();
    static bool recording();

    /// Forgets everything but the folder, version and seed (a fresh run).
    static void Reset();

    /// The digests a replay of `level` must carry to fit the data read now; false with `error` otherwise.
    static bool FitsData(const Replay& replay, std::string& error);
    /// The digest of the board as it stands.
    static Digest BoardDigest();
    /// Writes the replay as its level's last, and as its best when it beats the best kept (a win beats
    /// any other end, then the higher score). Nothing without a folder.
    static void Keep(const Replay& replay);
    /// "<folder>/<level>-last.bvreplay" and "-best".
    static std::filesystem::path LastFile(std::int32_t level);
    static std::filesystem::path BestFile(std::int32_t level);
};

}  // namespace brickvolley

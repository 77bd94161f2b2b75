// A level's run kept as a replay: what is needed to play it again (the level, digests of its data, the clocks
// and the random generator at its start, the remote values that change play, the input with its frames) and
// how it ended. The file format is written and read here; a file is outside input.
//
// File layout, little-endian throughout:
//   "BVRP"                      magic
//   u16  format version (1)
//   u8   length, bytes          the game's version
//   u32  level
//   32 bytes                    SHA-256 of the level text as read
//   32 bytes                    SHA-256 of "ball_starting" as read
//   u32  seed of the run
//   i32  ball_bonus
//   f32  game time, f32 physics time, f32 step accumulator at the level's start
//   625 × u32                   the random generator's state at the level's start
//   u32  event count, then per event:
//        varint  frames since the previous event
//        u8      kind (low 5 bits) and the frame part it came in (high 3 bits)
//        payload two f32 (pointer x, y) or one f32 (slider value) or one u8 (continue kind) or nothing
//   u8   end (0 left, 1 won, 2 lost)
//   i32  score, i32 stars, i32 turns, i32 continues, u32 frames
//   32 bytes                    SHA-256 of the final board (codes and numbers by cell)
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brickvolley {

using Digest = std::array<std::uint8_t, 32>;

/// SHA-256 of some bytes.
Digest DigestOf(std::string_view bytes);
/// The digest as 64 hexadecimal digits.
std::string HexOf(const Digest& digest);

enum class ReplayEventKind : std::uint8_t {
    PointerDown = 0,  ///< the play area: x, y in world units
    PointerDrag = 1,
    PointerUp = 2,
    PointerExit = 3,
    SliderDown = 4,   ///< the aim slider: its value
    SliderValue = 5,
    SliderUp = 6,
    Recall = 7,       ///< the balls called home
    FastForward = 8,  ///< the fast-forward switched
    Continue = 9,     ///< a continue granted: its kind
    ContinueClose = 10,  ///< the continue offer turned down
};
constexpr int kReplayEventKinds = 11;

enum class ContinueKind : std::uint8_t { Video = 0, Diamonds = 1 };

struct ReplayEvent {
    std::uint32_t frame = 0;  ///< frames since the level started (frames in which game time moved)
    ReplayEventKind kind = ReplayEventKind::PointerDown;
    std::uint8_t phase = 0;   ///< the engine's FramePhase it came in
    float x = 0.0f;           ///< pointer x, or the slider's value
    float y = 0.0f;
    ContinueKind continueKind = ContinueKind::Video;

    bool operator==(const ReplayEvent&) const = default;
};

enum class ReplayEnd : std::uint8_t { Left = 0, Won = 1, Lost = 2 };

struct ReplayOutcome {
    ReplayEnd end = ReplayEnd::Left;
    std::int32_t score = 0;
    std::int32_t stars = 0;
    std::int32_t turns = 0;
    std::int32_t continues = 0;
    std::uint32_t frames = 0;
    Digest board{};

    bool operator==(const ReplayOutcome&) const = default;
};

struct Replay {
    static constexpr std::uint16_t kFormatVersion = 1;
    /// A bigger file is refused unread.
    static constexpr std::size_t kMostBytes = 1 << 20;
    /// More events than this is not a replay (a level of hours of dragging stays well below).
    static constexpr std::uint32_t kMostEvents = 200000;
    /// Three hours of play: a replay claiming more would keep a check busy for nothing.
    static constexpr std::uint32_t kMostFrames = 60 * 60 * 60 * 3;
    /// Words of the random generator's state.
    static constexpr std::size_t kRandomWords = 625;

    std::string gameVersion;
    std::int32_t level = 0;
    Digest levelDigest{};
    Digest ballStartingDigest{};
    std::uint32_t seed = 0;
    std::int32_t ballBonus = 0;
    float time = 0.0f;
    float fixedTime = 0.0f;
    float accumulator = 0.0f;
    std::vector<std::uint32_t> randomState;
    std::vector<ReplayEvent> events;
    ReplayOutcome outcome;

    std::string Encode() const;
    /// The replay in these bytes, or nothing with the reason in `error`; never throws on bad bytes.
    static std::optional<Replay> Decode(std::string_view bytes, std::string& error);
    /// Reads a file through the outside-input gate: a regular file of at most kMostBytes.
    static std::optional<Replay> ReadFile(const std::filesystem::path& path, std::string& error);
    /// Writes atomically (a temporary file, flushed to disk, renamed over the old one); false with `error`.
    bool WriteFile(const std::filesystem::path& path, std::string& error) const;
};

/// "won", "lost" or "left".
const char* EndName(ReplayEnd end);

/// The first field in which a played outcome differs from the recorded one ("score: recorded 120, played 110"),
/// or nothing when they match.
std::optional<std::string> FirstDifference(const ReplayOutcome& recorded, const ReplayOutcome& played);

}  // namespace brickvolley

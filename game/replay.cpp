/*
 * Packs a recorded play into bytes, reads it back with checks, stores it on disk and compares two
 * outcomes. Encode and Decode walk the same fields in the same order (header, events, outcome)
 * with no tags between them, so a change on one side alone shifts everything after it. Writer and
 * Reader handle the single values, low byte first. Reader remembers its first short read, which
 * lets Decode read a run of fields and test once. WriteFile and ReadFile wrap the two with file
 * handling and put the path in front of the error text.
 */
#include "game/replay.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace brickvolley {
namespace {

constexpr std::string_view kMagic = "BVRP";
// An event's head byte holds the kind in its low five bits and the phase in the upper three. Kind
// 6 in phase 2 packs to 6 + 64 = 70; 70 & 31 gives back 6 and 70 >> 5 gives 2.
constexpr std::uint8_t kPhaseShift = 5;
constexpr std::uint8_t kKindMask = (1u << kPhaseShift) - 1;
// Three bits could hold up to 7; Decode refuses phases above this.
constexpr std::uint8_t kMostPhase = 5;

class Writer {
public:
    void Bytes(std::string_view bytes) { out_.append(bytes); }
    void U8(std::uint8_t value) { out_.push_back(static_cast<char>(value)); }
    // Shifts fix the byte order whatever the machine's own is: 0x1234 is written as 34 12.
    void U16(std::uint16_t value) {
        U8(static_cast<std::uint8_t>(value));
        U8(static_cast<std::uint8_t>(value >> 8));
    }
    void U32(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) U8(static_cast<std::uint8_t>(value >> shift));
    }
    void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
    // The bit pattern is stored, so a float comes back exactly, with no rounding through text.
    void F32(float value) { U32(std::bit_cast<std::uint32_t>(value)); }
    void Varint(std::uint32_t value) {
        // Seven bits go into each byte, lowest group first, and the high bit says that more
        // follow. 300 becomes AC 02: its low seven bits 0x2C with the high bit set, then 300 >> 7
        // = 2.
        while (value >= 0x80) {
            U8(static_cast<std::uint8_t>(value | 0x80));
            value >>= 7;
        }
        U8(static_cast<std::uint8_t>(value));
    }
    void Hash(const Digest& digest) { out_.append(reinterpret_cast<const char*>(digest.data()), digest.size()); }
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

// Reads until the first short read; afterwards every value reads 0 and ok() is false.
class Reader {
public:
    // Only a view is held, so the bytes must outlive the reader.
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == bytes_.size(); }
    std::string_view Bytes(std::size_t count) {
        // at_ never passes the size, so the subtraction cannot wrap, whereas at_ + count could for
        // a huge count. A short read leaves the position where it was.
        if (!ok_ || bytes_.size() - at_ < count) {
            ok_ = false;
            return {};
        }
        const std::string_view bytes = bytes_.substr(at_, count);
        at_ += count;
        return bytes;
    }
    std::uint8_t U8() {
        const std::string_view byte = Bytes(1);
        return byte.empty() ? 0 : static_cast<std::uint8_t>(byte[0]);
    }
    std::uint16_t U16() {
        // The low byte is read in its own statement because the operands of | have no fixed order
        // of evaluation.
        const std::uint16_t low = U8();
        return static_cast<std::uint16_t>(low | (U8() << 8));
    }
    std::uint32_t U32() {
        std::uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) value |= static_cast<std::uint32_t>(U8()) << shift;
        return value;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    float F32() { return std::bit_cast<float>(U32()); }
    std::uint32_t Varint() {
        std::uint32_t value = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const std::uint8_t byte = U8();
            // Four groups of seven fill 28 bits, so the fifth byte may carry only four more and no
            // continuation bit. Anything above 0x0f fails the reader like a short read.
            if (shift == 28 && byte > 0x0f) break;  // past 32 bits
            value |= static_cast<std::uint32_t>(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0) return value;
        }
        ok_ = false;
        return 0;
    }
    Digest Hash() {
        Digest digest{};
        const std::string_view bytes = Bytes(digest.size());
        if (!bytes.empty()) std::memcpy(digest.data(), bytes.data(), digest.size());
        return digest;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// What follows an event's head byte. Encode and Decode both ask PayloadOf, so they agree on how
// many bytes a kind takes.
enum class Payload { Point, Value, Kind, None };

Payload PayloadOf(ReplayEventKind kind) {
    switch (kind) {
        case ReplayEventKind::PointerDown:
        case ReplayEventKind::PointerDrag:
        case ReplayEventKind::PointerUp:
        case ReplayEventKind::PointerExit: return Payload::Point;
        case ReplayEventKind::SliderDown:
        case ReplayEventKind::SliderValue:
        case ReplayEventKind::SliderUp: return Payload::Value;
        case ReplayEventKind::Continue: return Payload::Kind;
        case ReplayEventKind::Recall:
        case ReplayEventKind::FastForward:
        case ReplayEventKind::ContinueClose: return Payload::None;
    }
    return Payload::None;
}

}  // namespace

Digest DigestOf(std::string_view bytes) {
    // A local static is initialised once, on the first call, even when several threads arrive
    // together.
    static const bool ready = sodium_init() >= 0;
    (void)ready;
    Digest digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return digest;
}

std::string HexOf(const Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : digest) {
        // The high half goes first, so a byte of 10 reads "0a" and each byte takes two characters.
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0xf]);
    }
    return text;
}

const char* EndName(ReplayEnd end) {
    switch (end) {
        case ReplayEnd::Won: return "won";
        case ReplayEnd::Lost: return "lost";
        case ReplayEnd::Left: return "left";
    }
    return "left";
}

std::string Replay::Encode() const {
    Writer out;
    out.Bytes(kMagic);
    out.U16(kFormatVersion);
    // The length goes into one byte. Uncut, a version of 300 characters would announce 44, and
    // Decode would take the rest of it for the fields that follow.
    const std::string_view version = std::string_view(gameVersion).substr(0, 255);
    out.U8(static_cast<std::uint8_t>(version.size()));
    out.Bytes(version);
    out.U32(static_cast<std::uint32_t>(level));
    out.Hash(levelDigest);
    out.Hash(ballStartingDigest);
    out.U32(seed);
    out.I32(ballBonus);
    out.F32(time);
    out.F32(fixedTime);
    out.F32(accumulator);
    // Decode reads exactly kRandomWords words, so a shorter state is filled up with zeros and a
    // longer one is cut.
    for (std::size_t word = 0; word < kRandomWords; ++word) out.U32(word < randomState.size() ? randomState[word] : 0);
    out.U32(static_cast<std::uint32_t>(events.size()));
    std::uint32_t previous = 0;
    for (const ReplayEvent& event : events) {
        // Frames are stored as steps from the event before: 10, 10, 400 become 10, 0, 390, mostly
        // one or two bytes each. Events must be in frame order; a step back would wrap to a huge
        // value that Decode refuses.
        out.Varint(event.frame - previous);
        previous = event.frame;
        out.U8(static_cast<std::uint8_t>(static_cast<std::uint8_t>(event.kind) | (event.phase << kPhaseShift)));
        switch (PayloadOf(event.kind)) {
            case Payload::Point:
                out.F32(event.x);
                out.F32(event.y);
                break;
            case Payload::Value: out.F32(event.x); break;
            case Payload::Kind: out.U8(static_cast<std::uint8_t>(event.continueKind)); break;
            case Payload::None: break;
        }
    }
    out.U8(static_cast<std::uint8_t>(outcome.end));
    out.I32(outcome.score);
    out.I32(outcome.stars);
    out.I32(outcome.turns);
    out.I32(outcome.continues);
    out.U32(outcome.frames);
    out.Hash(outcome.board);
    return out.Take();
}

std::optional<Replay> Replay::Decode(std::string_view bytes, std::string& error) {
    // Fills in the error and yields nullopt, so each check can refuse in a single return.
    const auto refuse = [&error](const std::string& why) -> std::optional<Replay> {
        error = "not a replay: " + why;
        return std::nullopt;
    };
    if (bytes.size() > kMostBytes) return refuse("larger than 1 MiB");
    Reader in(bytes);
    if (in.Bytes(kMagic.size()) != kMagic) return refuse("it does not start with BVRP");
    const std::uint16_t format = in.U16();
    // Tested before anything else is read, because the layout of all that follows depends on it.
    if (format != kFormatVersion) {
        return refuse("format version " + std::to_string(format) + " (this game reads version " +
                      std::to_string(kFormatVersion) + ")");
    }
    Replay replay;
    replay.gameVersion = std::string(in.Bytes(in.U8()));
    const std::uint32_t level = in.U32();
    // Input that ends before this field reads as level 0 and is refused here too.
    if (level < 1 || level > 1000000) return refuse("level " + std::to_string(level) + " is out of range");
    replay.level = static_cast<std::int32_t>(level);
    replay.levelDigest = in.Hash();
    replay.ballStartingDigest = in.Hash();
    replay.seed = in.U32();
    replay.ballBonus = in.I32();
    replay.time = in.F32();
    replay.fixedTime = in.F32();
    replay.accumulator = in.F32();
    // A clock or a point that is not a number would carry into the physics as one.
    if (!std::isfinite(replay.time) || !std::isfinite(replay.fixedTime) || !std::isfinite(replay.accumulator) ||
        replay.accumulator < 0.0f) {
        return refuse("its clocks are not numbers");
    }
    replay.randomState.resize(kRandomWords);
    for (std::uint32_t& word : replay.randomState) word = in.U32();
    const std::uint32_t count = in.U32();
    // One test covers the whole header, since a short read anywhere above leaves the reader
    // failed. It comes before the count is used.
    if (!in.ok()) return refuse("it ends inside its header");
    if (count > kMostEvents) return refuse(std::to_string(count) + " events (at most " + std::to_string(kMostEvents) + ")");
    // Every event takes at least two bytes: a count past what is left is a damaged file, not an allocation.
    if (count > bytes.size() / 2) return refuse("it ends inside its events");
    replay.events.reserve(count);
    // Kept in 64 bits so that the sum of two 32-bit values cannot wrap and the test below sees an
    // overflow.
    std::uint64_t frame = 0;
    for (std::uint32_t index = 0; index < count; ++index) {
        ReplayEvent event;
        frame += in.Varint();
        if (frame > 0xffffffffull) return refuse("event " + std::to_string(index + 1) + " lies past the last frame");
        event.frame = static_cast<std::uint32_t>(frame);
        const std::uint8_t head = in.U8();
        const std::uint8_t kind = head & kKindMask;
        event.phase = static_cast<std::uint8_t>(head >> kPhaseShift);
        // Checked while still plain numbers, so no value outside the enumeration is cast into it.
        if (kind >= kReplayEventKinds || event.phase > kMostPhase) {
            return refuse("event " + std::to_string(index + 1) + " is of no known kind");
        }
        event.kind = static_cast<ReplayEventKind>(kind);
        switch (PayloadOf(event.kind)) {
            case Payload::Point:
                event.x = in.F32();
                event.y = in.F32();
                break;
            case Payload::Value: event.x = in.F32(); break;
            case Payload::Kind: {
                const std::uint8_t continueKind = in.U8();
                if (continueKind > 1) return refuse("event " + std::to_string(index + 1) + " is a continue of no known kind");
                event.continueKind = static_cast<ContinueKind>(continueKind);
                break;
            }
            case Payload::None: break;
        }
        // Reads past the end give 0, which can look like a valid event; this stops such an event
        // before it is stored.
        if (!in.ok()) return refuse("it ends inside its events");
        if (!std::isfinite(event.x) || !std::isfinite(event.y)) {
            return refuse("event " + std::to_string(index + 1) + " is at a point that is not a number");
        }
        replay.events.push_back(event);
    }
    const std::uint8_t end = in.U8();
    if (end > 2) return refuse("its end is of no known kind");
    replay.outcome.end = static_cast<ReplayEnd>(end);
    replay.outcome.score = in.I32();
    replay.outcome.stars = in.I32();
    replay.outcome.turns = in.I32();
    replay.outcome.continues = in.I32();
    replay.outcome.frames = in.U32();
    replay.outcome.board = in.Hash();
    if (!in.ok()) return refuse("it ends inside its outcome");
    // Asked only after ok(), so leftover bytes are not confused with a short outcome.
    if (!in.atEnd()) return refuse("bytes follow its outcome");
    if (replay.outcome.frames > kMostFrames) return refuse("it lasts longer than three hours");
    // Steps are never negative, so the last event has the highest frame and testing it covers them
    // all.
    if (!replay.events.empty() && replay.events.back().frame > replay.outcome.frames) {
        return refuse("an event lies past the last frame");
    }
    return replay;
}

std::optional<Replay> Replay::ReadFile(const std::filesystem::path& path, std::string& error) {
    std::error_code code;
    const auto status = std::filesystem::status(path, code);
    if (code || status.type() == std::filesystem::file_type::not_found) {
        error = path.string() + ": no such file";
        return std::nullopt;
    }
    // Turns away folders, pipes and devices before opening; opening a pipe could wait for a
    // writer.
    if (status.type() != std::filesystem::file_type::regular) {
        error = path.string() + ": not a regular file";
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // One byte past the limit is enough to know the file is too big.
    std::string bytes(kMostBytes + 1, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer ends the read early; gcount tells how many bytes really came.
    // If the extra byte came too, Decode refuses on size.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    std::optional<Replay> replay = Decode(bytes, error);
    if (!replay) error = path.string() + ": " + error;
    return replay;
}

// Writes a neighbour file, flushes it to disk and then renames it over the target, so a failure on
// the way leaves an earlier replay at that path untouched.
bool Replay::WriteFile(const std::filesystem::path& path, std::string& error) const {
    const std::string bytes = Encode();
    std::error_code code;
    // A failure here is not reported by itself: if the folder is still missing, the open below
    // fails and names the reason.
    std::filesystem::create_directories(path.parent_path(), code);
    // It lies in the same folder because rename cannot cross file systems.
    const std::filesystem::path temporary = path.string() + ".tmp";
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) {
        error = temporary.string() + ": " + std::strerror(errno);
        return false;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t now = ::write(file, bytes.data() + written, bytes.size() - written);
        // A signal interrupted the call before it wrote anything, so the same bytes are tried
        // again. A partial write is no error either; the loop carries on from where it stopped.
        if (now < 0 && errno == EINTR) continue;
        if (now <= 0) break;
        written += static_cast<std::size_t>(now);
    }
    // After an incomplete write fsync is skipped, which keeps the errno of the failed write for
    // the message.
    const bool synced = written == bytes.size() && ::fsync(file) == 0;
    // Saved because close may overwrite errno.
    const int savedErrno = errno;
    ::close(file);
    if (!synced) {
        error = temporary.string() + ": " + std::strerror(savedErrno);
        std::filesystem::remove(temporary, code);
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        // The message is built before the removal, which could change errno.
        error = path.string() + ": " + std::strerror(errno);
        std::filesystem::remove(temporary, code);
        return false;
    }
    // The rename itself reaches the disk with the folder.
    if (const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    // The replay is already in place under its name, so the result does not depend on the folder's
    // flush.
    return true;
}

std::optional<std::string> FirstDifference(const ReplayOutcome& recorded, const ReplayOutcome& played) {
    // Generic in its values, so numbers and names share one format, such as "score: recorded 1200,
    // played 1180".
    const auto differ = [](const char* field, auto was, auto now) {
        std::ostringstream text;
        text << field << ": recorded " << was << ", played " << now;
        return text.str();
    };
    if (recorded.end != played.end) return differ("end", EndName(recorded.end), EndName(played.end));
    if (recorded.score != played.score) return differ("score", recorded.score, played.score);
    if (recorded.stars != played.stars) return differ("stars", recorded.stars, played.stars);
    if (recorded.turns != played.turns) return differ("turns", recorded.turns, played.turns);
    if (recorded.continues != played.continues) return differ("continues", recorded.continues, played.continues);
    if (recorded.frames != played.frames) return differ("frames", recorded.frames, played.frames);
    // Compared last because two digests show only that the boards differ, not where; a difference
    // in any field above is reported instead.
    if (recorded.board != played.board) return differ("board", HexOf(recorded.board), HexOf(played.board));
    return std::nullopt;
}

}  // namespace brickvolley

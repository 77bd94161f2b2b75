/*
 * Keeps one run at a time in a single static state that the class's methods and a hook on the
 * frame loop share. While recording, LevelStarting takes a snapshot of clocks, random state and
 * data digests, Accept appends each input with its frame and phase, and LevelEnded adds the
 * outcome and hands the result to Keep. While playing, LevelStarting puts the snapshot back, then
 * OnPhase walks the recorded events and Dispatch calls the game's own handlers with them. Play
 * only arms a replay; it runs from the next LevelStarting for the same level.
 */
#include "game/replay_recorder.h"

#include <cstring>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/frame_loop.h"
#include "engine/input/input.h"
#include "engine/ui/slider.h"
#include "flow/control_continue.h"
#include "game/check_game_end_fail.h"
#include "game/fast_forward.h"
#include "game/game_controll.h"

namespace brickvolley {
namespace {

using engine::FramePhase;

struct State {
    std::filesystem::path folder;
    std::string gameVersion;
    std::uint32_t seed = 1;

    ReplayRecorder::Mode mode = ReplayRecorder::Mode::Recording;
    bool active = false;  // a level is under way (recording, or playing the replay)
    std::uint32_t frame = 0;
    // Counted up in both modes and reported as the outcome's turns.
    std::int32_t volleys = 0;
    // Holds for one continue only: Accept sets it back to Video once it has recorded it.
    ContinueKind nextContinue = ContinueKind::Video;
    Replay current;
    std::optional<Replay> lastRecorded;

    // Playing.
    std::optional<Replay> playing;
    // Index of the first event not yet fed to the game; OnPhase only moves it forward, and a new
    // start sets it back to 0.
    std::size_t nextEvent = 0;
    // True only while Dispatch runs a handler; this is how Accept tells the replay's input from
    // the player's.
    bool dispatching = false;
    // Filled when a played level ends. LevelStarting takes a filled value as the sign that the
    // replay is over.
    std::optional<ReplayOutcome> played;
};

State& Self() {
    static State state;
    return state;
}

// Events of a frame part reach the game at the end of that part; what came in Update is fed just before it.
int SlotOf(std::uint8_t phase) {
    // Phases are compared as numbers by the caller, so feeding events in the right order depends
    // on the order of FramePhase's values.
    return phase == static_cast<std::uint8_t>(FramePhase::Update) ? static_cast<int>(FramePhase::Interface) : phase;
}

// Feeds one recorded event through the handler that live input uses. Without a game object the
// event is dropped, though OnPhase has already moved past it.
void Dispatch(const ReplayEvent& event) {
    GameControll* game = GameControll::instane.get();
    if (game == nullptr) return;
    State& self = Self();
    self.dispatching = true;
    // The handlers take no position, so the recorded point overrides the pointer for the length of
    // the call and is cleared straight after, leaving later reads with the real pointer.
    const auto pointer = [&](void (GameControll::*handler)()) {
        engine::Input::SetPointerWorldOverride(engine::Vec2{event.x, event.y});
        (game->*handler)();
        engine::Input::SetPointerWorldOverride(std::nullopt);
    };
    const auto slider = [&](void (GameControll::*handler)()) {
        // The recorded value must be on the slider before its handler runs; it is set without
        // notifying, so that the change does not itself count as slider input.
        if (game->slider != nullptr) game->slider->SetValueWithoutNotify(event.x);
        (game->*handler)();
    };
    switch (event.kind) {
        case ReplayEventKind::PointerDown: pointer(&GameControll::PointerDown); break;
        case ReplayEventKind::PointerDrag: pointer(&GameControll::PointerDrag); break;
        case ReplayEventKind::PointerUp: pointer(&GameControll::PointerUp); break;
        case ReplayEventKind::PointerExit: pointer(&GameControll::PointerExit); break;
        case ReplayEventKind::SliderDown: slider(&GameControll::OnPointerDown); break;
        case ReplayEventKind::SliderValue: slider(&GameControll::ShootBallBySlider); break;
        case ReplayEventKind::SliderUp: slider(&GameControll::OnPointerUp); break;
        case ReplayEventKind::Recall: game->ButtonBallComeBack(); break;
        case ReplayEventKind::FastForward:
            if (FastForward* fast = FastForward::instance.get()) fast->Toggle();
            break;
        case ReplayEventKind::Continue:
            // The kind has to be known before the continue is granted, the same order that
            // recording needs.
            ReplayRecorder::NextContinueIs(event.continueKind);
            game->FinishAds();
            break;
        case ReplayEventKind::ContinueClose:
            if (ControlContinue* offer = ControlContinue::instance.get()) offer->ButtonClose();
            break;
    }
    self.dispatching = false;
}

// Runs at the frame loop's phases, in this order: feed the events that are due, count the frame,
// then check whether a run that was left is over.
void OnPhase(FramePhase phase) {
    State& self = Self();
    if (!self.active) return;
    if (self.mode == ReplayRecorder::Mode::Playing && self.playing) {
        const auto& events = self.playing->events;
        const int slot = static_cast<int>(phase);
        // An event is due when its frame is the current one and its slot has been reached. At End
        // whatever remains of the frame is fed regardless of slot, because once the count moves on
        // the equality test would no longer match it and the events behind it would wait too.
        while (self.nextEvent < events.size() && events[self.nextEvent].frame == self.frame &&
               (phase == FramePhase::End || SlotOf(events[self.nextEvent].phase) <= slot)) {
            // The index moves on before the handler runs, so the handler already sees this event
            // as used.
            Dispatch(events[self.nextEvent++]);
            if (!self.active) return;  // the input ended the level
        }
    }
    // Only frames in which game time moves count: a pause or an ad in the recorded run and none in the
    // replay (or the other way round) must not shift the input against the play.
    if (phase == FramePhase::End && engine::Time::deltaTime() > 0.0f) ++self.frame;
    // A run the player left ends where they left it.
    if (phase == FramePhase::End && self.mode == ReplayRecorder::Mode::Playing && self.playing &&
        self.playing->outcome.end == ReplayEnd::Left && self.frame >= self.playing->outcome.frames) {
        // The frame was counted just above, so a run recorded with 300 frames ends at the End that
        // brings the count to 300, and the played outcome reports 300 as well. Won and lost runs
        // are not ended here.
        ReplayRecorder::LevelEnded(ReplayEnd::Left);
    }
}

// Set again at each start: an engine reset between runs may have dropped it.
void InstallHook() { engine::FrameLoop::SetPhaseHook(OnPhase); }

// Four bytes per cell, lowest first whatever the machine's byte order, so digests agree across
// platforms: 258 becomes 02 01 00 00.
std::string BytesOf(const std::vector<std::int32_t>& cells) {
    std::string bytes;
    bytes.reserve(cells.size() * 4);
    for (std::int32_t cell : cells) {
        // Going through unsigned gives negative cells a fixed pattern too: -1 becomes four FF
        // bytes.
        const auto word = static_cast<std::uint32_t>(cell);
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(word >> shift));
    }
    return bytes;
}

// A missing level reads as empty text here; FitsData loads the text itself so that it can report a
// missing level separately.
std::string LevelText(std::int32_t level) {
    return engine::Resources::LoadText("mapdata" + std::to_string(level)).value_or("");
}

std::string BallStartingText() { return engine::Resources::LoadText("ball_starting").value_or(""); }

// A won run beats any other; then the higher score.
bool Beats(const ReplayOutcome& challenger, const ReplayOutcome& kept) {
    // Score decides only when both runs were won or neither was: a win with 300 beats a loss with
    // 900. On equal scores the kept run stays.
    const bool wonNow = challenger.end == ReplayEnd::Won;
    const bool wonBefore = kept.end == ReplayEnd::Won;
    if (wonNow != wonBefore) return wonNow;
    return challenger.score > kept.score;
}

}  // namespace

// The last file is written first, and if that fails the best file is left untouched.
void ReplayRecorder::Keep(const Replay& replay) {
    const State& self = Self();
    if (self.folder.empty()) return;
    std::string error;
    if (!replay.WriteFile(ReplayRecorder::LastFile(replay.level), error)) {
        engine::log::Warn("the replay was not kept: " + error);
        return;
    }
    const std::filesystem::path best = ReplayRecorder::BestFile(replay.level);
    // The reason is not reported: a best file that is missing or cannot be decoded simply gives
    // way to the new replay.
    std::string unreadable;
    const std::optional<Replay> kept = Replay::ReadFile(best, unreadable);
    if (kept && !Beats(replay.outcome, kept->outcome)) return;
    if (!replay.WriteFile(best, error)) engine::log::Warn("the best replay was not kept: " + error);
}

namespace {

// Reads the live game, so it must run while the ended level's score, counters and board still
// stand. Without a game object score and stars stay 0.
ReplayOutcome OutcomeNow(ReplayEnd end) {
    const State& self = Self();
    ReplayOutcome outcome;
    outcome.end = end;
    if (const GameControll* game = GameControll::instane.get()) {
        outcome.score = game->score;
        outcome.stars = game->star;
    }
    outcome.turns = self.volleys;
    outcome.continues = CheckGameEndFail::checkWatchedVideos;
    outcome.frames = self.frame;
    outcome.board = ReplayRecorder::BoardDigest();
    return outcome;
}

}  // namespace

void ReplayRecorder::SetFolder(std::filesystem::path folder) { Self().folder = std::move(folder); }
const std::filesystem::path& ReplayRecorder::folder() { return Self().folder; }
void ReplayRecorder::SetGameVersion(std::string version) { Self().gameVersion = std::move(version); }
void ReplayRecorder::SetSeed(std::uint32_t seed) { Self().seed = seed; }

std::filesystem::path ReplayRecorder::LastFile(std::int32_t level) {
    return Self().folder / (std::to_string(level) + "-last.bvreplay");
}

std::filesystem::path ReplayRecorder::BestFile(std::int32_t level) {
    return Self().folder / (std::to_string(level) + "-best.bvreplay");
}

// The order of the parts is part of the digest: cell codes, cell numbers, then three counters of
// the live game. Any change to it makes the boards of existing replays stop matching.
Digest ReplayRecorder::BoardDigest() {
    std::string bytes = BytesOf(*GameControll::keysDim) + BytesOf(*GameControll::valuesDim);
    if (const GameControll* game = GameControll::instane.get()) {
        bytes += BytesOf({game->slMoveNext, game->loaded, game->totalBall});
    }
    return DigestOf(bytes);
}

// Must run before the level draws random numbers or takes a step, since both the snapshot and its
// restoring stand for the moment before play.
void ReplayRecorder::LevelStarting(std::int32_t level) {
    State& self = Self();
    InstallHook();
    // A restart in mid-level closes the unfinished recording first, while its frame and volley
    // counts are still there to be written.
    if (self.active && self.mode == Mode::Recording) LevelEnded(ReplayEnd::Left);
    // After its end (the end panel's Next or Replay) the replay is over and the game is the player's again.
    if (self.mode == Mode::Playing && (!self.playing || self.played || self.playing->level != level)) Stop();
    self.active = true;
    self.frame = 0;
    self.volleys = 0;
    self.nextContinue = ContinueKind::Video;
    if (self.mode == Mode::Playing && self.playing) {
        const Replay& replay = *self.playing;
        // Clocks, step accumulator and random state go back together; a difference in any of them
        // could shift physics steps or draws away from the recorded run.
        engine::Time::SetClocks(replay.time, replay.fixedTime);
        engine::FrameLoop::SetAccumulator(replay.accumulator);
        engine::Random::SetState(replay.randomState);
        self.nextEvent = 0;
        self.played.reset();
        return;
    }
    self.mode = Mode::Recording;
    Replay& replay = self.current;
    // Clears the previous run's events; the ball bonus stays 0 until BallBonus is called during
    // the level.
    replay = Replay{};
    replay.gameVersion = self.gameVersion;
    replay.level = level;
    replay.levelDigest = DigestOf(LevelText(level));
    replay.ballStartingDigest = DigestOf(BallStartingText());
    replay.seed = self.seed;
    replay.time = engine::Time::frameTime();
    replay.fixedTime = engine::Time::fixedTime();
    replay.accumulator = engine::FrameLoop::accumulator();
    replay.randomState = engine::Random::State();
}

// A replay recorded with a bonus of 5 gets 5 back even if the live value is now 8. While
// recording, the value from the latest call is the one kept.
std::int32_t ReplayRecorder::BallBonus(std::int32_t live) {
    State& self = Self();
    if (!self.active) return live;
    if (self.mode == Mode::Playing && self.playing) return self.playing->ballBonus;
    self.current.ballBonus = live;
    return live;
}

bool ReplayRecorder::Accept(ReplayEventKind kind, float x, float y) {
    State& self = Self();
    // This holds for the whole of playing mode, so the player's input is also refused between Play
    // and the level's start, and after the played level has ended.
    if (self.mode == Mode::Playing) return self.dispatching;
    // With no level under way the input passes through unrecorded.
    if (!self.active) return true;
    ReplayEvent event;
    event.frame = self.frame;
    event.kind = kind;
    event.phase = static_cast<std::uint8_t>(engine::FrameLoop::phase());
    event.x = x;
    event.y = y;
    if (kind == ReplayEventKind::Continue) {
        event.continueKind = self.nextContinue;
        self.nextContinue = ContinueKind::Video;
    }
    // At the limit the input still reaches the game; only the recording of events stops, which
    // keeps the list within kMostEvents.
    if (self.current.events.size() < Replay::kMostEvents) self.current.events.push_back(event);
    return true;
}

void ReplayRecorder::NextContinueIs(ContinueKind kind) { Self().nextContinue = kind; }

void ReplayRecorder::VolleyFired() { ++Self().volleys; }

// Only the first call after a start counts, because it clears active and later calls return at
// once. A played run only yields its outcome and is never written to disk.
void ReplayRecorder::LevelEnded(ReplayEnd end) {
    State& self = Self();
    if (!self.active) return;
    self.active = false;
    if (self.mode == Mode::Playing) {
        self.played = OutcomeNow(end);
        return;
    }
    self.current.outcome = OutcomeNow(end);
    self.lastRecorded = std::move(self.current);
    self.current = Replay{};
    ReplayRecorder::Keep(*self.lastRecorded);
}

// Clearing active drops a recording under way without an outcome or a file, and keeps OnPhase idle
// until LevelStarting.
void ReplayRecorder::Play(Replay replay) {
    State& self = Self();
    self.mode = Mode::Playing;
    self.active = false;
    self.playing = std::move(replay);
    self.nextEvent = 0;
    self.played.reset();
    InstallHook();
}

// The played outcome is left in place, so it can still be read after the replay has been dropped.
void ReplayRecorder::Stop() {
    State& self = Self();
    self.mode = Mode::Recording;
    self.active = false;
    self.playing.reset();
    self.dispatching = false;
}

ReplayRecorder::Mode ReplayRecorder::mode() { return Self().mode; }
const std::optional<ReplayOutcome>& ReplayRecorder::playedOutcome() { return Self().played; }
std::uint32_t ReplayRecorder::frame() { return Self().frame; }
const std::optional<Replay>& ReplayRecorder::lastRecorded() { return Self().lastRecorded; }
bool ReplayRecorder::recording() { return Self().active && Self().mode == Mode::Recording; }

// The phase hook stays installed, but OnPhase returns at once while active is false.
void ReplayRecorder::Reset() {
    State& self = Self();
    self.mode = Mode::Recording;
    self.active = false;
    self.frame = 0;
    self.volleys = 0;
    self.current = Replay{};
    self.lastRecorded.reset();
    self.playing.reset();
    self.nextEvent = 0;
    self.dispatching = false;
    self.played.reset();
}

// Stops at the first mismatch and leaves error untouched on success. The digests cover the text
// exactly as read, so even a changed space or line ending makes a replay unfit.
bool ReplayRecorder::FitsData(const Replay& replay, std::string& error) {
    const std::optional<std::string> level = engine::Resources::LoadText("mapdata" + std::to_string(replay.level));
    if (!level) {
        error = "the data has no level " + std::to_string(replay.level);
        return false;
    }
    if (DigestOf(*level) != replay.levelDigest) {
        error = "level " + std::to_string(replay.level) + " of the data is not the level this replay was played on";
        return false;
    }
    if (DigestOf(BallStartingText()) != replay.ballStartingDigest) {
        error = "the ball counts (ball_starting) of the data are not those level " + std::to_string(replay.level) +
                " was played with";
        return false;
    }
    return true;
}

}  // namespace brickvolley

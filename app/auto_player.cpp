/*
 * Plays a range of levels with nobody at the controls, each in a forked child, and writes one JSON
 * line per level. In the child a loop waits for the board to rest, picks an aim by the chosen
 * policy, fires it through the script runner and reads how the turn ended. The Best policy forks
 * once more per candidate aim: a copy of the process plays the turn out and sends its outcome back
 * through a pipe, while the real game stands still. The best candidate is then played for real and
 * its outcome compared with the trial's.
 */
#include "app/auto_player.h"

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/human_aim.h"
#include "app/script_runner.h"
#include "engine/gfx/display.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/frame_loop.h"
#include "engine/os/network.h"
#include "engine/store/obscured_store.h"
#include "engine/store/preferences.h"
#include "flow/control_endgame.h"
#include "game/check_game_end_fail.h"
#include "game/game_controll.h"
#include "game/replay_recorder.h"
#include "game/item.h"
#include "game/object_pooler_manager.h"
#include "scenes/board_layout.h"
#include "scenes/scenes.h"

namespace app {
namespace {

using brickvolley::GameControll;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;
namespace layout = brickvolley::layout;

constexpr float kFrameSeconds = ScriptRunner::kFrameSeconds;
// A turn is over once the player may aim and the board has stood still for longer than the 0.3 s a board
// step waits before it moves: an empty board steps again by itself, and that must not count as settled.
constexpr int kSettleFrames = 27;
// A player calls a volley home that has not come down a minute after its last ball left.
constexpr float kRecallAfterSeconds = 60.0f;
// Nothing in a turn takes this long; a turn that does is reported as stuck.
constexpr float kTurnCapSeconds = 1800.0f;
// With three continues taken, the next turn that ends in danger ends the level as lost.
constexpr int kMostContinues = 3;
// Rows of clearance beyond this add nothing to a turn's value, so on a roomy board the bricks
// broken decide.
constexpr int kSafeRows = 4;

/// How a turn ended and what it did, as the heuristic weighs it. Plain data: it crosses a pipe.
struct TurnOutcome {
    // Failed is the starting value, so a turn that never ran or whose result was not read back
    // counts as failed. Danger covers both a continue offer and a brick past the line.
    enum Status : std::int32_t { Aiming, Won, Lost, Danger, Stuck, Failed };
    std::int32_t status = Failed;
    std::int32_t bricksBroken = 0;
    std::int64_t hitsDealt = 0;
    std::int32_t ballsGained = 0;
    std::int32_t lowestRow = 9;  ///< whole rows between the lowest brick and the danger line after the turn
    std::int32_t frames = 0;
    std::int32_t score = 0;

    // Compares all members, frames included, so a real turn that differs from its trial in length
    // alone is still a mismatch.
    bool operator==(const TurnOutcome&) const = default;
};

// The weights are steps: the ending outranks the clearance, the clearance outranks bricks and
// balls, and hits come after those. A turn back to aiming with 2 clear rows, 5 bricks, 1 ball, 40
// hits and 300 frames is worth 2e12 + 5e6 + 1e5 + 40 - 0.3. A negative row count lowers the value
// by 1e12 a row.
double Value(const TurnOutcome& outcome) {
    double value = 0.0;
    if (outcome.status == TurnOutcome::Won) value += 1e15;
    if (outcome.status == TurnOutcome::Danger || outcome.status == TurnOutcome::Lost) value -= 1e15;
    if (outcome.status == TurnOutcome::Stuck || outcome.status == TurnOutcome::Failed) value -= 2e15;
    value += 1e12 * std::min(outcome.lowestRow, kSafeRows);
    value += 1e6 * outcome.bricksBroken + 1e5 * outcome.ballsGained + static_cast<double>(outcome.hitsDealt);
    // Between equals, the quicker turn: fewer frames.
    return value - 1e-3 * outcome.frames;
}

const char* PolicyName(AutoPlayOptions::Policy policy) {
    switch (policy) {
        case AutoPlayOptions::Policy::Best: return "best";
        case AutoPlayOptions::Policy::BlindShallow: return "blind-shallow";
        case AutoPlayOptions::Policy::BlindSteep: return "blind-steep";
        case AutoPlayOptions::Policy::Human: return "human";
    }
    return "?";
}

// A null object counts as hidden, and so does one whose parent is inactive.
bool Shown(const engine::GameObject* object) { return object != nullptr && object->activeInHierarchy(); }

// Bricks still to break and the hits they take, from the cell data (rows to come included).
struct BoardSummary {
    std::int32_t bricks = 0;
    std::int64_t hitPoints = 0;
};

// Needs keysDim and valuesDim to be set. Since rows still to come are counted, a row moving onto
// the board changes nothing, and the difference between two summaries is what the turn did.
BoardSummary Summarize() {
    BoardSummary summary;
    const std::vector<std::int32_t>& codes = *GameControll::keysDim;
    const std::vector<std::int32_t>& numbers = *GameControll::valuesDim;
    for (std::size_t cell = 0; cell < codes.size(); ++cell) {
        const std::int32_t code = codes[cell];
        // Codes outside 1 to 10 are not counted as bricks.
        if (code < 1 || code > 10) continue;
        ++summary.bricks;
        const std::int64_t number = cell < numbers.size() ? numbers[cell] : 0;
        // Code 2 counts double: a number of 15 adds 30 hits. A missing or negative number adds
        // none, but the brick itself is still counted.
        summary.hitPoints += std::max<std::int64_t>(0, code == 2 ? 2 * number : number);
    }
    return summary;
}

// The centres of the bricks standing on the board.
std::vector<engine::Vec2> BrickCentres() {
    std::vector<engine::Vec2> centres;
    const brickvolley::ObjectPoolerManager* pools = brickvolley::ObjectPoolerManager::Instance();
    if (pools == nullptr) return centres;
    for (const auto& entry : brickvolley::ObjectPoolerManager::PoolTable()) {
        const brickvolley::ObjectPooler* pool = pools->*entry.pool;
        if (pool == nullptr || !entry.boardPiece) continue;
        for (const engine::GameObject* copy : pool->pooledObjects()) {
            // The pool's list also holds copies that are not in use, so inactive ones are passed
            // over; a copy without an Item is no brick.
            if (copy->activeInHierarchy() && copy->GetComponent<brickvolley::Item>() != nullptr) {
                centres.push_back(copy->transform().position().xy());
            }
        }
    }
    return centres;
}

// Whole rows between the lowest brick on the board and the danger line; negative once one is past it.
std::int32_t LowestRow() {
    const std::vector<engine::Vec2> centres = BrickCentres();
    if (centres.empty()) return 9;
    float lowest = 1e9f;
    for (const engine::Vec2& centre : centres) lowest = std::min(lowest, centre.y);
    const float bottomEdge = lowest - 0.5f;
    // The floor matters below the line: an edge 2.5 pitches above it gives 2, and one half a pitch
    // below gives -1, where a plain cast would give 0. PlayTurn reads a negative result as danger.
    return static_cast<std::int32_t>(std::floor((bottomEdge - layout::kDangerY) / layout::kPitch));
}

// Linux lists one entry per thread in this folder. An error ends the count at what was found so
// far.
int ThreadCount() {
    std::error_code error;
    int count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++count;
    }
    return count;
}

/// Plays one level in this process.
class LevelPlayer {
public:
    // Keeps a reference to the options, so they must outlive the player.
    LevelPlayer(const AutoPlayOptions& options, int level) : options_(options), level_(level), runner_(silence_) {}

    Json Play() {
        const Clock::time_point started = Clock::now();
        // The ending is settled first; the frames run after it only let the recorder finish and do
        // not change the outcome.
        const Json ending = PlayToTheEnd();
        // The end panel comes a moment after the end; a level stopped at the turn limit is kept as left.
        for (int frame = 0; frame < 60 * 10 && brickvolley::ReplayRecorder::recording(); ++frame) {
            engine::FrameLoop::RunFrame(ScriptRunner::kFrameSeconds);
        }
        brickvolley::ReplayRecorder::LevelEnded(brickvolley::ReplayEnd::Left);
        // Looked up after the closing frames, since the game may be gone by then; score and stars
        // are then 0.
        const GameControll* game = GameControll::instane.get();
        Json result = {{"level", level_}, {"policy", PolicyName(options_.policy)}};
        // Adds won, outcome and any error behind the level and policy; the ordered JSON type keeps
        // the keys in the order they were added.
        result.update(ending);
        result["turns"] = turns_;
        result["continues"] = continues_;
        result["score"] = game != nullptr ? game->score : 0;
        result["stars"] = game != nullptr ? game->star : 0;
        const double wall = std::chrono::duration<double>(Clock::now() - started).count();
        result["wallSeconds"] = std::round(wall * 1000.0) / 1000.0;
        result["gameSeconds"] = std::round(static_cast<double>(engine::Time::time()) * 100.0) / 100.0;
        result["turnsWithoutBreak"] = turnsWithoutBreak_;
        result["framesSimulated"] = framesSimulated_;
        result["seed"] = options_.seed;
        if (!options_.replays.empty()) result["replay"] = brickvolley::ReplayRecorder::LastFile(level_).string();
        if (options_.policy == AutoPlayOptions::Policy::Best) {
            result["aims"] = options_.aims;
            result["candidatesPlayed"] = candidatesPlayed_;
            result["replayMismatches"] = replayMismatches_;
        }
        if (options_.policy == AutoPlayOptions::Policy::Human) result["shots"] = shots_;
        return result;
    }

private:
    Json PlayToTheEnd() {
        // SDL picks its drivers when it starts video and audio, so these must be set before that.
        // They let a level run without a screen or a sound device.
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::log::SetQuiet(true);
        brickvolley::scenes::StartFreshRun(options_.seed);
        engine::Resources::SetDataFolder(options_.dataFolder);
        brickvolley::ReplayRecorder::SetFolder(options_.replays);
        brickvolley::ReplayRecorder::SetSeed(options_.seed);
        // The continue is paid with diamonds, which wants a network, as in the game.
        engine::Network::SetMode(engine::Network::Mode::Online);
        engine::Preferences::SetInt("b", level_);
        engine::Preferences::Obscured().SetInt("diamonds", options_.diamonds);
        GameControll::levelPlaying = level_;
        if (!Command("start 1")) return Failure(runner_.error());

        for (;;) {
            if (!WaitForRest()) return Failure("the board did not come to rest");
            // Tested before an aim is chosen, so a limit of 0 ends the level without a shot.
            if (turns_ >= options_.turnLimit) return Ended(false, "turn limit");
            const float aim = ChooseAim();
            // ChooseAim returns a number even when the candidates could not be tried, so the
            // failure must be checked before that number is played.
            if (!failure_.empty()) return Failure(failure_);
            const TurnOutcome outcome = PlayTurn(aim);
            framesSimulated_ += outcome.frames;
            ++turns_;
            lastBroke_ = outcome.bricksBroken > 0;
            if (!lastBroke_) ++turnsWithoutBreak_;
            // The trial began from a copy of this very state, so an equal outcome is expected. A
            // difference is counted and reported but does not stop the level.
            if (options_.policy == AutoPlayOptions::Policy::Best && !(outcome == chosen_)) ++replayMismatches_;
            switch (outcome.status) {
                case TurnOutcome::Aiming: break;
                case TurnOutcome::Won: return Ended(true, "won");
                case TurnOutcome::Lost: return Ended(false, "lost");
                case TurnOutcome::Danger:
                    if (continues_ >= kMostContinues) return Ended(false, "lost");
                    // A continue that is not granted ends the level as a loss with its reason, not
                    // as an error, so it leaves the exit code alone.
                    if (const char* why = TakeContinue()) return Ended(false, why);
                    ++continues_;
                    break;
                case TurnOutcome::Stuck: return Failure("a turn did not end");
                default: return Failure(runner_.error().empty() ? "the turn failed" : runner_.error());
            }
        }
    }

    static Json Ended(bool won, const char* how) { return {{"won", won}, {"outcome", how}}; }
    // The outcome "error" is what RunAutoPlay looks for when it sets its exit code.
    static Json Failure(const std::string& why) {
        return {{"won", false}, {"outcome", "error"}, {"error", why}};
    }

    bool Command(const std::string& lines) { return runner_.Run(lines, "autoplay") == 0; }

    // ---- aims -------------------------------------------------------------------------

    float ChooseAim() {
        switch (options_.policy) {
            // The blind policies swap sides by turn: even turns fire near one end of the slider,
            // odd turns near the other.
            case AutoPlayOptions::Policy::BlindShallow: return turns_ % 2 == 0 ? 0.03f : 0.97f;
            case AutoPlayOptions::Policy::BlindSteep: return turns_ % 2 == 0 ? 0.42f : 0.58f;
            case AutoPlayOptions::Policy::Human: return HumanAim();
            case AutoPlayOptions::Policy::Best: break;
        }
        const std::vector<float> aims = CandidateAims();
        const std::vector<TurnOutcome> outcomes = TryAims(aims);
        std::size_t best = 0;
        for (std::size_t index = 1; index < outcomes.size(); ++index) {
            // The strict comparison gives a tie to the lower index, so the choice does not depend
            // on which child finished first.
            if (Value(outcomes[index]) > Value(outcomes[best])) best = index;
        }
        chosen_ = outcomes[best];
        return aims[best];
    }

    // One look at the board, one of the three aims a person tries, and a hand that is not exact.
    float HumanAim() {
        const GameControll* game = GameControll::instane.get();
        BoardView board;
        board.launch = game != nullptr ? game->posBallFirst : engine::Vec2{};
        board.bricks = BrickCentres();
        board.wallInner = layout::kWallInner;
        board.topInner = layout::kTopWallInner;
        board.dangerY = layout::kDangerY;
        board.pitch = layout::kPitch;
        // Takes the kind and success of the previous turn, so lastKind_ is overwritten after the
        // pick and lastBroke_ after the turn is played.
        const HumanCandidate pick = PickHumanAim(board, HumanCandidates(board), lastKind_, lastBroke_);
        lastKind_ = pick.kind;
        // The error is computed from seed, level and turn, not from a running generator.
        const float error = HumanAimError(options_.seed, level_, turns_);
        const float value = SliderValueForDegrees(pick.degrees + error);
        const auto rounded = [](float number) { return std::round(static_cast<double>(number) * 1000.0) / 1000.0; };
        // The fired angle is worked back from the slider value, so the record shows the shot as
        // sent, not just the sum of aim and error.
        shots_.push_back({{"kind", std::string(HumanAimName(pick.kind))}, {"aimDegrees", rounded(pick.degrees)},
                          {"errorDegrees", rounded(error)}, {"firedDegrees", rounded(DegreesOfSliderValue(value))}});
        return value;
    }

    // K slider values spread over the whole fan, each moved within its share by a seeded jitter.
    std::vector<float> CandidateAims() const {
        // Seeding anew from run seed, level and turn gives a turn the same candidates whatever was
        // drawn before.
        std::seed_seq seed{options_.seed, static_cast<std::uint32_t>(level_), static_cast<std::uint32_t>(turns_)};
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> jitter(-0.4f, 0.4f);
        std::vector<float> aims;
        const int count = std::max(1, options_.aims);
        for (int index = 0; index < count; ++index) {
            // With 4 aims, index 1 and a jitter of 0.2 the value is 1.7 / 4 = 0.425. The jitter
            // keeps index 1 between 0.275 and 0.475, inside its share of 0.25 to 0.5, so
            // neighbouring candidates never cross.
            const float value = (static_cast<float>(index) + 0.5f + jitter(random)) / static_cast<float>(count);
            aims.push_back(std::clamp(value, 0.0f, 1.0f));
        }
        return aims;
    }

    // Every candidate in a forked copy of this process, `jobs` at a time.
    std::vector<TurnOutcome> TryAims(const std::vector<float>& aims) {
        std::vector<TurnOutcome> outcomes(aims.size());
        if (ThreadCount() > 1) {
            // fork() copies only the calling thread; a snapshot of a threaded game would not be whole.
            failure_ = "the game runs more than one thread, so its state cannot be forked whole";
            return outcomes;
        }
        // From child to its aim's index and the read end of its pipe. Children finish in any
        // order; the index puts an outcome back beside its aim.
        std::map<pid_t, std::pair<std::size_t, int>> running;
        std::size_t next = 0;
        bool launching = true;  // false once a pipe or a fork fails: the rest count as failed turns
        // After a failed launch the loop goes on until the children already started have been
        // collected.
        while ((launching && next < aims.size()) || !running.empty()) {
            while (launching && next < aims.size() && static_cast<int>(running.size()) < std::max(1, options_.jobs)) {
                int fds[2];
                if (pipe(fds) != 0) {
                    launching = false;
                    failure_ = "cannot open a pipe for a candidate aim";
                    break;
                }
                const pid_t child = fork();
                if (child == 0) {
                    close(fds[0]);
                    // A candidate's turn is a trial: it keeps no replay.
                    brickvolley::ReplayRecorder::SetFolder({});
                    const TurnOutcome outcome = PlayTurn(aims[next]);
                    const ssize_t written = write(fds[1], &outcome, sizeof outcome);
                    // Leaves without running the exit handlers and static destructors copied from
                    // the parent. The parent judges the trial by the bytes it reads, not by this
                    // status.
                    _exit(written == static_cast<ssize_t>(sizeof outcome) ? 0 : 1);
                }
                // Closed before the next fork, so no later child inherits this write end. If one
                // did, reading from a child that died without writing would wait for that other
                // child too.
                close(fds[1]);
                if (child < 0) {
                    close(fds[0]);
                    launching = false;
                    failure_ = "cannot fork a process for a candidate aim";
                    break;
                }
                running[child] = {next, fds[0]};
                ++next;
                ++candidatesPlayed_;
            }
            if (running.empty()) break;
            int status = 0;
            const pid_t done = waitpid(-1, &status, 0);
            if (done < 0) {
                if (errno == EINTR) continue;
                break;
            }
            const auto found = running.find(done);
            // The wait accepts any child of the process; one that is not a candidate is ignored.
            if (found == running.end()) continue;
            const auto [index, fd] = found->second;
            TurnOutcome outcome;
            // Reading after the child has ended works because an outcome is a few dozen bytes,
            // which a pipe holds without a reader. A short read leaves the default, a failed turn.
            if (read(fd, &outcome, sizeof outcome) != static_cast<ssize_t>(sizeof outcome)) outcome = TurnOutcome{};
            close(fd);
            outcomes[index] = outcome;
            framesSimulated_ += outcome.frames;
            running.erase(found);
        }
        return outcomes;
    }

    // ---- one turn ---------------------------------------------------------------------

    TurnOutcome PlayTurn(float aim) {
        TurnOutcome outcome;
        GameControll* game = GameControll::instane.get();
        if (game == nullptr) return outcome;
        const BoardSummary before = Summarize();
        const std::int32_t ballsBefore = GameControll::totalBall;
        std::ostringstream shot;
        // The aim travels as text with six significant digits. Trial and real turn both pass
        // through here, so both fire the same rounded value.
        shot << std::setprecision(6) << "slider down\nslider " << aim << "\nslider up\n";
        if (!Command(shot.str())) return outcome;

        // Allows 0.1 s per ball to leave and then the minute: 50 balls give 65 s, turned into
        // frames.
        const long recallFrame = std::lround((static_cast<float>(ballsBefore) * 0.1f + kRecallAfterSeconds) / kFrameSeconds);
        const long capFrames = std::lround(kTurnCapSeconds / kFrameSeconds);
        engine::Vec2 lastBoard = BoardPosition();
        int still = 0;
        // Set before the loop, so running out of frames leaves the turn marked as stuck.
        outcome.status = TurnOutcome::Stuck;
        for (long frame = 1; frame <= capFrames; ++frame) {
            if (!runner_.RunFrames(1)) {
                outcome.status = TurnOutcome::Failed;
                break;
            }
            outcome.frames = static_cast<std::int32_t>(frame);
            // Fetched again after each frame, because a frame can end the scene and the old
            // pointer with it.
            game = GameControll::instane.get();
            if (game == nullptr) {
                outcome.status = TurnOutcome::Failed;
                break;
            }
            if (Shown(game->panelEndgame)) {
                outcome.status = brickvolley::ControlEndgame::win ? TurnOutcome::Won : TurnOutcome::Lost;
                break;
            }
            if (Shown(game->panelContinue)) {
                outcome.status = TurnOutcome::Danger;
                break;
            }
            // The equality makes this a single click, tried on that one frame and only if the
            // button is showing.
            if (frame == recallFrame && Shown(game->groupBallComeBack)) Command("click GameControll.ButtonBallComeBack");
            const engine::Vec2 board = BoardPosition();
            // Any movement, or a frame in which the player may not aim, starts the count again;
            // the frames must be consecutive.
            still = game->endTurn && board == lastBoard ? still + 1 : 0;
            lastBoard = board;
            if (still >= kSettleFrames) {
                outcome.status = TurnOutcome::Aiming;
                break;
            }
        }
        const BoardSummary after = Summarize();
        outcome.bricksBroken = before.bricks - after.bricks;
        outcome.hitsDealt = before.hitPoints - after.hitPoints;
        outcome.ballsGained = GameControll::totalBall - ballsBefore;
        outcome.lowestRow = LowestRow();
        outcome.score = game != nullptr ? game->score : 0;
        // A brick past the danger line is in danger even where the line did not react to it.
        if (outcome.status == TurnOutcome::Aiming && outcome.lowestRow < 0) outcome.status = TurnOutcome::Danger;
        return outcome;
    }

    // Gives the origin while there is no game or board, so callers can compare positions without
    // testing for null.
    static engine::Vec2 BoardPosition() {
        const GameControll* game = GameControll::instane.get();
        const engine::GameObject* board = game != nullptr ? game->ObjectPooling.get() : nullptr;
        return board != nullptr ? board->transform().position().xy() : engine::Vec2{};
    }

    // The player may aim and the board stands still (after the start, a continue's lift).
    bool WaitForRest() {
        int still = 0;
        engine::Vec2 lastBoard = BoardPosition();
        // Gives up after a minute of game time. These frames are not added to framesSimulated_,
        // which takes its counts from turn outcomes.
        for (long frame = 0; frame < std::lround(60.0f / kFrameSeconds); ++frame) {
            const GameControll* game = GameControll::instane.get();
            if (game == nullptr) return false;
            if (game->endTurn && !Shown(game->panelContinue) && !Shown(game->panelEndgame)) {
                const engine::Vec2 board = BoardPosition();
                still = board == lastBoard ? still + 1 : 0;
                lastBoard = board;
                if (still >= kSettleFrames) return true;
            } else {
                still = 0;
            }
            if (!runner_.RunFrames(1)) return false;
        }
        return false;
    }

    // Pays for the continue with the diamonds given at the start, as a player would on the offer.
    // Nothing when the continue was granted, else why it was not.
    const char* TakeContinue() {
        const GameControll* offered = GameControll::instane.get();
        // PlayTurn also reports danger for a brick past the line with no panel up, and that case
        // ends here.
        if (offered == nullptr || !Shown(offered->panelContinue)) return "lost: no continue was offered";
        if (!Command("click ControlContinue.ButtonContinue2")) return "lost: the continue offer has no pay button";
        for (int frame = 0; frame < 120; ++frame) {
            const GameControll* game = GameControll::instane.get();
            if (game == nullptr) return "lost: the play scene ended";
            // The panel closing is taken as the sign that the payment went through; it has 120
            // frames to do so.
            if (!Shown(game->panelContinue)) return nullptr;
            if (!runner_.RunFrames(1)) return "lost: the game ended";
        }
        return "lost: the continue could not be paid";
    }

    const AutoPlayOptions& options_;
    int level_;
    // Takes the runner's output. It must stay declared above runner_, which is constructed from
    // it.
    std::ostringstream silence_;
    ScriptRunner runner_;
    int turns_ = 0;
    int continues_ = 0;
    int candidatesPlayed_ = 0;
    int replayMismatches_ = 0;
    int turnsWithoutBreak_ = 0;     ///< turns in which no brick broke
    // Starts true, so the first human aim is not picked as if a turn had just broken nothing.
    bool lastBroke_ = true;
    std::optional<HumanAimKind> lastKind_;
    Json shots_ = Json::array();    ///< the human policy's aims, turn by turn
    long framesSimulated_ = 0;  ///< frames of every turn played, the candidates' included
    std::string failure_;       ///< why the candidates could not be tried
    // The trial outcome of the aim picked last; only the Best policy sets it.
    TurnOutcome chosen_;
};

// Runs `level` in a child process that starts from this one's fresh state; its JSON line comes back by a pipe.
Json PlayLevelInChild(const AutoPlayOptions& options, int level) {
    int fds[2];
    if (pipe(fds) != 0) {
        return {{"level", level}, {"policy", PolicyName(options.policy)}, {"won", false}, {"outcome", "error"},
                {"error", "no pipe"}};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        LevelPlayer player(options, level);
        const std::string line = player.Play().dump() + "\n";
        std::size_t sent = 0;
        // A pipe may accept just part of a long line, so the rest is sent in further writes.
        while (sent < line.size()) {
            const ssize_t written = write(fds[1], line.data() + sent, line.size() - sent);
            if (written <= 0) _exit(1);
            sent += static_cast<std::size_t>(written);
        }
        _exit(0);
    }
    // While the parent holds a write end, its read loop would never see the end of the data.
    close(fds[1]);
    std::string text;
    if (child > 0) {
        std::array<char, 4096> buffer{};
        // Read to the end before waiting for the child: a line larger than the pipe would block
        // the child's write, and each side would then wait for the other.
        for (ssize_t got; (got = read(fds[0], buffer.data(), buffer.size())) != 0;) {
            if (got < 0) {
                if (errno == EINTR) continue;
                break;
            }
            text.append(buffer.data(), static_cast<std::size_t>(got));
        }
    }
    close(fds[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    if (child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && !text.empty()) {
        // Parsing with exceptions off turns malformed text into a discarded value, which
        // RunAutoPlay tests for.
        return Json::parse(text, nullptr, false);
    }
    // A failed fork is tested first, because status then holds just its initial 0 and says nothing
    // about a child.
    const std::string why = child < 0                ? "cannot fork"
                            : WIFSIGNALED(status)    ? "crashed with signal " + std::to_string(WTERMSIG(status))
                                                     : "ended without a result";
    return {{"level", level}, {"policy", PolicyName(options.policy)}, {"won", false}, {"outcome", "error"},
            {"error", why}};
}

}  // namespace

// "12" gives 12 to 12 and "3-7" gives 3 to 7; "0", "3-", "7-3" and "3-5-7" are refused. After a
// refusal first and last may already have been changed.
bool ParseLevelRange(const std::string& text, int& first, int& last) {
    const auto number = [](const std::string& part, int& value) {
        // Six digits at most keeps stoi within the range of an int.
        if (part.empty() || part.size() > 6 || !std::all_of(part.begin(), part.end(), ::isdigit)) return false;
        value = std::stoi(part);
        return value >= 1;
    };
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) {
        if (!number(text, first)) return false;
        last = first;
        return true;
    }
    return number(text.substr(0, dash), first) && number(text.substr(dash + 1), last) && first <= last;
}

// Returns 1 if any level ended in an error, else 0; a lost level is a normal result.
int RunAutoPlay(const AutoPlayOptions& options, std::ostream& out) {
    int code = 0;
    for (int level = options.firstLevel; level <= options.lastLevel; ++level) {
        // Flushed before the fork, so the child does not start with a copy of unwritten output.
        out.flush();
        const Json result = PlayLevelInChild(options, level);
        // The discarded test must come first, since value() throws on anything but an object.
        if (result.is_discarded() || result.value("outcome", "") == "error") code = 1;
        out << (result.is_discarded() ? Json{{"level", level}, {"outcome", "error"}} : result).dump()
            << '\n';
        out.flush();
    }
    return code;
}

}  // namespace app

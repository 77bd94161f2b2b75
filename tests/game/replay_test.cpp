// Replays: a level played through input scripts is recorded and plays back headless to the same end, score
// and board; an edited replay fails with its first difference, one for other level data is refused, the
// best kept is replaced only by a better run, and damaged bytes read as "not a replay".
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <tuple>

#include "app/replay_command.h"
#include "flow/control_continue.h"
#include "game/check_game_end_fail.h"
#include "game/replay_recorder.h"
#include "tests/game/replay_fixture.h"

namespace {

using brickvolley::GameControll;
using brickvolley::Replay;
using brickvolley::ReplayEnd;
using brickvolley::ReplayEventKind;
using brickvolley::ReplayRecorder;
using testing_support::BricksInRow;
using testing_support::Rows;

using ReplayTest = testing_support::ReplayFixture;
using testing_support::LosableLevel;
using testing_support::WinnableLevel;

// Each case plays through scripts, then the recorder's result is encoded, decoded and played
// headless. The decoded copy is the one played, so a field lost in the file format shows up as a
// mismatch as well.
TEST_F(ReplayTest, EveryKindOfRunPlaysBackToTheSameEndScoreAndBoard) {
    struct Case {
        const char* name;
        ReplayEnd end;
        std::function<void()> play;
        // Each kind listed must occur at least once among the recorded events; their order and
        // number are not checked.
        std::vector<ReplayEventKind> mustHold;
    };
    const std::vector<Case> cases{
        {"a win", ReplayEnd::Won,
         [this] {
             WinnableLevel(levels);
             Start();
             Run("wait 0.7\n");
             // The level has a brick in the middle and one at the left end, so the turns alternate
             // between the straight 0.5 and 0.12. Twelve turns is the limit; if the end panel
             // never comes up, the comparison of the recorded end below has to catch it.
             for (int turn = 0; turn < 12 && !Up(Game().panelEndgame); ++turn) {
                 Volley(turn % 2 == 0 ? "0.5" : "0.12");
             }
         },
         {ReplayEventKind::SliderDown, ReplayEventKind::SliderUp}},
        {"a recall and a fast-forwarded volley", ReplayEnd::Won,
         [this] {
             // This replaces the three balls written by the loop below, so it has to come before
             // Start. The recall and the fast-forward come 25 and 40 frames after the slider is
             // let go, while the volley should still be running.
             levels.Write("ball_starting", "8\n");
             WinnableLevel(levels);
             Start();
             Volley("0.2", "frames 40\nkey f\n");
             Volley("0.8", "frames 25\nclick GameControll.ButtonBallComeBack\n");
             // The pointer aims too: press, drag and release on the play area.
             Run("wait 0.5\npress 0.2 3\ndrag 0.4 2.5\nwait 0.1\nrelease\n");
             // Volley first waits until the player may aim again, so the volley fired by the
             // pointer is over before the slider is touched.
             for (int turn = 0; turn < 12 && !Up(Game().panelEndgame); ++turn) {
                 Volley(turn % 2 == 0 ? "0.5" : "0.12");
             }
         },
         {ReplayEventKind::FastForward, ReplayEventKind::Recall, ReplayEventKind::PointerDown,
          ReplayEventKind::PointerDrag, ReplayEventKind::PointerUp}},
        {"a loss after three continues, by video and with diamonds", ReplayEnd::Lost,
         [this] {
             LosableLevel(levels);
             // The two paid continues are expected to use up all 45 diamonds: the balance is
             // compared with zero after the playback.
             testing_support::SetDiamonds(45);
             Start();
             VolleysUntilAPanel("0.5");
             ASSERT_TRUE(Up(Game().panelContinue));
             // The video network's reward, as its callback gives it.
             Run("wait 0.5\n");
             Game().FinishAds();
             // With the video continue above, these two make the three continues checked below.
             // Each click must take the offer down, because VolleysUntilAPanel returns without
             // firing while a panel is still up.
             for (int paid = 0; paid < 2; ++paid) {
                 VolleysUntilAPanel("0.6");
                 ASSERT_TRUE(Up(Game().panelContinue));
                 Run("wait 0.3\nclick ControlContinue.ButtonContinue2\n");
             }
             VolleysUntilAPanel("0.45");
             ASSERT_TRUE(Up(Game().panelEndgame)) << "no fourth offer";
         },
         {ReplayEventKind::Continue}},
        {"a loss closed at the offer", ReplayEnd::Lost,
         [this] {
             LosableLevel(levels);
             Start();
             VolleysUntilAPanel("0.5");
             Run("wait 1\nclick ControlContinue.ButtonClose\nwait 0.5\n");
         },
         {ReplayEventKind::ContinueClose}},
    };
    // `run` has to stay a reference into the vector, since the idle time is worked out from its
    // address: the four cases wait 37, 48, 59 and 70 frames before they start.
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name);
        brickvolley::scenes::StartFreshRun(1);
        engine::Network::SetMode(engine::Network::Mode::Online);
        // Puts the ball count back for every case, because the recall case writes 8 and the cases
        // after it would otherwise inherit that.
        levels.Write("ball_starting", "3\n");
        // The level starts at an uneven time: a replay must put back the clocks and the physics step's phase.
        Frames(37 + 11 * static_cast<long>(&run - cases.data()));
        // An ASSERT that fails inside a play function leaves only that function, so the checks
        // below still run on whatever was recorded.
        run.play();
        Frames(30);
        ASSERT_TRUE(ReplayRecorder::lastRecorded().has_value()) << "the level ended without a replay";
        // Taken as a copy, because the recorder's last replay is shared state that the next case
        // replaces.
        const Replay recorded = *ReplayRecorder::lastRecorded();
        EXPECT_EQ(recorded.outcome.end, run.end);
        for (ReplayEventKind kind : run.mustHold) {
            EXPECT_TRUE(std::any_of(recorded.events.begin(), recorded.events.end(),
                                    [kind](const auto& event) { return event.kind == kind; }))
                << "event kind " << static_cast<int>(kind);
        }
        // The run closed at the offer is also lost but took no continue, so the counts apply only
        // to the run that did. That run cannot slip past with none, as its mustHold list asks for
        // a Continue event.
        if (run.end == ReplayEnd::Lost && recorded.outcome.continues > 0) {
            EXPECT_EQ(recorded.outcome.continues, 3);
            int diamonds = 0;
            for (const auto& event : recorded.events) {
                // The comparison adds 1 for a continue paid with diamonds and 0 for anything else;
                // two out of three leaves one for the video.
                diamonds += event.kind == ReplayEventKind::Continue &&
                            event.continueKind == brickvolley::ContinueKind::Diamonds;
            }
            EXPECT_EQ(diamonds, 2);
        }
        // Through the file format, as a kept replay would come back.
        std::string error;
        const std::optional<Replay> read = Replay::Decode(recorded.Encode(), error);
        ASSERT_TRUE(read) << error;
        const app::ReplayVerdict verdict = PlayBack(*read);
        EXPECT_TRUE(verdict.matches) << verdict.difference;
        EXPECT_EQ(verdict.played.score, recorded.outcome.score);
        // Guards against a hollow match, in which both the recorded run and its playback scored
        // nothing.
        EXPECT_GT(recorded.outcome.score, 0);
        EXPECT_EQ(testing_support::Diamonds(), 0) << "playing a replay spends nothing";
    }
}

// Both edits keep the bytes well formed, so Decode must accept them and only the playback can tell
// that something changed.
TEST_F(ReplayTest, AnEditedByteOfInputOrOutcomeFailsWithTheFirstDifference) {
    WinnableLevel(levels);
    Start();
    for (int turn = 0; turn < 12 && !Up(Game().panelEndgame); ++turn) Volley(turn % 2 == 0 ? "0.5" : "0.12");
    ASSERT_TRUE(ReplayRecorder::lastRecorded());
    const Replay recorded = *ReplayRecorder::lastRecorded();
    const std::string bytes = recorded.Encode();

    // The score's low byte sits 53 bytes from the end: end (1), then the score.
    std::string outcomeEdited = bytes;
    // The outcome fills the last 53 bytes. In a file of N bytes its end byte is at N - 53 and the
    // low byte of the score at N - 52. A score of 120 becomes 121, and a low byte of 255 wraps to
    // 0, which still differs.
    outcomeEdited[bytes.size() - 52] = static_cast<char>(outcomeEdited[bytes.size() - 52] + 1);
    // The first slider value's top byte: 0.5 becomes 0.125, the first volley goes elsewhere.
    Replay upToFirst = recorded;
    const auto first = std::find_if(recorded.events.begin(), recorded.events.end(),
                                    [](const auto& event) { return event.kind == ReplayEventKind::SliderDown; });
    ASSERT_NE(first, recorded.events.end());
    upToFirst.events.resize(static_cast<std::size_t>(first - recorded.events.begin()));
    // Encoding only the events before the first slider press gives header, events and outcome;
    // without the 53 outcome bytes, the size is the offset at which that press begins. The event
    // count has a fixed width, so shortening the list does not shift the offset.
    const std::size_t eventAt = upToFirst.Encode().size() - 53;
    // An event starts with the frames since the previous one, or since zero for the first: one
    // byte below 128, two up to 16383.
    const std::size_t varintBytes = first->frame - (upToFirst.events.empty() ? 0 : upToFirst.events.back().frame) < 128 ? 1 : 2;
    std::string inputEdited = bytes;
    // Past the frame bytes come one kind byte and a four-byte float, lowest byte first, so + 3
    // reaches its top byte. 0.5 is 0x3F000000; taking one from 0x3F gives 0x3E000000, which is
    // 0.125.
    inputEdited[eventAt + varintBytes + 1 + 3] = static_cast<char>(inputEdited[eventAt + varintBytes + 1 + 3] - 1);

    for (const auto& [name, edited, field] : {std::tuple{"outcome", outcomeEdited, std::string("score: recorded ")},
                                              std::tuple{"input", inputEdited, std::string()}}) {
        SCOPED_TRACE(name);
        std::string error;
        const std::optional<Replay> replay = Replay::Decode(edited, error);
        ASSERT_TRUE(replay) << error;
        const app::ReplayVerdict verdict = PlayBack(*replay);
        EXPECT_FALSE(verdict.matches);
        EXPECT_FALSE(verdict.difference.empty());
        // Only the outcome edit has a known first difference. Where a changed aim first shows
        // depends on the play, so that case asks just for some message.
        if (!field.empty()) {
            EXPECT_EQ(verdict.difference.rfind(field, 0), 0u) << verdict.difference;
        }
    }
    EXPECT_TRUE(PlayBack(recorded).matches) << "the unedited replay still matches";
}

TEST_F(ReplayTest, AReplayForOtherLevelDataIsRefusedNamingTheLevel) {
    WinnableLevel(levels);
    Start();
    Volley("0.5");
    Run("click GameControll.ButtonPause\n");
    engine::SceneManager::Reset(true);  // leaving the level keeps it as left
    ASSERT_TRUE(ReplayRecorder::lastRecorded());
    const Replay recorded = *ReplayRecorder::lastRecorded();
    EXPECT_EQ(recorded.outcome.end, ReplayEnd::Left);
    std::string error;
    EXPECT_TRUE(ReplayRecorder::FitsData(recorded, error)) << error;
    EXPECT_TRUE(app::PlayReplayHeadless(recorded).matches) << "a left run ends where it was left";

    const std::filesystem::path folder = TemporaryFolder("refused");
    // TemporaryFolder removes what an earlier run left and returns the path without creating it.
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(recorded.WriteFile(folder / "1.bvreplay", error)) << error;
    for (const auto& [file, text] : {std::pair{"mapdata1", "0,0,0,0,1,0,0,0,0\n.\n0,0,0,0,9,0,0,0,0\n"},
                                     std::pair{"ball_starting", "4\n"}}) {
        SCOPED_TRACE(file);
        // Both files are put back before one is changed, so the second pass is refused for its
        // ball count alone and not for the map left by the first. The changed file must be written
        // last, or the reset would undo it.
        WinnableLevel(levels);
        levels.Write("ball_starting", "3\n");
        levels.Write(file, text);
        EXPECT_FALSE(ReplayRecorder::FitsData(recorded, error));
        std::ostringstream out;
        std::ostringstream errors;
        EXPECT_EQ(app::VerifyReplay(folder / "1.bvreplay", out, errors), 1);
        EXPECT_NE(errors.str().find("level 1"), std::string::npos) << errors.str();
        EXPECT_TRUE(out.str().empty()) << "nothing is played";
    }
    std::filesystem::remove_all(folder);
}

TEST_F(ReplayTest, TheBestIsReplacedOnlyByABetterRunAndTheLastAlways) {
    const std::filesystem::path folder = TemporaryFolder("best");
    ReplayRecorder::SetFolder(folder);
    const auto keep = [](ReplayEnd end, int score) {
        Replay replay;
        replay.level = 4;
        replay.randomState.assign(Replay::kRandomWords, 7);
        replay.outcome.end = end;
        replay.outcome.score = score;
        ReplayRecorder::Keep(replay);
    };
    // A missing or unreadable file gives -1, a score no step expects, so a replay that was not
    // kept fails the comparison.
    const auto scoreIn = [](const std::filesystem::path& file) {
        std::string error;
        const std::optional<Replay> replay = Replay::ReadFile(file, error);
        return replay ? replay->outcome.score : -1;
    };
    struct Step {
        ReplayEnd end;
        int score;
        int best;
    };
    // The first loss is kept for want of anything better. A win of 120 then beats the loss of 300,
    // since the end counts before the score; a win of 100 and a loss of 900 change nothing, and
    // only a win of 150 raises the best.
    for (const Step& step : {Step{ReplayEnd::Lost, 300, 300}, Step{ReplayEnd::Won, 120, 120},
                             Step{ReplayEnd::Won, 100, 120}, Step{ReplayEnd::Lost, 900, 120},
                             Step{ReplayEnd::Won, 120, 120}, Step{ReplayEnd::Won, 150, 150}}) {
        keep(step.end, step.score);
        EXPECT_EQ(scoreIn(ReplayRecorder::LastFile(4)), step.score);
        EXPECT_EQ(scoreIn(ReplayRecorder::BestFile(4)), step.best) << "after " << step.score;
    }
    // Six replays kept for one level must leave exactly two entries, the last and the best.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2)
        << "no temporary file is left behind";
    std::filesystem::remove_all(folder);
}

TEST(ReplayFormat, DamagedBytesReadAsNotAReplay) {
    Replay replay;
    replay.level = 12;
    replay.randomState.assign(Replay::kRandomWords, 3);
    // The frames 5, 300 and 301 are stored as steps of 5, 295 and 1, so the second event needs two
    // bytes for its step. The offsets below rely on these sizes.
    replay.events = {{5, ReplayEventKind::SliderDown, 3, 0.25f, 0.0f, {}},
                     {300, ReplayEventKind::PointerDrag, 0, 1.5f, -2.0f, {}},
                     {301, ReplayEventKind::Continue, 1, 0.0f, 0.0f, brickvolley::ContinueKind::Diamonds}};
    replay.outcome.frames = 400;
    const std::string bytes = replay.Encode();
    std::string error;
    const std::optional<Replay> back = Replay::Decode(bytes, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->events, replay.events);
    EXPECT_EQ(back->outcome, replay.outcome);

    // Every shorter length is tried, from the empty string to one byte missing, so a cut inside
    // any field must be refused.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_FALSE(Replay::Decode(bytes.substr(0, length), error)) << "cut at " << length;
        EXPECT_EQ(error.rfind("not a replay", 0), 0u) << error;
    }
    std::string countTooBig = bytes;
    // Counted back from the end: 53 bytes of outcome, then the three events with 6, 11 and 3
    // bytes, then the four bytes of the event count. Changing the events above means changing
    // these sums.
    const std::size_t countAt = bytes.size() - 53 - (1 + 1 + 4) - (2 + 1 + 8) - (1 + 1 + 1) - 4;
    // Setting the top byte of the count turns 3 into 0x7F000003, over two billion events that the
    // few bytes left cannot hold.
    countTooBig[countAt + 3] = '\x7f';
    std::string badKind = bytes;
    badKind[countAt + 4 + 1] = '\x1f';
    std::string notANumber = bytes;  // the drag's x becomes a NaN
    // Skips the count (4), the whole first event (1 + 1 + 4) and the drag's step and kind (2 + 1)
    // to reach its x. Four bytes of 0xFF set every exponent bit and a nonzero fraction, which is a
    // NaN.
    for (int at = 0; at < 4; ++at) notANumber[countAt + 4 + 1 + 1 + 4 + 2 + 1 + at] = '\xff';
    std::string wrongMagic = bytes;
    wrongMagic[0] = 'X';
    // The last two entries are a complete replay with one byte too many and a text one byte over
    // the size limit.
    for (const std::string& damaged : {countTooBig, badKind, notANumber, wrongMagic, bytes + "x", std::string(Replay::kMostBytes + 1, 'B')}) {
        EXPECT_FALSE(Replay::Decode(damaged, error));
        EXPECT_EQ(error.rfind("not a replay", 0), 0u) << error;
    }
}

}  // namespace

// Watching the best run inside the game: from the end panel and from the level list the run plays to its
// recorded end, pauses without changing it, and leaves the player's preferences, balance, analytics and kept
// replays as they were; back shows the panel (or the menu) again, and the panel's own buttons give the game
// back to the player.
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "engine/os/analytics.h"
#include "engine/store/preferences.h"
#include "flow/back_device_game.h"
#include "flow/watch_replay.h"
#include "tests/game/replay_fixture.h"

namespace {

using brickvolley::ControlEndgame;
using brickvolley::GameControll;
using brickvolley::Replay;
using brickvolley::ReplayEnd;
using brickvolley::ReplayRecorder;
using brickvolley::WatchReplay;

// The tests share one pattern: play a run to its end, take a snapshot, watch the run, leave the
// watch, then compare. Replay files go to a temporary folder that lasts for one test.
class WatchReplayTest : public testing_support::ReplayFixture {
protected:
    void SetUp() override {
        ReplayFixture::SetUp();
        folder_ = TemporaryFolder("watch");
        ReplayRecorder::SetFolder(folder_);
    }
    void TearDown() override {
        // A failed ASSERT can leave a test in the middle of a watch, so the watch is ended here,
        // before the base fixture is torn down. The folder goes last, once nothing is playing from
        // it.
        WatchReplay::End();
        ReplayFixture::TearDown();
        std::filesystem::remove_all(folder_);
    }

    // Looked up afresh on each call, so during a watch it gives the watched run's panel and after
    // it the player's. Don't keep the reference across a change between the two.
    ControlEndgame& Panel() const { return *Game().panelEndgame->GetComponent<ControlEndgame>(); }

    // Level 1 played to its win panel, with two volleys.
    void Win() {
        testing_support::WinnableLevel(levels);
        Start();
        // Twelve volleys are only a cap: a level that can't be won ends the loop, and the
        // assertion after it reports that.
        for (int turn = 0; turn < 12 && !Up(Game().panelEndgame); ++turn) Volley(turn % 2 == 0 ? "0.5" : "0.12");
        // A failed ASSERT in a helper returns from the helper alone, so the calling test goes on
        // from whatever state was reached.
        ASSERT_TRUE(Up(Game().panelEndgame));
        ASSERT_TRUE(ControlEndgame::win);
        // What the panel does in its first 150 frames is over before the caller takes its
        // snapshot, so it can't be mistaken for something the watch changed.
        Frames(150);
    }

    // Level 1 lost after a continue paid with diamonds, the second offer closed.
    void Lose() {
        testing_support::LosableLevel(levels);
        // Set before the run starts, so that the first continue offer can be paid for.
        testing_support::SetDiamonds(45);
        Start();
        VolleysUntilAPanel("0.5");
        ASSERT_TRUE(Up(Game().panelContinue));
        Run("wait 0.3\nclick ControlContinue.ButtonContinue2\n");
        // The paid continue puts the run back in play; more volleys then bring up the second
        // offer, and closing that one is what ends the run as a loss.
        VolleysUntilAPanel("0.6");
        ASSERT_TRUE(Up(Game().panelContinue));
        Run("wait 0.5\nclick ControlContinue.ButtonClose\nwait 1\n");
        ASSERT_TRUE(Up(Game().panelEndgame));
        ASSERT_FALSE(ControlEndgame::win);
    }

    // All of the player's that a watch must leave as it found it.
    struct Player {
        std::vector<std::pair<std::string, engine::PreferenceValue>> preferences;
        int diamonds = 0;
        // A count is compared, not the contents: one event sent during a watch makes the snapshots
        // differ.
        std::size_t events = 0;
        std::string best;
        std::string last;
        // Compares the fields in order, the preferences entry by entry, so a field added here
        // joins every snapshot check by itself.
        bool operator==(const Player&) const = default;
    };
    Player Snapshot() const {
        // A file that can't be opened reads as an empty string. Two snapshots without the file are
        // therefore equal, while one that gains a file with content differs.
        const auto bytes = [](const std::filesystem::path& file) {
            std::ostringstream text;
            text << std::ifstream(file, std::ios::binary).rdbuf();
            return text.str();
        };
        return {engine::Preferences::Store().Entries(), testing_support::Diamonds(), engine::Analytics::Events().size(),
                bytes(ReplayRecorder::BestFile(1)), bytes(ReplayRecorder::LastFile(1))};
    }

    std::filesystem::path folder_;
};

TEST_F(WatchReplayTest, FromTheEndPanelTheBestRunPlaysToItsEndAndBackShowsThePanelAsItWas) {
    const std::vector<std::pair<const char*, std::function<void()>>> ends{{"a win", [this] { Win(); }},
                                                                         {"a loss after a paid continue", [this] { Lose(); }}};
    for (const auto& [name, play] : ends) {
        SCOPED_TRACE(name);
        // SetUp runs once for the whole test, not for each case. Without a fresh run and an
        // emptied folder, the win's best run would still be there when the loss is played.
        brickvolley::scenes::StartFreshRun(1);
        std::filesystem::remove_all(folder_);
        play();
        // A copy, so the comparisons below still hold the player's run whatever the recorder does
        // next.
        const Replay recorded = *ReplayRecorder::lastRecorded();
        ASSERT_TRUE(WatchReplay::BestRun(1).has_value());
        EXPECT_EQ(Dump()["endgame"]["butWatch"], true);
        const ControlEndgame::Shown shown = Panel().shown();
        // Kept as an address: the checks ask whether the very same store is in use again, not
        // whether an equal one is.
        engine::PreferenceStore* playersStore = engine::Preferences::InUse();
        const Player before = Snapshot();

        Run("click ControlEndgame.ButtonWatch\n");
        ASSERT_TRUE(WatchReplay::watching());
        EXPECT_FALSE(Up(Game().panelEndgame));
        EXPECT_NE(engine::Preferences::InUse(), playersStore) << "the watch plays in a store of its own";
        // Held a while just as the second volley's input is due: game time stands still, and the run comes out
        // the same.
        const auto second = std::find_if(recorded.events.begin() + 1, recorded.events.end(), [](const auto& event) {
            return event.kind == brickvolley::ReplayEventKind::SliderDown;
        });
        ASSERT_NE(second, recorded.events.end());
        ASSERT_TRUE(FramesUntil([&] { return ReplayRecorder::frame() == second->frame; }, 60 * 60));
        Run("click WatchBanner.ButtonPause\n");
        // Read after the click, because the run may advance while the click is carried out; from
        // here the frame must not move.
        const std::uint32_t heldAt = ReplayRecorder::frame();
        Frames(200);
        EXPECT_EQ(ReplayRecorder::frame(), heldAt);
        EXPECT_EQ(Dump()["replays"]["watching"]["paused"], true);
        Run("click WatchBanner.ButtonPause\n");
        ASSERT_TRUE(FramesUntil([] { return WatchReplay::over(); }, 60 * 300));
        // The result is empty when the outcomes match. The message that dereferences it is
        // evaluated only if the expectation fails.
        const auto difference = brickvolley::FirstDifference(recorded.outcome, *ReplayRecorder::playedOutcome());
        EXPECT_FALSE(difference) << *difference;
        Frames(60);
        ASSERT_TRUE(Up(Game().panelEndgame)) << "the watched run ends on its own panel";
        EXPECT_EQ(Panel().shown().score, recorded.outcome.score);
        EXPECT_EQ(Dump()["endgame"]["butWatch"], false) << "a watched run is not watched again from its end";
        // Taken while the watch is still on and its own win or loss panel is up, the moment when a
        // payment or a save would show.
        EXPECT_TRUE(Snapshot() == before) << "the watched end pays, unlocks, saves and sends nothing";

        Run("back\n");
        EXPECT_FALSE(WatchReplay::watching());
        EXPECT_EQ(engine::Preferences::InUse(), playersStore);
        ASSERT_TRUE(Up(Game().panelEndgame));
        EXPECT_EQ(Panel().shown().win, shown.win);
        EXPECT_EQ(Panel().shown().score, shown.score);
        EXPECT_EQ(Panel().shown().rewardPaid, shown.rewardPaid);
        EXPECT_EQ(Dump()["endgame"]["butWatch"], true);
        EXPECT_EQ(brickvolley::BackDeviceGame::status, 3) << "the back key is the panel's again";
        EXPECT_EQ(ReplayRecorder::mode(), ReplayRecorder::Mode::Recording);
        // Two more seconds at 60 frames a second, so that anything the returned panel did late
        // would also show in the snapshot.
        Frames(120);
        EXPECT_TRUE(Snapshot() == before);
    }
}

TEST_F(WatchReplayTest, BackMidRunStopsItThereAndThePanelsButtonsGiveTheGameBack) {
    Win();
    const Replay recorded = *ReplayRecorder::lastRecorded();
    const Player before = Snapshot();
    const int score = Panel().shown().score;

    Run("click ControlEndgame.ButtonWatch\nwait 3\n");
    ASSERT_TRUE(WatchReplay::watching());
    // Both states matter: leaving a run that is over takes the other path, tested further down.
    ASSERT_FALSE(WatchReplay::over());
    ASSERT_GT(Dump()["balls"]["active"], 0) << "a volley is under way";
    Run("key Escape\n");
    EXPECT_FALSE(WatchReplay::watching());
    ASSERT_TRUE(Up(Game().panelEndgame));
    EXPECT_EQ(Dump()["balls"]["active"], 0) << "the watched volley leaves with the watch";
    // Nothing of the watched run goes on under the panel: no turn's end, no other panel.
    Frames(60 * 20);
    EXPECT_TRUE(Up(Game().panelEndgame));
    EXPECT_FALSE(Up(Game().panelContinue));
    EXPECT_EQ(Panel().shown().score, score);
    EXPECT_TRUE(Snapshot() == before);
    // Comparing the encoded form covers the whole recording, inputs and outcome, rather than the
    // score alone.
    EXPECT_EQ(ReplayRecorder::lastRecorded()->Encode(), recorded.Encode()) << "a watch records nothing";

    // Back the moment the watched run is won, before its panel shows: the panel that comes is the player's.
    Run("click ControlEndgame.ButtonWatch\n");
    ASSERT_TRUE(FramesUntil([] { return WatchReplay::over(); }, 60 * 300));
    Run("key Escape\n");
    // If the watched run's panel were still on its way, these 300 frames would give it time to
    // replace the player's.
    Frames(60 * 5);
    EXPECT_EQ(Panel().shown().score, score);
    EXPECT_TRUE(Snapshot() == before);

    // Watched to its end, the watched run's Replay starts the player's own level, recorded as ever.
    Run("click ControlEndgame.ButtonWatch\n");
    ASSERT_TRUE(FramesUntil([] { return WatchReplay::over(); }, 60 * 300));
    // The two seconds let the watched run's own panel come up, since the Replay button pressed
    // here is the one on that panel.
    Run("wait 2\nclick ControlEndgame.ButtonRetry\nwait 1\n");
    EXPECT_FALSE(WatchReplay::watching());
    EXPECT_TRUE(ReplayRecorder::recording());
    EXPECT_FALSE(Up(Game().panelEndgame));
    EXPECT_TRUE(Dump()["replays"]["watching"].is_null());
}

TEST_F(WatchReplayTest, FromTheLevelListALongPressOffersTheBestRunAndBackReturnsToTheMenu) {
    testing_support::WinnableLevel(levels);
    // Pressed before any run exists, so the hint must answer in place of the window.
    Run("start 2\nwait 1\nlongpress level:1\nwait 0.1\n");
    EXPECT_EQ(Dump()["panels"]["lockedLevelHint"], "No run of level 1 to watch yet");
    EXPECT_EQ(Dump()["panels"]["bestRunWindow"], false);

    Win();
    const Replay recorded = *ReplayRecorder::lastRecorded();
    Run("start 2\nwait 1\nlongpress level:1\nwait 0.7\n");
    EXPECT_EQ(Dump()["panels"]["bestRunWindow"], true);
    EXPECT_EQ(Dump()["panels"]["bestRunLine"], "Your best win: score " + std::to_string(recorded.outcome.score));
    // Taken with the window already open, so what the menu itself changed since the win is not
    // held against the watch.
    const Player before = Snapshot();

    Run("click BestRunWindow.ButtonWatch\nwait 2\n");
    ASSERT_TRUE(WatchReplay::watching());
    EXPECT_EQ(Dump()["scene"], 1);
    EXPECT_EQ(Dump()["replays"]["watching"]["from"], "level list");
    ASSERT_TRUE(FramesUntil([] { return WatchReplay::over(); }, 60 * 300));
    const auto difference = brickvolley::FirstDifference(recorded.outcome, *ReplayRecorder::playedOutcome());
    EXPECT_FALSE(difference) << *difference;
    // After the wait the watched run's panel is up, and a single back must still leave the level
    // for the menu, scene 2.
    Run("wait 2\nback\nwait 2\n");
    EXPECT_FALSE(WatchReplay::watching());
    EXPECT_EQ(Dump()["scene"], 2);
    EXPECT_TRUE(Snapshot() == before);
}

TEST_F(WatchReplayTest, ARunThatWasLeftStandsStillAtItsEndThenGoesBackByItself) {
    testing_support::WinnableLevel(levels);
    Start();
    Volley("0.5");
    Run("start 2\nwait 1\n");  // the level left for the menu is kept as left
    const Replay left = *ReplayRecorder::lastRecorded();
    // The rest depends on this end: a run that was left has no panel to stop on, so the watch has
    // to close by itself.
    ASSERT_EQ(left.outcome.end, ReplayEnd::Left);
    Run("longpress level:1\nwait 0.7\n");
    EXPECT_EQ(Dump()["panels"]["bestRunLine"], "Your best try: score " + std::to_string(left.outcome.score));
    Run("click BestRunWindow.ButtonWatch\nwait 1\n");
    ASSERT_TRUE(FramesUntil([] { return WatchReplay::over(); }, 60 * 300));
    // The checks bracket the hold: one second after the end the watch is still on, two seconds
    // after it is gone. The last second gives the menu time to load.
    Run("wait 1\n");
    EXPECT_TRUE(WatchReplay::watching()) << "a moment to see where it stopped";
    Run("wait 1\n");
    EXPECT_FALSE(WatchReplay::watching());
    Run("wait 1\n");
    EXPECT_EQ(Dump()["scene"], 2);
}

}  // namespace

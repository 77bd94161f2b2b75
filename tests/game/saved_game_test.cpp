// The saved game read back as outside input: every key checked before a
// resume places anything, and a quit and a resume bring back every brick.
#include <cmath>
#include <limits>
#include <set>
#include <tuple>

#include "engine/frame_loop.h"
#include "game/saved_game.h"
#include "tests/game/losing_fixture.h"

namespace {

using brickvolley::GameControll;
using brickvolley::ReadSavedGame;
using brickvolley::SavedGameKeys;
using brickvolley::SavedGameRules;
using testing_support::BricksInRow;
using testing_support::EndTurnNow;
using testing_support::LosingTest;
using testing_support::Rows;

// A board of 200,000 cells, far more than any level leaves.
const std::string& LongBoard() {
    // The static local is built on the first call and kept until the program ends, so the returned
    // reference stays valid. A "1" followed by 199,999 pieces of ",1" gives 200,000 cells.
    static const std::string text = [] {
        std::string cells = "1";
        for (int cell = 1; cell < 200000; ++cell) cells += ",1";
        return cells;
    }();
    return text;
}

// Both "less than" and "greater than" are false for NaN, so a range test written as "too small or
// too large" lets it through. The cases therefore try it apart from infinity.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Two levels of 18 cells, with 3 and 4 balls.
SavedGameRules TwoLevels() {
    SavedGameRules rules;
    rules.levels = 2;
    rules.cellsOfLevel = [](std::int32_t level) -> std::optional<std::size_t> {
        // An empty optional means the level does not exist. Levels 999, 0 and -3 of the cases
        // below end up here.
        if (level < 1 || level > 2) return std::nullopt;
        return 18;
    };
    // The two counts differ on purpose of the check: a repaired count of 4 can come from level 2
    // but not from level 1.
    rules.startBallsOf = [](std::int32_t level) { return level == 1 ? 3 : 4; };
    rules.launchY = -5.445f;
    rules.launchHalfWidth = 4.53f;
    return rules;
}

// The undamaged save that the cases start from. It fits TwoLevels(): both level keys name level 2,
// the launch point lies on the line, and codes and numbers have three entries each, within the 18
// cells. The texts run from the last cell to the first, so "0,2,1" puts code 1 in cell 0, code 2
// in cell 1 and code 0 in cell 2.
SavedGameKeys GoodSave() {
    SavedGameKeys keys;
    keys.level = keys.levelSave = 2;
    keys.score = 40;
    keys.balls = 6;
    keys.launchX = 1.5f;
    keys.launchY = -5.445f;
    keys.codes = "0,2,1";
    keys.numbers = "0,7,4";
    return keys;
}

TEST(SavedGameReader, ResumesWhatReadsCleanlyAndRejectsWhatCannotBeResumed) {
    // The damage member is a plain function pointer, so its lambda cannot capture anything; kNaN
    // and LongBoard() are reachable because they stand at namespace scope. An empty note is found
    // in any text, so rows with "" rest on the other checks.
    struct Case {
        const char* what;
        void (*damage)(SavedGameKeys&);
        bool resumed;
        const char* note;  // in the rejection or a repair
    };
    const Case cases[] = {
        {"a clean save", [](SavedGameKeys&) {}, true, ""},
        {"level 999", [](SavedGameKeys& k) { k.level = k.levelSave = 999; }, false, "999 does not exist"},
        {"level 0 (absent)", [](SavedGameKeys& k) { k.level = k.levelSave = 0; }, false, "0 does not exist"},
        {"level -3", [](SavedGameKeys& k) { k.level = k.levelSave = -3; }, false, "-3 does not exist"},
        {"saved level names none", [](SavedGameKeys& k) { k.levelSave = 999; }, false, "disagree"},
        {"codes not numbers", [](SavedGameKeys& k) { k.codes = "0,x,1"; }, false, "tile codes"},
        {"a number past 32 bits", [](SavedGameKeys& k) { k.numbers = "0,7,4294967296"; }, false, "numbers"},
        {"a trailing comma", [](SavedGameKeys& k) { k.codes = "0,2,1,"; }, false, "tile codes"},
        {"an empty piece", [](SavedGameKeys& k) { k.numbers = "0,,4"; }, false, "numbers"},
        {"no board", [](SavedGameKeys& k) { k.codes = k.numbers = ""; }, false, "tile codes"},
        {"unequal lists", [](SavedGameKeys& k) { k.numbers = "7,4"; }, false, "3 codes but 2 numbers"},
        {"200,000 cells", [](SavedGameKeys& k) { k.codes = k.numbers = LongBoard(); }, false, "more than level 2"},
        {"blanks around numbers", [](SavedGameKeys& k) { k.codes = " 0, 2 ,1"; }, true, ""},
        {"launch x not a number", [](SavedGameKeys& k) { k.launchX = kNaN; }, true, "launch point"},
        {"launch y infinite", [](SavedGameKeys& k) { k.launchY = -kInfinity; }, true, "launch point"},
        {"launch x past a wall", [](SavedGameKeys& k) { k.launchX = 1e30f; }, true, "launch point"},
        {"launch y off the line (absent)", [](SavedGameKeys& k) { k.launchY = 0.0f; }, true, "launch point"},
        {"negative score", [](SavedGameKeys& k) { k.score = -50; }, true, "score"},
        {"no balls", [](SavedGameKeys& k) { k.balls = 0; }, true, "ball count"},
        {"balls past reason", [](SavedGameKeys& k) { k.balls = 2000000000; }, true, "ball count"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.what);
        // A new copy for each row keeps the damage of one case out of the next.
        SavedGameKeys keys = GoodSave();
        entry.damage(keys);
        const auto verdict = ReadSavedGame(keys, TwoLevels());
        // A wrong verdict ends the test here and prints the reason for the rejection, because the
        // checks further down apply to a resumed game.
        ASSERT_EQ(verdict.game.has_value(), entry.resumed) << verdict.rejected;
        // Rejection and repairs are joined into one text, so a row's note is found whichever of
        // the two carries it.
        std::string notes = verdict.rejected;
        for (const std::string& repair : verdict.repaired) notes += "|" + repair;
        EXPECT_NE(notes.find(entry.note), std::string::npos) << notes;
        if (!verdict.game) continue;
        const brickvolley::SavedGame& game = *verdict.game;
        // The damage in the resumed rows leaves the meaning of the codes alone, so one expected
        // list serves them all. The row " 0, 2 ,1" must read the same as "0,2,1".
        EXPECT_EQ(game.codes, (std::vector<std::int32_t>{1, 2, 0})) << "cell 0 is the last in the text";
        EXPECT_TRUE(std::isfinite(game.launch.x) && std::fabs(game.launch.x) <= 4.53f);
        // Compared exactly: a repaired height is the rule's own launchY, not something near it.
        EXPECT_EQ(game.launch.y, -5.445f);
        EXPECT_GE(game.score, 0);
        EXPECT_GE(game.balls, 1);
        EXPECT_LE(game.balls, brickvolley::kMostSavedBalls);
    }
    // The repairs use the level's own values.
    SavedGameKeys keys = GoodSave();
    // Two bad values in one save must both be repaired. The -1 becomes level 2's 4 starting balls,
    // and the NaN becomes the middle of the line, x = 0.
    keys.balls = -1;
    keys.launchX = kNaN;
    const auto verdict = ReadSavedGame(keys, TwoLevels());
    ASSERT_TRUE(verdict.game);
    EXPECT_EQ(verdict.game->balls, 4);
    EXPECT_EQ(verdict.game->launch.x, 0.0f);
}

class SavedGameStart : public LosingTest {
protected:
    void SetUp() override {
        // The base class goes first, so the files written after it are the ones the tests play
        // with.
        LosingTest::SetUp();
        // One starting count per line, level 1 first. The numbers tell a resumed game from a level
        // begun anew: level 2 starts with 4 balls and a brick of 6, while SaveOfLevelTwo() holds 7
        // balls and a brick of 8.
        levels.Write("ball_starting", "3\n4\n");
        levels.Level(1, {"0,0,0,0,1,0,0,0,0"}, {"0,0,0,0,1,0,0,0,0"});
        levels.Level(2, {"0,0,0,0,1,0,0,0,0"}, {"0,0,0,0,6,0,0,0,0"});
    }
    // A save of level 2 with one brick of 8 in column 2 and the launch point at x = 1.5.
    std::string SaveOfLevelTwo(const std::string& changes) const {
        // The changes are appended last, so a second "prefs set" of the same key replaces the
        // value set here. A test thus damages one key and keeps the rest of the save good.
        return "prefs set b 2\nprefs set j 1\nprefs set e 2\nprefs set o 2\nprefs set f 7\nprefs set d 20\n"
               "prefs set h 0,1,0\nprefs set i 0,8,0\nprefs set m 1.5\nprefs set n -5.445\n" + changes;
    }
};

TEST_F(SavedGameStart, ACleanSaveResumes) {
    Run(SaveOfLevelTwo("") + "start 1\ndump\n");
    const nlohmann::json& dump = dumps.back();
    // Level 2, 7 balls and a brick of 8 can come only from the save; level 2 from its start would
    // show 4 and 6.
    EXPECT_EQ(dump["game"]["levelPlaying"], 2);
    EXPECT_EQ(dump["game"]["totalBall"], 7);
    ASSERT_EQ(dump["pieces"].size(), 1u);
    EXPECT_EQ(dump["pieces"][0]["value"], 8);
    EXPECT_FLOAT_EQ(dump["game"]["posBallFirst"][0].get<float>(), 1.5f);
}

TEST_F(SavedGameStart, ADamagedBoardStartsItsLevelAnewAndSaysWhy) {
    struct Case {
        const char* changes;
        const char* logged;
    };
    for (const Case& entry : {Case{"prefs set h 0,1\n", "2 codes but 3 numbers"},
                              Case{"prefs set i 0,eight,0\n", "numbers are not a list"},
                              Case{"prefs set h 1;1;1\n", "tile codes are not a list"}}) {
        SCOPED_TRACE(entry.changes);
        // The loop plays several runs within one test, so each pass begins with a fresh run before
        // it writes its own save.
        brickvolley::scenes::StartFreshRun(1);
        Run(SaveOfLevelTwo(entry.changes) + "start 1\ndump\n");
        const nlohmann::json& dump = dumps.back();
        EXPECT_EQ(dump["game"]["levelPlaying"], 2) << "the saved level, from its start";
        // The saved 7 balls are dropped along with the board; 4 is the level's starting count.
        EXPECT_EQ(dump["game"]["totalBall"], 4);
        ASSERT_EQ(dump["pieces"].size(), 1u);
        EXPECT_EQ(dump["pieces"][0]["value"], 6) << "the level's own brick, not the save's";
        EXPECT_TRUE(testing_support::Logged(entry.logged));
        EXPECT_TRUE(testing_support::Logged("starting level 2 anew"));
    }
}

TEST_F(SavedGameStart, ASavedLevelThatDoesNotExistIsNotResumedAndLaterStartsStillWork) {
    for (const int level : {999, 0, -3}) {
        SCOPED_TRACE(level);
        brickvolley::scenes::StartFreshRun(1);
        // Both level keys get the same number, so the two agree and the save is turned down
        // because the level does not exist.
        const std::string number = std::to_string(level);
        Run(SaveOfLevelTwo("prefs set e " + number + "\nprefs set o " + number + "\nprefs set b 1\n") +
            "start 1\ndump\n");
        EXPECT_EQ(dumps.back()["game"]["levelPlaying"], 1) << "the highest unlocked level";
        // Comparing with nullptr asks for a JSON null, that is, no level error.
        EXPECT_EQ(dumps.back()["game"]["levelError"], nullptr);
        // Winning it raises the unlock to 2, not past the levels.
        Run("press 0 3\nrelease\nwait 5\n");
        // Level 1 holds a single brick of 1 straight above the launch point, so the volley fired
        // upwards clears it and the unlock goes from 1 to 2.
        EXPECT_EQ(engine::Preferences::GetInt("b"), 2);
        // And the next start of this profile (a new run of the game) plays.
        engine::SceneManager::Reset(true);
        // levelPlaying is static and belongs to no scene object, so it is set back by hand. At 0
        // no level has been chosen, and the start picks the highest unlocked one, now 2.
        GameControll::levelPlaying = 0;
        EXPECT_EQ(Script("start 1\ndump\n"), 0) << error;
        EXPECT_EQ(dumps.back()["game"]["levelPlaying"], 2);
    }
}

TEST_F(SavedGameStart, ALaunchPointThatIsNotOnTheLineFallsBackToTheMiddle) {
    for (const float x : {kNaN, kInfinity, -kInfinity, 3.0e38f, -7.0f}) {
        SCOPED_TRACE(x);
        brickvolley::scenes::StartFreshRun(1);
        Run(SaveOfLevelTwo(""));
        // The save is written first, because it sets this key to 1.5 and would overwrite the value
        // under test.
        engine::Preferences::SetFloat("m", x);
        Run("start 1\nframes 2\ndump\n");
        // An exact comparison, which also shows that the height of the line is kept when the x is
        // replaced.
        EXPECT_EQ(dumps.back()["game"]["posBallFirst"], nlohmann::json({0.0f, -5.445f}));
        EXPECT_EQ(dumps.back()["pieces"].size(), 1u) << "the rest of the save is resumed";
        // The ball then flies from there like any other.
        Run("press 0 3\nrelease\nwait 0.5\ndump\n");
        EXPECT_GT(dumps.back()["balls"]["active"], 0);
    }
    brickvolley::scenes::StartFreshRun(1);
    Run(SaveOfLevelTwo(""));
    // The same for the height: here the saved x of 1.5 is good, yet the whole point falls back to
    // the middle.
    engine::Preferences::SetFloat("n", kNaN);
    Run("start 1\ndump\n");
    EXPECT_EQ(dumps.back()["game"]["posBallFirst"], nlohmann::json({0.0f, -5.445f}));
}

TEST_F(SavedGameStart, AnUnlockedLevelPastTheLastOnePlaysTheLastOne) {
    Run("prefs set b 1000\nstart 1\ndump\n");
    // The fixture has two levels, so an unlock of 1000 is brought down to 2.
    EXPECT_EQ(dumps.back()["game"]["levelPlaying"], 2);
    EXPECT_TRUE(testing_support::Logged("past the last level"));
}

// Every brick on the board whenever the game can be resumed, and the same bricks after a quit and a resume.
TEST_F(LosingTest, AQuitAndAResumeBringBackEveryBrick) {
    // Rows of bricks near the top, a strong one per row, so they walk down several steps.
    std::vector<std::string> codes = Rows(4);
    std::vector<std::string> numbers = Rows(4);
    for (int row = 0; row < 9; ++row) {
        codes.push_back(row % 2 == 0 ? "1,0,3,0,1,0,6,0,1" : "0,1,0,2,0,1,0,1,0");
        numbers.push_back(row % 2 == 0 ? "90,0,80,0,70,0,60,0,50" : "0,40,0,30,0,20,0,10,0");
    }
    levels.Level(1, codes, numbers);
    Start();
    GameControll& game = Game();
    // Describes the board by value so that two moments can be compared. The column comes from x:
    // 4.16 gives 0 at the right edge, 0 gives 4 and -4.16 gives 8. Heights are rounded to tenths,
    // which absorbs small float differences, and the multiset keeps equal entries apart.
    const auto onBoard = [this] {
        std::multiset<std::tuple<int, int, int>> bricks;  // column, rounded y, number
        // The dump is held in a variable because the loop runs over a part of it, which must
        // outlive the loop.
        const nlohmann::json dump = Dump();
        for (const auto& piece : dump["pieces"]) {
            const int column = static_cast<int>(std::lround((4.16f - piece["x"].get<float>()) / 1.04f));
            bricks.insert({column, static_cast<int>(std::lround(piece["y"].get<float>() * 10.0f)),
                           piece["value"].get<int>()});
        }
        return bricks;
    };
    // Counts the bricks in the saved text with the game's own list reader. A text that cannot be
    // read counts as 0 bricks, so it fails the comparison with a board that has some.
    const auto savedBricks = [] {
        int count = 0;
        const std::vector<std::int32_t> codes =
            brickvolley::ReadCellList(engine::Preferences::GetString("h")).value_or(std::vector<std::int32_t>{});
        // Codes 1 to 10 are the pieces that count as bricks here; 0 is an empty cell.
        for (const std::int32_t code : codes) count += code >= 1 && code <= 10 ? 1 : 0;
        return count;
    };
    for (int step = 0; step < 8; ++step) {
        EndTurnNow(game);
        // A step ends in one of two ways: the next turn opens, or a brick has reached the line and
        // the continue offer appears.
        ASSERT_TRUE(FramesUntil([&] { return game.endTurn || game.panelContinue->activeSelf(); }, 120));
        // The offer can open while the board is still moving, so half a second more lets the step
        // finish.
        Frames(30);
        // Without the 1 the save cannot be resumed, and its contents are not compared.
        if (engine::Preferences::GetInt("j") != 1) break;
        // Rows still to come are saved too; none here, as the level fits the board.
        EXPECT_EQ(savedBricks(), static_cast<int>(onBoard().size())) << "after step " << step + 1;
    }
    EXPECT_TRUE(game.panelContinue->activeSelf()) << "the bricks reached the line in the end";
    game.FinishAds();
    ASSERT_TRUE(FramesUntil([&] { return game.endTurn; }, 60 * 5));
    // One more ordinary step after the lift, so the comparison covers a save made after a continue
    // as well as after a step.
    EndTurnNow(game);
    ASSERT_TRUE(FramesUntil([&] { return game.endTurn; }, 120));
    ASSERT_EQ(engine::Preferences::GetInt("j"), 1);
    const auto before = onBoard();
    // Two empty boards would compare equal, so a well-filled one is demanded first.
    ASSERT_GT(before.size(), 20u);

    // Quit and come back to the play scene without choosing a level.
    engine::FrameLoop::SendApplicationQuit();
    engine::SceneManager::Reset(true);
    // Cleared because the static value outlives the scene and would count as a chosen level.
    GameControll::levelPlaying = 0;
    Run("start 1\nframes 2\n");
    // onBoard() reads a new dump and does not touch "game", which was taken from the scene before
    // the reset.
    EXPECT_EQ(onBoard(), before);
}

}  // namespace

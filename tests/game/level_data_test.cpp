// Reading level texts and placing the board from them.
#include "game_fixture.h"

#include "ads/remote_settings_handler.h"
#include "game/level_reader.h"
#include "engine/gfx/text_mesh.h"
#include "engine/ui/text.h"

namespace {

using brickvolley::GameControll;
using testing_support::GameTest;
using testing_support::Rows;

// Checks the way from a level text to the pieces on the board, and that a faulty text stops the
// start with a message. Tests write codes, numbers and ball counts into the fixture's folder,
// start the scene by script and compare the dump with the cells they wrote. Two tables skip the
// scene: they hand texts straight to GetDataKeys, and one also gives them to
// LevelReader::CheckLevelText, since both readings must list the same cells. Throughout, cells are
// indexed from the end of the text, so expected lists read backwards against the text. Tests that
// loop over whole levels call SetUp and TearDown themselves for a clean engine each time.
struct Piece {
    std::string pool;
    // The cell index the piece was placed from: nine cells to a row, counted from the end of the
    // text.
    int stt;
    int value;
    float x;
    float y;
};

std::vector<Piece> Pieces(const nlohmann::json& dump) {
    std::vector<Piece> pieces;
    for (const auto& piece : dump["pieces"]) {
        // The value key may be absent, and then 0 is stored; the other keys have to be in the
        // dump.
        pieces.push_back({piece["pool"], piece["stt"], piece.value("value", 0), piece["x"], piece["y"]});
    }
    return pieces;
}

// Returns a pointer into the given vector, or null when no piece came from that cell. The vector
// has to outlive the pointer, so callers keep the result of Pieces in a variable and do not pass
// the call itself.
const Piece* PieceAt(const std::vector<Piece>& pieces, int stt) {
    for (const Piece& piece : pieces) {
        if (piece.stt == stt) return &piece;
    }
    return nullptr;
}

TEST_F(GameTest, CellsAreNumberedFromTheEndOfEachPart) {
    // Two lines of nine: the last cell of the text is cell 0 (lowest row, right-most column).
    levels.Level(1, {"1,0,0,0,0,0,0,0,3", "4,0,0,0,0,0,0,0,2"}, {"7,0,0,0,0,0,0,0,9", "5,0,0,0,0,0,0,0,6"});
    Run("start 1\ndump\n");
    const nlohmann::json& dump = dumps.back();
    EXPECT_EQ(dump["game"]["loaded"], 18);
    EXPECT_EQ(dump["keysDim"], nlohmann::json({2, 0, 0, 0, 0, 0, 0, 0, 4, 3, 0, 0, 0, 0, 0, 0, 0, 1}));
    const auto pieces = Pieces(dump);
    ASSERT_EQ(pieces.size(), 4u);
    const auto& game = Game();
    struct Case {
        int stt;
        std::string pool;
        int value;
        int row;
        int column;
    };
    // Row is the index divided by nine and column is the remainder: cell 17 gives row 1, column 8,
    // and cell 9 gives row 1, column 0.
    for (const Case& expected : std::vector<Case>{{0, "squarePooler", 12, 0, 0},  // code 2 doubles 6
                                                  {8, "triagleBottomRightPooler", 5, 0, 8},
                                                  {9, "triangleBottomLeftPooler", 9, 1, 0},
                                                  {17, "squarePooler", 7, 1, 8}}) {
        SCOPED_TRACE(expected.stt);
        const Piece* piece = PieceAt(pieces, expected.stt);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->pool, expected.pool);
        EXPECT_EQ(piece->value, expected.value);
        // Columns count from the right, so x falls as the column grows, while y rises with the
        // row.
        EXPECT_FLOAT_EQ(piece->x, game.Xstart - (game.Xspace + 1.0f) * static_cast<float>(expected.column));
        EXPECT_FLOAT_EQ(piece->y, game.Ystart + (game.Yspace + 1.0f) * static_cast<float>(expected.row));
    }
}

TEST_F(GameTest, CellsThatAreNotIntegersTakeNoPlace) {
    struct Case {
        std::string codes;
        std::vector<int> cells;
    };
    // In the fourth text, 3, -4 and 7 are kept, x is dropped, and so is 2147483648, which is one
    // more than a 32-bit int holds; read from the end, that leaves 7, -4, 3. The last text shows
    // that a single sign directly before the digits is accepted, but not two signs or a sign
    // followed by a blank.
    for (const Case& entry : std::vector<Case>{{"3,,4", {4, 3}},
                                               {"3 , 4", {4, 3}},
                                               {"3,4,", {4, 3}},
                                               {"\t+3,\n-4 ,x, 2147483648,7", {7, -4, 3}},
                                               {"+-5,--5,++5,+ 5,5", {5}}}) {
        SCOPED_TRACE(entry.codes);
        // The reading needs no scene: a bare controller with its two text parts filled in is
        // enough. The number part stays empty because only the codes are compared.
        brickvolley::GameControll controller;
        controller.valueData = {entry.codes, ""};
        controller.GetDataKeys();
        EXPECT_EQ(*controller.keys, entry.cells);
        // This compares the list objects and not their contents. keysDim is static, so each
        // controller that reads its codes points it at its own list.
        EXPECT_EQ(brickvolley::GameControll::keysDim, controller.keys) << "keysDim is the same list object";
    }
}

// The check that stops a level from starting reads a text as the game's own reading does: an empty cell, blanks
// around a cell and a trailing comma take no place and are no error; only a token that is not an integer is one.
TEST(LevelReaderTable, TheCheckReadsCellsAsTheGameDoes) {
    struct Case {
        const char* why;
        std::string text;
        // Warnings leave this true: an empty cell is reported and the level still counts as
        // playable.
        bool ok;
        std::vector<int> codes;      // by cell index
        std::string finding;         // a finding the check must give, "" for none about the reading
    };
    // Findings give line and column, both counted from 1. In "3,,4.5,6" the empty code is reported
    // at column 3, where the second comma stands. In "3,,4.5,6,7" the codes shrink to two against
    // three numbers, and the finding points at column 6, where the number part begins.
    const std::vector<Case> cases{
        {"an empty cell between two commas", "3,,4.5,6", true, {4, 3}, "1:3: warning: empty code between two commas"},
        {"blanks around cells", "3 , 4 .\t5 ,\n 6", true, {4, 3}, ""},
        {"a trailing comma in both parts", "3,4,.5,6,", true, {4, 3}, ""},
        {"a trailing comma at the end of a line", "3,4,\n.5,6", true, {4, 3}, ""},
        {"an empty number", "3,4.5,,6", true, {4, 3}, "1:7: warning: empty number between two commas"},
        {"a word where a cell belongs", "3,x,4.5,6,7", false, {4, 3}, "1:3: \"x\" is not an integer"},
        {"an empty cell that leaves the parts unequal", "3,,4.5,6,7", false, {4, 3}, "1:6: 2 codes but 3 numbers"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.why);
        const brickvolley::LevelTextVerdict verdict = brickvolley::LevelReader::CheckLevelText(entry.text, "m");
        EXPECT_EQ(verdict.ok(), entry.ok) << verdict.ErrorText();
        // The codes are compared for rejected texts as well: the check still lists the cells it
        // could read, in cell index order.
        EXPECT_EQ(verdict.codes, std::vector<std::int32_t>(entry.codes.begin(), entry.codes.end()));
        std::string findings;
        for (const auto& finding : verdict.findings) findings += finding.Text() + "\n";
        if (entry.finding.empty()) {
            // Other findings may still be present for these texts; what must not appear is a
            // complaint about an empty cell.
            EXPECT_EQ(findings.find("between two commas"), std::string::npos) << findings;
        } else {
            // The "m" handed to CheckLevelText is the name that leads each expected finding, so
            // the first row is searched for as "m:1:3: warning: ...".
            EXPECT_NE(findings.find("m:" + entry.finding), std::string::npos) << findings;
        }
        // The game's own reading of the same text lists the same cells.
        const std::size_t stop = entry.text.find('.');
        brickvolley::GameControll controller;
        controller.valueData = {entry.text.substr(0, stop), entry.text.substr(stop + 1)};
        controller.GetDataKeys();
        EXPECT_EQ(*controller.keys, verdict.codes);
    }
}

// A level written with an empty cell, blanks and trailing commas starts and plays like the same level written
// tidily: the cells after the empty one keep their places because the numbers have the same gap.
TEST_F(GameTest, ALevelWithAnEmptyCellStartsAndPlays) {
    std::vector<std::string> codes = Rows(8);
    std::vector<std::string> numbers = Rows(8);
    // Ten commas but nine integers: the gap after the 1 and the trailing comma take no place. Four
    // zeros follow the 1, which makes it cell 4, and with the eight rows above the level has 72 +
    // 9 = 81 cells.
    codes.push_back("0,0,0,0, 1 ,,0,0,0,0,");
    numbers.push_back("0,0,0,0,\t3\t,,0,0,0,0,");
    levels.Level(1, codes, numbers);
    levels.Write("ball_starting", "5\n");
    Run("start 1\ndump\n");
    ASSERT_EQ(dumps.size(), 1u) << error;
    const auto pieces = Pieces(dumps.back());
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].stt, 4) << "the brick stands in the lowest row's middle column";
    EXPECT_EQ(pieces[0].value, 3);
    EXPECT_EQ(dumps.back()["game"]["loaded"], 81);
    // Five balls meet a brick of three, and the wait leaves time for the volley to finish and the
    // end panel to open.
    Run("press 0 3\nrelease\nwait 8\ndump\n");
    EXPECT_EQ(dumps.back()["panels"]["panelEndgame"], true) << "the one brick of three breaks in one volley";
}

TEST_F(GameTest, TotalBricksCountsEveryNonZeroCodeAndOnlyKnownCodesPlacePieces) {
    // 11, 22 and -1 place nothing but count; 0 neither places nor counts.
    levels.Level(1, {"11,22,-1,0,18,19,20,21,24", "1,2,3,4,5,6,7,8,9", "10,0,0,0,0,0,0,0,0"},
                 {"0,0,0,0,0,0,0,0,0", "1,1,1,1,1,1,1,1,1", "1,0,0,0,0,0,0,0,0"});
    Run("start 1\ndump\n");
    const nlohmann::json& dump = dumps.back();
    // The first line has eight codes other than 0, the second nine and the third one, which makes
    // 18. Taking away 11, 22 and -1 leaves the 15 pieces expected next.
    EXPECT_EQ(dump["game"]["totalBricks"], 18);
    EXPECT_EQ(dump["pieces"].size(), 15u);
    std::map<std::string, int> pools;
    for (const Piece& piece : Pieces(dump)) ++pools[piece.pool];
    // Codes 1 and 2 both place a plain square, hence two. The other 13 pools get one piece each,
    // which accounts for all 15.
    EXPECT_EQ(pools["squarePooler"], 2);
    for (const char* pool : {"triangleBottomLeftPooler", "triagleBottomRightPooler", "triagleTopRightPooler",
                             "triagleTopLeftPooler", "squareHorizontalBomPooler", "squareVerticalBomPooler",
                             "squareCrossBomPooler", "squareSquareBomPooler", "laserHorizontalPooler",
                             "laserVerticalPooler", "laserCrossPooler", "plusBallPooler", "xoayPooler"}) {
        EXPECT_EQ(pools[pool], 1) << pool;
    }
    // Code 5 is the top-right triangle and code 6 the top-left one: cells 12 and 13.
    const auto pieces = Pieces(dump);
    // The second line holds cells 9 to 17 and its codes run from 1 to 9, so code c stands in cell
    // 18 - c: code 5 in 13 and code 6 in 12.
    EXPECT_EQ(PieceAt(pieces, 13)->pool, "triagleTopRightPooler");
    EXPECT_EQ(PieceAt(pieces, 12)->pool, "triagleTopLeftPooler");
}

TEST_F(GameTest, LoadedAndPositionsForShortFullAndLongLevels) {
    struct Case {
        int cells;
        int loaded;
    };
    // At most nine rows of nine are placed at the start. With 85 cells, the four left out are the
    // first in the text, which have the highest indexes, 81 to 84.
    for (const Case& entry : std::vector<Case>{{18, 18}, {81, 81}, {85, 81}, {90, 81}}) {
        SCOPED_TRACE(entry.cells);
        // GoogleTest has already called SetUp once and will call TearDown after the body, so both
        // have to bear being repeated.
        SetUp();
        // Every cell a brick whose number is its own cell index, so a piece tells where it came from.
        std::string codes;
        std::string numbers;
        for (int index = entry.cells - 1; index >= 0; --index) {
            codes += "1" + std::string(index ? "," : "");
            // The number is the index plus one, so cell 0 carries 1. Eighteen cells are written as
            // 18 down to 1, and the check below undoes this with stt + 1.
            numbers += std::to_string(index + 1) + (index ? "," : "");
        }
        levels.Write("mapdata1", codes + "." + numbers);
        dumps.clear();
        Run("start 1\ndump\n");
        const nlohmann::json& dump = dumps.back();
        EXPECT_EQ(dump["game"]["loaded"], entry.loaded);
        const auto pieces = Pieces(dump);
        ASSERT_EQ(static_cast<int>(pieces.size()), entry.loaded);
        const auto& game = Game();
        for (const Piece& piece : pieces) {
            EXPECT_EQ(piece.value, piece.stt + 1);
            EXPECT_FLOAT_EQ(piece.x, game.posSpawnItem[static_cast<std::size_t>(piece.stt)].x);
            EXPECT_FLOAT_EQ(piece.y, game.posSpawnItem[static_cast<std::size_t>(piece.stt)].y);
        }
        TearDown();
    }
}

TEST_F(GameTest, ANewLevelStartsWithItsBallCountTitleAndLaunchPoint) {
    // Blank lines at the end of the ball counts are no levels.
    levels.Write("ball_starting", "3\n25\r\n\n \n\n");
    levels.Level(2, Rows(9), Rows(9));
    // The argument of start is the scene, not the level; the level comes from preference b. No
    // text for level 1 exists here, so the start has to manage with level 2's alone.
    Run("prefs set b 2\nstart 1\ndump\n");
    const nlohmann::json& dump = dumps.back();
    EXPECT_EQ(dump["game"]["levelPlaying"], 2);
    // The second line of the counts ends in a carriage return, which must not spoil the number.
    EXPECT_EQ(dump["game"]["totalBall"], 25);
    EXPECT_EQ(Game().txtStage->text, "Level 2");
    EXPECT_EQ(Game().txtSllBallStart->text, "x25");
    EXPECT_EQ(dump["game"]["posBallFirst"], nlohmann::json({0.0f, -5.445f}));
    // These two are written as soon as the level starts, not at the first shot; the resume test
    // below sets the same pair.
    EXPECT_EQ(dump["prefs"]["j"], 1);
    EXPECT_EQ(dump["prefs"]["e"], 2);
    EXPECT_FALSE(dump["panels"]["tutorial"]) << "the hint is only for level 1";
    ASSERT_EQ(dump["events"].size(), 2u);
    EXPECT_EQ(dump["events"][0]["name"], "game_play");
    EXPECT_EQ(dump["events"][1]["params"]["level_number"], 2);
}

TEST_F(GameTest, TheRemoteBallBonusJoinsTheVolleyButShowsOnlyAtTheFirstTouch) {
    // A single line of nine cells fills the lowest row, and 900 is far more than five balls take
    // off in the time the test runs.
    levels.Level(1, {"1,1,1,1,1,1,1,1,1"}, {"900,900,900,900,900,900,900,900,900"});
    Run("start 1\n");
    brickvolley::RemoteSettingsHandler::remoteSettingsHandler->ball_bonus = 2;
    // Replay starts the level again with the bonus in force.
    Game().panelEndgame->SetActive(true);
    Run("click ControlEndgame.ButtonRetry\nwait 0.5\n");
    GameControll& game = Game();
    // Three balls from ball_starting plus the bonus of two.
    EXPECT_EQ(GameControll::totalBall, 5);
    EXPECT_EQ(game.txtSllBallStart->text, "x3") << "the bonus is added after the count was written";
    EXPECT_TRUE(game.tutorial->activeSelf());
    // This press is below the aiming limit, yet it still hides the hint and refreshes the count.
    // It separates what any press does from what an aim does.
    Run("press 0 -5\n");
    EXPECT_FALSE(game.tutorial->activeSelf()) << "any press hides the hint";
    EXPECT_FALSE(game.down) << "a press at or below -4.8 starts no aim";
    EXPECT_EQ(game.txtSllBallStart->text, "x5");
    // At y 0 the press is above the limit, so it starts an aim and the release shoots; the count
    // below shows that the bonus balls really leave.
    Run("press 1 0\nrelease\n");
    ASSERT_TRUE(FramesUntil([&] { return !game.shotBall; }, 60 * 5));
    EXPECT_EQ(game.ballShooted, 5);
}

TEST_F(GameTest, ASavedGameIsResumedWhenNoLevelWasChosen) {
    // The level text is all zeros, so the brick found below can only come from the saved lists.
    levels.Level(1, Rows(9), Rows(9));
    // Saved lists use the same order as level texts: in "0,0,1" the last entry is cell 0, so
    // keysDim becomes 1, 0, 0 and the brick takes the 4 from the end of the number list.
    Run("prefs set j 1\nprefs set e 1\nprefs set f 7\nprefs set d 20\nprefs set h 0,0,1\nprefs set i 0,0,4\n"
        "prefs set m 1.5\nprefs set n -5.445\nprefs set o 1\nstart 1\ndump\n");
    const nlohmann::json& dump = dumps.back();
    EXPECT_EQ(dump["game"]["totalBall"], 7);
    EXPECT_EQ(dump["game"]["score"], 20);
    EXPECT_EQ(dump["game"]["loaded"], 3);
    EXPECT_EQ(dump["keysDim"], nlohmann::json({1, 0, 0}));
    EXPECT_FLOAT_EQ(dump["game"]["posBallFirst"][0].get<float>(), 1.5f);
    ASSERT_EQ(dump["pieces"].size(), 1u);
    EXPECT_EQ(dump["pieces"][0]["value"], 4);
}

TEST_F(GameTest, OnceEveryLevelIsWonTheLastOneIsPlayedAgain) {
    levels.Write("ball_starting", "3\n4\n");
    levels.Level(1, Rows(9), Rows(9));
    levels.Level(2, {"1,0,0,0,0,0,0,0,0"}, {"6,0,0,0,0,0,0,0,0"});
    // There are two ball counts, so 3 is one past the last level; the start falls back to level 2
    // with its four balls.
    Run("prefs set b 3\nstart 1\ndump\n");
    EXPECT_EQ(dumps.back()["game"]["levelPlaying"], 2);
    EXPECT_EQ(dumps.back()["game"]["totalBall"], 4);
}

// One fault in the level files and the text its message must contain. A null pointer means the
// file is absent, which differs from an empty file.
struct BrokenData {
    const char* what;
    const char* ballStarting;
    const char* mapdata1;  // nullptr: no file
    int levelUnlocked;
    const char* expectedText;
};

void PrintTo(const BrokenData& data, std::ostream* out) { *out << data.what; }

class BrokenLevelData : public GameTest, public ::testing::WithParamInterface<BrokenData> {};

// Uses Script and not Run, because Run throws on a non-zero exit code and that code is what is
// tested here.
TEST_P(BrokenLevelData, StopsTheLevelStartWithAMessageNamingTheResource) {
    const BrokenData& data = GetParam();
    if (data.ballStarting != nullptr) {
        levels.Write("ball_starting", data.ballStarting);
    } else {
        // SetUp has already written this file, so a missing one has to be made by deleting it.
        std::filesystem::remove(levels.path() / "ball_starting.txt");
    }
    if (data.mapdata1 != nullptr) levels.Write("mapdata1", data.mapdata1);
    const int code = Script("prefs set b " + std::to_string(data.levelUnlocked) + "\nstart 1\ndump\n");
    EXPECT_EQ(code, 2);
    EXPECT_NE(error.find(data.expectedText), std::string::npos) << error;
    EXPECT_TRUE(dumps.empty()) << "the run stops at the failed start";
}

// Where the fault is in the ball counts, the level text is the valid "1.1", so the message can
// come from one place. In "bad ball count" the bad line is the second while level 1 is started:
// the whole file is read before any level begins.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenLevelData,
    ::testing::Values(BrokenData{"no full stop", "3\n", "1,1,1", 1, "mapdata1.txt:1: no full stop"},
                      BrokenData{"missing level", "3\n", nullptr, 1, "missing level resource"},
                      BrokenData{"no ball counts", "\n", "1.1", 1, "ball_starting.txt:1: no ball counts"},
                      BrokenData{"bad ball count", "3\nmany\n", "1.1", 1, "ball_starting.txt:2"},
                      BrokenData{"missing ball counts", nullptr, "1.1", 1, "ball_starting.txt"},
                      BrokenData{"fewer numbers", "3\n", "1,1,1.5,5", 1, "3 codes but 2 numbers"}),
    [](const auto& info) {
        // GoogleTest accepts no spaces in test names, so "no full stop" becomes no_full_stop. The
        // result must stay unique within the suite.
        std::string name = info.param.what;
        for (char& character : name) character = character == ' ' ? '_' : character;
        return name;
    });

// The game's reader gives the verdicts of `brickvolley levels check`: each broken level of the
// linter's fixture refuses to start, with the same finding on screen and in the log.
TEST_F(GameTest, ALevelTheCheckRejectsDoesNotStartAndSaysWhyOnScreen) {
    const std::filesystem::path fixture = std::filesystem::path(BRICKVOLLEY_TEST_DIR) / "fixtures" / "broken_levels";
    struct Case {
        int level;
        std::string finding;
    };
    // The level numbers match the fixture's file names. The figures lie just past a limit:
    // 4294967296 is 2 to the power 32, and 1073741824 doubled is 2147483648, one more than a
    // signed 32-bit number holds. Cell 13 is row 1, column 4, since 9 + 4 = 13.
    for (const Case& entry : std::vector<Case>{
             {1, "mapdata1.txt:2:5: \"abc\" is not an integer"},
             {2, "mapdata2.txt:1:1: \"\\x89PNG"},
             {3, "mapdata3.txt:5:9: number 4294967296 does not fit in 32 bits"},
             {4, "mapdata4.txt:4:9: cell 13 (row 1, column 4): code 2 doubles 1073741824"},
             {7, "mapdata7.txt: is a folder, not a text"},
             {9, "mapdata9.txt:1: no full stop between codes and numbers"},
             {10, "mapdata10.txt:4:1: 18 codes but 17 numbers"},
             {11, "mapdata11.txt:4:1: 17 codes but 18 numbers"}}) {
        SCOPED_TRACE(entry.level);
        SetUp();
        const std::string name = "mapdata" + std::to_string(entry.level) + ".txt";
        // Level 7 is a folder in the fixture, and copy_file does not copy folders, so an empty one
        // of the same name is made.
        if (std::filesystem::is_directory(fixture / name)) {
            std::filesystem::create_directory(levels.path() / name);
        } else {
            std::filesystem::copy_file(fixture / name, levels.path() / name);
        }
        std::string counts;
        // The counts need a line for the level itself: with fewer, the start would fall back to
        // the last level that has one and never open the broken text.
        for (int line = 0; line < entry.level; ++line) counts += "3\n";
        levels.Write("ball_starting", counts);
        dumps.clear();
        EXPECT_EQ(Script("prefs set b " + std::to_string(entry.level) + "\nstart 1\ndump\n"), 2);
        EXPECT_NE(error.find(entry.finding), std::string::npos) << error;
        EXPECT_TRUE(dumps.empty()) << "a headless run stops at the failed start";
        const brickvolley::GameControll& game = Game();
        EXPECT_FALSE(game.endTurn) << "nobody may aim at a level that did not start";
        ASSERT_NE(game.panelLevelError, nullptr);
        EXPECT_TRUE(game.panelLevelError->activeInHierarchy());
        // The panel shows the runner's whole message, not just the finding searched for above.
        EXPECT_EQ(game.txtLevelError->text, error);
        const auto& log = engine::log::Lines();
        // The lines are kept in the log even though the fixture sets it to quiet.
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
            return line.find(entry.finding) != std::string::npos;
        }));
        // Asks for a fresh dump, because the script stopped before its own dump line.
        EXPECT_EQ(Dump()["pieces"].size(), 0u);
        TearDown();
    }
}

}  // namespace

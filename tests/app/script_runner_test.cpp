// The input script: what ends a run, and every bad argument stopping it with its line number.
#include "../game/game_fixture.h"

namespace {

using testing_support::GameTest;
using testing_support::Rows;

// Feeds short input scripts to the game through the fixture's Script call and compares the exit
// code, the error text and the number of dumps with a table of cases. A case is one script with
// what it should lead to; the loop sets the fixture up afresh for each, so nothing a script did to
// the game reaches the next one. Lines run one by one: a dump ahead of a bad line still comes out,
// and a bad line after quit goes unnoticed.
struct ScriptCase {
    const char* what;
    const char* script;
    // 0 when the script reaches its end or a quit, 1 when a line is refused.
    int code;
    const char* error;  // the start of the message, with the script's name and line; "" when none
    // Dumps made before the run ended, so for "dump\nfly\n" it is 1 even though the run fails.
    std::size_t dumps;
};

TEST_F(GameTest, ScriptsStopAtQuitAndAtTheFirstBadLine) {
    const std::vector<ScriptCase> cases{
        // How a run ends.
        {"quit ends the script", "start 1\nquit\ndump\n", 0, "", 0},
        {"quit before any scene", "quit\nfly\n", 0, "", 0},
        {"a dump before a bad line is printed", "dump\nfly\n", 1, "test.script:2: unknown command \"fly\"", 1},
        {"blank and comment lines count", "\n# aim\nfly away\n", 1, "test.script:3: unknown command \"fly\"", 0},
        // start
        {"start of an unknown scene", "start 3\n", 1,
         "test.script:1: start: unknown scene \"3\" (0 boot, 1 play, 2 menu)", 0},
        {"start of a scene that is no number", "start play\n", 1, "test.script:1: start: unknown scene \"play\"", 0},
        {"start of two scenes", "start 1 1\n", 1, "test.script:1: start takes at most a scene number", 0},
        // wait and frames
        {"wait below zero", "wait -0.5\n", 1, "test.script:1: wait: SECONDS must be a number from 0 to 36000", 0},
        {"wait past ten hours", "wait 36000.5\n", 1, "test.script:1: wait: SECONDS must be a number from 0 to 36000", 0},
        {"wait for ever", "wait inf\n", 1, "test.script:1: wait: SECONDS must be a number", 0},
        {"wait for a word", "wait soon\n", 1, "test.script:1: wait: SECONDS must be a number", 0},
        {"wait without seconds", "wait\n", 1, "test.script:1: wait needs SECONDS", 0},
        {"frames below zero", "frames -1\n", 1, "test.script:1: frames: N must be a whole number from 0 to 2160000", 0},
        {"frames in part", "frames 1.5\n", 1, "test.script:1: frames: N must be a whole number", 0},
        {"frames past ten hours", "frames 2160001\n", 1, "test.script:1: frames: N must be a whole number", 0},
        // the pointer and the slider
        {"press before any scene", "press 1 1\n", 1, "test.script:1: press: there is no play area in this scene", 0},
        {"press with one number", "start 1\npress 1\n", 1, "test.script:2: press needs X and Y in world units", 0},
        {"drag to a word", "start 1\ndrag 1 up\n", 1, "test.script:2: drag: X and Y must be numbers", 0},
        {"release with an argument", "start 1\nrelease now\n", 1, "test.script:2: release takes no arguments", 0},
        {"slider past its end", "start 1\nslider 1.5\n", 1, "test.script:2: slider: VALUE must be a number from 0 to 1", 0},
        {"slider without a value", "start 1\nslider\n", 1, "test.script:2: slider needs down, up or a VALUE", 0},
        // the other commands
        {"click of no button", "start 1\nclick Nobody.Nothing\n", 1,
         "test.script:2: click: no shown, interactable button is bound to Nobody.Nothing", 0},
        {"click without a name", "click\n", 1, "test.script:1: click needs CLASS.OPERATION", 0},
        {"prefs without a value", "prefs set b\n", 1, "test.script:1: prefs needs: prefs set KEY VALUE", 0},
        {"prefs get", "prefs get b 1\n", 1, "test.script:1: prefs needs: prefs set KEY VALUE", 0},
        {"screenshot without a file", "screenshot\n", 1, "test.script:1: screenshot needs FILE", 0},
        {"dump with an argument", "dump all\n", 1, "test.script:1: dump takes no arguments", 0},
        {"key of no key the game reads", "key Up\n", 1,
         "test.script:1: key: unknown key \"Up\" (Left, Right, Space, Return, r, f, Escape, F11)", 0},
        {"key without a name", "key\n", 1, "test.script:1: key needs NAME", 0},
        {"focus neither on nor off", "focus maybe\n", 1, "test.script:1: focus needs on or off", 0},
        {"network neither online nor offline", "network maybe\n", 1, "test.script:1: network needs online or offline", 0},
        {"back with an argument", "back twice\n", 1, "test.script:1: back takes no arguments", 0},
        {"quit with an argument", "quit now\ndump\n", 1, "test.script:1: quit takes no arguments", 0},
        // the menu's commands
        {"click of a level that is no number", "start\nclick level:one\n", 1,
         "test.script:2: click: level:N needs a level number from 1", 0},
        {"click of level 0", "start\nclick level:0\n", 1, "test.script:2: click: level:N needs a level number", 0},
        {"click of a level no button shows", "start\nclick level:99\n", 1,
         "test.script:2: click: no level button a player could tap shows level 99", 0},
        {"scroll without rows", "start\nscroll\n", 1, "test.script:2: scroll needs ROWS", 0},
        {"scroll by a word", "start\nscroll down\n", 1, "test.script:2: scroll: ROWS must be a number", 0},
        {"scroll in a level", "start 1\nscroll 2\n", 1, "test.script:2: scroll: there is no scrolling list", 0},
        {"minimise with an argument", "minimise now\n", 1, "test.script:1: minimise takes no arguments", 0},
        {"restore with an argument", "restore it\n", 1, "test.script:1: restore takes no arguments", 0},
        // commands of several forms: a leading word picks its form, so a bad rest is no other form
        {"remote forms that fit", "remote ball_bonus 2\nremote drop ball_bonus\nremote wait\nads fill on\n", 0, "", 0},
        {"remote wait with an argument", "remote wait 5\n", 1,
         "test.script:1: remote needs: remote KEY VALUE, remote drop KEY or remote wait", 0},
        {"ads fill neither on nor off", "ads fill maybe\n", 1, "test.script:1: ads needs: ads fill on|off", 0},
        {"ads delay of a word", "ads delay soon\n", 1, "test.script:1: ads delay: SECONDS must be a number", 0},
        {"remote drop of two keys", "remote drop ball_bonus admob_ratio\n", 1,
         "test.script:1: remote needs: remote KEY VALUE, remote drop KEY or remote wait", 0},
    };
    for (const ScriptCase& entry : cases) {
        // Adds the case's description to a failure message, since all cases share the same checks
        // below.
        SCOPED_TRACE(entry.what);
        // The test framework calls SetUp once before the test body and TearDown once after it.
        // With the calls in this loop, the first case is set up twice and the last is torn down
        // twice, so both methods must bear being repeated.
        SetUp();
        // Has to come after SetUp and before the script runs, because scripts with "start 1" open
        // this level.
        levels.Level(1, Rows(9), Rows(9));
        // The count below is for one case, so dumps left from the case before must not be added to
        // it.
        dumps.clear();
        // The checks in this loop are EXPECT and not ASSERT, so a failing case still reaches its
        // TearDown and the cases after it still run.
        EXPECT_EQ(Script(entry.script), entry.code) << error;
        // Only the start is compared, which lets a case leave out the tail of a long message:
        // "start play" stops before the list of scenes that the case above it spells out.
        EXPECT_TRUE(error.starts_with(entry.error)) << error;
        // Every text starts with "", so the check above proves nothing for a run that should
        // succeed; here the message must really be empty.
        if (entry.code == 0) {
            EXPECT_EQ(error, "");
        }
        EXPECT_EQ(dumps.size(), entry.dumps);
        TearDown();
    }
}

}  // namespace

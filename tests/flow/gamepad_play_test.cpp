// A level and its panels from a game pad, through SDL's virtual pad as a script's `pad` lines plug it in:
// the d-pad and the stick turn the aim, A fires, B pauses, and on the pause panel the d-pad walks its
// buttons (the focus shown in the dump) and A presses the focused one.
#include <cmath>

#include "engine/input/gamepad_sdl.h"
#include "flow/back_device_game.h"
#include "tests/game/losing_fixture.h"

namespace {

using brickvolley::GameControll;
using testing_support::Rows;

float Degrees(engine::Vec2 direction) { return std::atan2(direction.y, direction.x) * 180.0f / 3.14159265f; }

class GamepadPlayTest : public testing_support::LosingTest {
protected:
    void TearDown() override {
        engine::GamepadSdl::Stop();
        LosingTest::TearDown();
    }
    std::string Focused() const {
        const nlohmann::json focused = Dump()["gamepad"]["focused"];
        return focused.is_null() ? "" : focused.get<std::string>();
    }
};

TEST_F(GamepadPlayTest, TheDpadAndTheStickAimAFiresAndThePausePanelIsWalked) {
    std::vector<std::string> codes = Rows(9);
    codes[8] = "0,0,0,0,1,0,0,0,0";
    levels.Level(1, codes, codes);
    Start();
    GameControll& game = Game();
    Run("pad left\npad left\npad left\n");
    EXPECT_EQ(Dump()["gamepad"]["connected"], 1);
    EXPECT_NEAR(Degrees(game.direction), 93.0f, 0.01f) << "a degree a press, as the arrow keys";
    // Half a second of the stick pushed right turns the aim 45 degrees the other way.
    Run("pad axis 1 0\nframes 29\npad axis 0 0\n");
    EXPECT_NEAR(Degrees(game.direction), 93.0f - 45.0f, 0.5f);
    EXPECT_TRUE(game.endTurn) << "turning never fires";

    Run("pad b\nframes 30\n");
    ASSERT_EQ(brickvolley::BackDeviceGame::status, 2) << "B pauses, as Escape does";
    EXPECT_EQ(Focused(), "") << "the focus shows only once the pad walks";
    Run("pad up\n");
    const std::string first = Focused();
    EXPECT_FALSE(first.empty());
    // Walk to the panel's Continue, wherever the walk starts, and press it.
    for (int step = 0; step < 6 && Focused() != "SettingPause.ButContinue"; ++step) Run("pad up\n");
    ASSERT_EQ(Focused(), "SettingPause.ButContinue") << "from " << first;
    Run("pad a\nframes 30\n");
    EXPECT_EQ(brickvolley::BackDeviceGame::status, 0) << "A pressed the focused Continue";
    EXPECT_EQ(Focused(), "") << "back in the level, the pad aims again";

    Run("pad a\nframes 5\n");
    EXPECT_FALSE(game.endTurn) << "A fired the volley";
    EXPECT_NEAR(Degrees(game.direction), 48.0f, 0.5f) << "along the aim the pad turned";
}

TEST_F(GamepadPlayTest, ABadPadLineStopsTheScript) {
    const std::pair<const char*, const char*> cases[] = {
        {"pad\n", "test.script:1: pad needs: pad BUTTON, pad axis X Y or pad unplug"},
        {"pad z\n", "test.script:1: pad: unknown button \"z\" (a, b, x, y, back, start, up, down, left, right)"},
        {"pad axis 2 0\n", "test.script:1: pad axis: X and Y must be numbers from -1 to 1"},
        {"pad axis 0\n", "test.script:1: pad needs: pad BUTTON, pad axis X Y or pad unplug"},
    };
    for (const auto& [script, message] : cases) {
        EXPECT_EQ(Script(script), 1) << script;
        EXPECT_EQ(error, message);
    }
}

}  // namespace

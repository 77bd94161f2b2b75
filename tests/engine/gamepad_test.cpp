// Game pads: presses and the held d-pad's repeats, the stick, SDL's virtual pad plugged in, pressed and
// unplugged, and walking the buttons with a focus that stays inside whatever is on top.
#include <gtest/gtest.h>

#include <SDL.h>

#include <map>
#include <string>

#include "engine/core/game_object.h"
#include "engine/frame_loop.h"
#include "engine/input/gamepad.h"
#include "engine/input/gamepad_sdl.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus_navigator.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Gamepad, FocusNavigator and FrameLoop are driven through static calls, so whatever one test
// leaves behind would be met by the next. Clearing them on both sides lets a test stop early at a
// failed ASSERT without upsetting its neighbour.
class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameLoop::ResetAll();
        FocusNavigator::Reset();
    }
    void TearDown() override {
        GamepadSdl::Stop();
        FocusNavigator::Reset();
        FrameLoop::ResetAll();
    }
    // Frames in which `button` counts as pressed while it is held for `frames` frames.
    static int PressesWhileHeld(PadButton button, int frames) {
        int presses = 0;
        Gamepad::SetButton(button, true);
        // The button goes down once before the loop, so presses counted after the first frame are
        // Gamepad's own repeats. Each turn is a whole frame: Update works out the presses, they
        // are read, and EndFrame closes it.
        for (int frame = 0; frame < frames; ++frame) {
            Gamepad::Update(kFrame);
            presses += Gamepad::pressed(button) ? 1 : 0;
            Gamepad::EndFrame();
        }
        // The release gets a frame of its own, so the next call starts with the button up and no
        // hold time carried over.
        Gamepad::SetButton(button, false);
        Gamepad::Update(kFrame);
        Gamepad::EndFrame();
        return presses;
    }
};

TEST_F(GamepadTest, AHeldDirectionRepeatsAndAButtonDoesNot) {
    // The first press at once; repeats from 0.35 s, one every 0.09 s.
    EXPECT_EQ(PressesWhileHeld(PadButton::Right, 1), 1);
    EXPECT_EQ(PressesWhileHeld(PadButton::Right, 20), 1) << "a third of a second is no repeat yet";
    // The eighth repeat falls at 0.35 + 7 * 0.09 = 0.98 s and a ninth would need 1.07 s. The 20
    // frames above end at 0.333 s, just short of the first repeat.
    EXPECT_EQ(PressesWhileHeld(PadButton::Right, 60), 1 + 8) << "a second: the press and eight repeats";
    EXPECT_EQ(PressesWhileHeld(PadButton::A, 60), 1) << "a held A fires once";

    // A press and release between two frames still counts once.
    Gamepad::SetButton(PadButton::B, true);
    Gamepad::SetButton(PadButton::B, false);
    Gamepad::Update(kFrame);
    EXPECT_TRUE(Gamepad::pressed(PadButton::B));
}

TEST_F(GamepadTest, TheStickHasADeadZoneAndStepsPastHalfWay) {
    Gamepad::SetStick({0.15f, -0.1f});
    // Read before any Update, so the dead zone has to apply as soon as the stick is set.
    EXPECT_EQ(Gamepad::stick().x, 0.0f) << "a resting stick drifts a little";
    Gamepad::Update(kFrame);
    EXPECT_FALSE(Gamepad::active());

    Gamepad::SetStick({0.4f, 0.0f});
    Gamepad::Update(kFrame);
    EXPECT_FLOAT_EQ(Gamepad::stick().x, 0.4f);
    EXPECT_FALSE(Gamepad::stickPressed(PadButton::Right)) << "not yet half way";
    Gamepad::SetStick({0.9f, 0.0f});
    Gamepad::Update(kFrame);
    EXPECT_TRUE(Gamepad::stickPressed(PadButton::Right));
    // No EndFrame runs in between: this second Update alone has to drop the step reported by the
    // one before.
    Gamepad::Update(kFrame);
    EXPECT_FALSE(Gamepad::stickPressed(PadButton::Right)) << "held there, it waits to repeat";
    Gamepad::SetStick({0.0f, -1.0f});
    Gamepad::Update(kFrame);
    EXPECT_TRUE(Gamepad::stickPressed(PadButton::Down)) << "y grows up: pulled toward the player is down";
}

TEST_F(GamepadTest, TheVirtualPadPlugsInPressesAndUnplugs) {
    std::string error;
    ASSERT_TRUE(GamepadSdl::AttachVirtual(error)) << error;
    EXPECT_EQ(Gamepad::connected(), 1);

    GamepadSdl::SetVirtualButton(PadButton::X, true);
    GamepadSdl::SetVirtualStick({-1.0f, 0.0f});
    // Pump hands the virtual pad's state from SDL to Gamepad, and the Update after it turns that
    // state into presses, so the order matters.
    GamepadSdl::Pump();
    Gamepad::Update(kFrame);
    EXPECT_TRUE(Gamepad::pressed(PadButton::X));
    EXPECT_LT(Gamepad::stick().x, -0.99f);

    // Unplugged while held: nothing stays pressed, and a pad plugged in again plays at once.
    GamepadSdl::DetachVirtual();
    // Nothing is pumped after the unplugging: DetachVirtual itself has to bring the count and the
    // stick back to zero.
    EXPECT_EQ(Gamepad::connected(), 0);
    EXPECT_EQ(Gamepad::stick().x, 0.0f);
    Gamepad::EndFrame();
    Gamepad::Update(kFrame);
    EXPECT_FALSE(Gamepad::pressed(PadButton::Left));
    ASSERT_TRUE(GamepadSdl::AttachVirtual(error)) << error;
    EXPECT_EQ(Gamepad::connected(), 1);
    GamepadSdl::SetVirtualButton(PadButton::A, true);
    GamepadSdl::Pump();
    Gamepad::Update(kFrame);
    EXPECT_TRUE(Gamepad::pressed(PadButton::A));
}

// Buttons in a cross around a middle one, and a pop-up that can cover them.
class FocusTest : public GamepadTest {
protected:
    void SetUp() override {
        GamepadTest::SetUp();
        canvas = &GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>().Stretch();
        // Centres in frame pixels, y up. The arms are slightly off the axes, so a move must accept
        // a sideways offset. "far right" is a decoy: from "right" it lies 140 px across but 570 px
        // up, and a move to the right must not take it.
        const std::pair<const char*, Vec2> places[] = {
            {"middle", {360, 640}}, {"left", {160, 650}}, {"right", {560, 630}}, {"up", {380, 900}}, {"down", {340, 380}},
            {"far right", {700, 1200}}};
        for (const auto& [name, at] : places) buttons[name] = &Add(*canvas, name, at);
    }
    Button& Add(GameObject& parent, const std::string& name, Vec2 center) {
        GameObject& object = GameObject::Create(name, &parent);
        auto& layout = object.AddComponent<RectTransform>();
        layout.anchorMin = layout.anchorMax = layout.pivot = {0.0f, 0.0f};
        // With anchors and pivot at the bottom-left, the position is the button's lower-left
        // corner: a centre of {360, 640} gives {310, 600} for a 100 x 80 button.
        layout.anchoredPosition = {center.x - 50.0f, center.y - 40.0f};
        layout.sizeDelta = {100.0f, 80.0f};
        object.AddComponent<Image>();
        Button& button = object.AddComponent<Button>();
        // The name is captured by copy because the argument may be a temporary string, as it is in
        // SetUp. The fixture is captured by pointer and outlives the buttons, which are cleared in
        // TearDown.
        button.Bind(name, [this, name] { clicked = name; });
        return button;
    }
    // Down and up before the frame runs is enough, since a press is remembered until the next
    // update. Releasing at once also keeps a direction from repeating in later frames.
    static void Press(PadButton button) {
        Gamepad::SetButton(button, true);
        Gamepad::SetButton(button, false);
        FrameLoop::RunFrame(kFrame);
    }
    std::string Focused() const {
        const Button* button = FocusNavigator::focused();
        return button != nullptr ? button->binding : "";
    }

    GameObject* canvas = nullptr;
    std::map<std::string, Button*> buttons;
    std::string clicked;
};

TEST_F(FocusTest, TheDpadWalksToTheNearestButtonThatWayAndAPressesIt) {
    Press(PadButton::Down);
    EXPECT_EQ(Focused(), "middle") << "the first move focuses the button nearest the middle";
    // Each step starts from where the last one ended. The second Right in a row finds nothing and
    // stays on "right", and the walk ends on "down", the button that A then clicks.
    const std::pair<PadButton, const char*> walk[] = {{PadButton::Left, "left"},  {PadButton::Right, "middle"},
                                                      {PadButton::Right, "right"}, {PadButton::Right, "right"},
                                                      {PadButton::Left, "middle"}, {PadButton::Up, "up"},
                                                      {PadButton::Down, "middle"}, {PadButton::Down, "down"}};
    for (const auto& [button, expected] : walk) {
        Press(button);
        EXPECT_EQ(Focused(), expected) << "nothing further that way keeps the focus where it is";
    }
    Press(PadButton::A);
    EXPECT_EQ(clicked, "down");

    // X is the long press of a focused button that takes one, and the R key otherwise.
    int longPresses = 0;
    buttons["down"]->onLongPress.Add([&longPresses] { ++longPresses; });
    Press(PadButton::X);
    EXPECT_EQ(longPresses, 1);
    Press(PadButton::Up);
    // The next X must land on a button without a long-press listener, or the unchanged count below
    // would prove nothing.
    ASSERT_EQ(Focused(), "middle");
    Press(PadButton::X);
    EXPECT_EQ(longPresses, 1) << "a button without a long press";
}

TEST_F(FocusTest, APopUpKeepsTheFocusInsideIt) {
    Press(PadButton::Down);
    ASSERT_EQ(Focused(), "middle");
    // A window with a backdrop over everything, and one button of its own.
    GameObject& popUp = GameObject::Create("PopUp");
    popUp.AddComponent<Canvas>().sortingOrder = 5;
    popUp.AddComponent<RectTransform>().Stretch();
    popUp.AddComponent<Image>();
    Add(popUp, "ok", {360, 500});
    // No frame has run since the window was built, so the focus has to be gone as soon as it is
    // asked for.
    EXPECT_EQ(Focused(), "") << "a covered button loses the focus";
    Press(PadButton::Up);
    EXPECT_EQ(Focused(), "ok");
    // From "ok" at {360, 500} there are covered buttons in all three directions: "middle" above,
    // "left" and "right" to the sides.
    for (PadButton button : {PadButton::Up, PadButton::Left, PadButton::Right}) {
        Press(button);
        EXPECT_EQ(Focused(), "ok") << "nothing under the window takes the focus";
    }
    Press(PadButton::A);
    EXPECT_EQ(clicked, "ok");
}

TEST_F(FocusTest, WhileAimingThePadPlaysWithTheKeys) {
    bool aiming = true;
    FocusNavigator::SetAimingCheck([&aiming] { return aiming; });
    int fired = 0, turned = 0, recalled = 0, backs = 0;
    const auto count = [&] {
        fired += Input::keyPressed(Key::Space) ? 1 : 0;
        turned += Input::keyPresses(Key::Right);
        recalled += Input::keyPressed(Key::R) ? 1 : 0;
        backs += Input::backPressed() ? 1 : 0;
    };
    // The steps of a frame are run by hand because the keys have to be read after ApplyGamepad has
    // set them and before Input::EndFrame closes the frame. One button per frame keeps the counts
    // apart.
    for (PadButton button : {PadButton::Right, PadButton::A, PadButton::X, PadButton::B, PadButton::Start}) {
        Gamepad::SetButton(button, true);
        Gamepad::SetButton(button, false);
        Gamepad::Update(kFrame);
        FocusNavigator::ApplyGamepad(kFrame);
        count();
        Input::EndFrame();
        Gamepad::EndFrame();
    }
    EXPECT_EQ(turned, 1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(recalled, 1);
    EXPECT_EQ(backs, 2) << "B and Start are both the back key";
    EXPECT_EQ(Focused(), "") << "no focus while aiming";

    Gamepad::SetStick({1.0f, 0.0f});
    // Both calls get the same half second. At full tilt the stick turns half of
    // kStickDegreesPerSecond, passed on as one wheel notch per degree, with a minus sign for a
    // turn to the right.
    Gamepad::Update(0.5f);
    FocusNavigator::ApplyGamepad(0.5f);
    EXPECT_FLOAT_EQ(Input::wheelNotches(), -0.5f * FocusNavigator::kStickDegreesPerSecond)
        << "the stick to the right turns the aim as the wheel toward the player does";
    Input::EndFrame();
}

}  // namespace
}  // namespace engine

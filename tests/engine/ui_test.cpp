/*
 * Drives the interface through queued pointer input and scripted calls, and checks who reacts: ray
 * casts, button clicks and long presses, slider values, pointer areas and an image's fill tween. A
 * test builds a canvas with elements on it, queues downs, moves and ups, and then runs a frame,
 * which is when the queued input reaches the handlers. Handlers add to counters or logs local to
 * the test, which the assertions read afterwards. Objects, queued input and the press in progress
 * are engine-wide state, so tests begin with a reset.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/frame_loop.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_area.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// Resets the engine around a test and offers helpers to build a canvas and to queue input. The
// helpers are static and public because MakeSlider, a free function, calls MakeElement, and
// lambdas without captures call Down, Move and Frame.
class UiFixture : public ::testing::Test {
protected:
    // Resetting here as well as in TearDown matters because a test outside this fixture, such as
    // ImageFillTween, may leave its objects behind.
    void SetUp() override { FrameLoop::ResetAll(); }
    void TearDown() override { FrameLoop::ResetAll(); }

public:

    static GameObject& MakeCanvas(const char* name = "Canvas", int sortingOrder = 0) {
        GameObject& object = GameObject::Create(name);
        object.AddComponent<Canvas>().sortingOrder = sortingOrder;
        // Stretched over the screen, the canvas gives its direct children canvas coordinates. The
        // tests lay elements out for 720 x 1280.
        object.AddComponent<RectTransform>().Stretch();
        return object;
    }

    // An element covering `rect` of its parent, measured from the parent's bottom-left corner.
    static GameObject& MakeElement(const char* name, GameObject& parent, Rect rect, bool withImage = true) {
        GameObject& object = GameObject::Create(name, &parent);
        auto& layout = object.AddComponent<RectTransform>();
        // With both anchors and the pivot in the corner, anchoredPosition is the plain offset from
        // the parent's corner and sizeDelta is the size itself. An element {50, 50, 100, 100} in a
        // parent at {100, 100} thus covers 150..250 of the canvas both ways.
        layout.anchorMin = layout.anchorMax = layout.pivot = {0.0f, 0.0f};
        layout.anchoredPosition = {rect.x, rect.y};
        layout.sizeDelta = {rect.width, rect.height};
        // The image is what a ray cast hits. Without one an element only groups or positions
        // others, and the pointer goes through to what lies behind.
        if (withImage) object.AddComponent<Image>();
        return object;
    }

    // The queue helpers below only record input; a test sees no effect of them until it calls
    // this.
    static void Frame() { FrameLoop::RunFrame(1.0f / 60); }
    static void Down(Vec2 point) { EventSystem::QueuePointerDown(point); }
    static void Move(Vec2 point) { EventSystem::QueuePointerMove(point); }
    static void Up(Vec2 point) { EventSystem::QueuePointerUp(point); }
    // Press and release are both queued before the one frame runs, so this also covers a tap
    // shorter than a frame.
    static void Tap(Vec2 point) {
        Down(point);
        Up(point);
        Frame();
    }
};

using EventSystemTest = UiFixture;
using ButtonTest = UiFixture;
using SliderTest = UiFixture;
using PointerAreaTest = UiFixture;

// Turns a null hit into a word, so a failed comparison prints two readable names.
std::string NameOf(const GameObject* object) { return object != nullptr ? object->name() : "nothing"; }

// Builds one overlapping layout and probes it point by point. The elements that must be passed
// over lie in front of the background, so a wrong hit shows up under its own name.
TEST_F(EventSystemTest, RaycastFindsTheTopmostElementThatTakesInput) {
    // Created first but sorted above everything else.
    GameObject& top = MakeCanvas("Top", 5);
    MakeElement("overlay", top, {0, 1200, 720, 80});

    GameObject& canvas = MakeCanvas("Main", 0);
    GameObject& background = MakeElement("background", canvas, {0, 0, 720, 1280});
    GameObject& panel = MakeElement("panel", background, {100, 100, 300, 300});
    MakeElement("icon", panel, {50, 50, 100, 100});
    // Covers 200..500 both ways and so overlaps the icon (150..250) as well as the panel. At {225,
    // 225} all three are hit, and the later sibling must win although the icon is nested deeper.
    MakeElement("laterSibling", canvas, {200, 200, 300, 300});
    // This element and the next three form a column at x 600..700, each kept from taking input in
    // a different way. The probes at x 650 must all fall through to the background.
    MakeElement("label", canvas, {600, 1100, 100, 100}, false).AddComponent<Text>().text = "PLAY";
    MakeElement("decoration", canvas, {600, 900, 100, 100}).GetComponent<Image>()->raycastTarget = false;
    MakeElement("switchedOff", canvas, {600, 700, 100, 100}).GetComponent<Image>()->SetEnabled(false);
    MakeElement("hidden", canvas, {600, 500, 100, 100}).SetActive(false);

    // Has the highest sorting order of all, so only its switched-off canvas keeps its element from
    // winning at {50, 50}.
    GameObject& closed = MakeCanvas("Closed", 10);
    closed.GetComponent<Canvas>()->SetEnabled(false);
    MakeElement("behindClosedCanvas", closed, {0, 0, 100, 100});

    // An image with no canvas above it is not part of the interface, however late it comes.
    GameObject& stray = GameObject::Create("stray");
    stray.AddComponent<RectTransform>().Stretch();
    stray.AddComponent<Image>();

    const struct {
        Vec2 point;
        const char* expected;
    } cases[] = {
        {{10, 1250}, "overlay"},        // higher sorting order beats later creation
        {{175, 175}, "icon"},           // children over parents
        {{120, 120}, "panel"},
        {{225, 225}, "laterSibling"},   // a later sibling over an earlier sibling's whole subtree
        {{650, 1150}, "background"},    // text never takes input
        {{650, 950}, "background"},     // not a raycast target
        {{650, 750}, "background"},     // image component switched off
        {{650, 550}, "background"},     // inactive object
        {{50, 50}, "background"},       // canvas switched off
        {{100, 100}, "panel"},          // edges count as inside
        {{-10, -10}, "nothing"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameOf(EventSystem::Raycast(c.point)), c.expected) << c.point.x << "," << c.point.y;
    }
}

// The ray cast finds an element, and the press then goes to the closest ancestor, or the element
// itself, that handles it. The area on the field counts what the buttons let through.
TEST_F(EventSystemTest, PressGoesToTheNearestHandlerUpTheHierarchy) {
    GameObject& canvas = MakeCanvas();
    GameObject& field = MakeElement("field", canvas, {0, 0, 720, 1280});
    auto& area = field.AddComponent<PointerArea>();
    int areaPresses = 0;
    area.onPointerDown.Add([&](const PointerEventData&) { ++areaPresses; });

    GameObject& play = MakeElement("play", field, {100, 100, 200, 100});
    int playClicks = 0;
    play.AddComponent<Button>().onClick.Add([&] { ++playClicks; });
    MakeElement("playIcon", play, {10, 10, 50, 50});

    GameObject& locked = MakeElement("locked", field, {100, 300, 200, 100});
    auto& lockedButton = locked.AddComponent<Button>();
    lockedButton.interactable = false;
    int lockedClicks = 0;
    lockedButton.onClick.Add([&] { ++lockedClicks; });

    // A switched-off button is no handler: its press falls through to the area it sits in.
    MakeElement("retired", field, {100, 500, 200, 100}).AddComponent<Button>().SetEnabled(false);

    // The icon has no handler, so the press climbs to the button and stops there; the area on the
    // field must not count it too.
    Tap({120, 120});  // on the icon inside the button
    EXPECT_EQ(playClicks, 1);
    EXPECT_EQ(areaPresses, 0);

    // Without a target graphic the colour check below would pass even if the locked button did
    // tint.
    lockedButton.targetGraphic = locked.GetComponent<Image>();
    // Press and release get a frame each here, unlike in Tap, so that the state in the middle of
    // the press can be checked.
    Down({150, 350});
    Frame();
    EXPECT_FALSE(lockedButton.pressed);
    EXPECT_FLOAT_EQ(locked.GetComponent<Image>()->color.r, 1.0f) << "a locked button does not look pressed";
    Up({150, 350});
    Frame();
    EXPECT_EQ(lockedClicks, 0);
    EXPECT_EQ(areaPresses, 0) << "a button that cannot be pressed still blocks what is under it";

    // Lands on the image of the switched-off button, which is still hit, and climbs past it to the
    // field's area.
    Tap({150, 550});
    EXPECT_EQ(areaPresses, 1);

    Tap({600, 1000});
    EXPECT_EQ(areaPresses, 2);
}

// Three buttons with the wanted binding come first but are hidden, greyed out or switched off. A
// search that stopped at the first matching text would return one of those instead of the fourth.
TEST_F(EventSystemTest, FindButtonReturnsTheFirstUsableButtonWithThatBinding) {
    GameObject& canvas = MakeCanvas();
    auto addButton = [&](const char* name, const char* binding) -> Button& {
        Button& button = MakeElement(name, canvas, {0, 0, 10, 10}).AddComponent<Button>();
        button.binding = binding;
        return button;
    };
    addButton("hidden", "Game.Pause").gameObject().SetActive(false);
    addButton("greyed", "Game.Pause").interactable = false;
    addButton("off", "Game.Pause").SetEnabled(false);
    addButton("other", "Game.Resume");
    Button& usable = addButton("usable", "Game.Pause");
    addButton("second", "Game.Pause");

    EXPECT_EQ(EventSystem::FindButton("Game.Pause"), &usable);
    EXPECT_EQ(EventSystem::FindButton("Game.Quit"), nullptr);
    EXPECT_EQ(EventSystem::FindButton("Game"), nullptr) << "the whole binding must match";
}

// Covers both moments a reset can come: while the press is still queued, and after a frame has
// delivered it.
TEST_F(EventSystemTest, ResetForgetsQueuedInputAndThePressInProgress) {
    GameObject& canvas = MakeCanvas();
    GameObject& object = MakeElement("ok", canvas, {0, 0, 200, 200});
    auto& button = object.AddComponent<Button>();
    auto* graphic = object.GetComponent<Image>();
    button.targetGraphic = graphic;
    int clicks = 0;
    button.onClick.Add([&] { ++clicks; });

    Down({50, 50});
    EventSystem::Reset();
    // Only this release is left in the queue. With no press before it, it must not count as a
    // click.
    Up({50, 50});
    Frame();
    EXPECT_EQ(clicks, 0);

    // This time the press is delivered and darkens the graphic, so the reset has to undo the tint
    // as well as forget the press.
    Down({50, 50});
    Frame();
    EventSystem::Reset();
    EXPECT_FLOAT_EQ(graphic->color.r, 1.0f) << "a reset must not leave the button darkened";
    Up({50, 50});
    Frame();
    EXPECT_EQ(clicks, 0);
}

// Calls Click directly, with no pointer involved. Its return value must agree with whether onClick
// was raised.
TEST_F(ButtonTest, ClickRaisesOnlyWhenInteractableAndActive) {
    GameObject& canvas = MakeCanvas();
    const struct {
        const char* name;
        std::function<void(Button&)> prepare;
        bool clicks;
    } cases[] = {
        {"ready", [](Button&) {}, true},
        {"not interactable", [](Button& b) { b.interactable = false; }, false},
        {"component off", [](Button& b) { b.SetEnabled(false); }, false},
        {"object hidden", [](Button& b) { b.gameObject().SetActive(false); }, false},
        {"parent hidden", [](Button& b) { b.gameObject().parent()->SetActive(false); }, false},
    };
    for (const auto& c : cases) {
        // A new holder for each case lets "parent hidden" switch off the button's parent without
        // hiding the shared canvas, which would spoil any case added after it.
        GameObject& holder = MakeElement("holder", canvas, {0, 0, 10, 10}, false);
        auto& button = MakeElement(c.name, holder, {0, 0, 10, 10}).AddComponent<Button>();
        int raised = 0;
        button.onClick.Add([&] { ++raised; });
        c.prepare(button);
        EXPECT_EQ(button.Click(), c.clicks) << c.name;
        EXPECT_EQ(raised, c.clicks ? 1 : 0) << c.name;
    }
}

TEST_F(ButtonTest, PressTintsAndReleaseOverTheSameButtonClicks) {
    GameObject& canvas = MakeCanvas();
    GameObject& object = MakeElement("play", canvas, {100, 100, 200, 100});
    auto& button = object.AddComponent<Button>();
    Image& graphic = *object.GetComponent<Image>();
    // Uneven channels show that pressing multiplies the colour by 0.8 and does not set a fixed
    // one: 1.0, 0.5 and 0.25 become 0.8, 0.4 and 0.2. Alpha would drop to 0.64 if it were scaled
    // too.
    graphic.color = {1.0f, 0.5f, 0.25f, 0.8f};
    button.targetGraphic = &graphic;
    int clicks = 0;
    button.onClick.Add([&] {
        // The handler itself checks the order: the pressed state is cleared before onClick is
        // raised, so a click handler sees the button already released.
        EXPECT_FALSE(button.pressed) << "the press is over by the time the click runs";
        ++clicks;
    });

    Down({150, 150});
    Frame();
    EXPECT_TRUE(button.pressed);
    EXPECT_FLOAT_EQ(graphic.color.r, 0.8f);
    EXPECT_FLOAT_EQ(graphic.color.g, 0.4f);
    EXPECT_FLOAT_EQ(graphic.color.b, 0.2f);
    EXPECT_FLOAT_EQ(graphic.color.a, 0.8f) << "pressing darkens, it does not fade";
    EXPECT_EQ(clicks, 0) << "nothing happens until the release";

    // A small movement that stays on the button must not cancel the click.
    Move({160, 160});
    Up({160, 160});
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.pressed);
    // The release restores the colour the graphic had before the press, not plain white.
    EXPECT_FLOAT_EQ(graphic.color.r, 1.0f);
    EXPECT_FLOAT_EQ(graphic.color.g, 0.5f);
    EXPECT_FLOAT_EQ(graphic.color.b, 0.25f);
}

// A click needs the release to find the same, still usable button. Whatever ends the press
// otherwise, the button must also lose its pressed state and its tint.
TEST_F(ButtonTest, ReleaseElsewhereOrAfterTheButtonChangedDoesNotClick) {
    const struct {
        const char* name;
        Vec2 release;
        std::function<void(Button&, GameObject& canvas)> duringPress;
    } cases[] = {
        {"dragged off", {600, 600}, [](Button&, GameObject&) {}},
        {"released on another button", {150, 350}, [](Button&, GameObject&) {}},
        {"greyed out meanwhile", {150, 150}, [](Button& b, GameObject&) { b.interactable = false; }},
        {"hidden meanwhile", {150, 150}, [](Button& b, GameObject&) { b.gameObject().SetActive(false); }},
        {"covered meanwhile", {150, 150},
         [](Button&, GameObject& canvas) { MakeElement("popup", canvas, {0, 0, 720, 1280}); }},
    };
    for (const auto& c : cases) {
        // Cases share one test body, so without this reset the canvas and buttons of the previous
        // case would still lie under the pointer.
        FrameLoop::ResetAll();
        GameObject& canvas = MakeCanvas();
        GameObject& object = MakeElement("play", canvas, {100, 100, 200, 100});
        auto& button = object.AddComponent<Button>();
        button.targetGraphic = object.GetComponent<Image>();
        int clicks = 0;
        button.onClick.Add([&] { ++clicks; });
        int otherClicks = 0;
        // Covers y 300..400, so the release at {150, 350} lands on it. It must not click either,
        // because the press began on another button.
        MakeElement("other", canvas, {100, 300, 200, 100}).AddComponent<Button>().onClick.Add([&] { ++otherClicks; });

        Down({150, 150});
        Frame();
        // Runs after the frame that delivered the press and before the release is queued. The
        // popup, for instance, is then a later sibling over the whole canvas and takes the
        // release's ray cast.
        c.duringPress(button, canvas);
        Move(c.release);
        Up(c.release);
        Frame();
        EXPECT_EQ(clicks, 0) << c.name;
        EXPECT_EQ(otherClicks, 0) << c.name;
        EXPECT_FALSE(button.pressed) << c.name;
        EXPECT_FLOAT_EQ(object.GetComponent<Image>()->color.r, 1.0f) << c.name;
    }
}

// A refusal follows the rules of a click: press and release on the same button. Only the pointer
// raises it; Click from a script just returns false.
TEST_F(ButtonTest, AGreyedOutButtonTappedSaysItRefusedAndNeverClicks) {
    GameObject& canvas = MakeCanvas();
    GameObject& object = MakeElement("locked", canvas, {100, 100, 200, 100});
    auto& button = object.AddComponent<Button>();
    button.interactable = false;
    int clicks = 0;
    int refusals = 0;
    button.onClick.Add([&] { ++clicks; });
    button.onRefused.Add([&] { ++refusals; });

    Down({150, 150});
    // Released 10 units from the press but still on the button, which counts as a tap.
    Up({160, 150});
    Frame();
    EXPECT_EQ(refusals, 1) << "a tap on it";
    Down({150, 150});
    Move({600, 600});
    Up({600, 600});
    Frame();
    EXPECT_EQ(refusals, 1) << "a press taken away is no tap";
    EXPECT_FALSE(button.Click());
    EXPECT_EQ(refusals, 1) << "a script's click refuses silently";
    button.interactable = true;
    Down({150, 150});
    Up({150, 150});
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(refusals, 1) << "a working button only clicks";
}

// Time is counted in frames of 1/60 second. The counters run on through the whole test, so each
// expected number includes the presses before it.
TEST_F(ButtonTest, AHeldPressOrARightClickIsALongPressAndClicksNothing) {
    GameObject& canvas = MakeCanvas();
    GameObject& object = MakeElement("level", canvas, {100, 100, 200, 100});
    auto& button = object.AddComponent<Button>();
    button.targetGraphic = object.GetComponent<Image>();
    int clicks = 0;
    int longPresses = 0;
    button.onClick.Add([&] { ++clicks; });
    button.onLongPress.Add([&] { ++longPresses; });
    const auto hold = [](int frames, Vec2 release) {
        Down({150, 150});
        for (int frame = 0; frame < frames; ++frame) Frame();
        Move(release);
        Up(release);
        Frame();
    };

    // 20 frames are a third of a second, short of the half second a long press takes.
    hold(20, {150, 150});
    EXPECT_EQ(clicks, 1) << "a third of a second is a tap";
    EXPECT_EQ(longPresses, 0);
    // 31 frames are about 0.517 seconds, just past the half second.
    hold(31, {150, 150});
    EXPECT_EQ(longPresses, 1) << "half a second held";
    EXPECT_EQ(clicks, 1) << "the release after a long press clicks nothing";
    EXPECT_FLOAT_EQ(object.GetComponent<Image>()->color.r, 1.0f) << "nor stays darkened";
    // The long press has been raised before the pointer moves away, so the release off the button
    // cannot take it back.
    hold(31, {600, 600});
    EXPECT_EQ(longPresses, 2) << "it counts once it has lasted, wherever the release is";
    // Two seconds would hold four long presses if the timer started again after the first.
    hold(120, {150, 150});
    EXPECT_EQ(longPresses, 3) << "once a press";

    EventSystem::QueueSecondaryClick({150, 150});
    Frame();
    EXPECT_EQ(longPresses, 4) << "a right click";
    EventSystem::QueueSecondaryClick({600, 600});
    Frame();
    EXPECT_EQ(longPresses, 4) << "a right click elsewhere";
    EXPECT_EQ(clicks, 1);

    // A button that takes no long press clicks however long it is held.
    GameObject& plain = MakeElement("plain", canvas, {100, 300, 200, 100});
    int plainClicks = 0;
    plain.AddComponent<Button>().onClick.Add([&] { ++plainClicks; });
    Down({150, 350});
    // A full second is well past the limit, but with no onLongPress handler the release still
    // clicks. The right click after it adds nothing, so the count stays at 1.
    for (int frame = 0; frame < 60; ++frame) Frame();
    Up({150, 350});
    Frame();
    EventSystem::QueueSecondaryClick({150, 350});
    Frame();
    EXPECT_EQ(plainClicks, 1);
}

// A 0..10 slider over canvas x 100..600, with a 50-pixel handle on a track inset by half of it.
struct BuiltSlider {
    // These pointers own nothing: the parts belong to the engine's objects and are gone after a
    // reset. The handle stays null when the slider is built without one.
    Slider* slider = nullptr;
    RectTransform* handle = nullptr;
    RectTransform* fill = nullptr;
};

// Builds the slider on canvas x 100..600. The caller picks the handle because it changes which
// stretch of x the range is spread over.
BuiltSlider MakeSlider(GameObject& canvas, bool withHandle) {
    BuiltSlider made;
    GameObject& object = UiFixture::MakeElement("volume", canvas, {100, 500, 500, 50});
    made.slider = &object.AddComponent<Slider>();
    made.slider->minValue = 0.0f;
    made.slider->maxValue = 10.0f;
    GameObject& fill = UiFixture::MakeElement("fill", object, {0, 0, 500, 50});
    made.fill = fill.GetComponent<RectTransform>();
    // MakeElement left anchorMin at the corner. With anchorMax at the far corner and no extra
    // size, the fill spans exactly what lies between its anchors, so the slider can size it by
    // moving anchorMax.x alone.
    made.fill->anchorMax = {1.0f, 1.0f};
    made.fill->sizeDelta = {};
    made.slider->fillRect = made.fill;
    if (withHandle) {
        // 25 + 450 + 25 makes up the slider's 500, so the handle's centre travels over canvas x
        // 125..575 and the handle does not stick out at either end. The track has no image and
        // takes no input itself.
        GameObject& track = UiFixture::MakeElement("track", object, {25, 0, 450, 50}, false);
        made.handle = UiFixture::MakeElement("handle", track, {0, 0, 50, 50}).GetComponent<RectTransform>();
        // A centred pivot puts the handle's middle, not its left edge, on the anchor that the
        // slider moves.
        made.handle->pivot = {0.5f, 0.5f};
        made.slider->handleRect = made.handle;
    }
    // Comes last because setting the value lays out the fill and handle, which needs the range and
    // both rectangles in place.
    made.slider->SetValueWithoutNotify(0.0f);
    return made;
}

// Without a handle the value is (x - 100) / 500 * 10, so x 125 gives 0.5. With one it is (x - 125)
// / 450 * 10, so x 125 gives 0 and x 575 gives 10. The two sliders lie on top of each other, which
// is harmless because ValueAt takes only an x and casts no ray.
TEST_F(SliderTest, ValueAtMapsTheWidthOntoTheRangeAndClamps) {
    GameObject& canvas = MakeCanvas();
    BuiltSlider bare = MakeSlider(canvas, false);
    BuiltSlider handled = MakeSlider(canvas, true);
    const struct {
        float x;
        float bare;
        float handled;
    } cases[] = {
        {100, 0, 0}, {125, 0.5f, 0}, {350, 5, 5}, {575, 9.5f, 10}, {600, 10, 10}, {0, 0, 0}, {900, 10, 10},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(bare.slider->ValueAt(c.x), c.bare, 1e-4f) << c.x;
        EXPECT_NEAR(handled.slider->ValueAt(c.x), c.handled, 1e-4f) << c.x;
    }
}

TEST_F(SliderTest, SetValueClampsNotifiesOnChangeAndLaysOutHandleAndFill) {
    GameObject& canvas = MakeCanvas();
    BuiltSlider made = MakeSlider(canvas, true);
    std::vector<float> raised;
    made.slider->onValueChanged.Add([&](float value) { raised.push_back(value); });

    // 20 is clamped to 10 and raised, setting 10 again changes nothing and stays silent, and -3 is
    // clamped to 0 and raised. That leaves two notifications, carrying the clamped values.
    made.slider->SetValue(20.0f);
    made.slider->SetValue(10.0f);
    made.slider->SetValue(-3.0f);
    EXPECT_EQ(raised, (std::vector<float>{10.0f, 0.0f}));

    made.slider->SetValueWithoutNotify(2.5f);
    EXPECT_FLOAT_EQ(made.slider->value(), 2.5f);
    EXPECT_EQ(raised.size(), 2u);
    // 2.5 of 0..10 is a quarter, and both x anchors of the handle move there, so it keeps its own
    // width. The fill moves only its right anchor.
    EXPECT_FLOAT_EQ(made.handle->anchorMin.x, 0.25f);
    EXPECT_FLOAT_EQ(made.handle->anchorMax.x, 0.25f);
    EXPECT_FLOAT_EQ(made.handle->anchorMin.y, 0.5f);
    EXPECT_FLOAT_EQ(made.fill->anchorMax.x, 0.25f);
    // On its inset track the handle's centre sits where the pointer would give this value.
    EXPECT_NEAR(made.handle->CanvasRect().Center().x, 100 + 25 + 450 * 0.25f, 1e-3f);
}

TEST_F(SliderTest, PressSetsTheValueDragFollowsAndReleaseReports) {
    GameObject& canvas = MakeCanvas();
    BuiltSlider made = MakeSlider(canvas, false);
    Slider& slider = *made.slider;
    std::vector<std::string> log;
    slider.onPointerDown.Add([&] { log.push_back("down"); });
    // Writes tenths as whole numbers to keep the text exact: 7.5 becomes "value 75".
    slider.onValueChanged.Add([&](float value) { log.push_back("value " + std::to_string(static_cast<int>(value * 10))); });
    slider.onPointerUp.Add([&] { log.push_back("up"); });

    // The press alone already moves the value: x 350 is halfway along 100..600 and gives 5. At x
    // 900 the value is clamped to 10, and the release there changes nothing more, so only "up"
    // follows.
    Down({350, 520});
    Move({475, 520});
    Move({475, 900});  // off the slider: only x counts
    Move({900, 900});
    Up({900, 900});
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"down", "value 50", "value 75", "value 100", "up"}));

    log.clear();
    // The slider still stands at 10. If the locked slider took the press at x 200, it would jump
    // to 2.
    slider.interactable = false;
    Down({200, 520});
    Move({300, 520});
    Up({300, 520});
    Frame();
    EXPECT_TRUE(log.empty());
    EXPECT_FLOAT_EQ(slider.value(), 10.0f);
}

// All the moves are queued before a single frame, so the log also shows that events are delivered
// one by one and not merged into the last position.
TEST_F(PointerAreaTest, ReportsPressDragReleaseEnterAndExitInOrder) {
    GameObject& canvas = MakeCanvas();
    auto& area = MakeElement("board", canvas, {100, 100, 400, 400}).AddComponent<PointerArea>();
    std::vector<std::string> log;
    auto record = [&](const char* what) {
        // Takes the label by value, because the returned handler outlives this call, and the log
        // by reference, so that all handlers write into one sequence.
        return [&log, what](const PointerEventData& data) {
            // Game code reads the pointer through Input while it handles the event.
            EXPECT_EQ(Input::pointerPosition(), data.position) << what;
            log.push_back(std::string(what) + " " + std::to_string(static_cast<int>(data.position.x)));
        };
    };
    area.onPointerEnter.Add(record("enter"));
    area.onPointerDown.Add(record("down"));
    area.onDrag.Add(record("drag"));
    area.onPointerExit.Add(record("exit"));
    area.onPointerUp.Add(record("up"));

    // The board covers 100..500 both ways, so this first move reports nothing. While the button is
    // held, leaving the board raises an exit, yet drags and the release still go to the area where
    // the press began.
    Move({50, 50});
    Move({200, 200});
    Down({200, 200});
    Move({300, 300});
    Move({600, 600});
    Up({650, 650});
    Move({250, 250});
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"enter 200", "down 200", "drag 300", "exit 600", "drag 600", "up 650",
                                             "enter 250"}));
}

TEST_F(PointerAreaTest, ElementOnTopCountsAsLeavingTheArea) {
    GameObject& canvas = MakeCanvas();
    auto& area = MakeElement("board", canvas, {0, 0, 720, 1000}).AddComponent<PointerArea>();
    // Lies within the board's rectangle but is its sibling, not its child. The hit on it does not
    // climb to the area, so the pointer counts as having left.
    MakeElement("pause", canvas, {600, 900, 100, 100}).AddComponent<Button>();
    int enters = 0;
    int exits = 0;
    area.onPointerEnter.Add([&](const PointerEventData&) { ++enters; });
    area.onPointerExit.Add([&](const PointerEventData&) { ++exits; });

    Move({300, 300});
    Move({650, 950});
    Frame();
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
    Move({300, 300});
    Frame();
    EXPECT_EQ(enters, 2);
}

// The press in progress refers to an area that is destroyed before the release. It must be
// dropped, not handed to whatever now lies under the pointer.
TEST_F(PointerAreaTest, DestroyedDuringAPressIsForgotten) {
    GameObject& canvas = MakeCanvas();
    GameObject& board = MakeElement("board", canvas, {0, 0, 720, 1280});
    board.AddComponent<PointerArea>();
    Down({300, 300});
    Frame();
    Destroy(board);
    // Runs once with the pressed area gone and nothing in its place, before the new one is built.
    Frame();

    // A fresh area in its place must not receive the old press's drag or release.
    auto& fresh = MakeElement("fresh", canvas, {0, 0, 720, 1280}).AddComponent<PointerArea>();
    int reported = 0;
    fresh.onDrag.Add([&](const PointerEventData&) { ++reported; });
    fresh.onPointerUp.Add([&](const PointerEventData&) { ++reported; });
    Move({310, 310});
    Up({310, 310});
    Frame();
    EXPECT_EQ(reported, 0);
}

}  // namespace
}  // namespace engine

namespace {

// Has no fixture, so it resets the engine itself before creating anything.
TEST(ImageFillTween, ReachesItsTargetOverItsDuration) {
    engine::FrameLoop::ResetAll();
    engine::GameObject& object = engine::GameObject::Create("bar");
    auto& image = object.AddComponent<engine::Image>();
    image.SetFillAmount(0.2f);
    engine::TweenFill(image, 0.8f, 0.5f);
    // 15 frames are 0.25 of the tween's 0.5 seconds, so the fill must lie strictly between start
    // and target.
    for (int frame = 0; frame < 15; ++frame) engine::FrameLoop::RunFrame(1.0f / 60.0f);
    EXPECT_GT(image.fillAmount(), 0.2f);
    EXPECT_LT(image.fillAmount(), 0.8f);
    // Brings the total to 45 frames, or 0.75 seconds. The tween is over by then and must rest on
    // its target without overshooting.
    for (int frame = 0; frame < 30; ++frame) engine::FrameLoop::RunFrame(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(image.fillAmount(), 0.8f);
}

}  // namespace

namespace engine {
namespace {

// A small button takes taps in a square of Button::kMinimumTouchSize around its middle (44 CSS pixels on a
// phone), so a close cross is easy to hit; a button shrunk with its pop-up, or a large one, keeps its own size.
TEST_F(ButtonTest, ASmallButtonTakesTapsInAFingerSizedSquare) {
    GameObject& canvas = MakeCanvas();
    int clicks = 0;
    GameObject& small = MakeElement("small", canvas, {300, 300, 40, 40});
    small.AddComponent<Button>().onClick.Add([&clicks] { ++clicks; });
    GameObject& large = MakeElement("large", canvas, {300, 700, 200, 100});
    int largeClicks = 0;
    large.AddComponent<Button>().onClick.Add([&largeClicks] { ++largeClicks; });
    // Half the square's side, measured from the small button's middle at {320, 320}. The button's
    // own edge is only 20 away, so the inside taps prove something only while kMinimumTouchSize is
    // above 42.
    const float reach = Button::kMinimumTouchSize * 0.5f;
    const struct {
        Vec2 at;
        int clicks;
        const char* why;
    } taps[] = {
        {{320, 320}, 1, "its middle"},
        {{320 + reach - 1, 320}, 2, "just inside the square, right of it"},
        {{320, 320 - reach + 1}, 3, "just inside the square, below it"},
        {{320 + reach + 2, 320}, 3, "just outside the square"},
    };
    // The counts are running totals: the last row expects 3 again because that tap must add
    // nothing.
    for (const auto& tap : taps) {
        Tap(tap.at);
        EXPECT_EQ(clicks, tap.clicks) << tap.why;
    }
    // 10 units past the right edge at x 500 and level with the button's middle. A margin added to
    // buttons of any size would make this click.
    Tap({300 + 200 + 10, 750});
    EXPECT_EQ(largeClicks, 0) << "a large button keeps its own edges";
    // At scale zero the button has no size on screen, and the finger-sized square must not bring
    // it back.
    small.transform().SetLocalScale({0.0f, 0.0f, 0.0f});
    Tap({320, 320});
    EXPECT_EQ(clicks, 3) << "a button shrunk to nothing takes no taps";
}

}  // namespace
}  // namespace engine

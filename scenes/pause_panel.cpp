// The play scene's pause panel and what hangs off it: the restart and leave
// dialogs, the tutorial, the sound switch, and the back key that drives them.
#include "scenes/pause_panel.h"

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "flow/back_device_game.h"
#include "flow/back_to_menu.h"
#include "flow/back_to_retry.h"
#include "flow/howto_play.h"
#include "flow/setting_pause.h"
#include "game/game_controll.h"
#include "scenes/scene_kit.h"
#include "scenes/tutorial_slides.h"

namespace brickvolley::scenes {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Shape;
using engine::Vec2;
namespace palette = kit::palette;

// Sets the card's size and moves its title to the given distance below the top. The distance is
// passed as a positive number and negated here, because y grows upwards.
void Resize(GameObject& card, Vec2 size, float titleFromTop) {
    card.GetComponent<engine::RectTransform>()->sizeDelta = size;
    // A card without a title is just resized.
    if (GameObject* title = card.FindChild("Title")) {
        title->GetComponent<engine::RectTransform>()->anchoredPosition = {0.0f, -titleFromTop};
    }
}

// A yes-or-no dialog over the pause panel.
GameObject& Question(GameObject& pause, const std::string& name, const std::string& title, const std::string& line) {
    // Parented to the pause panel and not to the canvas, so a question disappears with the pause
    // panel and is drawn over its card.
    GameObject& panel = kit::MakePanel(pause, name, title);
    GameObject& card = *panel.FindChild("Card");
    Resize(card, {540.0f, 400.0f}, 70.0f);
    GameObject& text = kit::Ui("Text", card, {0.5f, 1.0f}, {0.0f, -150.0f}, {480.0f, 90.0f});
    engine::Text& label = kit::AddText(text, line, 32.0f, palette::kTextDim);
    // Wrapping lets a longer question run over two lines within the card instead of past its
    // sides.
    label.wrap = true;
    label.bold = false;
    return panel;
}

BackToRetry& BuildRestartDialog(GameObject& pause) {
    GameObject& panel = Question(pause, "panelBackToRetry", "Restart?", "The level starts again from its first row.");
    auto& dialog = panel.AddComponent<BackToRetry>();
    // The restart dialog also gets the pause panel it lies on, which the leave dialog does
    // without.
    dialog.panelPause = &pause;
    GameObject& card = *panel.FindChild("Card");
    // Wide enough for the icon and its word at a size that reads.
    kit::MakeButton(card, "ButNo", {0.5f, 0.0f}, {-128.0f, 80.0f}, {236.0f, 90.0f}, palette::kPanelLight, Shape::None,
                    "No", "BackToRetry.ButNo", [&dialog] { dialog.ButNo(); });
    kit::MakeButton(card, "ButYes", {0.5f, 0.0f}, {128.0f, 80.0f}, {236.0f, 90.0f}, palette::kAccent, Shape::IconRetry,
                    "Restart", "BackToRetry.ButYes", [&dialog] { dialog.ButYes(); });
    return dialog;
}

BackToMenu& BuildLeaveDialog(GameObject& pause) {
    GameObject& panel = Question(pause, "panelBackToMenu", "Leave the level?", "Back to the menu and the level list.");
    // Returned to BuildPausePanel, which gives its panel to the pause settings and the component
    // itself to the back key.
    auto& dialog = panel.AddComponent<BackToMenu>();
    GameObject& card = *panel.FindChild("Card");
    kit::MakeButton(card, "ButtonNo", {0.5f, 0.0f}, {-120.0f, 80.0f}, {210.0f, 90.0f}, palette::kPanelLight,
                    Shape::None, "No", "BackToMenu.ButtonNo", [&dialog] { dialog.ButtonNo(); });
    kit::MakeButton(card, "ButtonYes", {0.5f, 0.0f}, {120.0f, 80.0f}, {210.0f, 90.0f}, palette::kDanger,
                    Shape::IconHome, "Menu", "BackToMenu.ButtonYes", [&dialog] { dialog.ButtonYes(); });
    return dialog;
}

HowtoPlay& BuildTutorial(GameObject& pause) {
    GameObject& panel = kit::MakePanel(pause, "panelHowtoPlay", "How to play");
    GameObject& card = *panel.FindChild("Card");
    // Raised a little from the middle; the card is the tallest of the pause dialogs.
    card.GetComponent<engine::RectTransform>()->anchoredPosition = {0.0f, 20.0f};
    Resize(card, {640.0f, 960.0f}, 64.0f);
    auto& tutorial = panel.AddComponent<HowtoPlay>();

    // The slide area ends 330 below the card's middle and the arrow buttons begin at 362, so the
    // pages do not run under the controls.
    GameObject& frame = kit::Ui("imgSlide", card, {0.5f, 0.5f}, {0.0f, 10.0f}, {580.0f, 680.0f});
    engine::Image& backing = kit::AddImage(frame, Shape::RoundedSquare, palette::kBackground, true);
    backing.sprite.cornerRadius = 0.05f;
    tutorial.imgSlide = &backing;
    // The slides are built inside the frame and come back in page order, so entry 0 is the first
    // page and entry 8 the ninth. Changing the number of pages means changing these fields and the
    // "1/9" below as well.
    const TutorialSlides slides = BuildTutorialSlides(frame);
    tutorial.tut1 = slides[0];
    tutorial.tut2 = slides[1];
    tutorial.tut3 = slides[2];
    tutorial.tut4 = slides[3];
    tutorial.tut5 = slides[4];
    tutorial.tut6 = slides[5];
    tutorial.tut7 = slides[6];
    tutorial.tut8 = slides[7];
    tutorial.tut9 = slides[8];

    GameObject& counter = kit::Ui("text", card, {0.5f, 0.0f}, {0.0f, 70.0f}, {200.0f, 50.0f});
    tutorial.text = &kit::AddText(counter, "1/9", 40.0f, palette::kText);
    engine::Button& previous = kit::MakeButton(card, "butPrevious", {0.5f, 0.0f}, {-190.0f, 70.0f}, {96.0f, 96.0f},
                                               palette::kPanelLight, Shape::IconPlay, "", "HowtoPlay.ButPrevious",
                                               [&tutorial] { tutorial.ButPrevious(); });
    // The play arrow turned round points back.
    previous.gameObject().FindChild("Icon")->transform().SetLocalEulerAngles({0.0f, 0.0f, 180.0f});
    // The whole object is stored, not just its button, so the tutorial can hide an arrow together
    // with its icon.
    tutorial.butPrevious = &previous.gameObject();
    tutorial.butNext = &kit::MakeButton(card, "butNext", {0.5f, 0.0f}, {190.0f, 70.0f}, {96.0f, 96.0f},
                                        palette::kAccent, Shape::IconPlay, "", "HowtoPlay.ButNext",
                                        [&tutorial] { tutorial.ButNext(); })
                            .gameObject();
    kit::MakeButton(card, "ButClose", {1.0f, 1.0f}, {-46.0f, -46.0f}, {66.0f, 66.0f}, palette::kPanelLight,
                    Shape::IconCross, "", "HowtoPlay.ButClose", [&tutorial] { tutorial.ButClose(); });
    return tutorial;
}

}  // namespace

// Builds the panel, its buttons and its three dialogs, then ties them together. The controller
// gets the panel to open, the settings get the dialogs to open, and the returned struct carries
// the components on to BuildBackKey.
PausePanel BuildPausePanel(GameObject& canvas, GameControll& controller) {
    GameObject& pause = kit::MakePanel(canvas, "panelPause", "Paused");
    GameObject& card = *pause.FindChild("Card");
    Resize(card, {560.0f, 640.0f}, 76.0f);
    auto& settings = pause.AddComponent<SettingPause>();
    controller.panelPause = &pause;

    kit::MakeButton(card, "ButContinue", {0.5f, 1.0f}, {0.0f, -200.0f}, {400.0f, 110.0f}, palette::kAccent,
                    Shape::IconPlay, "Continue", "SettingPause.ButContinue", [&settings] { settings.ButContinue(); });

    // The three round buttons differ just in these values, so a table keeps name, icon, caption
    // and operation of one button together. The operation is a member function pointer, called on
    // the pause settings.
    struct Choice {
        const char* name;
        Shape icon;
        const char* caption;
        const char* binding;
        void (SettingPause::*operation)();
        float x;
    };
    const Choice choices[] = {
        {"ButRetry", Shape::IconRetry, "Restart", "SettingPause.ButRetry", &SettingPause::ButRetry, -150.0f},
        {"ButHowtoPlay", Shape::IconQuestion, "How to play", "SettingPause.ButHowtoPlay", &SettingPause::ButHowtoPlay,
         0.0f},
        {"ButtonMenu", Shape::IconHome, "Menu", "SettingPause.ButtonMenu", &SettingPause::ButtonMenu, 150.0f},
    };
    for (const Choice& choice : choices) {
        // Copied out of the table because the table is a local and is gone when this function
        // returns, while the handler runs at a later tap. Capturing choice by reference would
        // leave the handler with a dangling reference.
        auto operation = choice.operation;
        kit::MakeButton(card, choice.name, {0.5f, 1.0f}, {choice.x, -360.0f}, {110.0f, 110.0f}, palette::kPanelLight,
                        choice.icon, "", choice.binding, [&settings, operation] { (settings.*operation)(); });
        // Captions are 150 wide at centres 150 apart, so neighbours touch without overlapping. The
        // buttons above them are 110 wide and have 40 between them.
        GameObject& caption = kit::Ui(std::string(choice.name) + "Caption", card, {0.5f, 1.0f},
                                      {choice.x, -440.0f}, {150.0f, 34.0f});
        kit::AddText(caption, choice.caption, 24.0f, palette::kTextDim);
    }

    settings.soundOn = kit::Shape(Shape::IconSound);
    settings.soundOff = kit::Shape(Shape::IconSoundOff);
    // Made without a caption, because the icon and the words have to change with the sound; both
    // are added below and handed to the settings.
    engine::Button& sound = kit::MakeButton(card, "ButSound", {0.5f, 0.0f}, {0.0f, 96.0f}, {320.0f, 90.0f},
                                            palette::kPanelLight, Shape::None, "", "SettingPause.ButSound",
                                            [&settings] { settings.ButSound(); });
    GameObject& icon = kit::Ui("imgSound", sound.gameObject(), {0.0f, 0.5f}, {56.0f, 0.0f}, {50.0f, 50.0f});
    settings.imgSound = &kit::AddImage(icon, Shape::IconSound, palette::kText);
    GameObject& label = kit::Ui("textSound", sound.gameObject(), {0.5f, 0.5f}, {34.0f, 0.0f}, {230.0f, 56.0f});
    settings.textSound = &kit::AddText(label, "Sound On", 36.0f, palette::kText);

    // The dialogs are made after the card's own content, so they lie over it.
    PausePanel panel;
    panel.settingPause = &settings;
    panel.backToRetry = &BuildRestartDialog(pause);
    panel.backToMenu = &BuildLeaveDialog(pause);
    panel.howToPlay = &BuildTutorial(pause);
    // Can be set just now, since the dialogs needed the pause panel as their parent before they
    // could exist. The handlers above read these pointers at the tap, not when they are bound.
    settings.panelBackToRetry = &panel.backToRetry->gameObject();
    settings.panelBackToMenu = &panel.backToMenu->gameObject();
    settings.panelHowtoPlay = &panel.howToPlay->gameObject();
    return panel;
}

// Needs the filled struct from BuildPausePanel, so it is called after it. The key gets the
// components and not the panels, so it can use the same operations as the buttons.
BackDeviceGame& BuildBackKey(GameControll& controller, const PausePanel& pause) {
    // Made outside the pause panel, so it stays active while the panel is hidden and can answer
    // the key during play.
    GameObject& object = engine::GameObject::Create("BackDeviceGame");
    auto& back = object.AddComponent<BackDeviceGame>();
    back.gameControll = &controller;
    back.settingPause = pause.settingPause;
    back.backToMenu = pause.backToMenu;
    back.backToRetry = pause.backToRetry;
    back.howToPlay = pause.howToPlay;
    return back;
}

}  // namespace brickvolley::scenes

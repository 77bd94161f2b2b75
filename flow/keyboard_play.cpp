#include "flow/keyboard_play.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/sdk/ad_screen.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/focus_navigator.h"
#include "engine/ui/slider.h"
#include "flow/back_device_game.h"
#include "flow/control_endgame.h"
#include "game/fast_forward.h"
#include "game/game_controll.h"

namespace brickvolley {
namespace {

using engine::Input;
using engine::Key;

constexpr float kDegrees = 180.0f / 3.14159265358979f;
constexpr int kPlaying = 0;
constexpr int kEndPanel = 3;

// Clicks the button as a tap would, when a player could tap it now.
bool Tap(engine::GameObject* object) {
    if (object == nullptr || !object->activeInHierarchy()) return false;
    engine::Button* button = object->GetComponent<engine::Button>();
    return button != nullptr && button->interactable && button->Click();
}

}  // namespace

float KeyboardPlay::AngleOfSliderValue(float value) {
    const engine::Vec2 direction = GameControll::SliderDirection(value);
    return std::atan2(direction.y, direction.x) * kDegrees;
}

float KeyboardPlay::SliderValueForAngle(float degrees) {
    // The angle falls from about 174° at 0 to about 6° at 1, steadily: halve the interval.
    float low = 0.0f;
    float high = 1.0f;
    for (int step = 0; step < 40; ++step) {
        const float middle = 0.5f * (low + high);
        if (AngleOfSliderValue(middle) > degrees) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return 0.5f * (low + high);
}

void KeyboardPlay::OnEnable() {
    // A pad aims while the level is played; on a panel, the pause or the end, it walks the buttons.
    engine::FocusNavigator::SetAimingCheck([] {
        const GameControll* game = GameControll::instane.get();
        return BackDeviceGame::status == kPlaying && game != nullptr && game->isActiveAndEnabled() &&
               engine::Time::timeScale() > 0.0f && !engine::sdk::AdScreen::covered();
    });
}

void KeyboardPlay::OnDisable() { engine::FocusNavigator::SetAimingCheck(nullptr); }

void KeyboardPlay::Update() {
    // Whatever covers the game (a full-screen ad) has the keys.
    if (engine::sdk::AdScreen::covered()) return;
    if (BackDeviceGame::status != kEndPanel) endPanelAnswered_ = false;
    if (BackDeviceGame::status == kEndPanel) {
        EndPanel();
        return;
    }
    GameControll* game = GameControll::instane.get();
    if (BackDeviceGame::status == kPlaying && game != nullptr && game->isActiveAndEnabled() &&
        engine::Time::timeScale() > 0.0f) {
        Play(*game);
    }
}

void KeyboardPlay::Play(GameControll& game) {
    const float steps =
        static_cast<float>(Input::keyPresses(Key::Left) - Input::keyPresses(Key::Right)) + Input::wheelNotches();
    if (steps != 0.0f) TurnAim(game, steps * kDegreesPerStep);
    if (Input::keyPressed(Key::Space) || Input::keyPressed(Key::Return)) Fire(game);
    if (Input::keyPressed(Key::R)) {
        if (engine::Button* recall = engine::EventSystem::FindButton("GameControll.ButtonBallComeBack"))
            recall->Click();
    }
    if (Input::keyPressed(Key::F)) {
        if (FastForward* fast = FastForward::instance.get()) fast->Toggle();
    }
}

void KeyboardPlay::EndPanel() {
    if (endPanelAnswered_ || controlEndgame == nullptr || !controlEndgame->isActiveAndEnabled()) return;
    if (Input::keyPressed(Key::Return) || Input::keyPressed(Key::Space)) {
        endPanelAnswered_ = Tap(controlEndgame->butNext);
    } else if (Input::keyPressed(Key::R)) {
        endPanelAnswered_ = Tap(controlEndgame->butReplay);
    }
}

void KeyboardPlay::TurnAim(GameControll& game, float degrees) {
    // A touch aim in progress keeps the pointer's direction; between turns there is nothing to aim.
    if (!game.endTurn || game.down || game.slider == nullptr || !game.slider->isActiveAndEnabled()) return;
    if (!game.shootBySlider) game.OnPointerDown();
    const float lowest = AngleOfSliderValue(1.0f);
    const float highest = AngleOfSliderValue(0.0f);
    const float angle = std::clamp(AngleOfSliderValue(game.slider->value()) + degrees, lowest, highest);
    game.slider->SetValue(SliderValueForAngle(angle));
}

void KeyboardPlay::Fire(GameControll& game) {
    if (!game.endTurn || game.down || game.slider == nullptr || !game.slider->isActiveAndEnabled()) return;
    // Fired without turning first: the slider's aim as it stands (straight up at the start of a turn).
    if (!game.shootBySlider) game.OnPointerDown();
    game.OnPointerUp();
}

}  // namespace brickvolley

// The pause panel of the play scene. It leads back to the game, to the
// restart and leave dialogs and to the tutorial. The one sound switch of the
// game lives here: on at every start, never stored; the menu's settings
// panel flips the same switch.
#pragma once

#include "engine/core/component.h"
#include "engine/gfx/sprite.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace brickvolley {

class SettingPause : public engine::Component {
public:
    static inline bool sound = true;

    engine::Sprite soundOn;
    engine::Sprite soundOff;
    engine::Text* textSound = nullptr;
    engine::Image* imgSound = nullptr;
    engine::GameObject* panelHowtoPlay = nullptr;
    engine::GameObject* panelBackToRetry = nullptr;
    engine::GameObject* panelBackToMenu = nullptr;

    /// Shows the sound switch's state: its picture and "Sound On" or "Sound Off".
    static void ShowSound(engine::Image* image, engine::Text* text, const engine::Sprite& on,
                          const engine::Sprite& off);
    /// Flips the sound switch (with the button sound first) and shows the new state.
    static void ToggleSound(engine::Image* image, engine::Text* text, const engine::Sprite& on,
                            const engine::Sprite& off);

    void OnEnable() override;
    void ButSound();
    void ButHowtoPlay();
    void ButRetry();
    /// Back to the game: time runs again and the panel closes.
    void ButContinue();
    void ButtonMenu();
};

}  // namespace brickvolley

// The menu's settings panel: the sound switch.
#pragma once

#include "engine/core/component.h"
#include "engine/gfx/sprite.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace brickvolley {

class SettingStart : public engine::Component {
public:
    engine::Image* imgSound = nullptr;
    engine::Text* textSound = nullptr;
    engine::Sprite soundOn;
    engine::Sprite soundOff;

    void OnEnable() override;
    /// Shows the panel (the menu's settings button).
    void Show();
    void ButtonSound();
    /// Hides the panel at once (no sound).
    void ButtonClose();
};

}  // namespace brickvolley

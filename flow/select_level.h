// One level button of the menu's level list. It shows whether its level is
// open, the level's best stars and, on the newest open level, a highlight;
// the level right after the newest one can be bought open and shows a green
// lock. Rows of the list set the level a button shows as they scroll.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/gfx/sprite.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace brickvolley {

class SelectLevel : public engine::Component {
public:
    /// The highest open level as last read from "b" (set when the menu starts and after a diamond unlock).
    static inline std::int32_t levelUnlock = 0;

    /// The loading panel; activating it loads the play scene.
    engine::GameObject* panelLoading = nullptr;
    engine::Text* txtLevel = nullptr;
    /// The lock picture; its tint also marks the next level to unlock.
    engine::Image* imgLock = nullptr;
    /// The star pictures, first star first.
    std::vector<engine::Image*> stars;
    /// Dark rims behind the stars, one each (may be empty): shown and hidden with them.
    std::vector<engine::Image*> starRims;
    engine::Sprite starOn;
    engine::Sprite starOff;
    /// Disabled for locked levels.
    engine::Button* button = nullptr;
    /// The highlight of the newest open level.
    engine::GameObject* effect = nullptr;
    /// The level this button shows now.
    std::int32_t level = 0;

    /// Shows level `index` on the button.
    void SetData(std::int32_t index);
    /// The button's tap: opens the level, or the unlock window for the next level.
    void Level();
    /// A tap on a locked level: the button shakes and the menu says which level to finish first.
    void Refused();
    /// A long press or a right click: the level's best run, offered to watch.
    void LongPressed();
    void OnDisable() override;
    /// Seconds the shake lasts, and how far it throws the button (canvas pixels).
    static constexpr float kShakeSeconds = 0.4f;
    static constexpr float kShakeReach = 12.0f;

private:
    engine::Routine Shake();
};

}  // namespace brickvolley

// Slides a settings card in when it shows, 500 pixels to the left at 800
// pixels a second, and out again on Move(), after which its panel hides.
// An interface element's position is its anchored position on the canvas.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class GameObject;
}

namespace brickvolley {

class PanelSettingMove : public engine::Component {
public:
    static constexpr float kDistance = 500.0f;
    static constexpr float kSpeed = 800.0f;

    /// Where the card stood when it was shown (it slides back there).
    engine::Vec3 posStart{};
    /// Where it slides in to.
    engine::Vec3 target{};
    /// Hidden once the card has slid out.
    engine::GameObject* panelSetting = nullptr;

    void OnEnable() override;
    void OnDisable() override;
    /// Slides the card out, then hides the panel.
    void Move();

private:
    engine::Vec3 position() const;
    void SetPosition(engine::Vec3 position);
    engine::Routine SlideIn();
    engine::Routine SlideOut();
};

}  // namespace brickvolley

// An interface picture: a sprite in a colour, optionally filled in part
// (the star bar fills from the left).
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/gfx/sprite.h"

namespace engine {

enum class FillMethod { None, Horizontal, Vertical };

class Image : public Component {
public:
    Sprite sprite;
    Color color{};
    FillMethod fillMethod = FillMethod::None;
    /// Takes pointer input (and hides what lies under it) when true.
    bool raycastTarget = true;

    /// Part shown, kept within 0 and 1.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount) { fillAmount_ = Clamp01(amount); }

private:
    float fillAmount_ = 1.0f;
};

/// Animates the image's fill amount from where it stands to `to` over `seconds` (a tween tied to its object).
std::uint64_t TweenFill(Image& image, float to, float seconds);

}  // namespace engine

// Draws a sprite at its object's world position, rotation and scale.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/gfx/sprite.h"

namespace engine {

class SpriteRenderer : public Component {
public:
    SpriteRenderer() { drawKind = DrawKind::Sprite; }
    Sprite sprite;
    Color color{};
    /// Size in world units before the object's scale.
    Vec2 size{1.0f, 1.0f};
    /// Higher orders draw on top; equal orders draw in creation order.
    int sortingOrder = 0;
};

}  // namespace engine

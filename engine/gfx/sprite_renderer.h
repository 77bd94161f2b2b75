// Draws a sprite at its object's world position, rotation and scale.
#pragma once

#include "engine/core/math.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/sprite.h"

namespace engine {

class SpriteRenderer : public Renderer {
public:
    SpriteRenderer() { drawKind = DrawKind::Sprite; }
    Sprite sprite;
    Color color{};
    /// Size in world units before the object's scale.
    Vec2 size{1.0f, 1.0f};
};

}  // namespace engine

// Text drawn in the world (the numbers on the bricks, the ball counts).
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/gfx/renderer.h"

namespace engine {

enum class TextAnchor { MiddleLeft, MiddleCenter, MiddleRight };

class TextMesh : public Renderer {
public:
    TextMesh() {
        sortingOrder = 10;
        drawKind = DrawKind::Text;
    }

    std::string text;
    /// Height of a line in world units before the object's scale.
    float characterSize = 0.5f;
    Color color{};
    TextAnchor anchor = TextAnchor::MiddleCenter;
    bool bold = true;
    /// When above 0, the text shrinks to fit this width (world units before the object's scale).
    float maxWidth = 0.0f;
};

}  // namespace engine

// A two-point line in world coordinates (the aim line and its rebound).
#pragma once

#include <array>

#include "engine/core/math.h"
#include "engine/gfx/renderer.h"

namespace engine {

class LineRenderer : public Renderer {
public:
    LineRenderer() {
        sortingOrder = 5;
        drawKind = DrawKind::Line;
    }

    std::array<Vec3, 2> positions{};
    float width = 0.08f;
    Color color{};
    /// Draws dots of `width` every `dashSpacing` units instead of a solid line.
    bool dotted = false;
    float dashSpacing = 0.3f;

    void SetPosition(int index, Vec3 position) { positions.at(static_cast<std::size_t>(index)) = position; }
    Vec3 GetPosition(int index) const { return positions.at(static_cast<std::size_t>(index)); }
};

}  // namespace engine

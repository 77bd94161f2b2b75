// Interface text, drawn through the glyph cache.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

class Text : public Component {
public:
    std::string text;
    /// Line height in canvas pixels.
    float fontSize = 40.0f;
    Color color{};
    TextAlign align = TextAlign::Center;
    bool bold = true;
    /// Wraps at the element's width when true; otherwise one line per '\n'.
    bool wrap = false;
};

}  // namespace engine

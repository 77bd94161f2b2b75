// The rating prompt's Rate button: opens this game's store page, then closes the prompt.
#pragma once

#include "engine/core/component.h"

namespace brickvolley {

class ReviewWindow : public engine::Component {
public:
    void Click();
};

}  // namespace brickvolley

// The menu's exit dialog: Yes quits the game, No goes back to the menu.
#pragma once

#include "engine/core/component.h"

namespace brickvolley {

class OutGame : public engine::Component {
public:
    void OnEnable() override;
    void ButtonNo();
    void ButtonYes();
};

}  // namespace brickvolley

// The pause panel's leave dialog: Yes leaves the level for the menu, No goes
// back to the pause panel.
#pragma once

#include "engine/core/component.h"

namespace brickvolley {

class BackToMenu : public engine::Component {
public:
    void OnEnable() override;
    void ButtonNo();
    void ButtonYes();
};

}  // namespace brickvolley

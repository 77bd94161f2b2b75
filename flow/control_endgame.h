// The level end panel. It shows the outcome in `win`; the full panel (stars,
// rewards, next/replay/close) grows here.
#pragma once

#include "engine/core/component.h"

namespace engine {
class Text;
}

namespace brickvolley {

class ControlEndgame : public engine::Component {
public:
    /// The outcome the panel shows: true for a win.
    static inline bool win = false;
    /// Records the level's result (best stars, win events).
    static void SetEndGame();

    /// The panel's title, set to the outcome whenever the panel opens.
    engine::Text* title = nullptr;

    void OnEnable() override;
};

}  // namespace brickvolley

// The pause panel. The one sound switch of the game lives here: on at every
// start, never stored.
#pragma once

#include "engine/core/component.h"

namespace engine {
class GameObject;
}

namespace brickvolley {

class SettingPause : public engine::Component {
public:
    static inline bool sound = true;

    engine::GameObject* panelPause = nullptr;

    /// Back to the game: time runs again and the panel closes.
    void ButContinue();
};

}  // namespace brickvolley

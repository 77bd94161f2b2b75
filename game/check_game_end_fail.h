// The danger line. A brick reaching it stops the level: the continue offer
// while the level's three continues are not used up, else the level end
// panel with the loss.
#pragma once

#include <cstdint>

#include "engine/core/component.h"

namespace engine {
class GameObject;
}

namespace brickvolley {

class CheckGameEndFail : public engine::Component {
public:
    /// Continues used in the level in play, 0 to 3.
    static inline std::int32_t checkWatchedVideos = 0;

    engine::GameObject* panelContinue = nullptr;
    engine::GameObject* panelEndgame = nullptr;
    engine::GameObject* dangreous = nullptr;

    void OnTriggerEnter2D(engine::Collider2D& other) override;
    /// Waits `time` seconds of game time, then shows the end panel.
    engine::Routine ShowEndgame(float time);
};

}  // namespace brickvolley

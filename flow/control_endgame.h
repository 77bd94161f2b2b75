// The level end panel. It shows the outcome in `win` and the level's score,
// and leads on: Next starts the following level and Replay this one again,
// both inside the running play scene. Stars and rewards grow here.
#pragma once

#include "engine/core/component.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace brickvolley {

class ControlEndgame : public engine::Component {
public:
    /// The outcome the panel shows: true for a win.
    static inline bool win = false;
    /// Records the level's result (best stars, win events).
    static void SetEndGame();

    /// The panel's title, set to the outcome whenever the panel opens.
    engine::Text* title = nullptr;
    /// The level's score, shown under the title.
    engine::Text* txtScore = nullptr;
    /// Not interactable when there is no next level.
    engine::Button* buttonNext = nullptr;

    void OnEnable() override;
    void ButtonNext();
    void ButtonRetry();

private:
    void LeaveLevel();
    engine::Routine CallNewLevel(float delay);
};

}  // namespace brickvolley

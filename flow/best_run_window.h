// The level list's offer of a level's best run: a long press (or a right click) on an open level with a kept
// run opens it, with the run's score and a Watch button. A pop-up like the unlock window.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/replay.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace brickvolley {

class BestRunWindow : public engine::Component {
public:
    static inline engine::Handle<BestRunWindow> instance;

    engine::GameObject* window = nullptr;
    engine::Text* title = nullptr;
    engine::Text* line = nullptr;
    /// The loading panel; activating it loads the play scene.
    engine::GameObject* panelLoading = nullptr;

    void Awake() override;
    void OnDestroy() override;

    /// Opens the window on the best run of `level`; false, with nothing opened, when none can be watched.
    bool Offer(std::int32_t level);
    /// The Watch button: the run plays in the play scene, and back from it comes back to the menu.
    void ButtonWatch();
    void CloseWindow();
    /// The level the window offers (0 before the first offer).
    std::int32_t level() const { return level_; }

private:
    std::int32_t level_ = 0;
    std::optional<Replay> offered_;
};

}  // namespace brickvolley

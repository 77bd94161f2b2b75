// The unlock window of the menu: the level right after the newest open one
// can be bought open for 75 diamonds. A pop-up: it opens by scaling to 1 and
// closes by scaling to 0, and stays active meanwhile.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class GameObject;
}

namespace brickvolley {

class UnlockLevel : public engine::Component {
public:
    static inline engine::Handle<UnlockLevel> instance;
    static constexpr std::int32_t kPrice = 75;

    /// The window's object.
    engine::GameObject* window = nullptr;

    void Awake() override;
    void OnDestroy() override;

    void OpenWindow();
    /// The Close button.
    void CloseWindow();
    /// The Shop button.
    void OpenShopF();
    /// The Unlock button.
    void TapButton();
    /// The timed unlock: pays, opens the next level and redraws the list under the window.
    engine::Routine DoIt();

    /// Whether an unlock is under way (a second tap then buys nothing).
    bool unlocking() const { return unlocking_; }

private:
    void Close();
    bool unlocking_ = false;
};

}  // namespace brickvolley

// The boot object's component. It lives across every scene change and, once,
// carries the player's progress over from the instant version of the game:
// a player who reached level 6 there continues at level 6 here.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace brickvolley {

class Bootrap : public engine::Component {
public:
    /// The level the instant version lets a player reach.
    static constexpr int kInstantLevel = 6;

    void Awake() override;
    void OnDestroy() override;

private:
    // A boot scene built again in the same run (scripts can) finds the first one still alive.
    static inline engine::Handle<Bootrap> alive_;
    void CarryOverFromInstantApp();
};

}  // namespace brickvolley

// Switches a blast or a laser beam off soon after it appears. Its trigger area
// should reach only what stands in its line when it goes off, not a row that
// enters the board after the turn (which comes 0.6 s after the turn ends).
#pragma once

#include "engine/core/component.h"

namespace brickvolley {

class ShortLivedArea : public engine::Component {
public:
    /// Game seconds the area stays, long enough for a blast chain to pass on from step to step.
    float seconds = 0.3f;

    void OnEnable() override { StartRoutine(SwitchOff()); }

private:
    engine::Routine SwitchOff();
};

}  // namespace brickvolley

// Switches a short-lived effect off one second after it appears, which
// returns it to its pool.
#pragma once

#include "engine/core/component.h"

namespace brickvolley {

class BrokenControl : public engine::Component {
public:
    void OnEnable() override { StartRoutine(SwitchOff()); }

private:
    engine::Routine SwitchOff();
};

}  // namespace brickvolley

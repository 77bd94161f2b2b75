// A gentle pulse of the object's scale, between 0.055 and 0.06 every half
// second, for as long as it shows (the newest level's highlight). Give the
// object a size that those scales draw right.
#pragma once

#include "engine/core/component.h"

namespace brickvolley {

class Pulsate : public engine::Component {
public:
    static constexpr float kLarge = 0.06f;
    static constexpr float kSmall = 0.055f;

    /// Starts the pulse, also each time the object shows again (hiding it stops the pulse).
    void OnEnable() override;

private:
    engine::Routine Pulse();
};

}  // namespace brickvolley

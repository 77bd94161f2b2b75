// The extra-ball pickup: the first ball that enters it gives the player one
// more ball, and the pickup leaves the board.
#pragma once

#include <cstdint>

#include "engine/core/component.h"

namespace brickvolley {

class ItemPlusBall : public engine::Component {
public:
    std::int32_t stt = 0;

    void OnEnable() override { active = false; }
    void OnTriggerEnter2D(engine::Collider2D& other) override;

private:
    bool active = false;
};

}  // namespace brickvolley

// The rotator: a ball that enters it is thrown off upward (the ball does the
// throw); the rotator leaves the board at the end of a turn in which it was used.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace brickvolley {

class ItemXoay : public engine::Component {
public:
    std::int32_t stt = 0;

    void EndTurn();
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    bool used() const { return active; }

private:
    bool active = false;
    engine::EventToken endTurnToken_ = 0;
};

}  // namespace brickvolley

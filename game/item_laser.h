// A laser: each ball that enters it fires beams along its row and/or column
// that take one off every brick they cross; it leaves the board at the end of
// a turn in which it fired.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {
class Animator;
}

namespace brickvolley {

class ItemLaser : public engine::Component {
public:
    engine::Animator* anim = nullptr;
    bool horizontal = false;
    bool vertical = false;
    bool cross = false;
    std::int32_t stt = 0;

    void LaserHorizontal();
    void LaserVertical();
    void EndTurn();

    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    bool fired() const { return active; }

private:
    bool active = false;
    engine::EventToken endTurnToken_ = 0;
};

}  // namespace brickvolley

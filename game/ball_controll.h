// A ball of the volley: launched in the aimed direction, bounced by the
// physics, landed on the floor, slid to the landing point and counted home.
// The last ball home ends the turn.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"

namespace engine {
class CircleCollider2D;
class Rigidbody2D;
}  // namespace engine

namespace brickvolley {

class BallControll : public engine::Component {
public:
    engine::Rigidbody2D* rgb = nullptr;
    /// Launch speed in units per second.
    float force = 15.0f;
    engine::CircleCollider2D* circleBox = nullptr;
    /// The inside of the walls. A ball found outside it (it cannot happen through the
    /// physics, but a ball must never be lost) lands at once, as if it had reached the floor.
    engine::Vec2 fieldMin{-1e6f, -1e6f};
    engine::Vec2 fieldMax{1e6f, 1e6f};

    /// Raised when a turn ends through the balls; special items listen.
    static engine::Event<>& eventEndTurn() { return eventEndTurn_; }
    static inline engine::Vec2 direction{};
    static inline std::int32_t ballEnd = 0;
    static inline std::int32_t ballEndShow = 0;
    static inline engine::Vec2 posEnd{};
    static inline std::int32_t duplicate = 1;

    void OnEnable() override;
    void OnDisable() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void FixedUpdate() override;

    void IncreaVelocity();
    void BallComeBack();
    engine::Routine MoveEnd();
    static engine::Routine CheckEndTurn();

    /// The stall guard's correction of a velocity (every fifth collision).
    static engine::Vec2 StallGuard(engine::Vec2 velocity);
    bool travelling() const { return end; }

private:
    void Land();
    static inline engine::Event<> eventEndTurn_;
    bool end = false;
    std::int32_t touch = 0;
    engine::EventToken x2Token_ = 0;
    engine::EventToken comeBackToken_ = 0;
};

}  // namespace brickvolley

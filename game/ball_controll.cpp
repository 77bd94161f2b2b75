#include "game/ball_controll.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics2d.h"
#include "game/game_controll.h"
#include "game/game_layers.h"

namespace brickvolley {

void BallControll::OnEnable() {
    end = false;
    if (circleBox != nullptr) circleBox->SetEnabled(true);
    touch = 0;
    if (rgb != nullptr) {
        rgb->WakeUp();
        rgb->SetVelocity(direction * force * static_cast<float>(duplicate));
    }
    x2Token_ = GameControll::eventX2.Add([this] { IncreaVelocity(); });
    comeBackToken_ = GameControll::eventBallComeBack.Add([this] { BallComeBack(); });
}

void BallControll::OnDisable() {
    GameControll::eventX2.Remove(x2Token_);
    GameControll::eventBallComeBack.Remove(comeBackToken_);
    x2Token_ = comeBackToken_ = 0;
}

engine::Vec2 BallControll::StallGuard(engine::Vec2 velocity) {
    const float vx = velocity.x;
    const float vy = velocity.y;
    engine::Vec2 result = velocity;
    // Each assignment replaces the whole velocity from the values read first,
    // so when both parts are small the last vertical one wins.
    if (vx >= 0.0f && vx < 0.5f) result = {1.0f, vy};
    if (vx > -0.5f && vx <= 0.0f) result = {-1.0f, vy};
    if (vy >= 0.0f && vy < 0.5f) result = {vx, 1.0f};
    if (vy > -0.5f && vy <= 0.0f) result = {vx, -1.0f};
    return result;
}

void BallControll::OnCollisionEnter2D(const engine::Collision2D& collision) {
    touch += 1;
    if (touch % 5 == 0 && rgb != nullptr) rgb->SetVelocity(StallGuard(rgb->velocity()));
    if (collision.gameObject == nullptr || collision.gameObject->tag() != layers::kTagBottom) return;
    Land();
}

void BallControll::FixedUpdate() {
    if (end) return;
    // Some slack: a ball pressed against a wall is still inside.
    constexpr float slack = 0.5f;
    const engine::Vec3 position = transform().position();
    if (position.x >= fieldMin.x - slack && position.x <= fieldMax.x + slack && position.y >= fieldMin.y - slack &&
        position.y <= fieldMax.y + slack) {
        return;
    }
    const float radius = circleBox != nullptr ? circleBox->radius() : 0.0f;
    transform().SetPosition({std::clamp(position.x, fieldMin.x + radius, fieldMax.x - radius), fieldMin.y, 0.0f});
    Land();
}

void BallControll::Land() {
    if (rgb != nullptr) rgb->Sleep();
    if (ballEnd != 0) {
        end = true;
        StartRoutine(MoveEnd());
        return;
    }
    ballEnd = 1;
    ballEndShow += 1;
    GameControll* controller = GameControll::instane.get();
    if (controller != nullptr) controller->SetTextBall();
    posEnd = {transform().position().x, -5.445f};
    if (controller != nullptr) controller->SetPosBallFirst(posEnd);
    // The first ball home is also the last one of a volley of one: it ends the turn like any last ball.
    if (controller != nullptr && ballEnd == controller->ballShooted && !controller->shotBall) {
        duplicate = 1;
        controller->EndTurn();
        if (eventEndTurn_.HasListeners()) eventEndTurn_.Raise();
    }
    gameObject().SetActive(false);
}

void BallControll::OnTriggerEnter2D(engine::Collider2D& other) {
    if (other.gameObject().layer() != layers::kRotator || rgb == nullptr) return;
    rgb->SetVelocity({0.0f, 0.0f});
    const int draw = engine::Random::Range(0, 5);
    if (draw <= 2) {
        rgb->SetVelocity({engine::Random::Range(-35.0f, -25.0f), engine::Random::Range(25.0f, 35.0f)});
    } else {
        rgb->SetVelocity({engine::Random::Range(25.0f, 35.0f), engine::Random::Range(25.0f, 35.0f)});
    }
}

engine::Routine BallControll::MoveEnd() {
    while (end) {
        const engine::Vec2 position = engine::MoveTowards(transform().position().xy(), posEnd,
                                                          20.0f * engine::Time::deltaTime());
        transform().SetPosition({position.x, position.y, 0.0f});
        if (position == posEnd) {
            ballEndShow += 1;
            ballEnd += 1;
            GameControll* controller = GameControll::instane.get();
            if (controller != nullptr) controller->SetTextBall();
            if (controller != nullptr && ballEnd == controller->ballShooted && !controller->shotBall) {
                duplicate = 1;
                controller->EndTurn();
                if (eventEndTurn_.HasListeners()) eventEndTurn_.Raise();
            }
            gameObject().SetActive(false);
        }
        co_await engine::NextFrame();
    }
}

void BallControll::IncreaVelocity() {
    if (rgb != nullptr) rgb->SetVelocity(rgb->velocity() * 2.0f);
}

void BallControll::BallComeBack() {
    if (circleBox != nullptr) circleBox->SetEnabled(false);
    if (rgb != nullptr) rgb->Sleep();
    end = true;
    GameControll* controller = GameControll::instane.get();
    const std::int32_t shot = controller != nullptr ? controller->ballShooted : 0;
    ballEndShow = GameControll::totalBall - shot + ballEnd;
    // No ball home yet: the launch point stays where it was. Every recalled ball is counted once, when it
    // arrives, so none is counted here; counting one here too showed one ball more than the volley had.
    if (ballEnd == 0 && controller != nullptr) controller->SetPosBallFirst(posEnd);
    if (gameObject().activeInHierarchy()) StartRoutine(MoveEnd());
}

engine::Routine BallControll::CheckEndTurn() {
    // "At least" rather than "equal": a recalled ball that arrives at once can
    // push the count past the number released before the first test, and the
    // come-back button must always end the turn.
    co_await engine::WaitUntil([] {
        GameControll* controller = GameControll::instane.get();
        return controller == nullptr || ballEnd >= controller->ballShooted;
    });
    co_await engine::NextFrame();
    GameControll* controller = GameControll::instane.get();
    if (controller != nullptr && !controller->ballEnd) {
        controller->EndTurn();
        if (eventEndTurn_.HasListeners()) eventEndTurn_.Raise();
    }
}

}  // namespace brickvolley

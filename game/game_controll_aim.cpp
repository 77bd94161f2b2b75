// Aiming and releasing the volley: the touch aim, the slider aim, the aim
// line with its rebound and ghost ball, the release routine and the speed-up.
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/gfx/line_renderer.h"
#include "engine/gfx/text_mesh.h"
#include "engine/input/input.h"
#include "engine/ui/slider.h"
#include "game/ball_controll.h"
#include "game/game_controll.h"
#include "game/game_layers.h"
#include "game/object_pooler_manager.h"
#include "game/replay_recorder.h"

namespace brickvolley {
namespace {

// Both aims work the same way: a press, allowed while `endTurn` is set, turns the input into
// `direction`, casts a ray into `pointDim` and draws the line from the two. `down` marks a touch
// aim in progress and `shootBySlider` a slider aim; later moves and releases do nothing without
// their flag. Either release ends in `ShootVolley`, which resets the volley's counters and starts
// two routines, one releasing the balls and one timing the speed-up.
constexpr float kAimRayLength = 50.0f;
// Bit 16 is the layer `kAimStop`, so the aim ray passes through bricks and items.
constexpr std::uint32_t kAimRayMask = 1u << 16;
// A height slightly above the launch line at -5.445. It is compared with the pointer on a press,
// but with the ray's hit point on a drag.
constexpr float kLowestAim = -4.8f;

void SetActive(engine::GameObject* object, bool active) {
    if (object != nullptr) object->SetActive(active);
}

void SetLinesActive(engine::LineRenderer* first, engine::LineRenderer* second, bool active) {
    if (first != nullptr) first->gameObject().SetActive(active);
    if (second != nullptr) second->gameObject().SetActive(active);
}

}  // namespace

// Maps 0..1 to a fan that is symmetric about straight up: 0 gives (-1, 0.1), 0.5 gives (0, 1) and
// 1 gives (1, 0.1). Within that range y never falls below 0.1, so a slider shot cannot go level or
// downward.
engine::Vec2 GameControll::SliderDirection(float value) {
    return {2.0f * value - 1.0f, (36.0f * value - 36.0f * value * value + 1.0f) / 10.0f};
}

engine::RaycastHit2D GameControll::CastAimRay(engine::Vec2 aimDirection) const {
    return engine::Physics2D::Raycast(posBallFirst, aimDirection, kAimRayLength, kAimRayMask);
}

// Steps 2 and 3 of drawing the aim, after the ray was cast into pointDim.
void GameControll::DrawAim(engine::Vec2 aimDirection, float reboundLength, bool showGhost) {
    // Only the far end of the first line is set here; the press handlers must have put its point 0
    // at the launch point.
    if (pointDim) {
        const engine::Vec2 hit = pointDim.point;
        if (ballDim != nullptr) {
            if (showGhost) ballDim->SetActive(true);
            ballDim->transform().SetPosition({hit.x, hit.y, 0.0f});
        }
        if (aimLine1 != nullptr) aimLine1->SetPosition(1, {hit.x, hit.y, 0.0f});
        // Normalizing makes the second line's length depend on `reboundLength` alone. A path of
        // (3, 4) onto a normal of (-1, 0) reflects to (-3, 4), becomes (-0.6, 0.8), and with
        // length 2 ends (-1.2, 1.6) from the hit.
        const engine::Vec2 rebound = engine::Reflect(hit - posBallFirst, pointDim.normal).Normalized();
        if (aimLine2 != nullptr) {
            aimLine2->SetPosition(0, {hit.x, hit.y, 0.0f});
            const engine::Vec2 end = hit + rebound * reboundLength;
            aimLine2->SetPosition(1, {end.x, end.y, 0.0f});
        }
    } else if (aimLine1 != nullptr) {
        const engine::Vec2 end = posBallFirst + aimDirection * kAimRayLength;
        aimLine1->SetPosition(1, {end.x, end.y, 0.0f});
    }
}

// `CalculateScore` raises `baseScore` by 10 per brick, so without this reset a new volley would
// continue from the last one's value.
void GameControll::ShowBallAtLaunchForAim() {
    ShowBallAtLaunch();
    baseScore = 10;  // the first brick of the coming volley is worth 10
}

// ---- touch aim -----------------------------------------------------------------

void GameControll::PointerDown() {
    // `ShootVolley` clears `endTurn`, and it returns only when the board has come to rest, so no
    // aim starts while balls fly or the board moves.
    if (!endTurn) return;
    const engine::Vec2 pointer = engine::Input::PointerWorldPosition();
    if (!ReplayRecorder::Accept(ReplayEventKind::PointerDown, pointer.x, pointer.y)) return;
    SetActive(tutorial, false);
    // A press at or below this height leaves `down` unset, so the drag and release that follow do
    // nothing.
    if (pointer.y > kLowestAim) {
        direction = (pointer - posBallFirst).Normalized();
        pointDim = CastAimRay(direction);
        SetLinesActive(aimLine1, aimLine2, true);
        if (aimLine1 != nullptr) aimLine1->SetPosition(0, {posBallFirst.x, posBallFirst.y, 0.0f});
        DrawAim(direction, 2.0f, true);
        down = true;
    }
    ShowBallAtLaunchForAim();
}

void GameControll::PointerDrag() {
    if (!down) return;
    const engine::Vec2 pointer = engine::Input::PointerWorldPosition();
    if (!ReplayRecorder::Accept(ReplayEventKind::PointerDrag, pointer.x, pointer.y)) return;
    const engine::Vec2 toward = (pointer - posBallFirst).Normalized();
    // This is the hit of the previous event, so a new direction is taken before its own hit height
    // is known. A miss counts as 0, which passes the test.
    const float lastHitY = pointDim ? pointDim.point.y : 0.0f;
    if (lastHitY > kLowestAim) {
        direction = toward;
        pointDim = CastAimRay(direction);
        DrawAim(direction, 2.0f, true);
    } else {
        // Low aim: keep the last good direction until a wall ray hits above the line again.
        pointDim = engine::Physics2D::Raycast(posBallFirst, toward, kAimRayLength, layerWall);
    }
}

void GameControll::PointerUp() {
    if (!down) return;
    if (!ReplayRecorder::Accept(ReplayEventKind::PointerUp)) return;
    down = false;
    ShootVolley();
}

void GameControll::PointerExit() {
    if (!ReplayRecorder::Accept(ReplayEventKind::PointerExit)) return;
    // With the flag gone, a release after leaving the area fires nothing.
    down = false;
    SetActive(ballDim, false);
    SetLinesActive(aimLine1, aimLine2, false);
}

void GameControll::CancelAim() {
    if (!down && !shootBySlider) return;
    down = false;
    shootBySlider = false;
    SetActive(ballDim, false);
    SetLinesActive(aimLine1, aimLine2, false);
}

// ---- slider aim ------------------------------------------------------------------

void GameControll::OnPointerDown() {
    if (!endTurn) return;
    // Without a slider the value falls back to 0.5, which aims straight up.
    if (!ReplayRecorder::Accept(ReplayEventKind::SliderDown, slider != nullptr ? slider->value() : 0.5f)) return;
    SetActive(tutorial, false);
    SetLinesActive(aimLine1, aimLine2, true);
    direction = SliderDirection(slider != nullptr ? slider->value() : 0.5f);
    pointDim = CastAimRay(direction);
    if (aimLine1 != nullptr) aimLine1->SetPosition(0, {posBallFirst.x, posBallFirst.y, 0.0f});
    DrawAim(direction, 1.0f, true);
    shootBySlider = true;
    ShowBallAtLaunchForAim();
    if (phyMaterial) phyMaterial->bounciness = 1.0f;
}

void GameControll::ShootBallBySlider() {
    // Drops value changes that come outside a press, as could happen when `EndTurn` sets the
    // slider back to 0.5.
    if (!shootBySlider) return;
    if (!ReplayRecorder::Accept(ReplayEventKind::SliderValue, slider != nullptr ? slider->value() : 0.5f)) return;
    if (aimLine1 != nullptr) aimLine1->gameObject().SetActive(true);
    direction = SliderDirection(slider != nullptr ? slider->value() : 0.5f);
    pointDim = CastAimRay(direction);
    DrawAim(direction, 1.0f, false);
}

void GameControll::OnPointerUp() {
    if (!shootBySlider) return;
    if (!ReplayRecorder::Accept(ReplayEventKind::SliderUp, slider != nullptr ? slider->value() : 0.5f)) return;
    shootBySlider = false;
    ShootVolley();
}

// ---- the shot --------------------------------------------------------------------

void GameControll::ShootVolley() {
    ReplayRecorder::VolleyFired();
    SetLinesActive(aimLine1, aimLine2, false);
    endTurn = false;
    SetActive(groupBallComeBack, true);
    SetActive(groupShootBall, false);
    if (txtSllBallStart != nullptr) txtSllBallStart->gameObject().SetActive(false);
    SetActive(dangreous, false);
    StartRoutine(Duplicated(3.0f));
    // `SetPosBallFirst` can move `posBallFirst` while balls are still leaving; the copy keeps the
    // whole volley starting from one point.
    posSpawnBall = posBallFirst;
    // The volley's size is fixed here, so a later change of `totalBall` counts from the next
    // volley.
    totalBallNow = totalBall;
    previousTime = engine::Time::time();
    SetActive(ballDim, false);
    ballEnd = false;
    ballShooted = 0;
    BallControll::ballEnd = 0;
    BallControll::ballEndShow = 0;
    // Must be set before the routine starts, because `ShootBall` loops only while it is true. A
    // recall or a continue clears it to stop the release early.
    shotBall = true;
    StartRoutine(ShootBall());
}

engine::Routine GameControll::ShootBall() {
    while (shotBall) {
        if (ballShooted < totalBallNow) {
            // At most one ball leaves per fixed step, and the first also waits out the gap. With
            // steps of 0.03 s, for instance, a ball leaves every third step.
            if (engine::Time::time() - previousTime > 0.08f) {
                if (ObjectPoolerManager* pools = ObjectPoolerManager::Instance(); pools && pools->ballPooler) {
                    engine::GameObject& ball = pools->ballPooler->GetPooledObject();
                    ball.transform().SetPosition({posSpawnBall.x, posSpawnBall.y, 0.0f});
                    // Set before activation, so anything that runs as the ball switches on already
                    // sees this volley's direction.
                    BallControll::direction = direction;
                    ball.SetActive(true);
                }
                // Counted even when there is no pool, so the loop still reaches its end.
                ballShooted += 1;
                previousTime = engine::Time::time();
            }
            if (ballShooted == totalBallNow) {
                shotBall = false;
                SetActive(ballImageStart, false);
            }
        }
        co_await engine::NextFixedStep();
    }
}

// ---- speeding up the volley ---------------------------------------------------------

engine::Routine GameControll::Duplicated(float time) {
    co_await engine::WaitSeconds(time);
    // The turn may have ended during the wait, so the flag is tested after it.
    if (ballEnd) co_return;
    // With ten or more balls out, the test repeats every second; with fewer, the speed-up follows
    // 3 s later. The earliest change to 2 is thus about 6 s after the shot, and to 4 about 11 s.
    if (engine::SceneManager::CountActiveWithTag(layers::kTagBall) >= 10) {
        StartRoutine(Duplicated(1.0f));
    } else {
        StartRoutine(DuplicatedReally(3.0f));
    }
}

engine::Routine GameControll::DuplicatedReally(float time) {
    co_await engine::WaitSeconds(time);
    if (ballEnd) co_return;
    eventX2.Raise();
    SetActive(x2, true);
    BallControll::duplicate = 2;
    StartRoutine(Duplicated2(5.0f));
}

engine::Routine GameControll::Duplicated2(float time) {
    co_await engine::WaitSeconds(time);
    if (ballEnd) co_return;
    if (engine::SceneManager::CountActiveWithTag(layers::kTagBall) >= 5) {
        StartRoutine(Duplicated2(1.0f));
    } else {
        eventX2.Raise();
        SetActive(x2, true);
        // Replaces the 2 rather than multiplying it, and starts no further routine, so the chain
        // ends here.
        BallControll::duplicate = 4;
    }
}

// ---- ball counts at the launch points -------------------------------------------------

void GameControll::SetPosBallFirst(engine::Vec2 pos) {
    // The next aim and volley start from here; one already under way keeps `posSpawnBall`.
    posBallFirst = pos;
    if (ballImageEnd != nullptr) {
        ballImageEnd->transform().SetPosition({pos.x, pos.y, 0.0f});
        ballImageEnd->SetActive(true);
    }
}

void GameControll::SetTextBall() {
    if (txtSllBallEnd != nullptr) txtSllBallEnd->text = "x" + std::to_string(BallControll::ballEndShow);
}

}  // namespace brickvolley

/*
 * Fires beams when a ball enters the laser and retires the laser at the end of that turn.
 * OnTriggerEnter2D marks it active and takes beams from the shared pools; EndTurn, reached through
 * BallControll's end-of-turn event, clears the code cell and deactivates the object. OnEnable and
 * OnDisable must stay paired, because the registered callback captures this object.
 */
#include "game/item_laser.h"

#include "engine/core/game_object.h"
#include "engine/gfx/animator.h"
#include "engine/physics/physics2d.h"
#include "game/ball_controll.h"
#include "game/control_sound.h"
#include "game/game_controll.h"
#include "game/game_layers.h"
#include "game/object_pooler_manager.h"

namespace brickvolley {
namespace {

void Fire(ObjectPooler* pool, engine::Vec3 position) {
    if (pool == nullptr) return;
    engine::GameObject& beam = pool->GetPooledObject();
    beam.transform().SetPosition(position);
    beam.SetActive(true);
}

}  // namespace

void ItemLaser::OnEnable() {
    active = false;
    endTurnToken_ = BallControll::eventEndTurn().Add([this] { EndTurn(); });
}

void ItemLaser::OnDisable() {
    BallControll::eventEndTurn().Remove(endTurnToken_);
    endTurnToken_ = 0;
}

void ItemLaser::OnTriggerEnter2D(engine::Collider2D& other) {
    const int layer = other.gameObject().layer();
    if (layer == layers::kBall) {
        // A mark for EndTurn, not a guard: every further ball that enters fires the beams again.
        active = true;
        if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundLazer();
        if (anim != nullptr) anim->Play("lazerCross");
        if (horizontal) LaserHorizontal();
        if (vertical) LaserVertical();
        if (cross) {
            LaserHorizontal();
            LaserVertical();
        }
    }
    if (layer == layers::kRemover) gameObject().SetActive(false);
}

void ItemLaser::LaserHorizontal() {
    if (ObjectPoolerManager* pools = ObjectPoolerManager::Instance()) {
        Fire(pools->effectLazerHorizontalPooler, {0.0f, transform().position().y, 0.0f});
    }
}

void ItemLaser::LaserVertical() {
    if (ObjectPoolerManager* pools = ObjectPoolerManager::Instance()) {
        Fire(pools->effectLazerVerticalPooler, {transform().position().x, 0.59f, 0.0f});
    }
}

void ItemLaser::EndTurn() {
    // A laser that no ball entered keeps its cell and stays for the next turn.
    if (!active) return;
    auto& keys = *GameControll::keysDim;
    if (stt >= 0 && static_cast<std::size_t>(stt) < keys.size()) keys[static_cast<std::size_t>(stt)] = 0;
    gameObject().SetActive(false);
}

}  // namespace brickvolley

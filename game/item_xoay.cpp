/*
 * Marks the rotator as used when a ball enters it and, at the end of that turn, clears its code
 * cell and deactivates it; the end-of-turn callback is registered in OnEnable and removed in
 * OnDisable.
 */
#include "game/item_xoay.h"

#include "engine/core/game_object.h"
#include "engine/physics/physics2d.h"
#include "game/ball_controll.h"
#include "game/game_controll.h"
#include "game/game_layers.h"

namespace brickvolley {

void ItemXoay::OnEnable() {
    active = false;
    endTurnToken_ = BallControll::eventEndTurn().Add([this] { EndTurn(); });
}

void ItemXoay::OnDisable() {
    BallControll::eventEndTurn().Remove(endTurnToken_);
    endTurnToken_ = 0;
}

void ItemXoay::OnTriggerEnter2D(engine::Collider2D& other) {
    const int layer = other.gameObject().layer();
    if (layer == layers::kRemover) {
        gameObject().SetActive(false);
        return;
    }
    if (layer == layers::kBall) active = true;
}

void ItemXoay::EndTurn() {
    // An untouched rotator stays on the board with its cell intact.
    if (!active) return;
    auto& keys = *GameControll::keysDim;
    if (stt >= 0 && static_cast<std::size_t>(stt) < keys.size()) keys[static_cast<std::size_t>(stt)] = 0;
    gameObject().SetActive(false);
}

}  // namespace brickvolley

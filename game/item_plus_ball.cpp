/*
 * Gives the player one more ball when the first ball enters the pickup: it clears the pickup's
 * code cell, raises the shared ball counts, shows a pooled effect and deactivates the object,
 * which OnEnable arms again for its next use.
 */
#include "game/item_plus_ball.h"

#include "engine/core/game_object.h"
#include "engine/physics/physics2d.h"
#include "game/ball_controll.h"
#include "game/control_sound.h"
#include "game/game_controll.h"
#include "game/game_layers.h"
#include "game/object_pooler_manager.h"

namespace brickvolley {

void ItemPlusBall::OnTriggerEnter2D(engine::Collider2D& other) {
    const int layer = other.gameObject().layer();
    // `active` guards against two balls collecting it in the same physics step.
    if (!active && layer == layers::kBall) {
        auto& keys = *GameControll::keysDim;
        // An index outside the list leaves the codes untouched, but the ball is still granted.
        if (stt >= 0 && static_cast<std::size_t>(stt) < keys.size()) keys[static_cast<std::size_t>(stt)] = 0;
        GameControll::totalBall += 1;
        BallControll::ballEndShow += 1;
        if (ObjectPoolerManager* pools = ObjectPoolerManager::Instance(); pools && pools->effectPlusBallPooler) {
            engine::GameObject& effect = pools->effectPlusBallPooler->GetPooledObject();
            effect.transform().SetPosition(transform().position());
            effect.SetActive(true);
        }
        active = true;
        if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundPlusBall();
        gameObject().SetActive(false);
    }
    if (layer == layers::kRemover) gameObject().SetActive(false);
}

}  // namespace brickvolley

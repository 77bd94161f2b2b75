/*
 * Answers each trigger entry without looking at what entered, and passes over a missing animation
 * object or sound player.
 */
#include "game/dangreous.h"

#include "engine/core/game_object.h"
#include "game/control_sound.h"

namespace brickvolley {

void Dangreous::OnTriggerEnter2D(engine::Collider2D& /*other*/) {
    if (showAnim != nullptr) showAnim->SetActive(true);
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundWarning();
}

}  // namespace brickvolley

/*
 * Each enable starts the animation and a two-second wait, after which the object is deactivated
 * and can be shown again.
 */
#include "game/effect_start.h"

#include "engine/core/game_object.h"
#include "engine/gfx/animator.h"

namespace brickvolley {

void EffectStart::OnEnable() {
    StartRoutine(SwitchOff());
    if (skeletonAnimation != nullptr) skeletonAnimation->Play(anim);
}

engine::Routine EffectStart::SwitchOff() {
    co_await engine::WaitSeconds(2.0f);
    gameObject().SetActive(false);
}

}  // namespace brickvolley

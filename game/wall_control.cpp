/*
 * Plays the wall's flicker clip on a collision, provided an animator is set.
 */
#include "game/wall_control.h"

#include "engine/gfx/animator.h"

namespace brickvolley {

void WallControl::OnCollisionEnter2D(const engine::Collision2D& /*collision*/) {
    if (anim != nullptr) anim->Play("wallFlicker");
}

}  // namespace brickvolley

/*
 * A one-second coroutine, started on each enable, that ends by deactivating its object.
 */
#include "game/broken_control.h"

#include "engine/core/game_object.h"

namespace brickvolley {

engine::Routine BrokenControl::SwitchOff() {
    co_await engine::WaitSeconds(1.0f);
    gameObject().SetActive(false);
}

}  // namespace brickvolley

/*
 * Waits out the area's seconds in a coroutine, then deactivates its object.
 */
#include "game/short_lived_area.h"

#include "engine/core/game_object.h"

namespace brickvolley {

engine::Routine ShortLivedArea::SwitchOff() {
    co_await engine::WaitSeconds(seconds);
    gameObject().SetActive(false);
}

}  // namespace brickvolley

#include "game/data_string.h"

#include <string>

#include "engine/core/log.h"
#include "engine/store/preferences.h"

namespace brickvolley {

std::int32_t DataString::LevelUnlocked() {
    const std::int32_t stored = engine::Preferences::GetInt(levelUnlock, 1);
    if (engine::Preferences::HasKey(levelUnlock) && engine::Preferences::GetInt(levelUnlock, 0) != stored) {
        // Another type under the key: GetInt answered the fallback. Level 1 stays playable either way.
        engine::log::Warn(std::string("\"") + levelUnlock + "\" is not stored as a whole number; reading it as 1");
    }
    return stored < 1 ? 1 : stored;
}

}  // namespace brickvolley

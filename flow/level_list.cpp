#include "flow/level_list.h"

#include "engine/store/preferences.h"
#include "game/data_string.h"

namespace brickvolley {

void LevelList::MoveLevelPlaying() {
    const std::int32_t unlocked = DataString::LevelUnlocked();
    // Integer division: levels 1 to 4 ask for a row above the first, which the list pulls back.
    SetScrollPosition(rowHeight * static_cast<float>(unlocked / 5 - 1));
}

}  // namespace brickvolley

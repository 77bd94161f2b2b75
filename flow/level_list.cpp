#include "flow/level_list.h"

#include "engine/store/preferences.h"
#include "game/data_string.h"
#include "game/game_controll.h"

namespace brickvolley {

void LevelList::MoveLevelPlaying() {
    // Back from a level, the list stands where the player left it, an older level too; at the app's start,
    // when nothing has been played yet, at the newest open level.
    const std::int32_t played = GameControll::levelPlaying;
    const std::int32_t shown = played > 0 ? played : DataString::LevelUnlocked();
    // Integer division: levels 1 to 4 ask for a row above the first, which the list pulls back.
    SetScrollPosition(rowHeight * static_cast<float>(shown / 5 - 1));
}

}  // namespace brickvolley

#include "flow/level_row.h"

#include "engine/core/game_object.h"
#include "flow/select_level.h"

namespace brickvolley {

std::int32_t LevelRow::LevelAt(int row, int button) {
    // Five a row whatever the number of buttons, so the snake always turns at 5.
    return row % 2 == 0 ? 5 * row + 1 + button : 5 * row + 5 - button;
}

void LevelRow::FillRow(int index) {
    for (std::size_t button = 0; button < selectLevel.size(); ++button) {
        SelectLevel* select = selectLevel[button];
        if (select == nullptr) continue;
        const std::int32_t level = LevelAt(index, static_cast<int>(button));
        select->SetData(level);
        select->gameObject().SetActive(lastLevel <= 0 || level <= lastLevel);
    }
}

}  // namespace brickvolley

// One row of the menu's level list: five level buttons numbered in a snake,
// left to right on even rows (1 to 5) and right to left on odd rows (10 to 6).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/recycling_list.h"

namespace brickvolley {

class SelectLevel;

class LevelRow : public engine::RecyclingRow {
public:
    /// The buttons, left to right.
    std::vector<SelectLevel*> selectLevel;
    /// The last level there is; buttons past it are hidden (0 hides none).
    std::int32_t lastLevel = 0;

    /// The level button `button` of row `row` shows (both counted from 0).
    static std::int32_t LevelAt(int row, int button);

    /// Shows row `index` of the list.
    void FillRow(int index) override;
};

}  // namespace brickvolley

// The path drawn along the snake of the level list: the bars between a row's
// buttons and the bend down to the next row, on the right after an even row
// and on the left after an odd one. Bars past the last level are hidden.
// It also paints the row's buttons in the row's colour.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/recycling_list.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

namespace brickvolley {

class LevelRowPath : public engine::RecyclingRow {
public:
    /// Between buttons k and k + 1, left to right.
    std::vector<engine::GameObject*> links;
    /// The bends down to the next row.
    engine::GameObject* bendRight = nullptr;
    engine::GameObject* bendLeft = nullptr;
    /// The last level there is (0: no end).
    std::int32_t lastLevel = 0;
    /// The buttons' faces and the colours rows take in turn.
    std::vector<engine::Image*> faces;
    std::vector<engine::Color> colors;

    void FillRow(int index) override;
};

}  // namespace brickvolley

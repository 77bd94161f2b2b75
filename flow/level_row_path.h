// The path drawn along the snake of the level list: the bars between a row's
// buttons and the bend down to the next row, on the right after an even row
// and on the left after an odd one. Bars past the last level are hidden.
// It also paints the row's buttons in the row's colour.
//
// A bend joins two rows, and the list draws its row objects in no particular
// order, so each row draws only the halves of bends inside its own band: down
// from its own end button to its lower edge, and from its upper edge to the
// button where the bend from the row above arrives. Each row draws its path
// before its buttons, so no bend lies over a button of either row.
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
    /// The halves of the bends down to the next row, from this row's end buttons to its lower edge.
    engine::GameObject* bendRight = nullptr;
    engine::GameObject* bendLeft = nullptr;
    /// The halves of the bends from the row above, from this row's upper edge to its end buttons.
    engine::GameObject* riseRight = nullptr;
    engine::GameObject* riseLeft = nullptr;
    /// The last level there is (0: no end).
    std::int32_t lastLevel = 0;
    /// The buttons' faces and the colours rows take in turn.
    std::vector<engine::Image*> faces;
    std::vector<engine::Color> colors;

    void FillRow(int index) override;
};

}  // namespace brickvolley

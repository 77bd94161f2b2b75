// The rows of the level still to come, drawn faintly above the top wall.
// At 9:16 the top bar covers that strip; a taller screen opens it, so the
// player sees more of the level's height, the next rows waiting to enter.
// They are only pictures: nothing there collides or counts. They move with
// the board as it steps, so the next row slides into the top row just as
// the real one takes its place.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class SpriteRenderer;
class TextMesh;
}  // namespace engine

namespace brickvolley {

class GameControll;

class ComingRows : public engine::Component {
public:
    /// One picture per cell, row by row from the next row to enter, nine a row, left to right as the
    /// board's cells go (cell 9·r + c stands at posSpawnItem[c]'s column).
    struct Cell {
        engine::SpriteRenderer* shape = nullptr;
        engine::TextMesh* number = nullptr;
    };
    std::vector<Cell> cells;
    /// The bricks' colours by number, as a brick takes them (number mod 8).
    std::vector<engine::Color> brickColors;
    engine::Color bombColor{};
    engine::Color itemColor{};
    /// How strongly the pictures show.
    float alpha = 0.4f;

    /// Rows shown now (those with at least one piece to come).
    int shownRows() const { return shownRows_; }

    void LateUpdate() override;

private:
    void Refill(const GameControll& game);
    // What the pictures were drawn for: the board's place, the first cell still to come, the level and the
    // top of the view.
    engine::Vec2 anchor_{};
    std::int32_t filledFrom_ = -1;
    std::int32_t level_ = -1;
    std::int32_t cells_ = -1;
    float top_ = 0.0f;
    int shownRows_ = 0;
};

}  // namespace brickvolley

#include "game/coming_rows.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>

#include "engine/core/game_object.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/gfx/text_mesh.h"
#include "game/game_controll.h"

namespace brickvolley {
namespace {

constexpr std::size_t kColumns = 9;
constexpr std::size_t kTopRow = 72;  // posSpawnItem's first cell of the board's top row

void Show(engine::Component* component, bool shown) {
    if (component != nullptr) component->gameObject().SetActive(shown);
}

engine::Shape ShapeOf(std::int32_t code) {
    switch (code) {
        case 3: return engine::Shape::TriangleBottomLeft;
        case 4: return engine::Shape::TriangleBottomRight;
        case 5: return engine::Shape::TriangleTopRight;  // 5 and 6 are crossed, as their pools are
        case 6: return engine::Shape::TriangleTopLeft;
        case 18:
        case 19:
        case 20:
        case 21:
        case 24: return engine::Shape::Circle;
        default: return engine::Shape::RoundedSquare;
    }
}

float VisibleTop() {
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return std::numeric_limits<float>::lowest();
    return camera->transform().position().y + camera->orthographicSize;
}

}  // namespace

void ComingRows::LateUpdate() {
    const GameControll* game = GameControll::instane.get();
    if (game == nullptr) return;
    const engine::GameObject* container = game->ObjectPooling.get();
    const engine::Vec2 board = container != nullptr ? container->transform().position().xy() : engine::Vec2{};
    const auto cellsInLevel = static_cast<std::int32_t>(game->keys->size());
    // The board at rest somewhere new (a restart, the next level, a resume) or a row that entered: draw again.
    // In between the pictures just ride along with the board.
    const bool moved = game->endTurn && !(board == anchor_);
    if (moved || game->loaded != filledFrom_ || GameControll::levelPlaying != level_ || cellsInLevel != cells_ ||
        VisibleTop() != top_) {
        anchor_ = board;
        filledFrom_ = game->loaded;
        level_ = GameControll::levelPlaying;
        cells_ = cellsInLevel;
        top_ = VisibleTop();
        // The cells are placed in the world with their parent back at the origin.
        transform().SetPosition({0.0f, 0.0f, 0.0f});
        Refill(*game);
    }
    const engine::Vec2 ride = board - anchor_;
    transform().SetPosition({ride.x, ride.y, 0.0f});
}

void ComingRows::Refill(const GameControll& game) {
    shownRows_ = 0;
    const std::vector<std::int32_t>& keys = *game.keys;
    const std::vector<std::int32_t>& values = *game.values;
    const bool laidOut = game.posSpawnItem.size() >= kTopRow + kColumns;
    for (std::size_t slot = 0; slot < cells.size(); ++slot) {
        const Cell& cell = cells[slot];
        const std::size_t row = slot / kColumns;
        const std::size_t column = slot % kColumns;
        const std::size_t index = static_cast<std::size_t>(std::max(game.loaded, 0)) + slot;
        engine::Vec2 at{};
        if (laidOut) at = game.posSpawnItem[kTopRow + column] + game.vectorUnit * static_cast<float>(row + 1);
        // Rows past the view's top edge are left out; so is everything past the level's end.
        const bool inView = laidOut && at.y - 0.5f < top_;
        const std::int32_t code = index < keys.size() ? keys[index] : 0;
        const bool brick = code >= 1 && code <= 10;
        const bool item = code == 18 || code == 19 || code == 20 || code == 21 || code == 24;
        const bool shown = inView && (brick || item);
        Show(cell.shape, shown);
        if (!shown || cell.shape == nullptr) continue;
        shownRows_ = std::max(shownRows_, static_cast<int>(row) + 1);
        cell.shape->gameObject().transform().SetPosition({at.x, at.y, 0.0f});
        cell.shape->sprite.shape = ShapeOf(code);
        cell.shape->size = item ? engine::Vec2{0.42f, 0.42f} : engine::Vec2{0.97f, 0.97f};
        const std::int32_t value = index < values.size() ? values[index] : 0;
        engine::Color color = itemColor;
        if (code >= 7 && code <= 10) {
            color = bombColor;
        } else if (brick && !brickColors.empty()) {
            const auto count = static_cast<std::int32_t>(brickColors.size());
            color = brickColors[static_cast<std::size_t>(((value % count) + count) % count)];
        }
        cell.shape->color = color.WithAlpha(alpha);
        if (cell.number != nullptr) {
            Show(cell.number, brick);
            // A code-2 brick carries twice its number, as on the board.
            const std::int64_t shownValue = code == 2 ? 2 * std::int64_t{value} : value;
            if (brick) {
                cell.number->text = std::to_string(shownValue);
                cell.number->color = cell.number->color.WithAlpha(alpha * 1.6f);
            }
        }
    }
}

}  // namespace brickvolley

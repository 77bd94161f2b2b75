// The picture of a whole level that `brickvolley levels render` draws: every
// row from the lowest up, made of the game's own pieces from its own pools,
// with the nine rows the board shows at the start framed, the danger line,
// the floor and the launch point below them, and the row numbers beside.
#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/gfx/text_mesh.h"
#include "game/game_controll.h"
#include "game/level_reader.h"
#include "game/object_pooler_manager.h"
#include "scenes/board_layout.h"
#include "scenes/scene_kit.h"
#include "scenes/scenes.h"

namespace brickvolley::scenes {
namespace {

using engine::GameObject;
using engine::Shape;
namespace palette = kit::palette;

constexpr int kBoardRows = 9;
constexpr float kLabelMargin = 1.1f;   // room for the row numbers left of the wall
constexpr float kRightMargin = 0.3f;
constexpr float kTitleRoom = 1.9f;
constexpr float kLegendRoom = 0.9f;
constexpr float kBoardWidth = layout::kWallInner * 2.0f;

int RowCount(const LevelPicture& picture) {
    return std::max(kBoardRows, static_cast<int>((picture.codes.size() + 8) / 9));
}

float RowY(int row) { return layout::kYstart + layout::kPitch * static_cast<float>(row); }

float TopOfLevel(const LevelPicture& picture) { return RowY(RowCount(picture) - 1) + 0.5f * layout::kPitch; }

GameObject& Bar(const char* name, engine::Vec2 center, engine::Vec2 size, engine::Color color, int order) {
    GameObject& bar = kit::Object(name, nullptr, center);
    kit::AddSprite(bar, Shape::Square, color, size, order);
    return bar;
}

}  // namespace

engine::Rect LevelPictureArea(const LevelPicture& picture) {
    const float left = -layout::kWallInner - kLabelMargin;
    const float bottom = layout::kFloorTop - kLegendRoom;
    const float top = TopOfLevel(picture) + kTitleRoom;
    return {left, bottom, layout::kWallInner + kRightMargin - left, top - bottom};
}

void BuildLevelPicture(const LevelPicture& picture) {
    BuildPersistentObjects();
    GameObject& cameraObject = kit::Object("Main Camera");
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.orthographicSize = layout::kCameraSize;  // the game's own scale: a cell is as large as in play
    camera.backgroundColor = palette::kBackground;

    const int rows = RowCount(picture);
    const float windowBottom = RowY(0) - 0.5f * layout::kPitch;
    const float windowTop = RowY(kBoardRows - 1) + 0.5f * layout::kPitch;
    const float levelTop = TopOfLevel(picture);
    const float floorY = layout::kFloorTop;

    // The rows still to come stand on a lighter ground than the board's nine.
    if (rows > kBoardRows) {
        Bar("RowsToCome", {0.0f, (windowTop + levelTop) * 0.5f}, {kBoardWidth, levelTop - windowTop},
            palette::kPanel, 1);
    }
    for (const float side : {-1.0f, 1.0f}) {
        Bar("Wall", {side * (layout::kWallInner + 0.06f), (floorY + levelTop) * 0.5f}, {0.12f, levelTop - floorY},
            palette::kWall, 2);
    }
    // The frame of the board at the start.
    const engine::Color frame = palette::kAccent;
    const float frameWidth = 0.07f;
    Bar("WindowTop", {0.0f, windowTop}, {kBoardWidth, frameWidth}, frame, 3);
    Bar("WindowBottom", {0.0f, windowBottom}, {kBoardWidth, frameWidth}, frame, 3);
    for (const float side : {-1.0f, 1.0f}) {
        Bar("WindowSide", {side * (layout::kWallInner - frameWidth * 0.5f), (windowTop + windowBottom) * 0.5f},
            {frameWidth, windowTop - windowBottom}, frame, 3);
    }
    Bar("DangerLine", {0.0f, layout::kDangerY}, {kBoardWidth, 0.04f}, palette::kDanger.WithAlpha(0.7f), 3);
    Bar("Floor", {0.0f, floorY}, {kBoardWidth + 0.24f, 0.04f}, palette::kWall, 3);
    GameObject& ball = kit::Object("Launch", nullptr, {0.0f, layout::kLaunchY});
    kit::AddSprite(ball, Shape::Circle, palette::kBall, {0.3f, 0.3f}, 20);
    kit::TextChild(ball, "Balls", "x" + (picture.balls > 0 ? std::to_string(picture.balls) : std::string("?")), 0.36f,
                   palette::kText, {0.0f, 0.42f}, 21);

    // Row numbers from 1 at the bottom; the board's nine in the frame's colour.
    GameObject& labels = kit::Object("RowNumbers");
    for (int row = 0; row < rows; ++row) {
        kit::TextChild(labels, "Row", std::to_string(row + 1), 0.3f, row < kBoardRows ? frame : palette::kTextDim,
                       {-layout::kWallInner - kLabelMargin * 0.5f, RowY(row)}, 5);
    }

    int bricks = 0;
    for (const std::int32_t code : picture.codes) bricks += LevelReader::IsBrick(code) ? 1 : 0;
    GameObject& title = kit::Object("Title", nullptr, {-kLabelMargin * 0.5f + kRightMargin * 0.5f, levelTop + 1.2f});
    kit::TextChild(title, "Level", "Level " + std::to_string(picture.level), 0.7f, palette::kText, {}, 5);
    kit::TextChild(title, "Facts",
                   std::to_string(rows) + " rows - " + std::to_string(bricks) + " bricks - " +
                       (picture.balls > 0 ? std::to_string(picture.balls) : std::string("?")) + " balls",
                   0.32f, palette::kTextDim, {0.0f, -0.62f}, 5);
    kit::TextChild(ball, "Legend", "framed: the nine rows on the board at the start", 0.26f, palette::kTextDim,
                   {0.0f, -0.62f}, 5);
}

void PlaceLevelPicturePieces(const LevelPicture& picture) {
    ObjectPoolerManager* pools = ObjectPoolerManager::Instance();
    if (pools == nullptr) return;
    for (std::size_t cell = 0; cell < picture.codes.size(); ++cell) {
        const std::int32_t code = picture.codes[cell];
        ObjectPooler* pool = pools->PoolForTileCode(code);
        if (pool == nullptr) continue;
        const int row = static_cast<int>(cell / 9);
        const int column = static_cast<int>(cell % 9);
        GameObject& piece = pool->GetPooledObject();
        piece.transform().SetPosition({layout::kXstart - layout::kPitch * static_cast<float>(column), RowY(row), 0.0f});
        const std::int32_t number = cell < picture.numbers.size() ? picture.numbers[cell] : 0;
        GameControll::SetUpPiece(piece, code, number, static_cast<std::int32_t>(cell));
        piece.SetActive(true);
    }
}

}  // namespace brickvolley::scenes

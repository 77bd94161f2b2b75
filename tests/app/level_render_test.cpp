// `brickvolley levels render`: the whole level, rows above the board's nine
// included, drawn with the game's pieces into a picture as tall as the level.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/level_render.h"
#include "engine/core/log.h"
#include "engine/gfx/camera.h"
#include "scenes/board_layout.h"
#include "scenes/scenes.h"

namespace {

namespace layout = brickvolley::layout;

// Writes a small level text into a folder of its own, has app::RenderLevel draw it to a PNG, then
// loads that PNG and compares its size and three pixels with places worked out from the board's
// layout constants. The fixture makes the folder and the ball count before a test and deletes them
// after it; the level text has to be on disk before the renderer is called. The second test feeds
// in a faulty level text and expects exit code 1 and no picture.
class LevelRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetQuiet(true);
        folder = std::filesystem::temp_directory_path() /
                 ("brickvolley-render-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was cut short can leave the folder behind, and an old level1.png in it would
        // spoil the check that no picture was made.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "ball_starting.txt") << "7\n";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

// Needs a surface of four bytes a pixel, hence the conversion to ARGB8888 before the first call.
// Rows lie pitch bytes apart, which can be more than four times the width. The mask drops alpha
// and leaves 0xRRGGBB.
Uint32 PixelAt(SDL_Surface* surface, int x, int y) {
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    return *reinterpret_cast<const Uint32*>(row + x * 4) & 0x00ffffff;
}

TEST_F(LevelRenderTest, EveryRowOfATallLevelIsDrawnWithTheGamesPieces) {
    // Twelve rows: a blue 9 in the lowest row's right-most cell, a red 8 in the top row's left-most cell.
    std::string codes;
    std::string numbers;
    // The text runs from the highest cell down to cell 0: cell 107 = 11 * 9 + 8 is written first,
    // cell 0 last and without a comma after it.
    for (int cell = 12 * 9 - 1; cell >= 0; --cell) {
        const bool low = cell == 0;
        const bool high = cell == 11 * 9 + 8;
        codes += std::string(low || high ? "1" : "0") + (cell ? "," : "");
        numbers += std::string(low ? "9" : high ? "8" : "0") + (cell ? "," : "");
    }
    std::ofstream(folder / "mapdata1.txt") << codes << "." << numbers;
    const std::filesystem::path picture = folder / "level1.png";
    std::ostringstream out;
    std::ostringstream errors;
    ASSERT_EQ(app::RenderLevel(1, picture, folder, out, errors), 0) << errors.str();
    // The picture is as tall as the level; the count is said in words too.
    EXPECT_NE(out.str().find("level 1: 12 rows (108 cells), the board shows 9"), std::string::npos) << out.str();

    SDL_Surface* loaded = IMG_Load(picture.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(image, nullptr);

    brickvolley::scenes::LevelPicture level;
    level.codes.assign(12 * 9, 0);
    const engine::Rect area = brickvolley::scenes::LevelPictureArea(level);
    // The camera size is half the height in view, so the frame's height spans twice that many
    // world units.
    const float pixelsPerUnit = engine::Camera::kFrameHeight / (layout::kCameraSize * 2.0f);
    EXPECT_EQ(image->w, static_cast<int>(std::lround(area.width * pixelsPerUnit)));
    EXPECT_EQ(image->h, static_cast<int>(std::lround(area.height * pixelsPerUnit)));
    // A point of each brick away from its number: the brick's own colour.
    const auto pixelOfCell = [&](int row, int column) {
        const float x = layout::kXstart - layout::kPitch * static_cast<float>(column) + 0.3f;
        const float y = layout::kYstart + layout::kPitch * static_cast<float>(row) + 0.3f;
        // World y grows upwards but picture rows grow downwards, so y is measured from the area's
        // top edge.
        return PixelAt(image, static_cast<int>((x - area.x) * pixelsPerUnit),
                       static_cast<int>((area.y + area.height - y) * pixelsPerUnit));
    };
    EXPECT_EQ(pixelOfCell(0, 0), 0x3a86ffu) << "the blue 9 of the lowest row";
    EXPECT_EQ(pixelOfCell(11, 8), 0xe63946u) << "the red 8 of the twelfth row, three rows above the board";
    EXPECT_NE(pixelOfCell(5, 4), 0x3a86ffu) << "an empty cell";
    SDL_FreeSurface(image);
}

TEST_F(LevelRenderTest, ALevelThatFailsTheCheckIsNotDrawn) {
    std::ofstream(folder / "mapdata1.txt") << "1,x.1,1";
    std::ostringstream out;
    std::ostringstream errors;
    EXPECT_EQ(app::RenderLevel(1, folder / "level1.png", folder, out, errors), 1);
    EXPECT_NE(errors.str().find("mapdata1.txt:1:3: \"x\" is not an integer"), std::string::npos) << errors.str();
    EXPECT_FALSE(std::filesystem::exists(folder / "level1.png"));
}

}  // namespace

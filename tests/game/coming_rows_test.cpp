// A screen taller than 9:16 shows more of the level's height: the rows still
// to come stand faintly above the top wall, in the room the taller screen
// opens between the wall and the top bar, while the launch line keeps its
// place over the controls. At 9:16 nothing of them shows.
#include "tests/game/game_fixture.h"

#include <map>
#include <string>

#include "engine/core/scene.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/draw_list.h"
#include "engine/gfx/screen.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/gfx/text_mesh.h"
#include "game/coming_rows.h"
#include "scenes/board_layout.h"

namespace {

using testing_support::GameTest;

constexpr float kTopBarPixels = 140.0f;  // the play scene's top bar, at the top of the frame
constexpr int kLevelRows = 16;           // nine on the board, seven to come

// Each row its own number, the lowest row 1, so a picture tells which row it stands for.
void TallLevel(const testing_support::LevelFolder& levels) {
    std::vector<std::string> codes;
    std::vector<std::string> numbers;
    for (int row = kLevelRows; row >= 1; --row) {
        codes.push_back(testing_support::Rows(1, "1")[0]);
        numbers.push_back(testing_support::Rows(1, std::to_string(row))[0]);
    }
    levels.Level(1, codes, numbers);
}

struct Seen {
    int openRows = 0;           // rows of pictures wholly between the top bar and the top wall
    std::string firstNumber;    // the number on the lowest row of pictures
    float launchFromBottom = 0.0f;
};

Seen Look() {
    const engine::Camera& camera = *engine::Camera::main();
    const float wall = engine::WorldToFramePixel(camera, {0.0f, brickvolley::layout::kTopWallInner}).y;
    std::map<int, int> cellsByRow;  // frame y of a row → pictures wholly in the open
    Seen seen;
    float lowest = -1.0f;
    const auto* coming = engine::SceneManager::FindObjectOfType<brickvolley::ComingRows>();
    for (const brickvolley::ComingRows::Cell& cell : coming->cells) {
        if (!cell.shape->gameObject().activeInHierarchy()) continue;
        const engine::Vec2 at = cell.shape->gameObject().transform().position().xy();
        const float top = engine::WorldToFramePixel(camera, {at.x, at.y + 0.5f}).y;
        const float bottom = engine::WorldToFramePixel(camera, {at.x, at.y - 0.5f}).y;
        if (bottom > lowest) {
            lowest = bottom;
            seen.firstNumber = cell.number->text;
        }
        // The lowest row's lower edge meets the wall's line.
        if (top >= kTopBarPixels && bottom <= wall + 5.0f) ++cellsByRow[static_cast<int>(top)];
    }
    for (const auto& [row, cells] : cellsByRow) seen.openRows += cells == 9 ? 1 : 0;
    seen.launchFromBottom =
        engine::Camera::FrameHeight() - engine::WorldToFramePixel(camera, {0.0f, brickvolley::layout::kLaunchY}).y;
    return seen;
}

TEST_F(GameTest, ATallerWindowShowsMoreOfTheLevelsHeight) {
    TallLevel(levels);
    const struct {
        int width, height;
        int atLeastRows, atMostRows;
    } cases[] = {
        {720, 1280, 0, 0},   // 9:16: the top bar covers the strip above the wall
        {450, 800, 0, 0},    // the default window, the same shape
        {450, 1000, 4, 4},   // 320 frame pixels more: four rows of the 1.03-unit pitch
        {400, 1000, 6, 6},   // taller still
    };
    float launch = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        brickvolley::scenes::StartFreshRun(1);
        engine::Screen::SetSize(c.width, c.height);
        Run("start 1\nframes 2\n");
        const Seen seen = Look();
        EXPECT_GE(seen.openRows, c.atLeastRows);
        EXPECT_LE(seen.openRows, c.atMostRows);
        // The row to enter next (the tenth from the bottom) stands lowest, just above the wall.
        EXPECT_EQ(seen.firstNumber, "10");
        if (launch == 0.0f) launch = seen.launchFromBottom;
        EXPECT_NEAR(seen.launchFromBottom, launch, 0.01f) << "the launch line stays over the controls";
    }
    engine::Screen::Reset();
}

TEST_F(GameTest, TheRowsToComeStepInWithTheBoard) {
    TallLevel(levels);
    engine::Screen::SetSize(450, 1000);
    // Level 1 keeps its first hint: a shot straight up breaks a brick of the lowest row and the board steps.
    Run("start 1\nwait 2.2\npress 0 3\nrelease\n");
    ASSERT_TRUE(FramesUntil([&] { return Game().loaded == 90; }, 60 * 30));
    Frames(2);
    EXPECT_EQ(Look().firstNumber, "11") << "row 10 entered the board; row 11 waits above the wall";
    EXPECT_GE(Look().openRows, 4);
    engine::Screen::Reset();
}

}  // namespace

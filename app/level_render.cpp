/*
 * Draws one level into a picture file without opening a window. The level text must pass the
 * reader first; its codes and numbers then fill a picture description, from which a scene is
 * built, loaded and given its pieces before an offscreen display saves it. The scene is reset on
 * both the drawn and the failed path.
 */
#include "app/level_render.h"

#include <SDL.h>

#include <ostream>

#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/gfx/display.h"
#include "game/level_reader.h"
#include "scenes/scenes.h"

namespace app {

int RenderLevel(int level, const std::filesystem::path& file, const std::filesystem::path& dataFolder,
                std::ostream& out, std::ostream& errors) {
    engine::Resources::SetDataFolder(dataFolder);
    const brickvolley::LevelTextVerdict verdict = brickvolley::LevelReader::ReadLevel(level);
    if (!verdict.ok()) {
        errors << verdict.ErrorText(20) << '\n';
        return 1;
    }
    brickvolley::scenes::LevelPicture picture;
    picture.level = level;
    picture.codes = verdict.codes;
    picture.numbers = verdict.numbers;
    const brickvolley::BallCountVerdict balls = brickvolley::LevelReader::ReadBallCounts();
    // The ball count is optional here: when the ball file has errors or no line for this level,
    // the picture keeps its default and is still drawn.
    if (balls.ok() && level >= 1 && static_cast<std::size_t>(level) <= balls.counts.size()) {
        picture.balls = balls.counts[static_cast<std::size_t>(level - 1)];
    }

    // Set before the display opens, since SDL picks its driver when video starts; the 1 replaces a
    // value already in the environment.
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    brickvolley::scenes::StartFreshRun(1);
    // The builder holds a reference to the local picture, so it must not run after this function
    // returns.
    engine::SceneManager::Register(brickvolley::scenes::kLevelPicture,
                                   [&picture] { brickvolley::scenes::BuildLevelPicture(picture); });
    engine::SceneManager::LoadSceneNow(brickvolley::scenes::kLevelPicture);
    brickvolley::scenes::PlaceLevelPicturePieces(picture);

    int code = 0;
    {
        std::unique_ptr<engine::Display> display = engine::Display::OpenOffscreen();
        if (display == nullptr) {
            errors << "cannot draw level " << level << ": no offscreen display could be opened\n";
            code = 1;
        } else if (const engine::ScreenshotResult drawn =
                       display->SaveWorldPicture(file, brickvolley::scenes::LevelPictureArea(picture));
                   !drawn) {
            errors << "cannot draw level " << level << " to " << file.string() << ": " << drawn.error << '\n';
            code = 1;
        }
    }
    engine::SceneManager::Reset(true);
    if (code == 0) {
        // The picture is as tall as the level, so its height alone does not tell a designer the count.
        const std::size_t cells = picture.codes.size();
        // For 85 cells this gives 93 / 9 = 10 rows, and the message adds that the top row holds 4;
        // with 90 cells that part is dropped.
        const std::size_t rows = (cells + 8) / 9;
        out << "level " << level << ": " << rows << (rows == 1 ? " row" : " rows") << " (" << cells << " cells";
        if (cells % 9 != 0) out << ", the top row holds " << cells % 9;
        out << "), the board shows 9; drawn to " << file.string() << '\n';
    }
    return code;
}

}  // namespace app

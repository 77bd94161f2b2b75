// The game's scenes, built in code: 0 boot, 1 play, 2 menu.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/rect_transform.h"

namespace brickvolley::scenes {

constexpr int kBoot = 0;
constexpr int kPlay = 1;
constexpr int kMenu = 2;

/// Registers every scene builder with the scene manager.
void RegisterScenes();
/// Creates what the boot scene keeps alive for the whole run (pools, sound, ads), once.
void BuildPersistentObjects();
/// Creates what every scene with a player in it has of its own for the ads: the remote settings
/// holder, the second video network's controller and the toasts.
void BuildSceneAds();

/// Forgets everything of an earlier run in this process (the engine's state and the game's static fields),
/// seeds the random generator and registers the scenes again. For tests and benchmarks.
void StartFreshRun(std::uint32_t seed = 1);

/// The scene the boot scene hands over to: the menu, or the play scene for a level opened straight away.
void SetBootHandOver(int sceneIndex);

void BuildBootScene();
void BuildPlayScene();
void BuildMenuScene();

/// A whole level to draw as one picture (`brickvolley levels render`); codes and numbers by cell index.
struct LevelPicture {
    int level = 0;
    int balls = 0;  ///< 0 when unknown
    std::vector<std::int32_t> codes;
    std::vector<std::int32_t> numbers;
};
/// Not one of the game's scenes: the index the level picture is built under.
constexpr int kLevelPicture = 100;
/// The camera, the frame of the board's nine rows, walls, danger line, launch point, row numbers, title.
void BuildLevelPicture(const LevelPicture& picture);
/// Every cell of the level from the game's pools; after the picture's scene stands (the pools exist then).
void PlaceLevelPicturePieces(const LevelPicture& picture);
/// The world area the picture covers.
engine::Rect LevelPictureArea(const LevelPicture& picture);

}  // namespace brickvolley::scenes

// The game's scenes, built in code: 0 boot, 1 play, 2 menu.
#pragma once

#include <cstdint>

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

void BuildBootScene();
void BuildPlayScene();
void BuildMenuScene();

}  // namespace brickvolley::scenes

// The game's scenes, built in code: 0 boot, 1 play, 2 menu.
#pragma once

namespace brickvolley::scenes {

constexpr int kBoot = 0;
constexpr int kPlay = 1;
constexpr int kMenu = 2;

/// Registers every scene builder with the scene manager.
void RegisterScenes();
/// Creates what the boot scene keeps alive for the whole run (pools, sound, ads), once.
void BuildPersistentObjects();

void BuildBootScene();
void BuildPlayScene();

}  // namespace brickvolley::scenes

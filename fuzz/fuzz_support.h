// What every fuzz target needs: a quiet headless engine, started fresh for
// each input so one input never leaks into the next.
#pragma once

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "scenes/scenes.h"

namespace fuzzing {

/// Once per process: no screen, no sound card, no log on stderr.
inline void InitialiseHeadless() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::log::SetQuiet(true);
}

/// Forgets the previous input's game and reads levels from `dataFolder`.
inline void StartInput(const std::filesystem::path& dataFolder) {
    brickvolley::scenes::StartFreshRun(1);
    engine::Resources::SetDataFolder(dataFolder);
    // The in-memory log would otherwise grow with every input.
    engine::log::Clear();
}

/// Drops the scenes the input built, persistent objects included.
inline void EndInput() { engine::SceneManager::Reset(true); }

}  // namespace fuzzing

// The little harness every benchmark scenario shares, declared in bench_support.h: a folder of level
// texts of the scenario's own, and the play scene started headless from it on a fresh engine.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/script_runner.h"
#include "bench_support.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/gfx/display.h"
#include "game/game_controll.h"
#include "scenes/scenes.h"

namespace bench {

std::filesystem::path WriteDataFolder(const std::string& name, const std::map<std::string, std::string>& files) {
    // The process id keeps two benchmark runs side by side out of each other's folders.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("brickvolley-bench-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const auto& [file, text] : files) std::ofstream(folder / (file + ".txt")) << text;
    return folder;
}

std::string LevelText(const std::vector<int>& codes, const std::vector<int>& numbers) {
    // Nine cells a line, as the shipped levels are laid out; the reader only cares about commas.
    const auto part = [](const std::vector<int>& cells) {
        std::ostringstream text;
        for (std::size_t index = 0; index < cells.size(); ++index) {
            if (index > 0) text << (index % 9 == 0 ? ",\n" : ",");
            text << cells[index];
        }
        return text.str();
    };
    return part(codes) + "\n.\n" + part(numbers) + "\n";
}

bool StartPlayScene(const std::filesystem::path& dataFolder) {
    // No window and no sound card: a benchmark measures the game, not a display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::log::SetQuiet(true);
    brickvolley::scenes::StartFreshRun(1);
    engine::Resources::SetDataFolder(dataFolder);
    std::ostringstream ignored;
    app::ScriptRunner runner(ignored);
    return runner.Run("start 1\n", "bench") == 0 && brickvolley::GameControll::instane.get() != nullptr;
}

void StopGame(const std::filesystem::path& dataFolder) {
    engine::SceneManager::Reset(true);
    std::error_code error;
    std::filesystem::remove_all(dataFolder, error);
}

}  // namespace bench

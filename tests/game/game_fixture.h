// Runs the game headless inside the test process: a fresh engine, the
// game's scenes, a data folder of the test's own level texts, and the input
// script runner. Every test starts from a clean state.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/dump.h"
#include "app/script_runner.h"
#include "engine/gfx/display.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/frame_loop.h"
#include "engine/store/preferences.h"
#include "flow/control_endgame.h"
#include "game/ball_controll.h"
#include "game/game_controll.h"
#include "game/object_pooler_manager.h"
#include "scenes/scenes.h"

namespace testing_support {

/// A folder of level texts written by the test, removed afterwards.
class LevelFolder {
public:
    LevelFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps apart the same test run at the same time from another build or checkout.
        folder_ = std::filesystem::temp_directory_path() /
                  ("brickvolley-levels-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                   std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    ~LevelFolder() {
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(folder_ / (name + ".txt")) << text;
    }
    /// Writes mapdata<level>.txt from rows of codes and numbers (top row first, 9 cells a row).
    void Level(int level, const std::vector<std::string>& codeRows, const std::vector<std::string>& numberRows) const {
        std::string text;
        for (std::size_t row = 0; row < codeRows.size(); ++row) text += (row ? ",\n" : "") + codeRows[row];
        text += "\n.\n";
        for (std::size_t row = 0; row < numberRows.size(); ++row) text += (row ? ",\n" : "") + numberRows[row];
        Write("mapdata" + std::to_string(level), text + "\n");
    }
    const std::filesystem::path& path() const { return folder_; }

private:
    std::filesystem::path folder_;
};

/// Rows of nine identical cells.
inline std::vector<std::string> Rows(int count, const std::string& cell = "0") {
    std::string row;
    for (int column = 0; column < 9; ++column) row += (column ? "," : "") + cell;
    return std::vector<std::string>(static_cast<std::size_t>(count), row);
}

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::log::SetQuiet(true);
        brickvolley::scenes::StartFreshRun(1);
        levels.Write("ball_starting", "3\n");
        engine::Resources::SetDataFolder(levels.path());
    }

    void TearDown() override { engine::SceneManager::Reset(true); }

    /// Runs script lines; every `dump` is kept in `dumps`. Returns the runner's exit code.
    int Script(const std::string& text) {
        std::ostringstream out;
        app::ScriptRunner runner(out);
        const int code = runner.Run(text, "test.script");
        error = runner.error();
        std::istringstream lines(out.str());
        std::string line;
        while (std::getline(lines, line)) dumps.push_back(nlohmann::json::parse(line));
        return code;
    }
    /// Runs the script; a failing script ends the test there, with the runner's message.
    void Run(const std::string& text) {
        if (Script(text) != 0) throw std::runtime_error("the script failed: " + error);
    }

    nlohmann::json Dump() const { return app::DumpState(); }
    brickvolley::GameControll& Game() const { return *brickvolley::GameControll::instane.get(); }
    brickvolley::ObjectPoolerManager& Pools() const { return *brickvolley::ObjectPoolerManager::Instance(); }
    static void Frames(long count) {
        for (long frame = 0; frame < count; ++frame) engine::FrameLoop::RunFrame(app::ScriptRunner::kFrameSeconds);
    }
    /// Runs frames until `done` holds; false after `limit` frames.
    template <typename Condition>
    static bool FramesUntil(Condition done, long limit = 60 * 60) {
        for (long frame = 0; frame < limit; ++frame) {
            if (done()) return true;
            engine::FrameLoop::RunFrame(app::ScriptRunner::kFrameSeconds);
        }
        return done();
    }

    LevelFolder levels;
    std::vector<nlohmann::json> dumps;
    std::string error;
};

}  // namespace testing_support

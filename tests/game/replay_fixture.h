// Playing levels for the replay tests: a level a straight volley wins and one it loses, volleys fired
// through the slider until the player may aim again or a panel is up, and a folder of the test's own.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/replay_command.h"
#include "game/replay_recorder.h"
#include "tests/game/losing_fixture.h"

namespace testing_support {

class ReplayFixture : public LosingTest {
protected:
    void TearDown() override {
        brickvolley::ReplayRecorder::SetFolder({});
        LosingTest::TearDown();
    }

    // Fires a slider volley at `value` and plays until the player may aim again or a panel is up.
    void Volley(const char* value, const std::string& during = "") {
        brickvolley::GameControll& game = Game();
        ASSERT_TRUE(FramesUntil([&] { return game.endTurn; }, 60 * 10));
        Run(std::string("slider down\nslider ") + value + "\nslider up\n" + during);
        ASSERT_TRUE(FramesUntil([&] { return game.endTurn || Up(game.panelContinue) || Up(game.panelEndgame); },
                                60 * 120));
    }
    static bool Up(const engine::GameObject* panel) { return panel != nullptr && panel->activeInHierarchy(); }

    // Plays volleys until the continue offer or the end panel shows.
    void VolleysUntilAPanel(const char* value) {
        brickvolley::GameControll& game = Game();
        for (int turn = 0; turn < 20 && !Up(game.panelContinue) && !Up(game.panelEndgame); ++turn) Volley(value);
        Frames(10);
    }

    // The replay just recorded, played headless.
    app::ReplayVerdict PlayBack(const brickvolley::Replay& replay) {
        std::string error;
        EXPECT_TRUE(brickvolley::ReplayRecorder::FitsData(replay, error)) << error;
        return app::PlayReplayHeadless(replay);
    }

    std::filesystem::path TemporaryFolder(const std::string& name) const {
        const auto folder = std::filesystem::temp_directory_path() /
                            ("brickvolley-replays-" + name + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        return folder;
    }
};

// Level 1: two weak bricks high up that a straight volley breaks, and one on the left for a second turn.
inline void WinnableLevel(const LevelFolder& levels) {
    std::vector<std::string> codes = Rows(9);
    std::vector<std::string> numbers = Rows(9);
    codes[2] = "1,0,0,0,1,0,0,0,0";
    numbers[2] = "3,0,0,0,2,0,0,0,0";
    levels.Level(1, codes, numbers);
}

// Level 1: a low row of bricks too strong to break, with a gap in the middle through which a straight volley
// reaches one weak brick high up.
inline void LosableLevel(const LevelFolder& levels) {
    std::vector<std::string> codes = Rows(9);
    std::vector<std::string> numbers = Rows(9);
    codes[7] = "1,1,1,1,0,1,1,1,1";
    numbers[7] = "900,900,900,900,0,900,900,900,900";
    codes[1] = "0,0,0,0,1,0,0,0,0";
    numbers[1] = "0,0,0,0,1,0,0,0,0";
    levels.Level(1, codes, numbers);
}

}  // namespace testing_support

// The game headless for the menus, the level list and the back key: the
// game fixture with a reachable network and a set of levels of its own.
#pragma once

#include <string>

#include "engine/os/network.h"
#include "engine/store/preferences.h"
#include "tests/game/game_fixture.h"

namespace testing_support {

class FlowTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Network::SetMode(engine::Network::Mode::Online);
        WriteLevels(40);
    }
    void TearDown() override {
        engine::Network::SetMode(engine::Network::Mode::System);
        GameTest::TearDown();
    }

    /// `count` levels of 3 balls, each a row of bricks that takes several volleys.
    void WriteLevels(int count) {
        std::string balls;
        for (int level = 1; level <= count; ++level) {
            balls += "3\n";
            levels.Level(level, {"0,1,1,1,1,1,1,1,0", "0,0,0,0,0,0,0,0,0"}, {"0,30,30,30,30,30,30,30,0", "0,0,0,0,0,0,0,0,0"});
        }
        levels.Write("ball_starting", balls);
    }
    static void SetDiamonds(int diamonds) { engine::Preferences::Obscured().SetInt("diamonds", diamonds); }

    /// The level button of the last dump that shows `level`, or null.
    const nlohmann::json* LevelButton(int level) const {
        for (const nlohmann::json& button : dumps.back()["levels"]["buttons"]) {
            if (button["level"] == level) return &button;
        }
        return nullptr;
    }
    const nlohmann::json& Last() const { return dumps.back(); }
};

}  // namespace testing_support

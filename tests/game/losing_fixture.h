// Helpers for the tests of losing a level: levels whose bricks stand low on
// the board, turns ended without a volley, and the balance set directly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ads/remote_settings_handler.h"
#include "engine/core/log.h"
#include "engine/os/network.h"
#include "engine/store/preferences.h"
#include "game/game_controll.h"
#include "tests/game/game_fixture.h"

namespace testing_support {

/// Level `level` with bricks numbered `number` in board row `row` (0 is the lowest), nine rows in all,
/// so the level fits the board and no row enters from above.
inline void BricksInRow(const LevelFolder& levels, int level, int row, const std::string& number = "50",
                        const std::string& cells = "1,1,0,0,0,0,0,1,1") {
    std::vector<std::string> codes = Rows(9);
    std::vector<std::string> numbers = Rows(9);
    std::string numberRow;
    for (std::size_t at = 0; at < cells.size(); ++at) {
        numberRow += cells[at] == ',' ? std::string(",") : (cells[at] == '0' ? std::string("0") : number);
    }
    codes[static_cast<std::size_t>(8 - row)] = cells;
    numbers[static_cast<std::size_t>(8 - row)] = numberRow;
    levels.Level(level, codes, numbers);
}

/// Ends the turn as the last ball home would, without playing a volley.
inline void EndTurnNow(brickvolley::GameControll& game) {
    game.endTurn = false;
    game.EndTurn();
}

inline void SetDiamonds(int balance) { engine::Preferences::Obscured().SetInt("diamonds", balance); }
inline int Diamonds() { return engine::Preferences::Obscured().GetInt("diamonds"); }

inline bool Logged(std::string_view fragment) {
    for (const std::string& line : engine::log::Lines()) {
        if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
}

/// Names of the analytics events sent so far, oldest first.
inline std::vector<std::string> EventNames(const nlohmann::json& dump) {
    std::vector<std::string> names;
    for (const auto& event : dump["events"]) names.push_back(event["name"]);
    return names;
}

/// A game test with the network reachable, whose level start leaves the back key alone (no cross-promotion
/// panel two seconds in).
class LosingTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Network::SetMode(engine::Network::Mode::Online);
    }
    void TearDown() override {
        engine::Network::SetMode(engine::Network::Mode::System);
        GameTest::TearDown();
    }
    void Start() {
        Run("start 1\n");
        brickvolley::RemoteSettingsHandler::remoteSettingsHandler->display_home_ads = false;
    }
};

}  // namespace testing_support

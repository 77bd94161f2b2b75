// The game headless with its ad networks: the network reachable, levels of
// one brick that a straight shot breaks (so a level is won in one turn), and
// helpers that read the ad SDKs' calls and the debug log.
#pragma once

#include <algorithm>
#include <string>

#include "../game/game_fixture.h"
#include "ads/ad_manager.h"
#include "ads/remote_settings_handler.h"
#include "ads/tq_ad_manager2.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/os/network.h"
#include "engine/sdk/ad_network.h"
#include "engine/sdk/ad_screen.h"

namespace testing_support {

class AdsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Network::SetMode(engine::Network::Mode::Online);
        levels.Write("ball_starting", "2\n2\n2\n2\n2\n");
        for (int level = 1; level <= 5; ++level) {
            std::vector<std::string> codes = Rows(8);
            std::vector<std::string> numbers = Rows(8);
            codes.insert(codes.begin(), "0,0,0,0,1,0,0,0,0");
            numbers.insert(numbers.begin(), "0,0,0,0,1,0,0,0,0");
            levels.Level(level, codes, numbers);
        }
    }
    void TearDown() override {
        engine::Network::SetMode(engine::Network::Mode::System);
        GameTest::TearDown();
    }

    static brickvolley::AdManager& Ads() { return *brickvolley::AdManager::instance.get(); }
    static brickvolley::RemoteSettingsHandler& Remote() {
        return *brickvolley::RemoteSettingsHandler::remoteSettingsHandler.get();
    }
    static void Seconds(float seconds) { Frames(std::lround(seconds * 60.0f)); }

    /// SDK calls so far that are exactly `call` ("interstitial:show").
    static long Calls(const std::string& call) {
        const auto& calls = engine::sdk::AdNetwork::Calls();
        return std::count(calls.begin(), calls.end(), call);
    }
    /// Debug-log lines so far that contain `part`.
    static long LogLines(const std::string& part) {
        const auto& lines = engine::log::Lines();
        return std::count_if(lines.begin(), lines.end(),
                             [&part](const std::string& line) { return line.find(part) != std::string::npos; });
    }
    static bool AdOnScreen() { return engine::sdk::AdScreen::status().has_value(); }
};

}  // namespace testing_support

// The boot scene: it hands over to the menu, and once carries progress over
// from the instant version of the game when its cookie is there.
#include "tests/flow/flow_fixture.h"

#include <fstream>
#include <optional>

#include "engine/core/scene.h"
#include "engine/os/instant_app_cookie.h"
#include "flow/bootrap.h"

namespace {

using testing_support::FlowTest;
using BootTest = FlowTest;
using nlohmann::json;

TEST_F(BootTest, TheBootSceneHandsOverToTheMenuAndItsComponentStaysForTheRun) {
    Run("start\ndump\nclick level:1\nframes 2\ndump\n");
    EXPECT_EQ(dumps[0]["scene"], 2);
    EXPECT_EQ(Last()["scene"], 1);
    EXPECT_NE(engine::SceneManager::FindObjectOfType<brickvolley::Bootrap>(), nullptr);
}

TEST_F(BootTest, TheInstantAppCookieCarriesLevelSixOverOnce) {
    const std::filesystem::path cookie = levels.path() / "instant_app_cookie.txt";
    struct Case {
        const char* why;
        std::optional<std::string> cookie;  // nothing: no file
        bool online;
        std::string prefs;                  // script lines run before the boot
        json expected;                      // keys after the boot (null: absent)
    };
    const Case cases[] = {
        {"a cookie on a first start", "level6", true, "", {{"b", 6}, {"e", 6}, {"o", 6}, {"cookied", 1}}},
        {"no cookie", std::nullopt, true, "", {{"b", 1}, {"e", nullptr}, {"cookied", 1}}},
        {"an empty cookie", "", true, "", {{"b", 1}, {"e", nullptr}, {"cookied", 1}}},
        {"offline: tried again at a later start", "level6", false, "", {{"b", 1}, {"cookied", nullptr}}},
        {"it ran before", "level6", true, "prefs set cookied 1\nprefs set b 3\n", {{"b", 3}, {"e", nullptr}}},
        // Never backward: a player further on keeps their levels.
        {"further than the instant app", "level6", true, "prefs set b 20\n", {{"b", 20}, {"e", nullptr}, {"cookied", 1}}},
        // A game in progress of another level is ended, not resumed under level 6's number.
        {"a game of level 3 in progress", "level6", true, "prefs set b 4\nprefs set j 1\nprefs set o 3\nprefs set e 3\n",
         {{"b", 6}, {"e", 6}, {"o", 6}, {"j", 0}}},
    };
    for (const Case& c : cases) {
        brickvolley::scenes::StartFreshRun(1);
        engine::Network::SetMode(c.online ? engine::Network::Mode::Online : engine::Network::Mode::Offline);
        std::filesystem::remove(cookie);
        if (c.cookie) std::ofstream(cookie) << *c.cookie;
        engine::InstantAppCookie::SetFile(cookie);
        dumps.clear();
        Run(c.prefs + "start\ndump\n");
        for (const auto& [key, value] : c.expected.items()) {
            const json& prefs = Last()["prefs"];
            EXPECT_EQ(prefs.contains(key) ? prefs[key] : json(nullptr), value) << c.why << ": " << key;
        }
    }

    // A boot scene built again in the same run (the first Bootrap still alive) carries nothing over again.
    brickvolley::scenes::StartFreshRun(1);
    engine::Network::SetMode(engine::Network::Mode::Online);
    std::ofstream(cookie) << "level6";
    engine::InstantAppCookie::SetFile(cookie);
    dumps.clear();
    Run("start\nprefs set b 9\nstart\ndump\n");
    EXPECT_EQ(Last()["prefs"]["b"], 9);
}

}  // namespace

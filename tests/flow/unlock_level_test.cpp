// Buying the next level open with diamonds through the unlock window.
#include "tests/flow/flow_fixture.h"

#include "engine/os/network.h"
#include "flow/unlock_level.h"

namespace {

using testing_support::FlowTest;
using UnlockLevelTest = FlowTest;
using nlohmann::json;

// Pins the price at exactly 75: the balance goes from 75 to 0 here, while the next test shows 74
// being refused. Three dumps split the purchase into the list before it, the moment of payment,
// and the settled screen a second later.
TEST_F(UnlockLevelTest, SeventyFiveDiamondsOpenTheNextLevelAndTheListRedrawsItself) {
    SetDiamonds(75);
    // The dump straight after the tap has no wait before it, so payment and the saved unlock must
    // be complete at once, not when the window has finished closing.
    Run("prefs set b 7\nstart\nwait 1\ndump\nclick level:8\nwait 0.6\nclick UnlockLevel.TapButton\ndump\nwait 1\ndump\n");
    const json& before = dumps[0];
    const json& paid = dumps[1];
    EXPECT_EQ(paid["diamonds"], 0);
    EXPECT_EQ(paid["prefs"]["b"], 8);
    EXPECT_EQ(paid["levelUnlock"], 8);

    // The list came back where it was, showing the bought level open and the one after it for sale.
    EXPECT_FLOAT_EQ(Last()["levels"]["scroll"].get<float>(), before["levels"]["scroll"].get<float>());
    EXPECT_EQ((*LevelButton(8))["locked"], false);
    EXPECT_EQ((*LevelButton(8))["effect"], true);
    EXPECT_EQ((*LevelButton(7))["effect"], false);
    // With level 8 bought, 9 becomes the next one for sale, so it must carry this tint and take
    // clicks.
    EXPECT_EQ((*LevelButton(9))["tint"], json::array({0, 255, 50, 255}));
    EXPECT_EQ((*LevelButton(9))["interactable"], true);
    EXPECT_EQ(Last()["panels"]["unlockWindow"], false);
    EXPECT_EQ(Last()["scene"], 2) << "the bought level is not started";
}

TEST_F(UnlockLevelTest, TooFewDiamondsOrNoNetworkChangeNothing) {
    // Each row fails for one reason only: 74 is one short of the price with the network up, and
    // 500 is plenty with the network down.
    const struct {
        int diamonds;
        bool online;
        const char* why;
        const char* window;  // the window that opens instead
    } cases[] = {
        {74, true, "one diamond short", "noDiamonds"},
        {500, false, "no network", "noInternet"},
    };
    for (const auto& c : cases) {
        // Both cases share one test body and the first ends with windows still open, so each
        // starts from a fresh run.
        brickvolley::scenes::StartFreshRun(1);
        engine::Network::SetMode(c.online ? engine::Network::Mode::Online : engine::Network::Mode::Offline);
        SetDiamonds(c.diamonds);
        dumps.clear();
        Run("prefs set b 7\nstart\nclick level:8\nwait 0.6\nclick UnlockLevel.TapButton\nwait 1\ndump\n");
        EXPECT_EQ(Last()["diamonds"], c.diamonds) << c.why;
        EXPECT_EQ(Last()["prefs"]["b"], 7) << c.why;
        EXPECT_EQ((*LevelButton(8))["locked"], true) << c.why;
        // The refusal opens its window as well as the unlock window, which stays open.
        EXPECT_EQ(Last()["panels"]["unlockWindow"], true) << c.why;
        EXPECT_EQ(Last()["panels"][c.window], true) << c.why;
    }
}

TEST_F(UnlockLevelTest, TheShopButtonClosesTheWindowAndOpensTheShop) {
    Run("prefs set b 7\nstart\nclick level:8\nwait 0.6\nclick UnlockLevel.OpenShopF\nwait 0.6\ndump\n");
    EXPECT_EQ(Last()["panels"]["unlockWindow"], false);
    EXPECT_EQ(Last()["panels"]["shop"], true);
}

TEST_F(UnlockLevelTest, ASecondTapBeforeTheWindowHasClosedBuysNothingMore) {
    // 3 frames: the unlock is under way; 16 to 30: the window shrinks with the button still under the finger.
    for (const int frames : {3, 16, 20, 30}) {
        SCOPED_TRACE(frames);
        brickvolley::scenes::StartFreshRun(1);
        engine::Network::SetMode(engine::Network::Mode::Online);
        SetDiamonds(200);
        dumps.clear();
        Run("prefs set b 7\nstart\nclick level:8\nwait 0.6\nclick UnlockLevel.TapButton\nframes " +
            std::to_string(frames) + "\nclick UnlockLevel.TapButton\nwait 1\ndump\n");
        EXPECT_EQ(Last()["diamonds"], 125);
        EXPECT_EQ(Last()["prefs"]["b"], 8);
        EXPECT_EQ(Last()["panels"]["unlockWindow"], false);
    }
    // Once it has closed, the window opened again sells the level after.
    Run("click level:9\nwait 0.6\nclick UnlockLevel.TapButton\nwait 1\ndump\n");
    EXPECT_EQ(Last()["diamonds"], 50);
    EXPECT_EQ(Last()["prefs"]["b"], 9);
}

}  // namespace

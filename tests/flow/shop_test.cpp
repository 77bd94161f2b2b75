// The diamond wallet and its windows: the shop's balance, the pop-up
// animation, what closing asks for, the video button, and a balance kept
// sound at its edges.
#include <algorithm>
#include <filesystem>
#include <limits>

#include "ads/ad_manager.h"
#include "engine/sdk/ad_network.h"
#include "engine/store/preference_store.h"
#include "engine/ui/text.h"
#include "flow/control_continue.h"
#include "flow/diamond_wallet.h"
#include "flow/no_internet.h"
#include "flow/popup_window.h"
#include "flow/shop.h"
#include "tests/game/losing_fixture.h"

namespace {

// Times the rewarded video was asked whether it is loaded: each press of a video button asks once.
long RewardedVideoChecks() {
    // Counts over the whole call log and not since the last look, so a test has to expect the
    // running total: 0 after the offline press, then 1.
    const auto& calls = engine::sdk::AdNetwork::Calls();
    return std::count(calls.begin(), calls.end(), std::string("rewarded:isLoaded"));
}

using brickvolley::AdManager;
using brickvolley::DiamondWallet;
using brickvolley::Shop;
using testing_support::Diamonds;
using testing_support::SetDiamonds;

class ShopTest : public testing_support::LosingTest {
protected:
    // A balance that should be there from the start has to be set before this is called.
    void StartPlay() {
        levels.Level(1, {"0,0,0,0,1,0,0,0,0"}, {"0,0,0,0,9,0,0,0,0"});
        Start();
    }
    // The instance is dereferenced without a null check, so StartPlay has to come first.
    Shop& TheShop() const { return *Shop::instance.get(); }
    std::string BalanceText() const { return TheShop().diamondsLeft->text; }
};

TEST_F(ShopTest, TheShopShowsTheBalanceAndFollowsEveryChange) {
    StartPlay();
    EXPECT_EQ(BalanceText(), "You have 0") << "a new player has nothing";
    // The text is compared with no frame run in between, so the shop must follow a change at once.
    DiamondWallet::Add(12);
    EXPECT_EQ(BalanceText(), "You have 12");
    EXPECT_TRUE(DiamondWallet::Spend(12));
    EXPECT_EQ(BalanceText(), "You have 0");
}

TEST_F(ShopTest, TheLevelsTopBarShowsTheBalanceAndFollowsIt) {
    SetDiamonds(7);
    StartPlay();
    EXPECT_EQ(Dump()["hud"]["diamonds"], 7);
    DiamondWallet::Add(5);
    // Unlike the shop's text, the bar reads the balance from time to time, so it needs frames to
    // catch up; 20 are a third of a second.
    Frames(20);  // a few reads a second
    EXPECT_EQ(Dump()["hud"]["diamonds"], 12);
    // Paused, the bar still follows.
    Run("click GameControll.ButtonPause\n");
    EXPECT_TRUE(DiamondWallet::Spend(12));
    Frames(20);
    EXPECT_EQ(Dump()["hud"]["diamonds"], 0);
}

TEST_F(ShopTest, APopUpOpensAndClosesOverHalfASecondInFrontOfItsSiblings) {
    StartPlay();
    engine::GameObject& window = *TheShop().shop;
    EXPECT_FALSE(brickvolley::PopupWindow::IsOpen(window));
    // A result of 1 means the script could not click the button.
    EXPECT_EQ(Script("click Shop.CloseShop\n"), 1) << "a closed window's buttons are not on screen";
    TheShop().OpenShop();
    // The last child is drawn over its siblings, so opening has to move the window to the end.
    EXPECT_EQ(window.parent()->children().back(), &window);
    // Fifteen frames are a quarter of a second, half of the opening, so the scale must lie
    // strictly between 0 and 1. The 16 that follow make 31, one past the full 30.
    Frames(15);
    const float halfway = window.transform().localScale().x;
    EXPECT_GT(halfway, 0.0f);
    EXPECT_LT(halfway, 1.0f);
    Frames(16);
    EXPECT_TRUE(brickvolley::PopupWindow::IsOpen(window));
    // Taken before closing, so the check does not depend on requests made earlier.
    const int interstitials = AdManager::instance->interstitialRequests;
    // 0.25 s falls inside the closing animation; with the next 0.3 s it makes 0.55 s, just past
    // its end.
    Run("click Shop.CloseShop\nwait 0.25\n");
    EXPECT_GT(window.transform().localScale().x, 0.0f);
    Run("wait 0.3\n");
    EXPECT_EQ(window.transform().localScale().x, 0.0f);
    EXPECT_EQ(AdManager::instance->interstitialRequests, interstitials + 1) << "each close asks for one";
}

TEST_F(ShopTest, ClosingTheShopLetsAHeldContinueCountdownRunAgain) {
    StartPlay();
    Game().panelContinue->SetActive(true);  // the offer registers when it first shows
    auto& offer = *brickvolley::ControlContinue::instance.get();
    // Set by hand to stand for a countdown already on hold; closing the shop has to clear it.
    offer.IsInternetPanelActive = true;
    TheShop().OpenShop();
    Run("wait 0.6\nclick Shop.CloseShop\n");
    EXPECT_FALSE(offer.IsInternetPanelActive);
}

TEST_F(ShopTest, TheVideoButtonNeedsTheNetworkAndPaysNothingWithoutAVideo) {
    StartPlay();
    TheShop().OpenShop();
    Run("wait 1.1\nnetwork offline\nclick Shop.WatchAdsForDiamonds\nwait 0.6\ndump\n");
    EXPECT_TRUE(dumps.back()["panels"]["noInternet"]);
    const long checks = RewardedVideoChecks();
    EXPECT_EQ(checks, 0) << "no video is asked for offline";
    Run("click NoInternet.CloseWindow\nnetwork online\nclick Shop.WatchAdsForDiamonds\n");
    EXPECT_EQ(RewardedVideoChecks(), 1);
    // The network was asked this time, but no video played, so the press alone must pay nothing.
    EXPECT_EQ(Diamonds(), 0);
}

TEST_F(ShopTest, TheBalanceNeverGoesBelowZeroNorWrapsAtTheTop) {
    StartPlay();
    SetDiamonds(4);
    // A cost above the balance is refused whole: the 4 diamonds stay, and nothing is taken in
    // part.
    EXPECT_FALSE(DiamondWallet::Spend(5));
    EXPECT_EQ(Diamonds(), 4);
    EXPECT_FALSE(DiamondWallet::Spend(-3)) << "a negative cost is no way to earn";
    EXPECT_EQ(Diamonds(), 4);
    // Two below the largest 32-bit value, so adding 5 would overflow by 3; the balance must stop
    // at the maximum.
    SetDiamonds(std::numeric_limits<std::int32_t>::max() - 2);
    DiamondWallet::Add(5);
    EXPECT_EQ(Diamonds(), std::numeric_limits<std::int32_t>::max());
    SetDiamonds(-40);
    EXPECT_EQ(DiamondWallet::Balance(), 0) << "a balance below 0 reads as 0";
    EXPECT_TRUE(testing_support::Logged("below 0"));
    // The sum starts from the 0 that was read and not from the stored -40, so the result is 5 and
    // not -35.
    DiamondWallet::Add(5);
    EXPECT_EQ(Diamonds(), 5);
}

TEST_F(ShopTest, ABalanceThatDoesNotAuthenticateReadsAsNothingAndTheGameGoesOn) {
    const std::filesystem::path file = levels.path() / "prefs.sqlite";
    { engine::PreferenceStore(file, {"the secret it was sealed with", {}}).Obscured().SetInt("diamonds", 40); }
    engine::PreferenceStore store(file, {"another secret", {}});
    // Preferences now points at a local object, so it has to be detached before the test returns.
    engine::Preferences::Use(&store);
    StartPlay();
    EXPECT_EQ(BalanceText(), "You have 0");
    EXPECT_TRUE(testing_support::Logged("'diamonds' does not authenticate"));
    // A first win pays on top of nothing and is stored sealed with this profile's secret.
    DiamondWallet::Add(5);
    EXPECT_EQ(BalanceText(), "You have 5");
    store.Save();
    // The scenes go first, while the store they use is still in place; only then is it detached.
    engine::SceneManager::Reset(true);
    engine::Preferences::Use(nullptr);
    // A new store on the same file proves the value was written. It is 5 and not 45: the
    // unreadable 40 was replaced, not added to.
    EXPECT_EQ(engine::PreferenceStore(file, {"another secret", {}}).Obscured().GetInt("diamonds"), 5);
}

}  // namespace

// The paced interstitial of AdManager: never on levels 1 and 2, at most one
// attempt per delay of real time, every passed attempt leaving a fresh
// interstitial behind; and the bottom banner, which leaves the board and the
// controls uncovered.
#include <gtest/gtest.h>

#include "ads/ad_manager.h"
#include "ads_fixture.h"
#include "engine/gfx/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"

namespace {

using brickvolley::GameControll;
using engine::sdk::AdNetwork;

// Starts from level 3, the lowest on which an attempt can show an ad; a test of a lower level sets
// it before Start.
class Pacing : public testing_support::AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        GameControll::levelPlaying = 3;
    }
    // `before` is put in front of the start command, so each command in it must end with a
    // newline. Ads last 1 s, so one shown by an attempt is gone after the next longer wait.
    void Start(const std::string& before = "") {
        Run(before + "start 1\n");
        AdNetwork::settings().interstitialSeconds = 1.0f;
    }
    // Each new request gets a higher id, so an unchanged id means the handle was not replaced; -1
    // stands for no handle.
    int InterstitialId() const { return Ads().check_interstitial ? Ads().check_interstitial->id() : -1; }
};

TEST_F(Pacing, LevelsOneAndTwoShowNothingAndLeaveTheTimeStamp) {
    GameControll::levelPlaying = 1;
    Start();
    // Ten seconds is past the 5 s delay, so only the level rule can refuse the attempts below.
    Seconds(10.0f);
    const int handle = InterstitialId();
    for (int level : {1, 2}) {
        GameControll::levelPlaying = level;
        Ads().ShowInterstitial();
        Frames(2);
        EXPECT_FALSE(AdOnScreen()) << "level " << level;
        EXPECT_FLOAT_EQ(Ads().timeStamp, 0.0f);
        EXPECT_EQ(InterstitialId(), handle) << "nothing requested either";
    }
    // The first attempt on level 3 is held back only by the time since launch.
    GameControll::levelPlaying = 3;
    // The stamp is still 0, so more than 10 s count as elapsed and the attempt passes at once. Had
    // the refused attempts stamped the time, this one would be held back.
    Ads().ShowInterstitial();
    EXPECT_GT(Ads().timeStamp, 10.0f);
    EXPECT_EQ(LogLines("showed i"), 1);
}

TEST_F(Pacing, OneAttemptPerDelayCountedFromLaunch) {
    Start();
    Seconds(2.0f);
    Ads().ShowInterstitial();
    EXPECT_FLOAT_EQ(Ads().timeStamp, 0.0f) << "within 5 s of launch";
    Seconds(3.5f);
    // Read with no frame before the attempt, so the stamp must equal it.
    const float first = engine::Time::realtimeSinceStartup();
    Ads().ShowInterstitial();
    EXPECT_FLOAT_EQ(Ads().timeStamp, first);
    EXPECT_EQ(Calls("interstitial:show"), 1);
    Frames(1);
    EXPECT_TRUE(AdOnScreen());
    Seconds(3.0f);
    Ads().ShowInterstitial();
    EXPECT_FLOAT_EQ(Ads().timeStamp, first) << "3 s later the attempt does nothing";
    EXPECT_EQ(Calls("interstitial:show"), 1);
    // 3 s and 2.1 s make about 5.1 s since the first stamp, just over the delay. The refused
    // attempt in between did not move the stamp, or only 2.1 s would count.
    Seconds(2.1f);
    Ads().ShowInterstitial();
    EXPECT_GT(Ads().timeStamp, first + 5.0f);
    EXPECT_EQ(Calls("interstitial:show"), 2);
    EXPECT_EQ(LogLines("showed i"), 2);
}

TEST_F(Pacing, APassedAttemptWithNothingLoadedStillStartsANewWindow) {
    Start("ads fill off\n");
    Seconds(6.0f);
    const int before = InterstitialId();
    Ads().ShowInterstitial();
    const float passed = Ads().timeStamp;
    EXPECT_GT(passed, 5.9f);
    EXPECT_EQ(Calls("interstitial:show"), 0);
    EXPECT_EQ(LogLines("showed i"), 0);
    EXPECT_GT(InterstitialId(), before) << "the handle is replaced by a fresh request";
    EXPECT_EQ(Calls("interstitial:destroy"), 1);
    // About 9 s after launch but only 3 s after the stamp: the refusal shows that the empty
    // attempt used up the delay.
    Seconds(3.0f);
    Ads().ShowInterstitial();
    EXPECT_FLOAT_EQ(Ads().timeStamp, passed);
}

TEST_F(Pacing, WithoutAHandleAnAttemptOnlyRequestsOne) {
    Start();
    Seconds(10.0f);
    // With no handle the attempt ends after requesting one. The stamp stays 0, so the pacing does
    // not hold back the next attempt.
    Ads().check_interstitial.reset();
    Ads().ShowInterstitial();
    EXPECT_FLOAT_EQ(Ads().timeStamp, 0.0f);
    ASSERT_TRUE(Ads().check_interstitial);
    EXPECT_EQ(Ads().check_interstitial->state(), engine::sdk::AdHandle::State::Loading);
}

TEST_F(Pacing, AnErrorOfTheSdkIsLoggedAndTheStepsAfterItDoNotRun) {
    Start("ads fail show\n");
    Seconds(6.0f);
    const int handle = InterstitialId();
    Ads().ShowInterstitial();
    // The error is logged and does not reach the caller. The time is stamped before the show and
    // the handle replaced after it, so a failed show uses up the delay but keeps its handle.
    EXPECT_EQ(LogLines("AdManager.ShowInterstitial: the ad network could not show the interstitial"), 1);
    EXPECT_EQ(InterstitialId(), handle) << "no destroy, no new request after the error";
    EXPECT_GT(Ads().timeStamp, 5.9f);
    EXPECT_FALSE(AdOnScreen());
}

TEST_F(Pacing, TheDelayComesFromTheRemoteSettings) {
    Start("remote delay_interstital_time 1\n");
    // Attempts come at about 1.5 s and 3 s; the 5 s delay would refuse both, a delay of 1 s lets
    // both through.
    Seconds(1.5f);
    Ads().ShowInterstitial();
    Seconds(1.5f);
    Ads().ShowInterstitial();
    EXPECT_EQ(Calls("interstitial:show"), 2);
}

TEST_F(Pacing, AnInterstitialStopsTheGameWhileItCoversItAndItsCloseAsksForNoOther) {
    Start();
    // When the ad closes, its stamp is already 7 s old, so the pacing could not stop a second ad;
    // only ignoring the returning focus does.
    AdNetwork::settings().interstitialSeconds = 7.0f;  // longer than the pacing delay
    Seconds(6.0f);
    Ads().ShowInterstitial();
    Frames(1);
    ASSERT_TRUE(AdOnScreen());
    const float gameTime = engine::Time::time();
    // Outlasts the ad by about 0.1 s, the only stretch in which game time may advance, hence the
    // 0.2 s limit below.
    Seconds(7.1f);
    EXPECT_FALSE(AdOnScreen());
    EXPECT_LT(engine::Time::time() - gameTime, 0.2f) << "the game stood still the 7 s the ad covered it";
    Frames(2);
    // The focus came back from the interstitial: no attempt, so no second interstitial on its heels.
    EXPECT_EQ(Ads().interstitialRequests, 1);
    EXPECT_EQ(Calls("interstitial:show"), 1);
    // A return from anywhere else makes its attempt.
    Run("minimise\nrestore\n");
    // `interstitialRequests` counts attempts, shown or not; this one also shows, as the last stamp
    // is more than 5 s old.
    EXPECT_EQ(Ads().interstitialRequests, 2);
    EXPECT_EQ(Calls("interstitial:show"), 2);
}

using Banner = testing_support::AdsTest;

TEST_F(Banner, TheLevelStartShowsTheBottomBannerUnderTheControls) {
    Run("remote display_banner_ads false\nstart 1\nwait 1.5\n");  // the facade's banner stays away
    ASSERT_TRUE(Ads().check_banner);
    EXPECT_TRUE(Ads().check_banner->onScreen());
    const auto shown = engine::sdk::AdScreen::shownBanners();
    ASSERT_EQ(shown.size(), 1u);
    engine::GameObject* strip = engine::SceneManager::Find("AdBanner" + std::to_string(shown[0]));
    ASSERT_NE(strip, nullptr);
    const engine::Rect banner = strip->GetComponent<engine::RectTransform>()->CanvasRect();
    const engine::Rect slider = Game().slider->gameObject().GetComponent<engine::RectTransform>()->CanvasRect();
    const engine::Camera* camera = engine::Camera::main();
    const float floorY = camera->WorldToScreenPoint({0.0f, -5.645f}).y;
    const float dangerY = camera->WorldToScreenPoint({0.0f, -3.6f}).y;
    // y is a rectangle's lower edge and grows upward, so y + height is the banner's top. The floor
    // check compares it with a camera screen point, which needs canvas and screen to share one
    // scale.
    EXPECT_LE(banner.y + banner.height, slider.y) << "the banner stays under the slider";
    EXPECT_LE(banner.y + banner.height, floorY) << "and under the floor of the board";
    EXPECT_LT(floorY, dangerY);
    Game().groupBallComeBack->SetActive(true);  // the recall button, in the slider's place while balls fly
    engine::GameObject* recall = Game().groupBallComeBack->FindChild("ButtonBallComeBack");
    EXPECT_LE(banner.y + banner.height, recall->GetComponent<engine::RectTransform>()->CanvasRect().y);

    Ads().HideBanner();
    Frames(1);
    // Hiding takes the banner off the screen but keeps its handle, which the next show reuses, so
    // the create count stays at 1.
    EXPECT_FALSE(Ads().check_banner->onScreen());
    EXPECT_TRUE(engine::sdk::AdScreen::shownBanners().empty());
    Ads().ShowBanner();
    EXPECT_TRUE(Ads().check_banner->onScreen());
    EXPECT_EQ(Calls("banner:create"), 1) << "the handle lives as long as the manager";
}

}  // namespace

// The two ad SDK stand-ins: loads answered after the network delay by fill
// and failure settings, full-screen ads that stop game time and take the
// focus while they cover the game, videos that pay only when watched to the
// end, banners on screen only when loaded and shown, and the settings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/sdk/ad_network.h"
#include "engine/sdk/ad_screen.h"
#include "engine/sdk/mobile_ads.h"
#include "engine/sdk/video_ads.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "test_components.h"

namespace {

using engine::sdk::AdHandle;
using engine::sdk::AdNetwork;
using engine::sdk::AdNetworkSettings;
using engine::sdk::AdRequest;
using engine::sdk::AdScreen;
using engine::sdk::VideoAds;
using testing_support::RunFrames;

/// Writes down focus changes, and what the screen was returning from when the focus came back.
class FocusWatch : public engine::Component {
public:
    // Borrowed from the fixture and used without a null check, so it must be set before the first
    // focus change and the list must outlive the component.
    std::vector<std::string>* log = nullptr;
    // Logs "focus" or "blur" and adds the kind of ad when returningFrom holds a value. The tests
    // expect a bare "blur" on opening and "focus from video" or "focus from interstitial" on
    // return, so that value must still be set when the focus comes back.
    void OnApplicationFocus(bool focused) override {
        const auto from = AdScreen::returningFrom();
        log->push_back(std::string(focused ? "focus" : "blur") +
                       (from ? (*from == AdScreen::Kind::Video ? " from video" : " from interstitial") : ""));
    }
};

// The fixture for both ad networks. Ad callbacks and the focus watcher write to the one events
// list, which lets a test check their order against each other, and time moves only when a test
// runs frames.
class AdSdk : public testing_support::FreshEngine {
protected:
    void SetUp() override {
        FreshEngine::SetUp();
        engine::log::SetQuiet(true);
        // Settings are shared by all tests, so this comes after the base SetUp and is put back in
        // TearDown, since one test turns it off.
        AdNetwork::settings().closeByItself = true;
        engine::GameObject::Create("watch").AddComponent<FocusWatch>().log = &events;
    }
    void TearDown() override {
        AdNetwork::settings().closeByItself = true;
        FreshEngine::TearDown();
    }
    // Turns seconds into frames at 60 a second. The added half rounds to the nearest frame where
    // the cast alone would cut down: 1.1 gives 66.5 and so 66 frames.
    static void Seconds(float seconds) { RunFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    std::vector<std::string> events;
};

// Returns an ad whose load has been asked for but not yet answered; the caller must run frames
// past the delay before showing it. The handlers hold a reference to events, which must outlive
// the ad.
std::shared_ptr<engine::sdk::InterstitialAd> LoadedInterstitial(std::vector<std::string>& events) {
    auto ad = std::make_shared<engine::sdk::InterstitialAd>("pub-1/1234567890");
    ad->OnAdLoaded.Add([&events] { events.push_back("loaded"); });
    ad->OnAdOpening.Add([&events] { events.push_back("opening"); });
    ad->OnAdClosed.Add([&events] { events.push_back("closed"); });
    // Comes after the handlers are added, so that no event of the load can be missed.
    ad->LoadAd(AdRequest{});
    return ad;
}

TEST_F(AdSdk, ALoadAnswersAfterTheNetworkDelay) {
    AdNetwork::settings().loadDelaySeconds = 1.0f;
    auto ad = LoadedInterstitial(events);
    // One second is 60 frames: after 59 the answer must not be there, after 61 it must. The exact
    // frame is left open.
    RunFrames(59);
    EXPECT_FALSE(ad->IsLoaded());
    RunFrames(2);
    EXPECT_TRUE(ad->IsLoaded());
    EXPECT_EQ(events, (std::vector<std::string>{"loaded"}));
    // Asking IsLoaded is itself recorded, so the two isLoaded entries come from the two checks
    // above; another check there would change this list.
    EXPECT_EQ(AdNetwork::Calls(), (std::vector<std::string>{"interstitial:create", "interstitial:load",
                                                            "interstitial:isLoaded", "interstitial:isLoaded"}));
}

TEST_F(AdSdk, AnInterstitialStopsGameTimeAndTakesTheFocusUntilItClosesByItself) {
    AdNetwork::settings().interstitialSeconds = 2.0f;
    auto ad = LoadedInterstitial(events);
    Seconds(1.1f);
    ad->Show();
    EXPECT_TRUE(AdScreen::covered());
    // The clock is read two frames into the ad, so game time that passes while the ad is opening
    // does not count against the standstill.
    RunFrames(2);
    const float gameTime = engine::Time::time();
    Seconds(1.5f);
    EXPECT_FLOAT_EQ(engine::Time::time(), gameTime) << "game time stands still under the ad";
    ASSERT_TRUE(AdScreen::status());
    EXPECT_FALSE(AdScreen::status()->closable);
    EXPECT_FALSE(AdScreen::Close()) << "the close button is not there yet";
    // The ad lasts 120 frames. The checks above fall at frame 92 (2 + 90), while it still runs;
    // these 36 more make 128, past its end.
    Seconds(0.6f);
    EXPECT_FALSE(AdScreen::covered());
    RunFrames(2);
    EXPECT_GT(engine::Time::time(), gameTime);
    // The order matters: the ad reports opening before the game loses the focus, and closed before
    // the game gets it back.
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "blur", "closed", "focus from interstitial"}));
    EXPECT_EQ(ad->state(), AdHandle::State::Closed);
}

TEST_F(AdSdk, InTheWindowThePlayerClosesTheAdOnceItsCloseButtonShows) {
    AdNetwork::settings().closeByItself = false;
    AdNetwork::settings().interstitialSeconds = 1.0f;
    auto ad = LoadedInterstitial(events);
    Seconds(1.1f);
    ad->Show();
    // Three times the ad's length, so a cover that is still there shows that the ad waits for the
    // player.
    Seconds(3.0f);
    ASSERT_TRUE(AdScreen::covered());
    // Checks that the close button can be found by its binding; the ad is then closed with the
    // back key, not by a click.
    engine::Button* close = engine::EventSystem::FindButton("AdScreen.Close");
    ASSERT_NE(close, nullptr);
    // The card takes the back key too, so nothing under the ad sees it.
    engine::Input::PressBack();
    RunFrames(1);
    EXPECT_FALSE(AdScreen::covered());
    EXPECT_FALSE(engine::Input::backPressed());
}

TEST_F(AdSdk, ADestroyedInterstitialStaysOnScreenButReportsNothingMore) {
    auto ad = LoadedInterstitial(events);
    Seconds(1.1f);
    ad->Show();
    RunFrames(2);
    // Destroy ends the handle, not the ad on screen: Show now throws, yet the cover stays until
    // Finish and the focus still returns. The events are the usual ones without "closed".
    ad->Destroy();
    EXPECT_THROW(ad->Show(), engine::sdk::AdError);
    EXPECT_TRUE(AdScreen::covered());
    ASSERT_TRUE(AdScreen::Finish());
    RunFrames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "blur", "focus from interstitial"}))
        << "no closed event from a destroyed handle";
}

struct LoadFailureCase {
    // Also becomes the end of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    // The load failure row keeps this at 1, so its message can come only from the failure setting
    // and not from an empty fill.
    float fill;
    AdNetworkSettings::Failure failure;
    const char* message;
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace; without it
// a failing case is printed as raw bytes.
void PrintTo(const LoadFailureCase& entry, std::ostream* out) { *out << entry.name; }

class AdLoadFailures : public AdSdk, public ::testing::WithParamInterface<LoadFailureCase> {};

TEST_P(AdLoadFailures, EveryKindOfAdReportsTheFailedLoad) {
    const LoadFailureCase& entry = GetParam();
    AdNetwork::settings().fillRate = entry.fill;
    AdNetwork::settings().failure = entry.failure;
    std::vector<std::string> failures;
    auto interstitial = std::make_shared<engine::sdk::InterstitialAd>("pub-1/1");
    auto banner = std::make_shared<engine::sdk::BannerView>("pub-1/2", engine::sdk::AdSize::Banner(),
                                                            engine::sdk::AdPosition::Bottom);
    auto video = engine::sdk::RewardBasedVideoAd::Instance();
    for (auto* event : {&interstitial->OnAdFailedToLoad, &banner->OnAdFailedToLoad, &video->OnAdFailedToLoad}) {
        event->Add([&failures](const std::string& message) { failures.push_back(message); });
    }
    interstitial->LoadAd(AdRequest{});
    banner->LoadAd(AdRequest{});
    video->LoadAd(AdRequest{}, "pub-1/3");
    Seconds(1.1f);
    // One message from each of the three ads; a handler called twice or not at all changes the
    // count.
    EXPECT_EQ(failures, (std::vector<std::string>(3, entry.message)));
    EXPECT_EQ(interstitial->state(), AdHandle::State::Failed);
    EXPECT_FALSE(banner->onScreen());
}

INSTANTIATE_TEST_SUITE_P(Settings, AdLoadFailures,
                         ::testing::Values(LoadFailureCase{"no_fill", 0.0f, AdNetworkSettings::Failure::None, "No fill"},
                                           LoadFailureCase{"load_failures", 1.0f, AdNetworkSettings::Failure::Load,
                                                           "Network error (load failures are set)"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdSdk, AShowFailureIsRaisedAsAnError) {
    auto ad = LoadedInterstitial(events);
    Seconds(1.1f);
    // Set after the load has been answered, so the ad is ready and it is the showing that fails.
    AdNetwork::settings().failure = AdNetworkSettings::Failure::Show;
    EXPECT_THROW(ad->Show(), engine::sdk::AdError);
    EXPECT_FALSE(AdScreen::covered());
}

// ---- rewarded video ----------------------------------------------------------------------

class RewardedVideo : public AdSdk {
protected:
    // Leaves the video already on screen, so each test body starts counting from its beginning.
    // Lengths are set and handlers added before the load and the show that depend on them.
    void SetUp() override {
        AdSdk::SetUp();
        AdNetwork::settings().videoSeconds = 6.0f;
        AdNetwork::settings().skipAfterSeconds = 2.0f;
        video = engine::sdk::RewardBasedVideoAd::Instance();
        video->OnAdOpening.Add([this] { events.push_back("opening"); });
        video->OnAdRewarded.Add([this](const engine::sdk::Reward& reward) {
            // The cast drops any fraction, so an amount of 1 is logged as "1" and not "1.000000".
            events.push_back("rewarded " + reward.type + " " + std::to_string(static_cast<int>(reward.amount)));
        });
        video->OnAdClosed.Add([this] { events.push_back("closed"); });
        video->LoadAd(AdRequest{}, "pub-1/2916350478");
        Seconds(1.1f);
        video->Show();
    }
    std::shared_ptr<engine::sdk::RewardBasedVideoAd> video;
};

TEST_F(RewardedVideo, WatchedToTheEndItPaysBeforeItCloses) {
    // 372 frames, just past the video's 360, so it ends by itself; the reward must be logged
    // before the close.
    Seconds(6.2f);
    EXPECT_EQ(events, (std::vector<std::string>{"opening", "blur", "rewarded reward 1", "closed", "focus from video"}));
    EXPECT_FALSE(video->IsLoaded()) << "a shown video has to be loaded again";
}

TEST_F(RewardedVideo, SkippedItPaysNothingAndSkippingWaitsForTheSkipButton) {
    // Skipping opens after 2 seconds, or 120 frames: it is refused at frame 60 and allowed at 130.
    RunFrames(60);
    EXPECT_FALSE(AdScreen::Skip());
    RunFrames(70);
    ASSERT_TRUE(AdScreen::status()->skippable);
    EXPECT_TRUE(AdScreen::Skip());
    RunFrames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"opening", "blur", "closed", "focus from video"}));
}

// ---- banner ------------------------------------------------------------------------------

TEST_F(AdSdk, ABannerIsOnScreenOnlyWhileLoadedAndShownAtTheStandardSize) {
    auto banner = std::make_shared<engine::sdk::BannerView>("pub-1/5372019846", engine::sdk::AdSize::Banner(),
                                                            engine::sdk::AdPosition::Bottom);
    int taps = 0;
    banner->OnAdOpening.Add([&taps] { ++taps; });
    banner->LoadAd(AdRequest{});
    // Called before the load is answered, so the banner finishes loading while hidden; it must not
    // appear until Show.
    banner->Hide();
    Seconds(1.1f);
    EXPECT_FALSE(banner->onScreen()) << "loaded but hidden";
    banner->Show();
    RunFrames(1);
    ASSERT_TRUE(banner->onScreen());
    engine::GameObject* strip = engine::SceneManager::Find("AdBanner" + std::to_string(banner->id()));
    ASSERT_NE(strip, nullptr);
    const engine::Rect rect = strip->GetComponent<engine::RectTransform>()->CanvasRect();
    EXPECT_FLOAT_EQ(rect.y, 0.0f);
    // A standard banner is 320 by 50 units, so 640 by 100 is that size at two canvas units to one.
    EXPECT_FLOAT_EQ(rect.height, 100.0f);
    EXPECT_FLOAT_EQ(rect.width, 640.0f);
    ASSERT_TRUE(engine::EventSystem::FindButton("AdScreen.Banner")->Click());
    RunFrames(1);
    // A tap on the banner is reported through OnAdOpening, the event an interstitial raises when
    // it is shown.
    EXPECT_EQ(taps, 1);
    banner->Destroy();
    RunFrames(1);
    EXPECT_EQ(engine::SceneManager::Find("AdBanner" + std::to_string(banner->id())), nullptr);
    EXPECT_TRUE(AdScreen::shownBanners().empty());
}

// ---- the second video network --------------------------------------------------------------

TEST_F(AdSdk, TheVideoNetworkFillsItsDefaultPlacementAfterItStarts) {
    EXPECT_FALSE(VideoAds::IsReady());
    VideoAds::Initialize("3958217", false);
    EXPECT_FALSE(VideoAds::IsReady());
    Seconds(1.1f);
    // Ready needs both the start and the delay: it is false before Initialize and still false
    // right after it.
    EXPECT_TRUE(VideoAds::IsReady());
    // An empty name, like no name at all, means the default placement.
    EXPECT_TRUE(VideoAds::IsReady(""));
    EXPECT_TRUE(VideoAds::IsReady(VideoAds::kDefaultPlacement));
    EXPECT_FALSE(VideoAds::IsReady("bonusVideo")) << "only the default placement is set up";
}

TEST_F(AdSdk, TheVideoNetworkReportsFinishedSkippedAndFailed) {
    AdNetwork::settings().videoSeconds = 4.0f;
    AdNetwork::settings().skipAfterSeconds = 1.0f;
    std::vector<std::string> results;
    VideoAds::ShowOptions options{[&results](VideoAds::ShowResult result) { results.push_back(VideoAds::ResultName(result)); }};
    VideoAds::Show(std::nullopt, options);  // not started: nothing ready
    VideoAds::Initialize("3958217", false);
    Seconds(1.1f);
    VideoAds::Show(std::nullopt, options);
    RunFrames(2);
    EXPECT_TRUE(VideoAds::isShowing());
    Seconds(4.1f);
    Seconds(1.1f);  // the next video comes after the delay
    VideoAds::Show("", options);
    // 90 frames, past the 60 after which this video may be skipped and well short of its 240.
    Seconds(1.5f);
    AdScreen::Skip();
    RunFrames(1);
    Seconds(1.1f);
    // Set once the next video has had its delay to load, so the last "failed" comes from showing,
    // while the first came from having nothing ready.
    AdNetwork::settings().failure = AdNetworkSettings::Failure::Show;
    VideoAds::Show(std::nullopt, options);
    RunFrames(1);
    EXPECT_EQ(results, (std::vector<std::string>{"failed", "finished", "skipped", "failed"}));
}

// ---- settings file ----------------------------------------------------------------------------

TEST(AdNetworkSettingsFile, GoodValuesApplyAndABadOneIsRefusedWithItsReason) {
    // A plain TEST without the fixture, so it resets the shared settings itself, here and at the
    // end, to keep its values out of other tests.
    AdNetwork::Reset();
    const auto file = std::filesystem::temp_directory_path() / "brickvolley-ad-settings.json";
    std::string error;
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // LoadSettings reads it.
    std::ofstream(file) << R"({"fill": 0.5, "delay": 2, "fail": "show", "videoSeconds": 3})";
    ASSERT_TRUE(AdNetwork::LoadSettings(file, error)) << error;
    EXPECT_FLOAT_EQ(AdNetwork::settings().fillRate, 0.5f);
    EXPECT_FLOAT_EQ(AdNetwork::settings().loadDelaySeconds, 2.0f);
    EXPECT_EQ(AdNetwork::settings().failure, AdNetworkSettings::Failure::Show);
    EXPECT_FLOAT_EQ(AdNetwork::settings().videoSeconds, 3.0f);
    // Each pair is a file's text and a part of the reason it must be refused with. Opening the
    // file again empties it, so nothing of the text before is left.
    for (const auto& [text, reason] : std::vector<std::pair<std::string, std::string>>{
             {R"({"fill": 2})", "\"fill\""},
             {R"({"delay": -1})", "\"delay\""},
             {R"({"fail": "sometimes"})", "\"fail\""},
             {R"({"colour": "red"})", "unknown key"},
             {"[1]", "not a JSON object"}}) {
        std::ofstream(file) << text;
        EXPECT_FALSE(AdNetwork::LoadSettings(file, error)) << text;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
    // Still the 0.5 from the good file, though one of the refused files asked for 2.
    EXPECT_FLOAT_EQ(AdNetwork::settings().fillRate, 0.5f) << "a refused file changes nothing";
    std::filesystem::remove(file);
    AdNetwork::Reset();
}

}  // namespace

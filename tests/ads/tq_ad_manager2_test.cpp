// The facade and its wrapper: the start sequence, the remote switches, the
// unit pair drawn once per run, the wrapper's banner and interstitial, the
// time scale around its interstitial, and the store link.
#include <gtest/gtest.h>

#include "ads/google_ads2.h"
#include "ads/google_ads_manager2.h"
#include "ads/tq_ad_manager2.h"
#include "ads_fixture.h"
#include "engine/os/link_opener.h"
#include "engine/sdk/video_ads.h"

namespace {

using brickvolley::GoogleAds2;
using brickvolley::TQ_AdManager2;

// A fixture with two shortcuts into the ad objects of the running game: from the static
// TQ_AdManager2::ads through googleAdsManager2 to the googleAds wrapper. Neither shortcut checks
// for null, so a test runs a script with "start 1" before it uses them.
class Facade : public testing_support::AdsTest {
protected:
    static TQ_AdManager2& Tq() { return *TQ_AdManager2::ads.get(); }
    static GoogleAds2& Wrapper() { return *Tq().googleAdsManager2->googleAds; }
};

TEST_F(Facade, TheStartSequenceAsksForABannerAndAnInterstitialThenStartsTheVideoNetwork) {
    Run("start 1\n");
    EXPECT_EQ(Tq().bannerType, TQ_AdManager2::ADMOB);
    EXPECT_EQ(Tq().intertitialType, TQ_AdManager2::ADMOB);
    EXPECT_EQ(Calls("banner:create"), 2) << "the facade's, and the bottom banner of the level start";
    Run("wait 0.6\n");
    // The wait ends at 0.6 s, just past the second request at 0.5 s, so the count has grown by
    // exactly one.
    EXPECT_EQ(Calls("banner:create"), 3) << "asked for again at 0.5 s while the first has not loaded";
    Run("wait 1.2\n");
    // 0.6 + 1.2 = 1.8 s after the start: late enough for the banner to have loaded, early enough
    // that the video network has not begun.
    EXPECT_TRUE(GoogleAds2::isbannerLoaded);
    EXPECT_TRUE(GoogleAds2::isShowOnLoaded);
    EXPECT_TRUE(Wrapper().banner->onScreen()) << "the banner is shown as soon as it has loaded";
    EXPECT_FALSE(engine::sdk::VideoAds::isInitialized());
    Run("wait 0.8\n");
    // 1.8 + 0.8 = 2.6 s: the video network is started 2.5 s after the facade, so these last two
    // waits stand on either side of that moment.
    EXPECT_TRUE(engine::sdk::VideoAds::isInitialized());
    EXPECT_FALSE(engine::sdk::VideoAds::testMode());
}

// One remote key that is set to false, and the state the facade must then show. In each row
// exactly one of the three flags is false, the one that belongs to the key.
struct SwitchCase {
    const char* name;
    const char* key;
    bool facadeBanner;
    bool facadeInterstitial;
    bool videoNetwork;
};

// GoogleTest finds this by argument-dependent lookup and prints the name of the case; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const SwitchCase& entry, std::ostream* out) { *out << entry.name; }

class RemoteSwitches : public Facade, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(RemoteSwitches, ASwitchStopsOnlyTheFacadesRequests) {
    const SwitchCase& entry = GetParam();
    // The switch is set before the start, so the facade's first requests already see it. Six
    // seconds take in the whole start sequence and the loading after it.
    Run("remote " + std::string(entry.key) + " false\nprefs set b 3\nstart 1\nwait 6\n");
    // Both sides are bools, so one line checks that the type is ADMOB when the banner is allowed
    // and something else when it is not.
    EXPECT_EQ(Tq().bannerType == TQ_AdManager2::ADMOB, entry.facadeBanner);
    EXPECT_EQ(GoogleAds2::isbannerLoaded, entry.facadeBanner);
    EXPECT_EQ(GoogleAds2::isInterstitialLoaded, entry.facadeInterstitial);
    EXPECT_EQ(engine::sdk::VideoAds::isInitialized(), entry.videoNetwork);
    // The bottom banner and the paced interstitial of AdManager go on regardless.
    EXPECT_TRUE(Ads().check_banner->onScreen());
    // Asked of AdManager, not of the facade: the ad must appear in all three cases, also where
    // display_interstitial_ads is false.
    Ads().ShowInterstitial();
    Frames(1);
    EXPECT_TRUE(AdOnScreen());
}

// The lambda gives each case its readable suffix, such as
// Keys/RemoteSwitches.ASwitchStopsOnlyTheFacadesRequests/banner. GoogleTest takes only letters,
// digits and underscores here, and no name twice.
INSTANTIATE_TEST_SUITE_P(
    Keys, RemoteSwitches,
    ::testing::Values(SwitchCase{"banner", "display_banner_ads", false, true, true},
                      SwitchCase{"interstitial", "display_interstitial_ads", true, false, true},
                      SwitchCase{"video", "display_video_ads", true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Facade, ABannerSwitchedOffAfterItWasAskedForWithTheDefaultsGoesAway) {
    // A first run: nothing cached, so the facade asks with the defaults; the service's answer comes later.
    Run("start 1\nwait 2\n");
    // The banner has to be up before the switch changes; otherwise the checks below would also
    // pass for a banner that never came.
    ASSERT_TRUE(Wrapper().banner->onScreen());
    Run("remote display_banner_ads false\nwait 3\n");
    EXPECT_FALSE(Wrapper().banner->onScreen());
    EXPECT_FALSE(GoogleAds2::isbannerLoaded);
    EXPECT_TRUE(Ads().check_banner->onScreen()) << "the bottom banner does not depend on the switch";
}

// The two weights of the draw and the source that must win it.
struct PickCase {
    const char* name;
    int admob;
    int richadx;
    const char* source;
};

void PrintTo(const PickCase& entry, std::ostream* out) { *out << entry.name; }

class UnitPair : public Facade, public ::testing::WithParamInterface<PickCase> {};

TEST_P(UnitPair, TheRatiosPickOneSourceForBothUnits) {
    const PickCase& entry = GetParam();
    // The source is drawn at random, so one seed could give the right answer by luck. With a zero
    // weight the result must not depend on the seed at all.
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
        // The pair is drawn once per run, so each seed needs a fresh run, with the data folder,
        // the network mode and the remote values set before "start 1".
        brickvolley::scenes::StartFreshRun(seed);
        engine::Resources::SetDataFolder(levels.path());
        engine::Network::SetMode(engine::Network::Mode::Online);
        Run("remote admob_ratio " + std::to_string(entry.admob) + "\nremote richadx_ratio " +
            std::to_string(entry.richadx) +
            "\nremote admob_banner_id pub-1/1111111111\nremote admob_interstitial_id pub-1/1111111112\n"
            "remote richadx_banner_id pub-2/2222222221\nremote richadx_interstitial_id pub-2/2222222222\n"
            "start 1\nwait 2\n");
        const nlohmann::json pair = Dump()["ads"]["unitPair"];
        EXPECT_EQ(pair["source"], entry.source) << "seed " << seed;
        // Each id starts with six characters that name its source, "pub-1/" or "pub-2/". Comparing
        // them for both units catches a pair mixed from two sources.
        const std::string prefix = std::string(entry.source) == "admob" ? "pub-1/" : "pub-2/";
        EXPECT_EQ(pair["banner"].get<std::string>().substr(0, 6), prefix);
        EXPECT_EQ(pair["interstitial"].get<std::string>().substr(0, 6), prefix);
        // The reported pair must also be the one in use: the wrapper's banner was made with that
        // id.
        EXPECT_EQ(Wrapper().banner->unitId(), pair["banner"]);
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, UnitPair,
                         ::testing::Values(PickCase{"first_only", 100, 0, "admob"},
                                           PickCase{"second_only", 0, 100, "richadx"},
                                           PickCase{"both_zero_is_the_second", 0, 0, "richadx"},
                                           // The weights' sum is past the largest int: it must not wrap.
                                           PickCase{"weights_at_the_top", 1, 2147483647, "richadx"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Facade, TheGameStandsStillWhileTheWrappersInterstitialIsOpen) {
    Run("start 1\nwait 6\n");
    ASSERT_TRUE(TQ_AdManager2::IsInterstitialLoaded());
    Tq().ShowIntertitial();
    // The flag drops within the call itself, before any frame has run, so a second show cannot
    // count on the same ad.
    EXPECT_FALSE(TQ_AdManager2::IsInterstitialLoaded());
    Frames(2);
    ASSERT_TRUE(AdOnScreen());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    const auto before = Wrapper().interstitial;
    Run("ad close\nframes 2\n");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_NE(Wrapper().interstitial, before) << "a closed interstitial is followed by a new request";
    // The network takes about a second to answer, so 1.1 s is enough for the new request to load.
    Run("wait 1.1\n");
    EXPECT_TRUE(TQ_AdManager2::IsInterstitialLoaded());
}

// Two things hold the time scale at 0 here, the pause and the ad. Closing the ad must put back the
// 0 it found, not a fixed 1; only the continue button brings time back.
TEST_F(Facade, AnInterstitialClosingOverThePauseLeavesTheGamePaused) {
    Run("start 1\nwait 6\nclick GameControll.ButtonPause\n");
    ASSERT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    Tq().ShowIntertitial();
    Run("frames 2\nad close\nframes 2\n");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f) << "time does not run on behind the pause panel";
    EXPECT_TRUE(Game().panelPause->activeSelf());
    Run("click SettingPause.ButContinue\n");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(Facade, ABannerThatLoadsWhileHiddenEndsUpShown) {
    Run("start 1\nwait 0.6\n");
    ASSERT_TRUE(Wrapper().banner);
    // At 0.6 s the banner exists but has not loaded. Hiding it now clears isShowOnLoaded, yet the
    // loaded handler hides it once more, shows it and sets the flag again.
    TQ_AdManager2::HideAdmobBanner();
    EXPECT_FALSE(GoogleAds2::isShowOnLoaded);
    Run("wait 1.1\n");
    EXPECT_TRUE(Wrapper().banner->onScreen());
    EXPECT_TRUE(GoogleAds2::isShowOnLoaded);
    EXPECT_EQ(Calls("banner:hide"), 2) << "hidden by the facade, then by the loaded handler";
    EXPECT_GE(Calls("banner:show"), 1);
}

TEST_F(Facade, ASecondInterstitialRequestWhileOneIsLoadedDoesNothing) {
    Run("start 1\nwait 3\n");
    ASSERT_TRUE(GoogleAds2::isInterstitialLoaded);
    const auto loaded = Wrapper().interstitial;
    Wrapper().RequestInterstitial();
    EXPECT_EQ(Wrapper().interstitial, loaded);
    // Showing uses up the loaded ad, so the request right after it is no longer ignored and puts a
    // new object in place of the old one.
    Wrapper().ShowInterstitial();
    Wrapper().RequestInterstitial();
    EXPECT_NE(Wrapper().interstitial, loaded);
}

TEST_F(Facade, AWrapperCallWithoutTheWrapperObjectIsCaughtAndLogged) {
    Run("start 1\n");
    // Only the inner wrapper is removed; the facade and its manager stay. The static calls below
    // then fail inside the manager, and the facade must catch the error and log it under the name
    // of its own method, since an exception that got out would fail the test.
    Tq().googleAdsManager2->googleAds.reset();
    TQ_AdManager2::ShowAdmobBanner();
    TQ_AdManager2::RequestAdmobInterstitial();
    EXPECT_EQ(LogLines("TQ_AdManager2.ShowAdmobBanner: GoogleAdsManager2: the ad wrapper is not initialised"), 1);
    EXPECT_EQ(LogLines("TQ_AdManager2.RequestAdmobInterstitial: GoogleAdsManager2: the ad wrapper is not initialised"), 1);
}

TEST_F(Facade, ALaterFacadeDestroysItselfAndTheStartSequenceRunsOnce) {
    Run("start 1\nwait 3\n");
    // Counted at 3 s, when the start sequence is over, so a higher count later could only come
    // from the second facade.
    const long banners = Calls("banner:create");
    engine::GameObject::Create("second").AddComponent<TQ_AdManager2>();
    Run("wait 3\n");
    EXPECT_EQ(engine::SceneManager::Find("second"), nullptr);
    EXPECT_EQ(Calls("banner:create"), banners);
}

TEST_F(Facade, TheRateLinkIsTheStorePageOfThisAppAndOpensThroughTheLinkOpener) {
    EXPECT_EQ(TQ_AdManager2::GetRateLink(), "https://play.google.com/store/apps/details?id=io.github.brickvolley");
    Run("start 1\n");
    TQ_AdManager2::Rate();
    // Compared with a whole array, so the link must have been requested once and nothing else
    // beside it.
    EXPECT_EQ(Dump()["links"]["requested"], nlohmann::json::array({TQ_AdManager2::GetRateLink()}));
}

}  // namespace

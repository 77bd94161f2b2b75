// Five minutes of play as a player spends them (a level won every few
// seconds, a look at another window now and then, the window minimised once,
// a video watched in the shop), under the remote settings the game ships
// with and under an operator's settings with a 5 s delay. The shipped ones
// give at most one interstitial per 90 s and none within 30 s after a
// rewarded video; the 5 s ones pace every trigger by 5 s alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "ads/ad_manager.h"
#include "ads_fixture.h"
#include "engine/os/remote_config.h"
#include "engine/store/preferences.h"
#include "flow/shop.h"

namespace {

using brickvolley::GameControll;
using engine::sdk::AdNetwork;

struct Session {
    std::vector<float> shows;          // real time of every interstitial put on screen
    int attempts = 0;                  // interstitial attempts, shown or not
    int plainFocusAttempts = 0;        // attempts made by a quick look at another window
    int returnAttempts = 0;            // attempts made by the return from the minimised window
    float rewardClosedAt = 0.0f;       // when the shop's video closed
    int levelsWon = 0;
};

class CalmPacing : public testing_support::AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        // Enough one-brick levels for five minutes, after the first two that never show an ad.
        std::string balls;
        for (int level = 1; level <= 120; ++level) {
            balls += "2\n";
            std::vector<std::string> codes = testing_support::Rows(8);
            std::vector<std::string> numbers = testing_support::Rows(8);
            codes.insert(codes.begin(), "0,0,0,0,1,0,0,0,0");
            numbers.insert(numbers.begin(), "0,0,0,0,1,0,0,0,0");
            levels.Level(level, codes, numbers);
        }
        levels.Write("ball_starting", balls);
        GameControll::levelPlaying = 3;
        engine::Preferences::SetInt("hasreviewedd", 1);
    }
    void UseRemoteSettings(const std::filesystem::path& file) {
        engine::RemoteConfig::Settings settings;
        settings.source = file.string();
        engine::RemoteConfig::Start(std::move(settings));
    }

    // Runs `step` and books the interstitials it put on screen.
    template <typename Step>
    int Book(Session& session, Step step) {
        const long before = Calls("interstitial:show");
        const int attemptsBefore = Ads().interstitialRequests;
        step();
        const long shown = Calls("interstitial:show") - before;
        for (long index = 0; index < shown; ++index) session.shows.push_back(Ads().timeStamp);
        return Ads().interstitialRequests - attemptsBefore;
    }
    void WaitNoAd() { ASSERT_TRUE(FramesUntil([] { return !AdOnScreen(); }, 60 * 30)); }

    Session PlayFiveMinutes() {
        Session session;
        Run("remote display_home_ads false\nstart 1\n");
        AdNetwork::settings().interstitialSeconds = 5.0f;
        AdNetwork::settings().videoSeconds = 3.0f;
        const float end = engine::Time::realtimeSinceStartup() + 300.0f;
        int turn = 0;
        while (engine::Time::realtimeSinceStartup() < end) {
            ++turn;
            // A level: aim, win, then Next.
            Book(session, [&] {
                Run("wait 0.5\npress 0 0\nrelease\n");
                EXPECT_TRUE(FramesUntil([&] { return Game().panelEndgame->activeSelf() && !AdOnScreen(); }, 60 * 30));
                Run("wait 0.5\nclick ControlEndgame.ButtonNext\n");
                EXPECT_TRUE(FramesUntil([&] { return !Game().panelEndgame->activeSelf(); }, 60 * 30));
                WaitNoAd();
            });
            ++session.levelsWon;
            if (turn % 3 == 0) {
                // A quick look at another window; the level pauses and the player goes on.
                session.plainFocusAttempts += Book(session, [&] { Run("focus off\nwait 4\nfocus on\n"); });
                Run("click SettingPause.ButContinue\n");
            }
            if (turn == 20) {
                session.returnAttempts += Book(session, [&] { Run("minimise\nwait 10\nrestore\n"); });
                WaitNoAd();
                Run("click SettingPause.ButContinue\n");
            }
            if (turn == 30) {
                // A video for diamonds in the shop, then its close asks for an interstitial.
                brickvolley::Shop::instance->OpenShop();
                Book(session, [&] {
                    Run("wait 0.6\nclick Shop.WatchAdsForDiamonds\n");
                    EXPECT_TRUE(FramesUntil([] { return AdOnScreen(); }, 10));
                    WaitNoAd();
                    session.rewardClosedAt = engine::Time::realtimeSinceStartup();
                    Run("frames 2\n");
                });
                Book(session, [&] { Run("click Shop.CloseShop\n"); });
                WaitNoAd();
            }
        }
        session.attempts = Ads().interstitialRequests;
        return session;
    }
    static float ShortestGap(const std::vector<float>& shows) {
        float shortest = std::numeric_limits<float>::infinity();
        for (std::size_t index = 1; index < shows.size(); ++index) {
            shortest = std::min(shortest, shows[index] - shows[index - 1]);
        }
        return shortest;
    }
    static int ShowsWithin(const std::vector<float>& shows, float from, float seconds) {
        int count = 0;
        for (float at : shows) count += at >= from && at < from + seconds ? 1 : 0;
        return count;
    }
};

TEST_F(CalmPacing, TheShippedSettingsShowAtMostOneInterstitialPerNinetySeconds) {
    UseRemoteSettings(std::filesystem::path(BRICKVOLLEY_SOURCE_DATA_DIR) / "remote_settings.json");
    const Session session = PlayFiveMinutes();
    ASSERT_FLOAT_EQ(Remote().delay_interstital_time, 90.0f);
    std::cout << "shipped settings, 5 min: " << session.levelsWon << " levels, " << session.attempts << " attempts, "
              << session.shows.size() << " interstitials, shortest gap " << ShortestGap(session.shows) << " s\n";
    EXPECT_GE(session.levelsWon, 30);
    EXPECT_GE(ShortestGap(session.shows), 90.0f);
    EXPECT_LE(session.shows.size(), 4u) << "five minutes hold at most four";
    EXPECT_GE(session.shows.size(), 2u) << "an ad still comes";
    EXPECT_EQ(session.plainFocusAttempts, 0) << "a quick look at another window makes no attempt";
    EXPECT_EQ(session.returnAttempts, 1) << "the minimised window's return makes one";
    EXPECT_EQ(ShowsWithin(session.shows, session.rewardClosedAt, 30.0f), 0) << "none just after the video";
}

TEST_F(CalmPacing, AFiveSecondDelayPacesEveryTriggerByItsDelayAlone) {
    const std::filesystem::path file = levels.path() / "remote.json";
    std::ofstream(file) << R"({"delay_interstital_time": 5})";
    UseRemoteSettings(file);
    const Session session = PlayFiveMinutes();
    ASSERT_FLOAT_EQ(Remote().delay_interstital_time, 5.0f);
    std::cout << "5 s delay, 5 min: " << session.levelsWon << " levels, " << session.attempts << " attempts, "
              << session.shows.size() << " interstitials, shortest gap " << ShortestGap(session.shows) << " s\n";
    EXPECT_GE(ShortestGap(session.shows), 5.0f);
    EXPECT_LT(ShortestGap(session.shows), 30.0f);
    EXPECT_GE(session.shows.size(), 15u) << "nearly every level end";
    EXPECT_EQ(session.returnAttempts, 1);
    EXPECT_GE(ShowsWithin(session.shows, session.rewardClosedAt, 30.0f), 1)
        << "no quiet time: the return from the shop's video shows one";
}

}  // namespace

namespace {

TEST_F(CalmPacing, NoInterstitialWithinHalfAMinuteOfARewardedVideoOrAContinue) {
    UseRemoteSettings(std::filesystem::path(BRICKVOLLEY_SOURCE_DATA_DIR) / "remote_settings.json");
    Run("remote display_home_ads false\nstart 1\nwait 100\n");
    AdNetwork::settings().videoSeconds = 3.0f;
    // A shop video: neither the return from it nor closing the shop shows an ad.
    brickvolley::Shop::instance->OpenShop();
    Run("wait 0.6\nclick Shop.WatchAdsForDiamonds\nwait 3.5\nclick Shop.CloseShop\nwait 1\n");
    EXPECT_EQ(Ads().interstitialRequests, 2);
    EXPECT_EQ(Calls("interstitial:show"), 0);
    Run("wait 26\n");
    Ads().ShowInterstitial();
    EXPECT_EQ(Calls("interstitial:show"), 0) << "still within 30 s";
    Run("wait 3\n");
    Ads().ShowInterstitial();
    EXPECT_EQ(Calls("interstitial:show"), 1) << "half a minute on";
    // A continue, 90 s after that ad: the same quiet time.
    Run("ad close\nwait 91\n");
    Game().FinishAds();
    Run("wait 29\n");
    Ads().ShowInterstitial();
    EXPECT_EQ(Calls("interstitial:show"), 1);
    Run("wait 1.5\n");
    Ads().ShowInterstitial();
    EXPECT_EQ(Calls("interstitial:show"), 2);
}

}  // namespace

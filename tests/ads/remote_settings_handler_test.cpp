// The holder of the remote settings: its defaults, the first read at start,
// and the three fallback styles when a key disappears from the service.
#include <gtest/gtest.h>

#include "ads/remote_settings_handler.h"
#include "ads_fixture.h"
#include "engine/os/remote_config.h"

namespace {

using brickvolley::RemoteSettingsHandler;
using engine::RemoteConfig;

using RemoteHolder = testing_support::AdsTest;

// Adds a holder by hand, with no scene started and no remote keys set, so each value checked is a
// fallback.
TEST_F(RemoteHolder, WithAnEmptyServiceTheStartReadGivesTheFallbacks) {
    engine::GameObject& object = engine::GameObject::Create("holder");
    auto& holder = object.AddComponent<RemoteSettingsHandler>();
    EXPECT_EQ(RemoteSettingsHandler::remoteSettingsHandler.get(), &holder) << "registered when created";
    // Read when created already, so nothing that starts before it finds the built-in false.
    EXPECT_TRUE(holder.display_banner_ads);
    // The values must be the same after a frame as right after creation.
    Frames(1);
    EXPECT_TRUE(holder.display_banner_ads);
    EXPECT_TRUE(holder.display_home_ads);
    EXPECT_TRUE(holder.display_interstitial_ads);
    EXPECT_TRUE(holder.display_video_ads);
    EXPECT_EQ(holder.ball_bonus, 0);
    for (int ratio : {holder.inters_ads_before_ratio, holder.inters_ads_after_ratio, holder.admob_ratio,
                      holder.richadx_ratio, holder.admob_banner_ratio, holder.fan_banner_ratio,
                      holder.admob_interstitial_ratio, holder.fan_interstitial_ratio}) {
        EXPECT_EQ(ratio, 50);
    }
    // The 5 s that the pacing tests count on when they set no delay of their own.
    EXPECT_FLOAT_EQ(holder.delay_interstital_time, 5.0f);
    EXPECT_EQ(holder.admob_banner_id, "pub-6194003271358842/5372019846");
    // Both interstitial ids have the same fallback.
    EXPECT_EQ(holder.richadx_interstitial_id, holder.admob_interstitial_id);
}

// The first values differ from the fallbacks, so a kept value can be told from a reset one: a
// ratio of 80 against 50, a delay of 2.5 against 5.
TEST_F(RemoteHolder, AKeyThatDisappearsFollowsItsFallbackStyle) {
    Run("remote ball_bonus 3\nremote admob_ratio 80\nremote display_banner_ads false\n"
        "remote delay_interstital_time 2.5\nremote admob_banner_id pub-9/1111111111\nstart 1\n");
    RemoteSettingsHandler& holder = Remote();
    ASSERT_EQ(holder.ball_bonus, 3);
    ASSERT_EQ(holder.admob_ratio, 80);
    ASSERT_FALSE(holder.display_banner_ads);
    Run("remote drop ball_bonus\nremote drop admob_ratio\nremote drop display_banner_ads\n"
        "remote drop delay_interstital_time\nremote drop admob_banner_id\n");
    EXPECT_EQ(holder.ball_bonus, 0) << "the ball bonus falls back to 0";
    EXPECT_TRUE(holder.display_banner_ads) << "a display flag falls back to true";
    EXPECT_EQ(holder.admob_ratio, 80) << "every other key keeps its last value";
    EXPECT_FLOAT_EQ(holder.delay_interstital_time, 2.5f);
    EXPECT_EQ(holder.admob_banner_id, "pub-9/1111111111");
    // The dump gives the holder's kept value, although the service no longer has the key.
    EXPECT_EQ(Dump()["remote"]["admob_ratio"], 80);
}

// A key that is present with 0 is not a missing key: the ratios stay 0 and do not become 50.
// Negative numbers are not clamped either.
TEST_F(RemoteHolder, ValuesAreStoredAsTheyComeEvenZeroAndNegative) {
    Run("remote inters_ads_before_ratio 0\nremote inters_ads_after_ratio 0\nremote ball_bonus -2\n"
        "remote delay_interstital_time -1\nstart 1\n");
    EXPECT_EQ(Remote().inters_ads_before_ratio, 0);
    EXPECT_EQ(Remote().inters_ads_after_ratio, 0);
    EXPECT_EQ(Remote().ball_bonus, -2);
    EXPECT_FLOAT_EQ(Remote().delay_interstital_time, -1.0f);
    // With both weights at 0 there is nothing to choose by, and the placement is AFTER.
    EXPECT_EQ(Game().placementIntersAds, brickvolley::GameControll::AFTER);
}

// The weights add up to 2147483648, one more than a 32-bit signed int holds, so the sum needs a
// wider type. BEFORE has a single part of that total.
TEST_F(RemoteHolder, PlacementWeightsAtTheTopOfTheRangeDoNotWrap) {
    Run("remote inters_ads_before_ratio 1\nremote inters_ads_after_ratio 2147483647\nstart 1\n");
    EXPECT_EQ(Game().placementIntersAds, brickvolley::GameControll::AFTER);
}

TEST_F(RemoteHolder, TheBallBonusIsAddedAtEveryLevelStart) {
    Run("remote ball_bonus 4\nstart 1\n");
    // The fixture's levels start with 2 balls, and the bonus of 4 makes 6.
    EXPECT_EQ(brickvolley::GameControll::totalBall, 2 + 4);
}

TEST_F(RemoteHolder, AHolderOfAFormerSceneIsNoLongerCalled) {
    Run("start\n");  // the boot scene's holder hands over to the play scene's
    RemoteSettingsHandler* playHolder = RemoteSettingsHandler::remoteSettingsHandler.get();
    ASSERT_NE(playHolder, nullptr);
    // A single listener shows that the boot scene's holder has unsubscribed; one left behind would
    // be called by the next update after its scene is gone.
    EXPECT_EQ(RemoteConfig::updated().ListenerCount(), 1u);
    Run("remote ball_bonus 2\n");
    EXPECT_EQ(playHolder->ball_bonus, 2);
}

}  // namespace

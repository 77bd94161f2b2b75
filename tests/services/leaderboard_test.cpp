// The leaderboard as the menu's button drives it: the screen, the sign-in and
// the score reports of the level most recently started.
#include "tests/game/game_fixture.h"

#include "engine/os/network.h"
#include "engine/sdk/leaderboard_service.h"
#include "services/google_play_services.h"
#include "services/gpgs_ids.h"

namespace {

using brickvolley::GameControll;
using brickvolley::GooglePlayServices;
using engine::sdk::LeaderboardService;
using testing_support::GameTest;
using testing_support::Rows;

class LeaderboardTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Network::SetMode(engine::Network::Mode::Online);
        levels.Level(1, Rows(9, "1"), Rows(9, "50"));
    }
    void TearDown() override {
        engine::Network::SetMode(engine::Network::Mode::System);
        GameTest::TearDown();
    }
    static GooglePlayServices& Services() {
        if (GooglePlayServices* services = GooglePlayServices::instance.get()) return *services;
        return engine::GameObject::Create("GooglePlayServices").AddComponent<GooglePlayServices>();
    }
    static std::vector<std::int64_t> ReportedScores() {
        std::vector<std::int64_t> scores;
        for (const auto& report : LeaderboardService::Instance().reports()) {
            EXPECT_EQ(report.leaderboardId, brickvolley::GPGSIds::leaderboard_level_ranking);
            if (report.success) scores.push_back(report.score);
        }
        return scores;
    }
};

TEST_F(LeaderboardTest, OpenedSignedOutTheScreenComesFirstAndFourReportsOfTheLevelFollowFiveSecondsLater) {
    Run("start 1\n");
    ASSERT_EQ(GameControll::levelPlaying, 1);
    const LeaderboardService& service = LeaderboardService::Instance();
    Services().ShowLeaderboardsUI();
    EXPECT_TRUE(service.screenShown());
    EXPECT_EQ(service.screensOpened(), 1);
    EXPECT_FALSE(service.IsSignedIn());
    EXPECT_EQ(service.configurations(), 1);
    EXPECT_EQ(service.activations(), 1);
    Run("wait 4.9\n");
    EXPECT_TRUE(service.IsSignedIn());
    EXPECT_TRUE(service.reports().empty());
    Run("wait 0.7\n");  // the reports themselves take half a second
    EXPECT_EQ(ReportedScores(), (std::vector<std::int64_t>{1, 1, 1, 1}));
    EXPECT_EQ(Dump()["leaderboard"]["routinesPending"], 0);

    // Signed in: one report, and no new configuration.
    Services().ShowLeaderboardsUI();
    Run("wait 5.6\n");
    EXPECT_EQ(ReportedScores().size(), 5u);
    EXPECT_EQ(service.configurations(), 1);
}

TEST_F(LeaderboardTest, BeforeAnyLevelTheScoreIsZero) {
    Services().ShowLeaderboardsUI();
    for (int frame = 0; frame < 60 * 6; ++frame) Frames(1);
    EXPECT_EQ(ReportedScores(), (std::vector<std::int64_t>{0, 0, 0, 0}));
}

TEST_F(LeaderboardTest, AFailedSignInReportsNothingAndIsNotRetriedUntilTheNextOpening) {
    Run("start 1\nleaderboard fail signin\n");
    Services().ShowLeaderboardsUI();
    Run("wait 6\n");
    const nlohmann::json board = Dump()["leaderboard"];
    EXPECT_EQ(board["signIns"], nlohmann::json::array({false}));
    EXPECT_TRUE(board["reports"].empty());
    EXPECT_EQ(board["failNext"], "signin");

    Run("leaderboard fail report\n");
    Services().ShowLeaderboardsUI();
    Run("wait 6\n");
    EXPECT_EQ(LeaderboardService::Instance().reports().size(), 4u);
    EXPECT_TRUE(ReportedScores().empty());  // all four failed, none retried
    EXPECT_EQ(Script("leaderboard fail sometimes\n"), 1);
}

TEST_F(LeaderboardTest, WithoutNetworkTheSameStepsRunAndTheServicesErrorsAreLogged) {
    Run("start 1\n");
    engine::Network::SetMode(engine::Network::Mode::Offline);
    Services().ShowLeaderboardsUI();
    Run("wait 6\n");
    const LeaderboardService& service = LeaderboardService::Instance();
    EXPECT_FALSE(service.screenShown());
    EXPECT_EQ(service.activations(), 1);
    EXPECT_EQ(service.signIns(), std::vector<bool>{false});
    EXPECT_TRUE(service.reports().empty());
    const auto& log = engine::log::Lines();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "GooglePlayServices.ShowLeaderboardsUI: leaderboard service: cannot show the leaderboards: no network"),
              log.end());
}

}  // namespace

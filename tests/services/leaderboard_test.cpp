// The leaderboard as the menu's button drives it: the screen, the sign-in and
// the report of the furthest level reached, as scripted runs.
#include "tests/flow/flow_fixture.h"

#include "engine/sdk/leaderboard_service.h"
#include "services/gpgs_ids.h"

namespace {

using nlohmann::json;
using LeaderboardTest = testing_support::FlowTest;

// The scores of the reports that arrived, in order.
std::vector<std::int64_t> Scores(const json& dump) {
    std::vector<std::int64_t> scores;
    for (const json& report : dump["leaderboard"]["reports"]) {
        // Checked for failed reports too, before they are left out of the result, so a caller that
        // compares only scores also verifies the leaderboard's id.
        EXPECT_EQ(report["leaderboard"], brickvolley::GPGSIds::leaderboard_level_ranking);
        if (report["success"].get<bool>()) scores.push_back(report["score"].get<std::int64_t>());
    }
    return scores;
}

// Leaves the game in the menu with level 3 as the level most recently started, so the reports that
// follow should carry a 3. The pause panel's way out asks for confirmation, hence the extra click
// on yes.
constexpr const char* kPlayLevelThreeThenMenu =
    "prefs set b 3\nstart\nclick level:3\nwait 1\n"
    "click GameControll.ButtonPause\nclick SettingPause.ButtonMenu\nclick BackToMenu.ButtonYes\nwait 1\n";

// The player's line on the board, as the screen lists it, or -1 while the player has none.
std::int64_t ShownBest() {
    for (const auto& line : engine::sdk::LeaderboardService::Instance().Board(brickvolley::GPGSIds::leaderboard_level_ranking)) {
        if (line.self) return line.score;
    }
    return -1;
}

// A player back for a second run opens the board before playing: the board shows how far they got, not 0.
TEST_F(LeaderboardTest, BeforeAnyLevelOfTheRunTheLevelReachedIsReportedOnceSignedIn) {
    Run("prefs set b 12\nstart\nclick StartGame.OpenLeaderboards\ndump\nwait 1.6\ndump\nwait 6\ndump\n");
    EXPECT_EQ(dumps[0]["leaderboard"]["screenShown"], true);  // the screen is asked for first
    EXPECT_EQ(dumps[0]["leaderboard"]["signedIn"], false);
    EXPECT_EQ(dumps[1]["leaderboard"]["signedIn"], true);
    EXPECT_EQ(Scores(dumps[1]), (std::vector<std::int64_t>{12})) << "right after the sign-in, while the screen is up";
    EXPECT_EQ(ShownBest(), 12);
    EXPECT_EQ(Scores(Last()), (std::vector<std::int64_t>{12})) << "once for the opening";
    EXPECT_EQ(Last()["leaderboard"]["routinesPending"], 0);
}

TEST_F(LeaderboardTest, SignedInAnOpeningReportsTheBestAtOnce) {
    Run(std::string(kPlayLevelThreeThenMenu) + "click StartGame.OpenLeaderboards\nwait 1.6\ndump\n");
    ASSERT_EQ(Last()["scene"], 2);
    EXPECT_EQ(Scores(Last()), (std::vector<std::int64_t>{3}));
    EXPECT_EQ(Last()["leaderboard"]["configurations"], 1);

    // Won further meanwhile: the next opening, signed in, shows it within the report's own delay.
    Run("click LeaderboardService.CloseLeaderboardUI\nprefs set b 9\nclick StartGame.OpenLeaderboards\nwait 0.6\ndump\n");
    EXPECT_EQ(Scores(Last()), (std::vector<std::int64_t>{3, 9}));
    EXPECT_EQ(ShownBest(), 9);
    EXPECT_EQ(Last()["leaderboard"]["configurations"], 1) << "signed in: no new configuration";
}

TEST_F(LeaderboardTest, TheBackKeyClosesTheScreenAndTheMenuDoesNotSeeIt) {
    Run("start\nclick StartGame.OpenLeaderboards\nback\nframes 1\ndump\n");
    EXPECT_EQ(Last()["leaderboard"]["screenShown"], false);
    EXPECT_EQ(Last()["panels"]["panelOutGame"], false);
    // The menu counted no back key and did not open its quit panel, so the key was used up by the
    // leaderboard screen.
    EXPECT_EQ(Last()["back"]["start"], 0);
}

TEST_F(LeaderboardTest, AFailedSignInReportsNothingAndNothingIsRetriedUntilTheNextOpening) {
    Run("start\nleaderboard fail signin\nclick StartGame.OpenLeaderboards\nwait 6\ndump\n");
    EXPECT_EQ(Last()["leaderboard"]["signIns"], json::array({false}));
    EXPECT_TRUE(Last()["leaderboard"]["reports"].empty());
    EXPECT_EQ(Last()["leaderboard"]["failNext"], "signin");

    Run("leaderboard fail report\nclick LeaderboardService.CloseLeaderboardUI\nclick StartGame.OpenLeaderboards\nwait 6\n"
        "dump\nleaderboard fail none\nwait 6\ndump\n");
    EXPECT_EQ(dumps[1]["leaderboard"]["signIns"], json::array({false, true}));
    EXPECT_EQ(dumps[1]["leaderboard"]["reports"].size(), 1u);
    EXPECT_TRUE(Scores(dumps[1]).empty()) << "it failed";
    EXPECT_EQ(Last()["leaderboard"]["reports"].size(), 1u) << "and is not retried";
    EXPECT_EQ(Script("leaderboard fail sometimes\n"), 1);
}

TEST_F(LeaderboardTest, WithoutNetworkTheNoInternetWindowOpensAndTheSameStepsRunWithTheirErrorsLogged) {
    Run("start\nnetwork offline\nclick StartGame.OpenLeaderboards\nwait 6\ndump\n");
    EXPECT_EQ(Last()["panels"]["noInternet"], true);
    EXPECT_EQ(Last()["leaderboard"]["screenShown"], false);
    // Being offline does not cut the steps short: the service is still activated and a sign-in
    // still tried. That sign-in fails, so no report follows.
    EXPECT_EQ(Last()["leaderboard"]["activations"], 1);
    EXPECT_EQ(Last()["leaderboard"]["signIns"], json::array({false}));
    EXPECT_TRUE(Last()["leaderboard"]["reports"].empty());
    bool logged = false;
    for (const json& line : Last()["log"]) {
        // The whole line has to match, so both the name of the calling method and the reason are
        // checked.
        logged = logged || line == "GooglePlayServices.ShowLeaderboardsUI: leaderboard service: cannot show the "
                                   "leaderboards: no network";
    }
    EXPECT_TRUE(logged);
}

}  // namespace

// The profile's own key for the diamond balance: made on first run, kept
// beside the database, and what it changes for balances copied or carried.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/profile.h"
#include "engine/core/log.h"
#include "engine/store/obscured_store.h"
#include "engine/store/preference_store.h"
#include "engine/store/preferences.h"

namespace {

namespace fs = std::filesystem;

class ProfileKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetQuiet(true);
        std::random_device random;
        root = fs::temp_directory_path() / ("brickvolley-profile-key-" + std::to_string(random()));
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    static int Diamonds(const fs::path& profile) {
        app::ProfileStore store(profile);
        return engine::Preferences::Obscured().GetInt("diamonds", -1);
    }
    static void SetDiamonds(const fs::path& profile, int diamonds) {
        app::ProfileStore store(profile);
        engine::Preferences::Obscured().SetInt("diamonds", diamonds);
    }
    static void Sql(const fs::path& profile, const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((profile / "prefs.sqlite").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    fs::path root;
};

TEST_F(ProfileKeyTest, EachProfileSealsWithAKeyOfItsOwnSoACopiedBalanceReadsAsAbsent) {
    const fs::path mine = root / "mine";
    const fs::path theirs = root / "theirs";
    SetDiamonds(mine, 12);
    SetDiamonds(theirs, 99999);
    EXPECT_EQ(Diamonds(mine), 12);

    // The key is a private file beside the database, not a row in it.
    const fs::path key = app::ProfileStore::KeyFile(mine);
    ASSERT_TRUE(fs::is_regular_file(key));
    EXPECT_EQ(fs::status(key).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::file_size(key), 65u);

    Sql(mine, "ATTACH '" + (theirs / "prefs.sqlite").string() +
                  "' AS theirs; UPDATE obscured SET blob = (SELECT blob FROM theirs.obscured WHERE key = 'diamonds') "
                  "WHERE key = 'diamonds'");
    EXPECT_EQ(Diamonds(mine), -1);
}

TEST_F(ProfileKeyTest, ABalanceSealedByAnEarlierVersionIsCarriedOverToTheProfilesKey) {
    const fs::path profile = root / "from-an-earlier-version";
    {
        // What an earlier version wrote: the balance sealed with its built-in key, schema 1, no key file.
        engine::PreferenceStore old(profile / "prefs.sqlite", {app::ProfileStore::kFormerObscuringSecret, {}});
        old.Obscured().SetInt("diamonds", 340);
        old.SetInt("b", 12);
    }
    Sql(profile, "PRAGMA user_version=1");
    ASSERT_FALSE(fs::exists(app::ProfileStore::KeyFile(profile)));

    EXPECT_EQ(Diamonds(profile), 340);
    EXPECT_TRUE(fs::exists(app::ProfileStore::KeyFile(profile)));
    // Resealed: the earlier version's key opens it no more, the profile's does.
    engine::PreferenceStore withTheOldKeyOnly(profile / "prefs.sqlite", {app::ProfileStore::kFormerObscuringSecret, {}});
    EXPECT_FALSE(withTheOldKeyOnly.Obscured().HasKey("diamonds"));
    EXPECT_EQ(withTheOldKeyOnly.GetInt("b"), 12);
}

}  // namespace

namespace {

// Feed pictures: a cache of the user's own for a window run, kept apart by feed address; a script run caches
// only where it is told to, and never in the user's cache behind the profile it was given.
TEST(FeedPictureCache, WindowRunsUseTheUsersCacheByFeedAndScriptsOnlyTheFolderTheyAreGiven) {
    const char* before = std::getenv("XDG_CACHE_HOME");
    const std::string saved = before != nullptr ? before : "";
    setenv("XDG_CACHE_HOME", "/tmp/brickvolley-cache-test", 1);
    const std::string feedA = "https://feed.example/a";
    const std::string feedB = "https://feed.example/b";
    const auto window = app::FeedPictureCache(std::nullopt, true, feedA);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->parent_path(), fs::path("/tmp/brickvolley-cache-test/brickvolley/feed-pictures"));
    EXPECT_EQ(app::FeedPictureCache(std::nullopt, true, feedA), window) << "the same feed, the same folder";
    EXPECT_NE(app::FeedPictureCache(std::nullopt, true, feedB), window) << "another feed, another folder";
    EXPECT_FALSE(app::FeedPictureCache(std::nullopt, false, feedA)) << "a script run without --cache caches nothing";
    const auto given = app::FeedPictureCache(fs::path("/tmp/given"), false, feedA);
    ASSERT_TRUE(given);
    EXPECT_EQ(given->parent_path(), fs::path("/tmp/given/feed-pictures"));
    EXPECT_EQ(given->filename(), window->filename());
    if (before != nullptr) {
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CACHE_HOME");
    }
}

}  // namespace

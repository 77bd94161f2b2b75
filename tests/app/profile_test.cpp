// The profile's own key for the diamond balance: made on first run, kept
// beside the database, and what it changes for balances copied or carried.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/profile.h"
#include "engine/core/log.h"
#include "engine/store/obscured_store.h"
#include "engine/store/preference_store.h"
#include "engine/store/preferences.h"
#include "engine/ui/notice_overlay.h"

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
        engine::PreferenceStore old(profile / "prefs.sqlite", {app::ProfileStore::FormerObscuringSecret(), {}});
        old.Obscured().SetInt("diamonds", 340);
        old.SetInt("b", 12);
    }
    Sql(profile, "PRAGMA user_version=1");
    ASSERT_FALSE(fs::exists(app::ProfileStore::KeyFile(profile)));

    EXPECT_EQ(Diamonds(profile), 340);
    EXPECT_TRUE(fs::exists(app::ProfileStore::KeyFile(profile)));
    // Resealed: the earlier version's key opens it no more, the profile's does.
    engine::PreferenceStore withTheOldKeyOnly(profile / "prefs.sqlite", {app::ProfileStore::FormerObscuringSecret(), {}});
    EXPECT_FALSE(withTheOldKeyOnly.Obscured().HasKey("diamonds"));
    EXPECT_EQ(withTheOldKeyOnly.GetInt("b"), 12);
}

std::string Text(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Everything a profile folder holds whose name starts with `prefix`.
std::vector<fs::path> Named(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    }
    return found;
}

TEST_F(ProfileKeyTest, AnUnusableKeyIsMovedAsideTheBalanceStartsAnewAndTheOldKeyStillRecoversIt) {
    const struct {
        const char* what;
        std::function<void(const fs::path& key, const fs::path& root)> spoil;
    } cases[] = {
        {"empty", [](const fs::path& key, const fs::path&) { std::ofstream(key, std::ios::trunc); }},
        {"too short", [](const fs::path& key, const fs::path&) { std::ofstream(key, std::ios::trunc) << "abcd\n"; }},
        {"not hex", [](const fs::path& key, const fs::path&) {
             std::ofstream(key, std::ios::trunc) << std::string(64, 'z') << "\n";
         }},
        {"a folder", [](const fs::path& key, const fs::path&) {
             fs::remove(key);
             fs::create_directories(key / "inside");
         }},
        {"another profile's", [](const fs::path& key, const fs::path& root) {
             SetDiamonds(root / "another", 3);
             fs::copy_file(app::ProfileStore::KeyFile(root / "another"), key, fs::copy_options::overwrite_existing);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path profile = root / c.what;
        SetDiamonds(profile, 40);
        const fs::path key = app::ProfileStore::KeyFile(profile);
        const std::string original = Text(key);
        c.spoil(key, root);
        const bool folder = fs::is_directory(key);

        std::vector<std::string> notices;
        engine::NoticeOverlay::SetEcho([&notices](const std::string& text) { notices.push_back(text); });
        {
            app::ProfileStore store(profile);
            EXPECT_FALSE(engine::Preferences::Obscured().HasKey("diamonds"));
            engine::Preferences::Obscured().SetInt("diamonds", 7);  // what the run earns
        }
        engine::NoticeOverlay::SetEcho(nullptr);
        engine::NoticeOverlay::Reset();
        EXPECT_EQ(notices, std::vector<std::string>{app::kBalanceUnreadableNotice});

        // Moved aside, never deleted; a new key beside it seals what was earned.
        const std::vector<fs::path> aside = Named(profile, "obscuring.key.unusable-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(fs::is_directory(aside[0]), folder);
        ASSERT_TRUE(fs::is_regular_file(key));
        EXPECT_NE(Text(key), original);
        EXPECT_EQ(Diamonds(profile), 7);

        // The old key put back opens the balance it sealed; the new one's is kept in its turn.
        const std::string newer = Text(key);
        std::ofstream(key, std::ios::trunc) << original;
        EXPECT_EQ(Diamonds(profile), 40);
        std::ofstream(key, std::ios::trunc) << newer;
        EXPECT_EQ(Diamonds(profile), 7);
    }
}

TEST_F(ProfileKeyTest, TheFormerKeyOpensNoProfileThatHasAKeyOfItsOwn) {
    // A balance sealed with the former key, as a forger would make it.
    const fs::path forger = root / "forger";
    {
        engine::PreferenceStore forged(forger / "prefs.sqlite", {app::ProfileStore::FormerObscuringSecret(), {}});
        forged.Obscured().SetInt("diamonds", 1000000);
    }
    // Put in by hand, with the schema rolled back to before the profile keys.
    const fs::path byHand = root / "by-hand";
    SetDiamonds(byHand, 40);
    Sql(byHand, "ATTACH '" + (forger / "prefs.sqlite").string() +
                    "' AS forger; UPDATE obscured SET blob = (SELECT blob FROM forger.obscured WHERE key = 'diamonds') "
                    "WHERE key = 'diamonds'; PRAGMA user_version=1");
    EXPECT_EQ(Diamonds(byHand), -1);

    // Written through a store of an earlier version: the balance it covered was kept and opens again.
    const fs::path throughAStore = root / "through-a-store";
    SetDiamonds(throughAStore, 40);
    {
        engine::PreferenceStore earlier(throughAStore / "prefs.sqlite", {app::ProfileStore::FormerObscuringSecret(), {}});
        earlier.Obscured().SetInt("diamonds", 1000000);
    }
    Sql(throughAStore, "PRAGMA user_version=1");
    EXPECT_EQ(Diamonds(throughAStore), 40);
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

/*
 * Exercises the preference store, its obscured values, the secret file and the static facade
 * against real files. A test typically writes through a store in an inner scope, lets its
 * destructor save and close the database, then opens a second store on the same path to see what a
 * restart finds. A raw SQLite connection beside the store reads what has been committed, holds
 * locks to make saves fail, or alters rows. The captured log is the other witness: it is cleared
 * just before the step of interest, so that lines from the set-up don't count. The temporary
 * folder has to outlive the stores and connections opened in it, so it is declared before them.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/obscured_store.h"
#include "engine/store/preference_store.h"
#include "engine/store/preferences.h"
#include "engine/store/secret_file.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Shared by most tests, so that a second store on the same file can open what the first one
// sealed. The second field is left empty here; the carry-over test puts the former secret there.
const ObscuringKeys kKeys{"the profile's secret", {}};

// Owns one folder on disk for the length of a test. C++ destroys locals in reverse order, so
// declaring it first means that stores and connections are closed before their files are removed.
class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        // The random numbers in the name keep test processes that run at the same time out of each
        // other's folders.
        path_ = fs::temp_directory_path() /
                ("brickvolley-store-" + std::to_string(random()) + "-" + std::to_string(random()));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        // The overload taking an error code doesn't throw on a failed removal. An exception
        // leaving a destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time, perhaps while the other owner still uses
    // it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& Path() const { return path_; }
    fs::path Prefs() const { return path_ / "prefs.sqlite"; }

private:
    fs::path path_;
};

// A second, independent connection: what another process would see on disk.
class RawDatabase {
public:
    // Without SQLITE_OPEN_CREATE a missing file fails the expectation instead of turning into a
    // new, empty database. The store must therefore have created the file first.
    explicit RawDatabase(const fs::path& file) {
        EXPECT_EQ(sqlite3_open_v2(file.string().c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    }
    // Closing rolls back a transaction still open and releases its locks, which the locking tests
    // can rely on. sqlite3_close refuses while a statement is unfinalized, so the methods below
    // finalize theirs before returning.
    ~RawDatabase() { sqlite3_close(db_); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    // Hands back SQLite's result code unchecked, so that the caller decides whether a failure
    // matters.
    int Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

    // Reads the first column of the first row, or -1 when there is no row. A stored -1 looks the
    // same as a missing row, so compare against other numbers.
    std::int64_t Number(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        const std::int64_t value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        return value;
    }

    // A missing row and a zero-length blob both come back as an empty vector.
    std::vector<unsigned char> Blob(const char* key) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, "SELECT blob FROM obscured WHERE key = ?1", -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, key, -1, SQLITE_TRANSIENT);
        std::vector<unsigned char> blob;
        if (sqlite3_step(statement) == SQLITE_ROW) {
            // The pointer belongs to the statement and dies when it is finalized, so the bytes are
            // copied out before that.
            const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, 0));
            blob.assign(bytes, bytes + sqlite3_column_bytes(statement, 0));
        }
        sqlite3_finalize(statement);
        return blob;
    }

    // Replaces the sealed bytes of an existing row. An UPDATE that matches nothing also ends in
    // SQLITE_DONE, so a wrong key would go unnoticed here.
    void SetBlob(const char* key, const std::vector<unsigned char>& blob) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, "UPDATE obscured SET blob = ?2 WHERE key = ?1", -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, key, -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(statement, 2, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
    }

private:
    sqlite3* db_ = nullptr;
};

// Searches every line captured since the last log::Clear(). Clear the log before the step under
// test, or an older line may satisfy the check.
bool Logged(std::string_view fragment) {
    for (const std::string& line : log::Lines()) {
        if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
}

// Replaces any earlier content. The stream closes on return, so the bytes are written out before
// the next step opens the file. The parent folder must already exist.
void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

// Covers the value types at their awkward ends, a key that changes type and a key deleted before
// it was ever saved, all read back by a second store.
TEST(PreferenceStoreTest, EachTypeSurvivesReopen) {
    TempFolder folder;
    {
        PreferenceStore store(folder.Prefs(), kKeys);
        ASSERT_TRUE(store.IsPersistent());
        store.SetInt("level", 7);
        store.SetInt("lowest", std::numeric_limits<std::int32_t>::min());
        store.SetFloat("volume", 0.25f);
        // SQLite turns a NaN bound as a double into NULL, so this value shows that the store
        // brings it back as NaN rather than losing it. NaN never equals itself, hence the isnan
        // check below.
        store.SetFloat("undefined", std::numeric_limits<float>::quiet_NaN());
        store.SetString("name", "Ada");
        // The later write replaces the type along with the value: after reopening, "mode" is the
        // string "hard" and reading it as an int gives the fallback.
        store.SetInt("mode", 1);
        store.SetString("mode", "hard");
        // Set and deleted within the same batch, so the pending write must not survive the
        // deletion.
        store.SetInt("gone", 3);
        store.DeleteKey("gone");
        // No Commit: closing the store must write what is pending.
    }
    PreferenceStore store(folder.Prefs(), kKeys);
    EXPECT_EQ(store.GetInt("level"), 7);
    EXPECT_EQ(store.GetInt("lowest"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(store.GetFloat("volume"), 0.25f);
    EXPECT_TRUE(std::isnan(store.GetFloat("undefined")));
    EXPECT_EQ(store.GetString("name"), "Ada");
    EXPECT_EQ(store.GetString("mode"), "hard");
    EXPECT_EQ(store.GetInt("mode", -1), -1);
    EXPECT_FALSE(store.HasKey("gone"));

    std::vector<std::string> keys;
    for (const auto& [key, value] : store.Entries()) keys.push_back(key);
    // Entries come back sorted by key, not in the order written: "volume" was set third but is
    // listed last. "gone" is missing and "mode" appears once.
    EXPECT_EQ(keys, (std::vector<std::string>{"level", "lowest", "mode", "name", "undefined", "volume"}));
    EXPECT_EQ(RawDatabase(folder.Prefs()).Number("PRAGMA user_version"), 2);
}

// Reads don't convert between types. The int 5 isn't read as a float or a string, and the string
// "5" isn't parsed as an int, yet HasKey is true for such a key whatever its type.
TEST(PreferenceStoreTest, AbsentAndMismatchedKeysReadTheFallback) {
    PreferenceStore store = PreferenceStore::InMemory();
    EXPECT_EQ(store.GetInt("missing"), 0);
    EXPECT_EQ(store.GetFloat("missing"), 0.0f);
    EXPECT_EQ(store.GetString("missing"), "");
    EXPECT_EQ(store.GetInt("missing", 42), 42);
    EXPECT_FALSE(store.HasKey("missing"));

    store.SetInt("count", 5);
    store.SetFloat("ratio", 1.5f);
    store.SetString("title", "5");
    EXPECT_EQ(store.GetFloat("count", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("count", "none"), "none");
    EXPECT_EQ(store.GetInt("ratio", -1), -1);
    EXPECT_EQ(store.GetInt("title", -1), -1);
    EXPECT_TRUE(store.HasKey("count"));
    EXPECT_TRUE(store.HasKey("title"));

    // Obscured values have a key space of their own, so the plain HasKey doesn't see "diamonds".
    store.Obscured().SetInt("diamonds", 12);
    EXPECT_EQ(store.Obscured().GetInt("diamonds"), 12);
    EXPECT_EQ(store.Obscured().GetString("diamonds", "none"), "none");
    EXPECT_FALSE(store.HasKey("diamonds"));
    // There is no file behind this store; a commit must still leave the values readable.
    store.Commit();
    EXPECT_EQ(store.Obscured().GetInt("diamonds"), 12);
}

// Setters change memory only, and Commit writes the whole batch. The raw connection counts rows
// before and after to tell the two apart.
TEST(PreferenceStoreTest, WritesOfAFrameReachTheDiskTogetherAtCommit) {
    TempFolder folder;
    PreferenceStore store(folder.Prefs(), kKeys);
    store.SetInt("a", 1);
    store.SetFloat("b", 2.0f);
    store.SetString("c", "three");
    store.Obscured().SetInt("diamonds", 4);

    RawDatabase disk(folder.Prefs());
    // The count of 0 also shows that opening the store has already made the tables: a missing
    // table would fail the prepare inside Number.
    EXPECT_EQ(disk.Number("SELECT count(*) FROM preferences"), 0);
    EXPECT_EQ(disk.Number("SELECT count(*) FROM obscured"), 0);

    store.Commit();
    EXPECT_EQ(disk.Number("SELECT count(*) FROM preferences"), 3);
    EXPECT_EQ(disk.Number("SELECT count(*) FROM obscured"), 1);
    EXPECT_EQ(disk.Number("SELECT value FROM preferences WHERE key = 'a'"), 1);

    // Opened while the first store is still alive, so the values must come from the committed file
    // and not from a write at closing.
    PreferenceStore reopened(folder.Prefs(), kKeys);
    EXPECT_EQ(reopened.GetInt("a"), 1);
    EXPECT_EQ(reopened.GetFloat("b"), 2.0f);
    EXPECT_EQ(reopened.GetString("c"), "three");
    EXPECT_EQ(reopened.Obscured().GetInt("diamonds"), 4);
}

// A commit that can't get the write lock must lose nothing. "score" is pending through two failed
// commits and "best" through one, and the first commit after the lock is released writes both.
TEST(PreferenceStoreTest, FailedCommitKeepsWritesAndRetries) {
    TempFolder folder;
    PreferenceStore store(folder.Prefs(), kKeys);
    RawDatabase other(folder.Prefs());
    // BEGIN IMMEDIATE takes SQLite's single write lock, so the store's commits fail until the
    // ROLLBACK below.
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);

    log::Clear();
    store.SetInt("score", 10);
    store.Commit();
    store.SetInt("best", 20);
    store.Commit();
    const auto warnings = std::count_if(log::Lines().begin(), log::Lines().end(), [](const std::string& line) {
        return line.find("cannot save preferences") != std::string::npos;
    });
    // Two commits failed but one warning is expected. Commits can run every frame, and repeating
    // the line each time would flood the log.
    EXPECT_EQ(warnings, 1);

    ASSERT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);
    store.Commit();
    EXPECT_EQ(other.Number("SELECT value FROM preferences WHERE key = 'score'"), 10);
    EXPECT_EQ(other.Number("SELECT value FROM preferences WHERE key = 'best'"), 20);
}

// Deleting everything is itself a pending change that must keep its place in the order: it removes
// "a" and "b", which are already on disk, but not "c", which is set after it.
TEST(PreferenceStoreTest, DeleteAllReachesTheDisk) {
    TempFolder folder;
    {
        PreferenceStore store(folder.Prefs(), kKeys);
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.Commit();
        store.DeleteAll();
        store.SetInt("c", 3);
        EXPECT_FALSE(store.HasKey("a"));
    }
    PreferenceStore store(folder.Prefs(), kKeys);
    ASSERT_EQ(store.Entries().size(), 1u);
    EXPECT_EQ(store.GetInt("c"), 3);
}

TEST(PreferenceStoreTest, KeysAndValuesThatLookLikeSqlRoundTrip) {
    using namespace std::string_literals;
    // The s suffix gives the last text its full length. As a plain literal it would end at the
    // zero byte, and the part after it would never be tested. The empty text serves as a key too.
    const std::vector<std::string> texts = {
        "it's", "say \"hi\"", "x'); DROP TABLE preferences; --", "a;b;c", "", "n\xC3\xBCll \0 byte"s};
    TempFolder folder;
    {
        PreferenceStore store(folder.Prefs(), kKeys);
        for (const std::string& text : texts) store.SetString(text, text + "!");
    }
    PreferenceStore store(folder.Prefs(), kKeys);
    for (const std::string& text : texts) EXPECT_EQ(store.GetString(text), text + "!") << text;
    // Each text is one key, so a matching count shows that no two were merged, for instance by
    // cutting one short, and that the table survived the DROP TABLE text.
    EXPECT_EQ(RawDatabase(folder.Prefs()).Number("SELECT count(*) FROM preferences"),
              static_cast<std::int64_t>(texts.size()));
}

// Two starts: the first finds garbage, moves it aside and works on a new file; the second must
// find that file healthy and its value saved.
TEST(PreferenceStoreTest, CorruptFileIsMovedAsideAndAFreshOneUsed) {
    TempFolder folder;
    const std::string garbage(4096, '\x5a');
    WriteFile(folder.Prefs(), garbage);
    WriteFile(folder.Path() / "prefs.sqlite-wal", "not a log either");  // 16 bytes

    log::Clear();
    {
        PreferenceStore store(folder.Prefs(), kKeys);
        EXPECT_TRUE(store.IsPersistent());
        EXPECT_TRUE(store.Entries().empty());
        store.SetInt("level", 2);
    }
    EXPECT_TRUE(Logged("prefs.sqlite.corrupt-"));

    std::vector<fs::path> moved;
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) moved.push_back(entry.path());
    }
    // The moved log also contains ".corrupt-" in its name. A name sorts before a longer one that
    // begins with it, so the database comes first and its "-wal" after it.
    std::sort(moved.begin(), moved.end());
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(fs::file_size(moved[0]), garbage.size());
    // The log travels with it, under the name SQLite looks for beside the moved file.
    EXPECT_EQ(fs::file_size(moved[0].string() + "-wal"), 16u);

    log::Clear();
    PreferenceStore store(folder.Prefs(), kKeys);
    EXPECT_EQ(store.GetInt("level"), 2);
    EXPECT_FALSE(Logged("corrupt"));
}

// A regular file stands where the parent folder would have to be, so the database can't be
// created. The store says so in the log and goes on in memory, and a commit there must not drop
// the value.
TEST(PreferenceStoreTest, UnusableLocationKeepsWorkingInMemory) {
    TempFolder folder;
    WriteFile(folder.Path() / "blocker", "a file where a folder should be");

    log::Clear();
    PreferenceStore store(folder.Path() / "blocker" / "prefs.sqlite", kKeys);
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(Logged("in memory only"));
    store.SetInt("level", 3);
    store.Commit();
    EXPECT_EQ(store.GetInt("level"), 3);
}

TEST(ObscuredStoreTest, ValuesSurviveReopenAndAreNotStoredPlain) {
    TempFolder folder;
    {
        PreferenceStore store(folder.Prefs(), kKeys);
        store.Obscured().SetInt("diamonds", 1250);
        store.Obscured().SetFloat("multiplier", 1.5f);
        store.Obscured().SetString("token", "plaintext-marker");
        store.Obscured().SetInt("spent", 1);
        store.Obscured().DeleteKey("spent");
    }
    {
        // The inner scope closes this connection before the store is opened again.
        RawDatabase disk(folder.Prefs());
        EXPECT_EQ(disk.Number("SELECT count(*) FROM obscured"), 3);
        EXPECT_EQ(disk.Number("SELECT count(*) FROM preferences"), 0);
        const std::vector<unsigned char> blob = disk.Blob("token");
        // Searches the raw bytes of the row for the text that was stored, which must not be
        // readable in them.
        EXPECT_EQ(std::string(blob.begin(), blob.end()).find("plaintext-marker"), std::string::npos);
    }
    PreferenceStore store(folder.Prefs(), kKeys);
    EXPECT_EQ(store.Obscured().GetInt("diamonds"), 1250);
    EXPECT_EQ(store.Obscured().GetFloat("multiplier"), 1.5f);
    EXPECT_EQ(store.Obscured().GetString("token"), "plaintext-marker");
    EXPECT_FALSE(store.Obscured().HasKey("spent"));
}

// Each case spoils a sealed balance in a different way, then opens the file with the case's secret
// and reads the case's key. The value has to read as absent while its row stays in the file.
TEST(ObscuredStoreTest, TamperedValuesReadAsAbsentAndStayOnDisk) {
    struct Case {
        const char* name;
        std::function<void(RawDatabase&)> tamper;
        std::string secret;
        const char* key;
    };
    const std::vector<Case> cases = {
        {"byte flipped",
         [](RawDatabase& disk) {
             std::vector<unsigned char> blob = disk.Blob("diamonds");
             // XOR with 1 flips the lowest bit of the last byte, so the blob is sure to differ
             // whatever that byte was.
             blob.back() ^= 0x01;
             disk.SetBlob("diamonds", blob);
         },
         std::string(kKeys.secret), "diamonds"},
        {"copied to another key",
         [](RawDatabase& disk) {
             // The bytes are intact and the secret is right; only the key differs. The copy must
             // still be refused, which shows that a sealed value is bound to the key it was saved
             // under.
             ASSERT_EQ(disk.Exec("INSERT INTO obscured(key, blob) SELECT 'gems', blob FROM obscured "
                                 "WHERE key = 'diamonds'"),
                       SQLITE_OK);
         },
         std::string(kKeys.secret), "gems"},
        {"wrong secret", [](RawDatabase&) {}, "another-secret", "diamonds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        { PreferenceStore(folder.Prefs(), kKeys).Obscured().SetInt("diamonds", 1250); }
        {
            RawDatabase disk(folder.Prefs());
            c.tamper(disk);
        }

        log::Clear();
        {
            PreferenceStore store(folder.Prefs(), {c.secret, {}});
            // The fallback of -1 can't be mistaken for the stored 1250, nor for the default of 0.
            EXPECT_EQ(store.Obscured().GetInt(c.key, -1), -1);
            EXPECT_FALSE(store.Obscured().HasKey(c.key));
        }
        // The log names the key so that the loss can be traced, but neither the value nor the
        // secret may appear in it.
        EXPECT_TRUE(Logged(std::string("'") + c.key + "'"));
        EXPECT_FALSE(Logged("1250"));
        EXPECT_FALSE(Logged(c.secret));
        EXPECT_FALSE(RawDatabase(folder.Prefs()).Blob(c.key).empty());
    }
}

// The listener hears changes of state, not single commits. Five failing commits give one call, and
// of the two successful commits that follow only the first gives another.
TEST(PreferenceStoreTest, TellsItsListenerOnceWhenSavingStopsAndOnceWhenItResumes) {
    TempFolder folder;
    PreferenceStore store(folder.Prefs(), kKeys);
    std::vector<StoreHealth> heard;
    store.SetHealthListener([&heard](const StoreHealth& health) { heard.push_back(health); });
    EXPECT_TRUE(heard.empty());

    RawDatabase other(folder.Prefs());
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
    for (int frame = 0; frame < 5; ++frame) {
        store.SetInt("score", frame);
        store.Commit();
    }
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FALSE(heard[0].saving);
    EXPECT_EQ(heard[0].problem, StoreProblem::InUse);
    // IsPersistent follows the current state: it is false while commits fail, even though the
    // store was opened on a usable file.
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(store.HasUnsavedChanges());

    ASSERT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);
    store.Commit();
    store.SetInt("score", 9);
    store.Commit();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard[1].saving);
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_EQ(other.Number("SELECT value FROM preferences WHERE key = 'score'"), 9);

    // A listener set while saving fails hears of it at once.
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
    store.SetInt("score", 10);
    store.Commit();
    std::vector<StoreHealth> late;
    store.SetHealthListener([&late](const StoreHealth& health) { late.push_back(health); });
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].problem, StoreProblem::InUse);
    ASSERT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);
    // The listener refers to `late`, which is destroyed before the store. The score of 10 is still
    // pending, so closing the store saves it and could report the recovery to a vector that is
    // gone.
    store.SetHealthListener(nullptr);
}

// PathProblem judges a path before it is used, and the constructor must agree with it: a path
// without a problem saves for real, and one with a problem reports BadPath.
TEST(PreferenceStoreTest, PathsThatCanNeverHoldTheFile) {
    TempFolder folder;
    WriteFile(folder.Path() / "blocker", "a file");
    fs::create_directories(folder.Path() / "a-folder");
    // SQLite's own limit: 512 bytes of buffer, less room for "-journal".
    const auto pathOf = [&folder](std::size_t length) {
        std::string path = (folder.Path() / "deep").string();
        while (path.size() + 1 < length - 20) path += "/" + std::string(std::min<std::size_t>(60, length - 22 - path.size()), 'd');
        // Makes the folders only. The file itself is left for the store to create.
        fs::create_directories(path);
        path += "/";
        path += std::string(length - path.size(), 'x');
        return fs::path(path);
    };
    const struct {
        const char* name;
        fs::path path;
        const char* problem;  // nullptr: usable
    } cases[] = {
        {"a new file", folder.Path() / "sub" / "prefs.sqlite", nullptr},
        {"a folder", folder.Path() / "a-folder", "is a folder"},
        {"under a file", folder.Path() / "blocker" / "prefs.sqlite", "is a file, not a folder"},
        {"a device", "/dev/null", "is not a regular file"},
        {"as long as SQLite allows", pathOf(504), nullptr},
        {"one character longer", pathOf(505), "longer than SQLite's limit of 504 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto problem = PreferenceStore::PathProblem(c.path);
        if (c.problem == nullptr) {
            EXPECT_FALSE(problem) << *problem;
            PreferenceStore store(c.path, kKeys);
            store.SetInt("b", 2);
            store.Commit();
            EXPECT_TRUE(store.IsPersistent());
        } else {
            ASSERT_TRUE(problem);
            EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
            PreferenceStore store(c.path, kKeys);
            EXPECT_FALSE(store.health().saving);
            EXPECT_EQ(store.health().problem, StoreProblem::BadPath);
        }
    }
}

// Follows one balance through the change of secret: sealed with the former one under schema 1,
// sealed anew with the profile's own at the next start, and after that closed to the former
// secret.
TEST(ObscuredStoreTest, AProfileSealedWithTheFormerKeyIsCarriedOverOnce) {
    const ObscuringKeys former{"the former built-in secret", {}};
    const ObscuringKeys profiles{"the profile's secret", "the former built-in secret"};
    TempFolder folder;
    // A profile of an earlier version: sealed with the former secret, schema 1.
    { PreferenceStore(folder.Prefs(), former).Obscured().SetInt("diamonds", 1250); }
    // The store has already written schema 2, so the version is set back by hand to make the file
    // look like an older one.
    ASSERT_EQ(RawDatabase(folder.Prefs()).Exec("PRAGMA user_version=1"), SQLITE_OK);
    const std::vector<unsigned char> sealedBefore = RawDatabase(folder.Prefs()).Blob("diamonds");

    {
        PreferenceStore store(folder.Prefs(), profiles);
        EXPECT_EQ(store.Obscured().GetInt("diamonds"), 1250);
        store.Commit();
    }
    {
        RawDatabase disk(folder.Prefs());
        EXPECT_EQ(disk.Number("PRAGMA user_version"), 2);
        // The value is the same 1250, so different bytes show that it was sealed again.
        EXPECT_NE(disk.Blob("diamonds"), sealedBefore);
    }
    // Now the profile's own key opens it, with or without the former one.
    EXPECT_EQ(PreferenceStore(folder.Prefs(), {profiles.secret, {}}).Obscured().GetInt("diamonds"), 1250);

    // Past schema 1 the former secret opens nothing: a balance sealed with it now is a forgery. What it
    // replaced was kept, and the profile's key opens that again.
    { PreferenceStore(folder.Prefs(), former).Obscured().SetInt("diamonds", 99999); }
    log::Clear();
    // These keys still name the former secret, but the file is at schema 2 by now, so it isn't
    // accepted for the forged 99999.
    PreferenceStore store(folder.Prefs(), profiles);
    EXPECT_EQ(store.Obscured().GetInt("diamonds", -1), 1250);
    EXPECT_TRUE(Logged("'diamonds' does not authenticate"));
}

// Without a key the obscured values live in memory for the session: 5 is readable after being set,
// and neither it, the DeleteAll nor the 6 reaches the file. The plain preference "b" is saved as
// usual.
TEST(ObscuredStoreTest, WithoutAKeyValuesReadAsAbsentAndTheFileKeepsWhatItHad) {
    TempFolder folder;
    { PreferenceStore(folder.Prefs(), kKeys).Obscured().SetInt("diamonds", 1250); }
    const std::vector<unsigned char> sealed = RawDatabase(folder.Prefs()).Blob("diamonds");
    {
        PreferenceStore store(folder.Prefs(), {});
        EXPECT_FALSE(store.Obscured().HasKey("diamonds"));
        store.Obscured().SetInt("diamonds", 5);
        EXPECT_EQ(store.Obscured().GetInt("diamonds"), 5);
        store.Obscured().DeleteAll();
        store.Obscured().SetInt("diamonds", 6);
        store.SetInt("b", 3);
    }
    // Compares the sealed bytes themselves, so even a rewrite of the same balance would show.
    EXPECT_EQ(RawDatabase(folder.Prefs()).Blob("diamonds"), sealed);
    PreferenceStore store(folder.Prefs(), kKeys);
    EXPECT_EQ(store.Obscured().GetInt("diamonds"), 1250);
    EXPECT_EQ(store.GetInt("b"), 3);
}

TEST(SecretFileTest, MakesAPrivateSecretOnceAndReadsTheSameOneAfter) {
    TempFolder folder;
    // The "profile" folder doesn't exist yet; ReadOrCreate has to make it as well.
    const fs::path file = folder.Path() / "profile" / "obscuring.key";
    const SecretFile::Result made = SecretFile::ReadOrCreate(file);
    ASSERT_TRUE(made.error.empty()) << made.error;
    EXPECT_TRUE(made.created);
    EXPECT_EQ(made.secret.size(), SecretFile::kSecretBytes);
    // Equality, not a test of single bits: the owner may read and write, and nobody has any other
    // permission.
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    const SecretFile::Result read = SecretFile::ReadOrCreate(file);
    EXPECT_FALSE(read.created);
    EXPECT_EQ(read.secret, made.secret);
    // Another profile gets a secret of its own.
    EXPECT_NE(SecretFile::ReadOrCreate(folder.Path() / "other" / "obscuring.key").secret, made.secret);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);

    // Opened up to the group or to others in any way, it is made private again when read.
    for (const fs::perms opened : {fs::perms::group_read, fs::perms::others_read, fs::perms::group_write,
                                   fs::perms::others_exec}) {
        SCOPED_TRACE(static_cast<int>(opened));
        // Adds one permission to what the file has. The read in the previous round has already
        // taken the earlier one away, so each round tests a single bit: group_read turns 0600 into
        // 0640, and the read turns it back.
        fs::permissions(file, opened, fs::perm_options::add);
        EXPECT_EQ(SecretFile::ReadOrCreate(file).secret, made.secret);
        EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
}

// Many threads ask for the same missing secret at once. Exactly one may report having created it,
// and the others must return that same secret, or they would seal values that nobody can open
// later.
TEST(SecretFileTest, OfFirstStartsRacingToMakeTheSecretEveryOneGoesOnWithTheWinnersSecret) {
    constexpr int kRacers = 12;
    // One round may happen to run without a real collision, so the race is repeated, each time in
    // a new folder without a file.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        TempFolder folder;
        const fs::path file = folder.Path() / "profile" / "obscuring.key";
        // Sized beforehand so that each thread writes only its own element. No lock is needed, and
        // the vector never reallocates under a running thread.
        std::vector<SecretFile::Result> results(kRacers);
        std::atomic<int> waiting = kRacers;
        std::vector<std::thread> racers;
        for (int racer = 0; racer < kRacers; ++racer) {
            // `racer` is captured by value because the loop goes on changing it. The rest may be
            // taken by reference, since the threads are joined before those locals go away.
            racers.emplace_back([&, racer] {
                // Released together, so several find no file and make one at once.
                --waiting;
                while (waiting.load() > 0) std::this_thread::yield();
                results[static_cast<std::size_t>(racer)] = SecretFile::ReadOrCreate(file);
            });
        }
        for (std::thread& racer : racers) racer.join();
        // Read after all threads have finished, so this is the secret that ended up in the file.
        const std::string winner = SecretFile::ReadOrCreate(file).secret;
        ASSERT_EQ(winner.size(), SecretFile::kSecretBytes);
        int made = 0;
        for (const SecretFile::Result& result : results) {
            EXPECT_EQ(result.secret, winner) << result.error;
            made += result.created ? 1 : 0;
        }
        EXPECT_EQ(made, 1);
    }
}

TEST(SecretFileTest, AFileWithoutASecretIsLeftAloneAndReported) {
    TempFolder folder;
    // The second text has 66 hex digits and the third 63, so hex digits alone aren't enough: the
    // length has to be right too.
    for (const std::string& text : {std::string("not hex at all"), std::string(64, 'a') + "00", std::string(63, 'b')}) {
        SCOPED_TRACE(text);
        const fs::path file = folder.Path() / "obscuring.key";
        WriteFile(file, text);
        const SecretFile::Result result = SecretFile::ReadOrCreate(file);
        EXPECT_TRUE(result.secret.empty());
        EXPECT_FALSE(result.created);
        EXPECT_NE(result.error.find("does not hold a secret"), std::string::npos) << result.error;
        std::ifstream in(file);
        // The file must keep its content. Writing a new secret over a damaged one would destroy
        // the last chance of repairing it by hand.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    }
    fs::create_directories(folder.Path() / "folder.key");
    EXPECT_NE(SecretFile::ReadOrCreate(folder.Path() / "folder.key").error, "");
}

}  // namespace

// Seals a value the way a build with another layout would, with the store's own key.
struct ObscuredStoreTestAccess {
    // Sets the readable value and the sealed bytes waiting to be written together, as an ordinary
    // setter must. The next commit, or closing the store, then writes the bytes in the given
    // layout.
    static void SetInLayout(ObscuredStore& store, std::string_view key, std::int32_t value, unsigned char layout) {
        store.values_.insert_or_assign(std::string(key), value);
        store.pending_.insert_or_assign(std::string(key), store.Seal(key, value, layout));
    }
};

namespace {

// Looks at the folder's direct entries only, which is enough because the moved files stay beside
// the original.
bool AnythingMovedAside(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) return true;
    }
    return false;
}

// Something goes wrong with a profile that holds a saved game (level 3) and 40 diamonds;
// then the game starts again. Nothing healthy is moved aside, and nothing is half-written.
struct StoreTrouble {
    const char* what;
    // Gets a healthy profile whose store is already closed. It has to close its own stores and
    // connections before it returns, as the next start opens the file right after.
    std::function<void(const TempFolder&)> trouble;
    std::int32_t savedLevel;  // "o" at the next start; -1 when it reads as absent
    std::string savedBoard;   // "h" at the next start
    std::int32_t diamonds;    // -1 when they read as absent
    const char* logged;       // part of a line logged on the way; "" for none
};

TEST(PreferenceStoreTest, WhatThePlayerFindsAfterTheStoreRanIntoTrouble) {
    const std::vector<StoreTrouble> cases = {
        {"another copy of the game holds the database while it opens",
         [](const TempFolder& folder) {
             RawDatabase other(folder.Prefs());
             // In WAL mode BEGIN EXCLUSIVE alone still lets other connections read. The exclusive
             // locking mode shuts them out as well, so that the store can't even load.
             ASSERT_EQ(other.Exec("PRAGMA locking_mode=EXCLUSIVE"), SQLITE_OK);
             ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
             // Declared after `other`, so it closes first, while the file is still locked. The 7
             // set here is lost, and the next start finds level 3.
             PreferenceStore store(folder.Prefs(), kKeys);
             EXPECT_FALSE(store.IsPersistent()) << "the game goes on with its preferences in memory";
             store.SetInt("o", 7);
         },
         3, "1,0,2", 40, "database is locked"},
        {"a saved level edited by hand to one past the largest int",
         [](const TempFolder& folder) {
             // SQLite integers have 64 bits, so the column takes 2147483648 although an int32 ends
             // at 2147483647. The store must refuse it, as wrapping around would give -2147483648.
             // Only this key is affected.
             ASSERT_EQ(RawDatabase(folder.Prefs()).Exec("UPDATE preferences SET value = 2147483648 WHERE key = 'o'"),
                       SQLITE_OK);
         },
         -1, "1,0,2", 40, "preference 'o' holds an unreadable value"},
        {"a save that fails part-way",
         [](const TempFolder& folder) {
             PreferenceStore store(folder.Prefs(), kKeys);
             RawDatabase disk(folder.Prefs());
             // RAISE(ABORT) undoes the failing statement but leaves the transaction open with the
             // earlier "d" in it. The store has to roll back itself, both to remove "d" and to
             // release the lock that DROP TRIGGER needs.
             ASSERT_EQ(disk.Exec("CREATE TRIGGER refuse BEFORE INSERT ON preferences WHEN NEW.key = 'h' "
                                 "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END"),
                       SQLITE_OK);
             // The keys of one save, written in one frame: "d" goes in before "h" fails.
             store.SetInt("d", 120);
             store.SetString("h", "2,2");
             store.SetInt("o", 4);
             store.Commit();
             EXPECT_EQ(disk.Number("SELECT count(*) FROM preferences WHERE key = 'd'"), 0) << "nothing half-written";
             EXPECT_EQ(disk.Number("SELECT value FROM preferences WHERE key = 'o'"), 3);
             // Once the trouble is gone, the next commit writes the whole save.
             EXPECT_EQ(disk.Exec("DROP TRIGGER refuse"), SQLITE_OK) << "the failed save must not keep the database locked";
             store.Commit();
             EXPECT_EQ(disk.Number("SELECT value FROM preferences WHERE key = 'd'"), 120);
         },
         4, "2,2", 40, "cannot save preferences (disk trouble)"},
        {"diamonds sealed in a layout this build does not know",
         [](const TempFolder& folder) {
             PreferenceStore store(folder.Prefs(), kKeys);
             // The store's own key seals the 99, so it is the layout number alone that makes the
             // next start refuse it. It is written when this store closes.
             ObscuredStoreTestAccess::SetInLayout(store.Obscured(), "diamonds", 99, ObscuredStore::kLayout + 1);
         },
         3, "1,0,2", -1, "obscured value 'diamonds'"},
        {"every obscured value deleted",
         [](const TempFolder& folder) { PreferenceStore(folder.Prefs(), kKeys).Obscured().DeleteAll(); },
         3, "1,0,2", -1, ""},
    };
    for (const StoreTrouble& entry : cases) {
        SCOPED_TRACE(entry.what);
        TempFolder folder;
        {
            // Each case starts from a fresh profile, closed at the end of the scope so that its
            // values are on disk before the trouble begins.
            PreferenceStore store(folder.Prefs(), kKeys);
            store.SetInt("o", 3);
            store.SetString("h", "1,0,2");
            store.Obscured().SetInt("diamonds", 40);
        }
        // From here on the log covers both the trouble and the start after it; the expected line
        // may come from either.
        log::Clear();
        entry.trouble(folder);

        PreferenceStore store(folder.Prefs(), kKeys);
        EXPECT_TRUE(store.IsPersistent());
        EXPECT_FALSE(AnythingMovedAside(folder.Path()));
        EXPECT_EQ(store.GetInt("o", -1), entry.savedLevel);
        EXPECT_EQ(store.GetString("h"), entry.savedBoard);
        EXPECT_EQ(store.Obscured().GetInt("diamonds", -1), entry.diamonds);
        // An empty text would be found in any line, so such cases skip the check.
        if (*entry.logged != '\0') {
            EXPECT_TRUE(Logged(entry.logged)) << entry.logged;
        }
    }
}

// Follows "a" through three values: 0 is saved, 1 goes into the background commit that fails, and
// 2 is set meanwhile. The failed batch must go back underneath the newer changes, so that 2 wins,
// while the diamonds that only that batch held are still written.
TEST(PreferenceStoreTest, ACommitOnTheWorkerThatFailsLeavesTheNewerChangesOnTop) {
    TempFolder folder;
    PreferenceStore store(folder.Prefs(), kKeys);
    store.SetInt("a", 0);
    store.Save();
    RawDatabase other(folder.Prefs());
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);  // another program holds the file for a while

    store.SetInt("a", 1);
    store.Obscured().SetInt("diamonds", 1);
    store.CommitInBackground();
    // Made while that commit is under way: they wait for the next one.
    store.SetInt("a", 2);
    store.SetInt("b", 3);
    // Only after this call is the outcome known, so the unsaved changes and the health are checked
    // after it.
    store.WaitForCommit();
    EXPECT_TRUE(store.HasUnsavedChanges());
    EXPECT_FALSE(store.health().saving);
    EXPECT_EQ(store.GetInt("a"), 2) << "the game reads its own values meanwhile";

    // The other transaction changed nothing; ending it simply frees the write lock.
    ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
    store.Save();
    EXPECT_FALSE(store.HasUnsavedChanges());
    RawDatabase disk(folder.Prefs());
    EXPECT_EQ(disk.Number("SELECT value FROM preferences WHERE key = 'a'"), 2) << "the failed commit's older value lost";
    EXPECT_EQ(disk.Number("SELECT value FROM preferences WHERE key = 'b'"), 3);
    EXPECT_EQ(disk.Number("SELECT count(*) FROM obscured"), 1) << "what the failed commit held is written too";
}

TEST(PreferencesTest, FacadeUsesTheStoreSetAndFallsBackToMemory) {
    // Without a store the facade uses one in memory, which keeps its values while another store is
    // in use: the 3 set here is read again at the end.
    Preferences::Use(nullptr);
    Preferences::SetInt("b", 3);
    EXPECT_EQ(Preferences::GetInt("b"), 3);
    EXPECT_FALSE(Preferences::Store().IsPersistent());

    TempFolder folder;
    PreferenceStore store(folder.Prefs(), kKeys);
    // The facade is given a pointer, so the store must stay alive until Use is called again.
    // Nothing moves over from memory, so "b" is absent at first.
    Preferences::Use(&store);
    EXPECT_FALSE(Preferences::HasKey("b"));
    Preferences::SetInt("b", 5);
    Preferences::SetString("name", "Ada");
    Preferences::Obscured().SetInt("diamonds", 9);
    Preferences::CommitFrame();
    // The frame goes on at once; the commit is the worker's.
    EXPECT_EQ(Preferences::GetInt("b"), 5);
    // CommitFrame leaves the writing to a worker, so the disk may only be read once that commit is
    // done.
    store.WaitForCommit();
    {
        RawDatabase disk(folder.Prefs());
        EXPECT_EQ(disk.Number("SELECT value FROM preferences WHERE key = 'b'"), 5);
        EXPECT_EQ(disk.Number("SELECT count(*) FROM obscured"), 1);
    }
    EXPECT_EQ(store.Obscured().GetInt("diamonds"), 9);

    // Detaches the store before it is destroyed at the end of the test, so the facade isn't left
    // pointing at it.
    Preferences::Use(nullptr);
    EXPECT_EQ(Preferences::GetInt("b"), 3);
    // The store in memory belongs to the facade and outlives this test. Emptying it keeps "b" from
    // showing up in tests that run later in the same process.
    Preferences::DeleteAll();
}

}  // namespace
}  // namespace engine

// A preferences file SQLite refuses is salvaged before it is set aside: every
// row a plain read still gives goes into the new file. The survey at the end
// damages one profile in many ways and prints what was set aside and recovered.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/obscured_store.h"
#include "engine/store/preference_store.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;

const engine::ObscuringKeys kKeys{"the profile's secret", {}};
constexpr int kEntries = 40;  // preferences; the balance is one more entry

class StoreSalvageTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetQuiet(true);
        std::random_device random;
        folder = fs::temp_directory_path() / ("brickvolley-salvage-" + std::to_string(random()));
        fs::create_directories(folder);
        // A profile of several pages: the preferences table alone spans three.
        {
            engine::PreferenceStore store(Prefs(), kKeys);
            for (int index = 0; index < kEntries; ++index) store.SetString(Key(index), std::string(200, 'a' + index % 26));
            store.Obscured().SetInt("diamonds", 340);
        }
        healthy = Read(Prefs());
        ASSERT_EQ(healthy.size() % 4096, 0u);
    }
    void TearDown() override { fs::remove_all(folder); }

    static std::string Key(int index) { return "key" + std::to_string(100 + index); }
    fs::path Prefs() const { return folder / "prefs.sqlite"; }
    static Bytes Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void Write(const Bytes& bytes) const {
        for (const char* side : {"", "-wal", "-shm"}) fs::remove(Prefs().string() + side);
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
        std::ofstream(Prefs(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::size_t SetAside() const {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            count += name.find(".corrupt-") != std::string::npos && name.find("-wal") == std::string::npos &&
                     name.find("-shm") == std::string::npos;
        }
        return count;
    }
    // The keys a plain read of the damaged file itself gives, as far as it goes (what a recovery tool sees first).
    std::set<std::string> PlainRead() const {
        std::set<std::string> keys;
        sqlite3* db = nullptr;
        const std::string uri = "file:" + Prefs().string() + "?immutable=1";
        if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT key, value FROM preferences", -1, &statement, nullptr) == SQLITE_OK) {
                while (sqlite3_step(statement) == SQLITE_ROW) {
                    if (sqlite3_column_type(statement, 1) == SQLITE_TEXT) {
                        keys.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
                    }
                }
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return keys;
    }

    fs::path folder;
    Bytes healthy;
};

// The first page (of 4096 bytes) holding `text`, and holding the value of "key120" or not (the table's
// leaf or the index beside it).
Bytes::iterator PageHolding(Bytes& bytes, const std::string& text, bool withValue) {
    for (auto page = bytes.begin(); page != bytes.end(); page += 4096) {
        const auto end = page + 4096;
        const bool holds = std::search(page, end, text.begin(), text.end()) != end;
        const std::string value(50, 'u');
        const bool valued = std::search(page, end, value.begin(), value.end()) != end;
        if (holds && valued == withValue) return page;
    }
    ADD_FAILURE() << "no page holds " << text;
    return bytes.begin() + 4096;
}

// What the next start makes of a damaged file.
struct Outcome {
    bool setAside = false;
    int recovered = 0;
    int seen = 0;
    std::set<std::string> keys;  // the preferences the new file holds, read back by another start
    bool diamonds = false;
};

Outcome Start(const fs::path& file) {
    Outcome outcome;
    {
        engine::PreferenceStore store(file, kKeys);
        outcome.setAside = store.movedAsideTo().has_value();
        outcome.recovered = store.salvaged().recovered;
        outcome.seen = store.salvaged().seen;
    }
    engine::PreferenceStore again(file, kKeys);
    for (const auto& [key, value] : again.Entries()) {
        if (std::holds_alternative<std::string>(value)) outcome.keys.insert(key);
    }
    outcome.diamonds = again.Obscured().GetInt("diamonds") == 340;
    return outcome;
}

TEST_F(StoreSalvageTest, ADamagedFileIsSetAsideWithEveryRowStillReadableCarriedOver) {
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
        bool everything;  // every entry comes back
    } cases[] = {
        {"a schema format past SQLite's own (header byte 47)", [](Bytes& bytes) { bytes[47] = '\xff'; }, true},
        {"the magic string spoilt", [](Bytes& bytes) { bytes[3] = 'X'; }, true},
        {"a text encoding that does not exist", [](Bytes& bytes) { bytes[59] = '\xff'; }, true},
        {"an index key changed in its place (passes quick_check, fails integrity_check)", [](Bytes& bytes) {
             // The key in the index page (without its value), changed so the index stays in order.
             const auto page = PageHolding(bytes, "key120", false);
             const auto at = std::search(page, page + 4096, std::begin("key120"), std::end("key120") - 1);
             at[5] = '!';
         }, true},
        {"a page of the preferences table zeroed", [](Bytes& bytes) {
             const auto page = PageHolding(bytes, std::string(50, 'u'), true);
             std::fill(page + 8, page + 4096, '\0');
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes damaged = healthy;
        c.damage(damaged);
        Write(damaged);
        const std::set<std::string> plain = PlainRead();
        const Outcome outcome = Start(Prefs());
        EXPECT_TRUE(outcome.setAside);
        EXPECT_EQ(SetAside(), 1u) << "the damaged file is kept beside the new one";
        EXPECT_GE(outcome.seen, outcome.recovered);
        EXPECT_EQ(outcome.recovered, static_cast<int>(outcome.keys.size()) + (outcome.diamonds ? 1 : 0));
        EXPECT_TRUE(std::includes(outcome.keys.begin(), outcome.keys.end(), plain.begin(), plain.end()))
            << "a row a plain read gives was lost";
        if (c.everything) {
            EXPECT_EQ(outcome.seen, kEntries + 1);
            EXPECT_EQ(outcome.recovered, kEntries + 1);
            EXPECT_TRUE(outcome.diamonds);
        } else {
            EXPECT_GT(outcome.recovered, 0);
            EXPECT_LT(outcome.recovered, kEntries + 1);
        }
    }
}

// Truncations at every 512 bytes and one-byte changes all over the file: how many files were set aside and
// how many entries came back. Whatever the damage, no row a plain read gives is lost, and a start never fails.
TEST_F(StoreSalvageTest, SurveyOfTruncationsAndByteChanges) {
    struct Tally {
        int files = 0;
        int setAside = 0;
        int complete = 0;  // set aside with every entry recovered
        long recovered = 0;
        long seen = 0;
    };
    const auto run = [&](const Bytes& damaged, Tally& tally) {
        Write(damaged);
        const std::set<std::string> plain = PlainRead();
        const Outcome outcome = Start(Prefs());
        ++tally.files;
        if (!outcome.setAside) return;
        ++tally.setAside;
        tally.complete += outcome.recovered == kEntries + 1;
        tally.recovered += outcome.recovered;
        tally.seen += outcome.seen;
        EXPECT_TRUE(std::includes(outcome.keys.begin(), outcome.keys.end(), plain.begin(), plain.end()));
    };
    Tally truncated;
    for (std::size_t size = 0; size < healthy.size(); size += 512) {
        run(Bytes(healthy.begin(), healthy.begin() + static_cast<std::ptrdiff_t>(size == 0 ? 1 : size)), truncated);
    }
    Tally flipped;
    std::mt19937 random(7u);
    std::uniform_int_distribution<std::size_t> where(0, healthy.size() - 1);
    for (int change = 0; change < 150; ++change) {
        Bytes damaged = healthy;
        damaged[where(random)] ^= static_cast<char>(1 + random() % 255);
        run(damaged, flipped);
    }
    for (const auto& [name, tally] : {std::pair{"truncations", truncated}, std::pair{"byte changes", flipped}}) {
        std::cout << "[ salvage  ] " << name << ": " << tally.files << " files, " << tally.setAside << " set aside, "
                  << tally.complete << " of them with every entry recovered; " << tally.recovered << " of "
                  << tally.seen << " entries seen recovered\n";
    }
}

}  // namespace

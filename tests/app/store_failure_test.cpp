// What becomes of the player's progress when the disk or the save file
// misbehaves: one row per case, each saying what happens to the file, what the
// player is told, and what is kept. A healthy profile ("b" = 7, 40 diamonds)
// is opened under the condition, played on ("b" = 8, 45 diamonds), the
// condition is taken away while the game still runs, and the file is read
// back as the next start would read it.
//
// Where the machine allows it the disk is a real small tmpfs (full, or
// remounted read-only); elsewhere a VFS under SQLite simulates it. As root,
// permissions are checked under the filesystem identity of "nobody"
// (setfsuid), since root's own writes are never refused. The test prints
// which it used.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/profile.h"
#include "engine/core/log.h"
#include "engine/store/obscured_store.h"
#include "engine/store/preference_store.h"
#include "engine/store/preferences.h"
#include "engine/ui/notice_overlay.h"
#include "tests/app/simulated_disk.h"

namespace {

namespace fs = std::filesystem;
using testing_support::SimulatedDisk;

constexpr uid_t kNobody = 65534;

// A saved game's worth of text, so the file spans enough pages to be truncated.
const std::string kBoard(24 * 1024, '7');

bool Root() { return geteuid() == 0; }

// Where a case keeps its profile: a folder of its own, on a small tmpfs when the case needs a disk
// that can fill up or be remounted, and mounting works here.
class CaseFolder {
public:
    explicit CaseFolder(bool wantsOwnDisk) {
        std::random_device random;
        root_ = fs::temp_directory_path() / ("brickvolley-store-failure-" + std::to_string(random()));
        fs::create_directories(root_);
        fs::permissions(root_, fs::perms::all & ~(fs::perms::group_write | fs::perms::others_write));
        if (wantsOwnDisk && Root() && mount("tmpfs", root_.c_str(), "tmpfs", 0, "size=256k,mode=0755") == 0) {
            mounted_ = true;
        }
        profile_ = root_ / "profile";
        fs::create_directories(profile_);
    }
    ~CaseFolder() {
        setfsuid(0);
        setfsgid(0);
        if (mounted_) umount2(root_.c_str(), MNT_DETACH);
        std::error_code ignored;
        fs::permissions(profile_, fs::perms::all, ignored);
        fs::remove_all(root_, ignored);
    }
    CaseFolder(const CaseFolder&) = delete;
    CaseFolder& operator=(const CaseFolder&) = delete;

    const fs::path& profile() const { return profile_; }
    fs::path prefs() const { return profile_ / "prefs.sqlite"; }
    bool mounted() const { return mounted_; }

    /// Fills what is left of the tmpfs.
    void Fill() const {
        std::ofstream filler(root_ / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    void Unfill() const { fs::remove(root_ / "filler"); }
    bool Remount(bool readOnly) const {
        return mount("tmpfs", root_.c_str(), "tmpfs", MS_REMOUNT | (readOnly ? MS_RDONLY : 0), "size=256k") == 0;
    }

private:
    fs::path root_;
    fs::path profile_;
    bool mounted_ = false;
};

void ChangeOwner(const fs::path& path, uid_t owner) {
    if (Root()) {
        ASSERT_EQ(chown(path.c_str(), owner, owner), 0) << path;
    }
}

// Acts as someone whose permissions are checked, for as long as it lives.
class Unprivileged {
public:
    Unprivileged() {
        if (!Root()) return;
        setfsgid(kNobody);
        setfsuid(kNobody);
    }
    ~Unprivileged() {
        if (!Root()) return;
        setfsuid(0);
        setfsgid(0);
    }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;
};

// Another program holding the file: an exclusive lock and a transaction it has not finished.
class OtherProgram {
public:
    explicit OtherProgram(const fs::path& file) {
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM preferences WHERE key = 'x'",
                     nullptr, nullptr, nullptr);
    }
    ~OtherProgram() { Finish(); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    void Finish() {
        if (db_ == nullptr) return;
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

enum class FileFate { KeptInPlace, MovedAside, FolderLeftAlone };

// Everything a case can touch while it runs.
struct CaseRun {
    CaseFolder& folder;
    bool simulated;  ///< the disk condition is simulated under SQLite rather than real
    std::unique_ptr<Unprivileged> unprivileged;
    std::unique_ptr<OtherProgram> other;
};

struct Row {
    const char* name;
    bool needsOwnDisk;
    /// Makes the condition before the game starts.
    std::function<void(CaseRun&)> before;
    /// Makes it after the start, before the play's writes.
    std::function<void(CaseRun&)> duringPlay;
    /// Takes it away while the game still runs.
    std::function<void(CaseRun&)> lift;
    // Expected:
    int levelAtStart;                  ///< what the game reads for "b"
    std::vector<std::string> notices;  ///< what the player is told, in order
    FileFate file;
    int levelOnDisk;  ///< "b" in the file afterwards: 8 once the play's change reached it, 7 when it was kept as it was
    int diamondsOnDisk;
};

void WriteHealthyProfile(const fs::path& profile) {
    engine::log::SetQuiet(true);
    app::ProfileStore store(profile);
    engine::Preferences::SetInt("b", 7);
    engine::Preferences::SetString("h", kBoard);
    engine::Preferences::Obscured().SetInt("diamonds", 40);
    std::string problem;
    ASSERT_TRUE(store.SaveBeforeExit(problem)) << problem;
}

std::vector<fs::path> MovedAside(const fs::path& profile) {
    std::vector<fs::path> moved;
    for (const auto& entry : fs::directory_iterator(profile)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".corrupt-") != std::string::npos && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos) {
            moved.push_back(entry.path());
        }
    }
    return moved;
}

std::string Notice(const char* problem) { return app::CannotSaveNotice(problem); }

TEST(StoreFailureTable, EachCaseKeepsTheFileAndTellsThePlayer) {
    // BRICKVOLLEY_SIMULATE_DISK=1 takes the simulated road on a machine that could mount.
    const bool forced = std::getenv("BRICKVOLLEY_SIMULATE_DISK") != nullptr;
    const bool canMount = !forced && CaseFolder(true).mounted();
    std::cout << "[ disk     ] full and read-only disks: "
              << (canMount ? "a 256 KiB tmpfs mounted for each case"
                           : forced ? "simulated by a VFS under SQLite (BRICKVOLLEY_SIMULATE_DISK is set)"
                                    : "simulated by a VFS under SQLite (this machine does not let the test mount)")
              << "\n[ identity ] permissions: "
              << (Root() ? "checked as uid 65534 through setfsuid (running as root)" : "checked as this user") << "\n";

    const auto fillDisk = [canMount](CaseRun& run) {
        if (canMount) {
            run.folder.Fill();
        } else {
            SimulatedDisk::full = true;
        }
    };
    const auto freeDisk = [canMount](CaseRun& run) {
        if (canMount) {
            run.folder.Unfill();
        } else {
            SimulatedDisk::full = false;
        }
    };
    const auto makeOwnedByPlayer = [](CaseRun& run) {
        ChangeOwner(run.folder.profile(), kNobody);
        for (const auto& entry : fs::directory_iterator(run.folder.profile())) ChangeOwner(entry.path(), kNobody);
    };
    const std::string setAside = app::kSetAsideNotice;
    const std::string savedAgain = app::kSavedAgainNotice;

    const std::vector<Row> rows = {
        {"healthy", false, nullptr, nullptr, nullptr, 7, {}, FileFate::KeptInPlace, 8, 45},
        {"full disk at start", true, fillDisk, nullptr, freeDisk,
         7, {Notice("disk full"), savedAgain}, FileFate::KeptInPlace, 8, 45},
        {"full disk during play", true, nullptr, fillDisk, freeDisk,
         7, {Notice("disk full"), savedAgain}, FileFate::KeptInPlace, 8, 45},
        {"read-only file", false,
         [&](CaseRun& run) {
             makeOwnedByPlayer(run);
             fs::permissions(run.folder.prefs(), fs::perms::owner_read | fs::perms::group_read);
             run.unprivileged = std::make_unique<Unprivileged>();
         },
         nullptr,
         [](CaseRun& run) { fs::permissions(run.folder.prefs(), fs::perms::owner_write, fs::perm_options::add); },
         7, {Notice("read-only"), savedAgain}, FileFate::KeptInPlace, 8, 45},
        {"read-only folder", false,
         [&](CaseRun& run) {
             makeOwnedByPlayer(run);
             fs::permissions(run.folder.profile(), fs::perms::owner_read | fs::perms::owner_exec);
             run.unprivileged = std::make_unique<Unprivileged>();
         },
         nullptr,
         [](CaseRun& run) { fs::permissions(run.folder.profile(), fs::perms::owner_write, fs::perm_options::add); },
         7, {Notice("read-only"), savedAgain}, FileFate::KeptInPlace, 8, 45},
        {"read-only mount", true,
         [canMount](CaseRun& run) {
             if (canMount) {
                 ASSERT_TRUE(run.folder.Remount(true));
             } else {
                 SimulatedDisk::readOnly = true;
             }
         },
         nullptr,
         [canMount](CaseRun& run) {
             if (canMount) {
                 ASSERT_TRUE(run.folder.Remount(false));
             } else {
                 SimulatedDisk::readOnly = false;
             }
         },
         7, {Notice("read-only"), savedAgain}, FileFate::KeptInPlace, 8, 45},
        // Nothing could be read, so nothing is written over it in this run, even once it could be.
        {"no permission", false,
         [&](CaseRun& run) {
             makeOwnedByPlayer(run);
             if (Root()) {
                 ChangeOwner(run.folder.prefs(), 0);
                 fs::permissions(run.folder.prefs(), fs::perms::owner_read | fs::perms::owner_write);
             } else {
                 fs::permissions(run.folder.prefs(), fs::perms::none);
             }
             run.unprivileged = std::make_unique<Unprivileged>();
         },
         nullptr,
         [](CaseRun& run) {
             run.unprivileged.reset();
             fs::permissions(run.folder.prefs(), fs::perms::owner_read | fs::perms::owner_write);
             ChangeOwner(run.folder.prefs(), kNobody);
             run.unprivileged = std::make_unique<Unprivileged>();
         },
         0, {Notice("no permission")}, FileFate::KeptInPlace, 7, 40},
        {"locked by another program", false,
         [](CaseRun& run) { run.other = std::make_unique<OtherProgram>(run.folder.prefs()); }, nullptr,
         [](CaseRun& run) { run.other->Finish(); },
         7, {Notice("the file is in use"), savedAgain}, FileFate::KeptInPlace, 8, 45},
        {"corrupt", false,
         [](CaseRun& run) {
             std::fstream file(run.folder.prefs(), std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(0);
             file << "this is no database at all";
         },
         // Only the header is spoilt: every entry is carried into the new file.
         nullptr, nullptr, 7, {"Saved progress was damaged; 3 of 3 entries were recovered"}, FileFate::MovedAside, 8,
         45},
        {"truncated", false, [](CaseRun& run) { fs::resize_file(run.folder.prefs(), 3 * 4096); }, nullptr, nullptr,
         0, {setAside}, FileFate::MovedAside, 8, 45},
        {"a folder where the file should be", false,
         [](CaseRun& run) {
             fs::remove(run.folder.prefs());
             fs::create_directory(run.folder.prefs());
         },
         nullptr, nullptr, 0, {Notice("the file's path is unusable")}, FileFate::FolderLeftAlone, -1, -1},
    };

    std::vector<std::string> notices;
    engine::NoticeOverlay::SetEcho([&notices](const std::string& text) { notices.push_back(text); });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        notices.clear();
        CaseFolder folder(row.needsOwnDisk && canMount);
        const bool simulated = row.needsOwnDisk && !canMount;
        if (simulated) SimulatedDisk::Install();
        WriteHealthyProfile(folder.profile());
        CaseRun run{folder, simulated, nullptr, nullptr};
        if (row.before) row.before(run);
        int levelAtStart = -1;
        {
            app::ProfileStore store(folder.profile());
            levelAtStart = engine::Preferences::GetInt("b");
            if (row.duringPlay) row.duringPlay(run);
            engine::Preferences::SetInt("b", 8);
            engine::Preferences::Obscured().SetInt("diamonds", 45);
            engine::Preferences::CommitFrame();
            // The frame's commit meets the trouble as it stands, not after it was lifted.
            engine::Preferences::Store().WaitForCommit();
            // The game plays on in memory whatever the file does.
            EXPECT_EQ(engine::Preferences::GetInt("b"), 8);
            EXPECT_EQ(engine::Preferences::Obscured().GetInt("diamonds"), 45);
            if (row.lift) row.lift(run);
            // Reopening is retried on its own within this many frames.
            for (int frame = 0; frame < engine::PreferenceStore::kRetryCommits; ++frame) {
                engine::Preferences::CommitFrame();
                engine::Preferences::Store().WaitForCommit();
            }
            std::string problem;
            store.SaveBeforeExit(problem);
        }
        run.other.reset();
        run.unprivileged.reset();
        if (simulated) SimulatedDisk::Uninstall();
        EXPECT_EQ(levelAtStart, row.levelAtStart);
        EXPECT_EQ(notices, row.notices);

        switch (row.file) {
            case FileFate::KeptInPlace:
                EXPECT_TRUE(fs::is_regular_file(folder.prefs()));
                EXPECT_TRUE(MovedAside(folder.profile()).empty());
                break;
            case FileFate::MovedAside: {
                const std::vector<fs::path> moved = MovedAside(folder.profile());
                ASSERT_EQ(moved.size(), 1u);
                // The broken bytes are kept as they were, for whoever wants to look at them.
                EXPECT_GE(fs::file_size(moved[0]), 26u);
                break;
            }
            case FileFate::FolderLeftAlone:
                EXPECT_TRUE(fs::is_directory(folder.prefs()));
                break;
        }
        if (row.levelOnDisk >= 0) {
            engine::log::Clear();
            app::ProfileStore next(folder.profile());
            EXPECT_EQ(engine::Preferences::GetInt("b"), row.levelOnDisk);
            EXPECT_EQ(engine::Preferences::Obscured().GetInt("diamonds"), row.diamondsOnDisk);
            if (row.file == FileFate::KeptInPlace) {
                EXPECT_EQ(engine::Preferences::GetString("h"), kBoard);
            }
        }
        engine::NoticeOverlay::Reset();
    }
    engine::NoticeOverlay::SetEcho(nullptr);
}

}  // namespace

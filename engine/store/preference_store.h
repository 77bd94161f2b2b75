// The player's preferences: typed values read from memory and written to SQLite
// at most once a frame, so a crash or power cut loses no more than that frame.
//
// The file is only ever moved aside when SQLite says it is not a database or is
// malformed, and a check without locks agrees. A full disk, a read-only file,
// folder or mount, a missing permission or another program's lock leave it where
// it is: the store reads what it can (read-only if it must), keeps playing in
// memory, retries, and says so through its health listener.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/store/commit_worker.h"
#include "engine/store/store_health.h"

namespace engine {

class ObscuredStore;
namespace store_internal {
class PreferenceDatabase;
}

/// A stored value; the variant index is the type tag on disk (0 int, 1 float, 2 string).
using PreferenceValue = std::variant<std::int32_t, float, std::string>;

/// The secrets the obscured values are sealed with.
struct ObscuringKeys {
    /// Seals and opens values. Empty when no key could be had: obscured values then read as
    /// absent, and what is set is kept in memory only, so nothing on disk is overwritten.
    std::string secret;
    /// Also opens the values of a database still at schema version 1, from before each profile had
    /// a key of its own; they are resealed with `secret` by the first write. Empty: none.
    std::string formerSecret;
};

/// Key-value preferences of ints, floats and strings, with an ObscuredStore in the same database.
class PreferenceStore {
public:
    /// Opens or creates the database; never throws, whatever the file or the disk is like (see health()).
    PreferenceStore(std::filesystem::path databaseFile, ObscuringKeys keys);
    /// A store that never touches the disk (tests, headless tools), sealing with a secret of its own.
    static PreferenceStore InMemory();
    /// An in-memory store whose obscured values are sealed with the given secret.
    static PreferenceStore InMemory(std::string_view obscuringSecret);

    /// Commits what is still pending, retrying once more if saving was failing.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    PreferenceStore(PreferenceStore&&) = delete;
    PreferenceStore& operator=(PreferenceStore&&) = delete;

    /// The int stored under key, or fallback when absent or stored with another type.
    std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const;
    /// The float stored under key, or fallback when absent or stored with another type.
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    /// The string stored under key, or fallback when absent or stored with another type.
    std::string GetString(std::string_view key, std::string_view fallback = "") const;
    /// True when key holds a value of any type.
    bool HasKey(std::string_view key) const;

    /// Stores an int under key (replacing a value of any type); written at the next Commit.
    void SetInt(std::string_view key, std::int32_t value);
    /// Stores a float under key (replacing a value of any type); written at the next Commit.
    void SetFloat(std::string_view key, float value);
    /// Stores a string under key (replacing a value of any type); written at the next Commit.
    void SetString(std::string_view key, std::string_view value);
    /// Removes key; written at the next Commit.
    void DeleteKey(std::string_view key);
    /// Removes every preference (not the obscured values); written at the next Commit.
    void DeleteAll();

    /// Writes every pending change of both stores in one transaction; on failure keeps them for the next call.
    /// While the file cannot be written, reopening it is tried every kRetryCommits calls.
    void Commit();
    /// Commits now, reopening the file at once if saving was failing.
    void Save();
    /// Hands every pending change to the store's worker, which commits them in one transaction while the
    /// caller goes on (reads come from memory meanwhile). While a commit is under way, changes wait for the
    /// next call after it, so commits land one at a time and in order. Commit, Save and the destructor wait
    /// for the one under way first.
    void CommitInBackground();
    /// Waits for the commit under way, if there is one, and takes in how it went.
    void WaitForCommit();

    /// Every preference with its value, sorted by key.
    std::vector<std::pair<std::string, PreferenceValue>> Entries() const;
    /// The encrypted values kept in the same database and committed with these.
    ObscuredStore& Obscured();
    /// Read-only access to the encrypted values.
    const ObscuredStore& Obscured() const;
    /// True while changes reach the file (false in memory, read-only, or while saving fails).
    bool IsPersistent() const;
    /// Whether changes reach the file now, and why not.
    const StoreHealth& health() const { return health_; }
    /// True when changes are waiting that could not be written yet.
    bool HasUnsavedChanges() const;
    /// Where an unreadable file was moved to when it was opened, if it was.
    const std::optional<std::filesystem::path>& movedAsideTo() const { return movedAsideTo_; }
    /// Of a file moved aside: how many entries it was seen to hold, and how many of them were carried
    /// into the new file (0 of 0 when nothing of it could be read at all).
    struct Salvaged {
        int recovered = 0;
        int seen = 0;
    };
    const Salvaged& salvaged() const { return salvaged_; }
    /// Why the path can never hold a database (a folder, too long, under a file), or nothing.
    static std::optional<std::string> PathProblem(const std::filesystem::path& databaseFile);

    /// Called at once when saving is already failing, then whenever saving stops, resumes or fails
    /// for another reason. Called on the thread that calls Commit (never on the worker); replaces an
    /// earlier listener.
    void SetHealthListener(std::function<void(const StoreHealth&)> listener);

    /// Commits between two attempts to reopen a file that could not be written (two seconds of frames).
    static constexpr int kRetryCommits = 120;

private:
    using Values = std::map<std::string, PreferenceValue, std::less<>>;
    /// How the store stands with its file.
    enum class Mode {
        Memory,     ///< by request: nothing is ever written
        ReadWrite,  ///< open for writing (a commit may still fail, and is retried)
        ReadOnly,   ///< read, but writes are refused: reopening is retried, then pending changes are written
        NoFile,     ///< the file does not exist and cannot be created yet: creating it is retried
        Unread,     ///< the file exists but could not be read: it is never written over in this run
    };

    /// Changes of both stores, as taken for one commit.
    struct Changes {
        std::map<std::string, std::optional<PreferenceValue>, std::less<>> values;
        bool deleteAllValues = false;
        std::map<std::string, std::optional<std::vector<unsigned char>>, std::less<>> blobs;
        bool deleteAllBlobs = false;
        std::vector<std::pair<std::string, std::vector<unsigned char>>> keep;
    };

    PreferenceStore(std::optional<std::filesystem::path> databaseFile, ObscuringKeys keys);
    void Open();
    Changes TakePending();
    void RestorePending(Changes failed);
    void StartCommit(bool retryNow);
    /// Takes in the result of the commit under way, if it is done (or waits for it).
    void FinishCommit(bool wait);
    bool Reopen();
    void Set(std::string_view key, PreferenceValue value);
    bool HasPending() const;
    void ClearPending();
    void Commit(bool retryNow);
    void SetHealth(StoreHealth health);

    std::optional<std::filesystem::path> file_;
    std::unique_ptr<ObscuredStore> obscured_;
    std::unique_ptr<store_internal::PreferenceDatabase> database_;
    Mode mode_ = Mode::Memory;
    Values values_;
    // A key maps to its new value, or to nothing when it is to be deleted.
    std::map<std::string, std::optional<PreferenceValue>, std::less<>> pending_;
    bool pendingDeleteAll_ = false;
    int commitsUntilRetry_ = kRetryCommits;
    StoreHealth health_;
    std::function<void(const StoreHealth&)> healthListener_;
    std::optional<std::filesystem::path> movedAsideTo_;
    Salvaged salvaged_;
    // The commit under way on the worker: what it writes, and how it went (read once the worker is done).
    struct Inflight;
    std::unique_ptr<Inflight> inflight_;
    // Last, so it is stopped before anything it uses goes.
    std::unique_ptr<CommitWorker> worker_;
};

}  // namespace engine

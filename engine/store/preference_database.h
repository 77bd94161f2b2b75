// Internal to engine/store: the SQLite file behind a PreferenceStore. Opens it
// as far as the disk allows (read-write, read-only, or read without locks),
// reads it whole, writes one transaction at a time, and says what went wrong
// in terms of the store's problems. Nothing outside engine/store includes this.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/store/preference_store.h"
#include "engine/store/store_health.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine::store_internal {

using Blob = std::vector<unsigned char>;
using Values = std::map<std::string, PreferenceValue, std::less<>>;

/// The schema this code writes: 1 sealed obscured values with a built-in key,
/// 2 seals them with the profile's own.
constexpr int kSchemaVersion = 2;

/// How a file is opened, from the strongest to the weakest.
enum class Access {
    ReadWrite,  ///< created when absent; SQLite falls back to read-only when the file refuses writes
    ReadOnly,   ///< never writes, but still needs the -shm file of a WAL database
    Unlocked,   ///< reads the main file alone, without locks or -shm (misses what only the -wal holds)
};

/// What SQLite said when something failed.
struct DatabaseFailure {
    int code = 0;         ///< extended result code
    int systemError = 0;  ///< errno behind it, when the failure came from the system
    bool readOnly = false;  ///< the connection had fallen back to read-only
    std::string message;

    /// SQLite says the file is not a database or is malformed.
    bool SaysCorrupt() const;
    /// The player's problem behind the failure.
    StoreProblem Problem() const;
};

/// Everything a file holds.
struct DatabaseContents {
    Values values;
    std::vector<std::pair<std::string, Blob>> blobs;
    /// Sealed values that were replaced while they did not open with the key of the day (see ObscuredStore).
    std::vector<std::pair<std::string, Blob>> keptBlobs;
    int schemaVersion = 0;

    bool empty() const { return values.empty() && blobs.empty() && keptBlobs.empty(); }
};

/// One transaction's worth of changes; a key mapped to nothing is deleted.
struct DatabaseChanges {
    bool deleteAllValues = false;
    const std::map<std::string, std::optional<PreferenceValue>, std::less<>>* values = nullptr;
    bool deleteAllBlobs = false;
    const std::map<std::string, std::optional<Blob>, std::less<>>* blobs = nullptr;
    /// Sealed values to keep aside (a copy already kept is not added twice).
    const std::vector<std::pair<std::string, Blob>>* keep = nullptr;
};

class PreferenceDatabase {
public:
    ~PreferenceDatabase();
    PreferenceDatabase(const PreferenceDatabase&) = delete;
    PreferenceDatabase& operator=(const PreferenceDatabase&) = delete;

    /// How thoroughly a file is checked when opened.
    enum class Check {
        Quick,  ///< quick_check: enough to reopen a file this run already checked
        Full,   ///< integrity_check: the first open of a run, which also compares every index with its table
    };

    /// Opens, checks and reads `file`; nullptr, with `failure` filled, when it cannot.
    static std::unique_ptr<PreferenceDatabase> Open(const std::filesystem::path& file, Access access,
                                                    DatabaseContents& contents, DatabaseFailure& failure,
                                                    Check check = Check::Quick);

    /// False when the connection can only read.
    bool writable() const { return writable_; }
    /// Writes the changes (and the current schema version) in one transaction; on failure nothing is written.
    bool Write(const DatabaseChanges& changes, DatabaseFailure& failure);
    /// How long a write waits for another program's lock before failing.
    void SetBusyTimeout(int milliseconds);

private:
    PreferenceDatabase() = default;
    bool Prepare(const char* sql, sqlite3_stmt*& statement, DatabaseFailure& failure);
    bool Execute(const char* sql, DatabaseFailure& failure);
    bool Run(sqlite3_stmt* statement, DatabaseFailure& failure);
    DatabaseFailure FailureNow(int code) const;

    sqlite3* db_ = nullptr;
    bool writable_ = false;
    int schemaVersion_ = 0;
    sqlite3_stmt* upsertValue_ = nullptr;
    sqlite3_stmt* deleteValue_ = nullptr;
    sqlite3_stmt* upsertBlob_ = nullptr;
    sqlite3_stmt* deleteBlob_ = nullptr;
    sqlite3_stmt* keepBlob_ = nullptr;
};

/// Why `file` cannot hold a database at all, or nothing when it can.
std::optional<std::string> PathProblem(const std::filesystem::path& file);

/// True when SQLite, reading the file without locks, agrees that it is broken.
bool ConfirmCorrupt(const std::filesystem::path& file, std::string& verdict);

/// What could still be read from a broken file.
struct Salvage {
    DatabaseContents contents;
    /// Entries (preferences and sealed values) whose key was seen anywhere in the file, readable or not.
    int seen = 0;
    /// Entries whose value was read whole.
    int recovered = 0;
};

/// Reads every row of a broken file that a plain read of each table still gives, front to back and back to
/// front, from a copy in memory whose header fields are set right where they are out of range. The file
/// itself is not touched. Files larger than `maximumBytes` are not read.
Salvage SalvageRows(const std::filesystem::path& file, std::size_t maximumBytes = 64u << 20);

/// The errno of creating `file` (its folder included), for a file that SQLite could not create;
/// 0 when creating works (the probe file is removed again).
int CreateError(const std::filesystem::path& file);

}  // namespace engine::store_internal

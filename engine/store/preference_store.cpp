#include "engine/store/preference_store.h"

#include <sodium.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/log.h"
#include "engine/store/durable_storage.h"
#include "engine/store/obscured_store.h"
#include "engine/store/preference_database.h"

namespace engine {
namespace {

using store_internal::Access;
using store_internal::Blob;
using store_internal::DatabaseContents;
using store_internal::DatabaseFailure;
using store_internal::PreferenceDatabase;

// A write waits this long for another copy of the game to finish its own; while
// saving fails it does not wait at all, so a lock held for long costs no frames.
constexpr int kBusyMilliseconds = 20;

// The -wal and -shm files keep SQLite's own naming next to the moved file
// (name.corrupt-N-wal), so opening the moved copy for a post-mortem sees its log too.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string base = file.string() + ".corrupt-" + std::to_string(seconds);
    std::error_code error;
    std::filesystem::path target = base;
    // On POSIX systems a rename silently replaces its target, so a taken name is avoided: after
    // prefs.db.corrupt-5000 comes prefs.db.corrupt-5000.2.
    for (int attempt = 2; std::filesystem::exists(target, error); ++attempt) {
        target = base + "." + std::to_string(attempt);
    }
    // The main file goes first: if it cannot be moved, the side files have not been touched and
    // the set stays together.
    std::filesystem::rename(file, target, error);
    if (error) return std::nullopt;
    for (const char* side : {"-wal", "-shm"}) {
        const std::filesystem::path sideFile = file.string() + side;
        // A log left under the old name would lie next to the fresh database created there. A side
        // file that fails to move does not change the result.
        if (std::filesystem::exists(sideFile, error)) {
            std::filesystem::rename(sideFile, target.string() + side, error);
        }
    }
    return target;
}

std::string RandomSecret() {
    // randombytes_buf requires an initialised library. sodium_init returns 1 when that was already
    // done, so only a negative result is a failure.
    if (sodium_init() < 0) return "in-memory";
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // The secret is raw bytes and may contain zeros, hence the explicit length. The stack copy is
    // wiped afterwards with a call that the compiler does not optimise away.
    std::string secret(reinterpret_cast<const char*>(bytes), sizeof bytes);
    sodium_memzero(bytes, sizeof bytes);
    return secret;
}

StoreHealth Failing(const DatabaseFailure& failure) {
    return {false, failure.Problem(), failure.message};
}

StoreHealth Failing(StoreProblem problem, std::string detail) { return {false, problem, std::move(detail)}; }

// Gives null both for an absent key and for a value of another type, since get_if does not
// convert. GetInt on a key holding a float therefore returns the fallback although HasKey is true.
template <typename T, typename Map>
const T* Find(const Map& values, std::string_view key) {
    const auto found = values.find(key);
    return found == values.end() ? nullptr : std::get_if<T>(&found->second);
}

}  // namespace

const char* DescribeStoreProblem(StoreProblem problem) {
    switch (problem) {
        case StoreProblem::None: return "no problem";
        case StoreProblem::DiskFull: return "disk full";
        case StoreProblem::ReadOnly: return "read-only";
        case StoreProblem::NoPermission: return "no permission";
        case StoreProblem::InUse: return "the file is in use";
        case StoreProblem::DiskError: return "disk error";
        case StoreProblem::BadPath: return "the file's path is unusable";
    }
    return "unknown problem";
}

PreferenceStore::PreferenceStore(std::filesystem::path databaseFile, ObscuringKeys keys)
    : PreferenceStore(std::optional(std::move(databaseFile)), std::move(keys)) {}

// The store is built directly in the caller's object, with no move, so the owner reference held by
// ObscuredStore stays valid. A named local returned from here would not guarantee that.
PreferenceStore PreferenceStore::InMemory() { return PreferenceStore(std::nullopt, {RandomSecret(), {}}); }

PreferenceStore PreferenceStore::InMemory(std::string_view obscuringSecret) {
    return PreferenceStore(std::nullopt, {std::string(obscuringSecret), {}});
}

// The obscured store receives *this before construction has finished, so its constructor may keep
// the reference but must not use the store yet. Without a file the body ends before anything
// touches the disk.
PreferenceStore::PreferenceStore(std::optional<std::filesystem::path> databaseFile, ObscuringKeys keys)
    : file_(std::move(databaseFile)), obscured_(new ObscuredStore(*this, keys)) {
    if (!file_) return;
    // A broken preferences file, or a disk that refuses it, must never keep the game from starting.
    try {
        Open();
    } catch (const std::exception& error) {
        database_.reset();
        // Unread makes later commits leave the file alone, which matters because opening may have
        // stopped anywhere. Whatever was loaded into values_ is dropped with it.
        mode_ = Mode::Unread;
        values_.clear();
        SetHealth(Failing(StoreProblem::DiskError, error.what()));
        log::Error("cannot open preferences database " + file_->string() + " (" + error.what() +
                   "); keeping preferences in memory only");
    }
}

PreferenceStore::~PreferenceStore() {
    try {
        // Passing true skips the retry countdown, as there is no later commit to wait for. The
        // surrounding try is needed because an exception leaving a destructor ends the program.
        Commit(true);
        if (HasUnsavedChanges()) log::Error("preferences not saved at exit (" + health_.detail + ")");
    } catch (const std::exception& error) {
        log::Error(std::string("preferences not saved at exit: ") + error.what());
    }
}

std::optional<std::string> PreferenceStore::PathProblem(const std::filesystem::path& databaseFile) {
    return store_internal::PathProblem(databaseFile);
}

void PreferenceStore::Open() {
    const std::filesystem::path& file = *file_;
    const std::string name = file.string();
    if (const auto problem = store_internal::PathProblem(file)) {
        mode_ = Mode::Unread;
        SetHealth(Failing(StoreProblem::BadPath, *problem));
        log::Error("cannot keep preferences in " + name + ": " + *problem + "; keeping them in memory only");
        return;
    }
    std::error_code ignored;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    const bool existed = std::filesystem::exists(file, ignored);

    DatabaseContents contents;
    DatabaseFailure failure;
    // Salvaged rows that could not be written at once: written by the next commit.
    std::map<std::string, std::optional<Blob>, std::less<>> salvagedBlobs;
    std::vector<std::pair<std::string, Blob>> salvagedKept;
    database_ = PreferenceDatabase::Open(file, Access::ReadWrite, contents, failure, PreferenceDatabase::Check::Full);

    // Moved aside only on SQLite's word that the file is broken, confirmed by a check without locks.
    std::string verdict;
    if (!database_ && existed && failure.SaysCorrupt() && store_internal::ConfirmCorrupt(file, verdict)) {
        // Whatever rows can still be read go into the new file before the broken one is set aside.
        store_internal::Salvage salvage = store_internal::SalvageRows(file);
        if (const auto movedTo = MoveAside(file)) {
            movedAsideTo_ = movedTo;
            log::Warn("preferences database " + name + " is unreadable (" + failure.message + "); moved it to " +
                      movedTo->string() + " and started a fresh one");
            database_ = PreferenceDatabase::Open(file, Access::ReadWrite, contents, failure);
            salvaged_ = {salvage.recovered, salvage.seen};
            if (database_ && database_->writable() && !salvage.contents.empty()) {
                std::map<std::string, std::optional<PreferenceValue>, std::less<>> values;
                for (const auto& [key, value] : salvage.contents.values) values.emplace(key, value);
                std::map<std::string, std::optional<Blob>, std::less<>> blobs;
                for (const auto& [key, blob] : salvage.contents.blobs) blobs.emplace(key, blob);
                const store_internal::DatabaseChanges carried{false, &values, false, &blobs,
                                                              &salvage.contents.keptBlobs};
                DatabaseFailure writeFailure;
                if (database_->Write(carried, writeFailure)) {
                    contents = std::move(salvage.contents);
                } else {
                    // Kept in memory and written with the next commit, like any change that failed.
                    log::Warn("cannot write the salvaged preferences yet (" + writeFailure.message + ")");
                    contents = salvage.contents;
                    for (auto& [key, value] : values) pending_.insert_or_assign(key, std::move(value));
                    salvagedBlobs = std::move(blobs);
                    salvagedKept = std::move(salvage.contents.keptBlobs);
                }
            }
            log::Warn("salvaged " + std::to_string(salvaged_.recovered) + " of " + std::to_string(salvaged_.seen) +
                      " entries of " + movedTo->string());
        } else {
            log::Error("preferences database " + name + " is unreadable (" + failure.message +
                       ") and cannot be moved aside; keeping preferences in memory only");
            mode_ = Mode::Unread;
            SetHealth(Failing(failure));
            return;
        }
    }

    if (database_ && database_->writable()) {
        mode_ = Mode::ReadWrite;
        database_->SetBusyTimeout(kBusyMilliseconds);
    } else if (database_) {
        // SQLite fell back to reading: the file (or its file system) refuses writes.
        mode_ = Mode::ReadOnly;
        SetHealth(Failing(StoreProblem::ReadOnly, "the file opens read-only"));
        log::Warn("preferences database " + name + " is read-only; changes stay in memory and are retried");
    } else if (!std::filesystem::exists(file, ignored)) {
        // Nothing on disk to lose: creating the file is retried, and then everything is written.
        // SQLite's own errno is of its last attempt (often "no such file"); creating it says why.
        if (const int error = store_internal::CreateError(file); error != 0) failure.systemError = error;
        mode_ = Mode::NoFile;
        SetHealth(Failing(failure));
        log::Error("cannot create preferences database " + name + " (" + failure.message +
                   "); keeping preferences in memory and retrying");
    } else {
        // The file is there and sound as far as anyone can tell: read what can be read, write nothing yet.
        const DatabaseFailure writeFailure = failure;
        database_ = PreferenceDatabase::Open(file, Access::ReadOnly, contents, failure);
        if (!database_) database_ = PreferenceDatabase::Open(file, Access::Unlocked, contents, failure);
        SetHealth(Failing(writeFailure));
        if (database_) {
            mode_ = Mode::ReadOnly;
            log::Warn("cannot write preferences database " + name + " (" + writeFailure.message +
                      "); read it, keeping changes in memory and retrying");
        } else {
            mode_ = Mode::Unread;
            contents = {};
            log::Error("cannot read preferences database " + name + " (" + writeFailure.message +
                       "); left it as it is and keeping preferences in memory only");
        }
    }
    values_ = std::move(contents.values);
    obscured_->Load(std::move(contents.blobs), contents.keptBlobs, contents.schemaVersion);
    for (auto& [key, blob] : salvagedBlobs) obscured_->pending_.insert_or_assign(key, std::move(blob));
    for (auto& kept : salvagedKept) obscured_->pendingKeep_.push_back(std::move(kept));
    // A connection that cannot write has nothing more to give; reopening makes a new one.
    if (mode_ != Mode::ReadWrite) database_.reset();
}

bool PreferenceStore::Reopen() {
    const std::filesystem::path& file = *file_;
    std::error_code ignored;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    DatabaseContents contents;
    DatabaseFailure failure;
    // Opened into a local, so database_ and mode_ are replaced only once the new connection is
    // known to accept writes.
    auto database = PreferenceDatabase::Open(file, Access::ReadWrite, contents, failure);
    if (!database || !database->writable()) {
        // When the file opens but is still read-only, the earlier health report stands.
        if (!database) SetHealth(Failing(failure));
        return false;
    }
    if (mode_ == Mode::NoFile && !contents.empty()) {
        // Someone else created it meanwhile: what it holds was never read, so it is not written over.
        mode_ = Mode::Unread;
        log::Warn("preferences database " + file.string() +
                  " appeared while it could not be created; leaving it as it is for this run");
        return false;
    }
    // The values in memory stay as the game has seen them; the pending changes go on top of the file.
    database_ = std::move(database);
    // Saving still counts as failed here, so this write does not wait for a lock; Commit restores
    // the normal wait once it succeeds.
    database_->SetBusyTimeout(0);
    mode_ = Mode::ReadWrite;
    return true;
}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t fallback) const {
    const auto* value = Find<std::int32_t>(values_, key);
    return value ? *value : fallback;
}

float PreferenceStore::GetFloat(std::string_view key, float fallback) const {
    const auto* value = Find<float>(values_, key);
    return value ? *value : fallback;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view fallback) const {
    const auto* value = Find<std::string>(values_, key);
    return value ? *value : std::string(fallback);
}

bool PreferenceStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) { Set(key, value); }
void PreferenceStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void PreferenceStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

void PreferenceStore::Set(std::string_view key, PreferenceValue value) {
    // Memory and queue change together, so a read sees the new value before any commit. The queue
    // holds one entry per key: setting 1, 2 and 3 before a commit writes only the 3.
    values_.insert_or_assign(std::string(key), value);
    pending_.insert_or_assign(std::string(key), std::move(value));
}

void PreferenceStore::DeleteKey(std::string_view key) {
    if (const auto found = values_.find(key); found != values_.end()) values_.erase(found);
    // Queued even when the key is not in memory, because the file may hold a row for it that was
    // skipped as unreadable.
    pending_.insert_or_assign(std::string(key), std::nullopt);
}

void PreferenceStore::DeleteAll() {
    values_.clear();
    // Writes queued before this point would be wiped by the delete anyway.
    pending_.clear();
    // The flag stays up until a write succeeds; values set after this are queued again and applied
    // after the wipe. The obscured values have a flag of their own.
    pendingDeleteAll_ = true;
}

bool PreferenceStore::HasPending() const {
    return pendingDeleteAll_ || !pending_.empty() || obscured_->pendingDeleteAll_ || !obscured_->pending_.empty() ||
           !obscured_->pendingKeep_.empty();
}

bool PreferenceStore::HasUnsavedChanges() const { return mode_ != Mode::Memory && (HasPending() || inflight_); }

void PreferenceStore::ClearPending() {
    pending_.clear();
    pendingDeleteAll_ = false;
    obscured_->pending_.clear();
    obscured_->pendingDeleteAll_ = false;
    obscured_->pendingKeep_.clear();
}

PreferenceStore::Changes PreferenceStore::TakePending() {
    Changes taken{std::move(pending_), pendingDeleteAll_, std::move(obscured_->pending_),
                  obscured_->pendingDeleteAll_, std::move(obscured_->pendingKeep_)};
    ClearPending();
    return taken;
}

// The changes made since the failed commit are newer: they win, and a delete-all among them wipes the
// failed ones; what was to be kept aside is kept in any case.
void PreferenceStore::RestorePending(Changes failed) {
    if (!pendingDeleteAll_) {
        for (auto& [key, value] : failed.values) pending_.try_emplace(key, std::move(value));
        pendingDeleteAll_ = failed.deleteAllValues;
    }
    if (!obscured_->pendingDeleteAll_) {
        for (auto& [key, blob] : failed.blobs) obscured_->pending_.try_emplace(key, std::move(blob));
        obscured_->pendingDeleteAll_ = failed.deleteAllBlobs;
    }
    obscured_->pendingKeep_.insert(obscured_->pendingKeep_.begin(), std::make_move_iterator(failed.keep.begin()),
                                   std::make_move_iterator(failed.keep.end()));
}

struct PreferenceStore::Inflight {
    Changes changes;
    store_internal::DatabaseChanges view;
    bool written = false;
    DatabaseFailure failure;
};

// One commit at a time, on a thread of its own: the frame that asked goes on at once.

void PreferenceStore::Commit() { Commit(false); }

void PreferenceStore::Save() { Commit(true); }

void PreferenceStore::Commit(bool retryNow) {
    FinishCommit(true);
    StartCommit(retryNow);
    FinishCommit(true);
}

void PreferenceStore::CommitInBackground() {
    FinishCommit(false);
    if (!inflight_) StartCommit(false);
}

void PreferenceStore::WaitForCommit() { FinishCommit(true); }

void PreferenceStore::StartCommit(bool retryNow) {
    if (!HasPending()) return;
    switch (mode_) {
        case Mode::Memory:
            ClearPending();
            return;
        case Mode::Unread:
            return;
        case Mode::ReadOnly:
        case Mode::NoFile:
            if (!retryNow && --commitsUntilRetry_ > 0) return;
            commitsUntilRetry_ = kRetryCommits;
            if (!Reopen()) return;
            break;
        case Mode::ReadWrite:
            break;
    }
    // Taken whole: the commit holds every change up to this point, and changes made meanwhile wait for the next.
    inflight_ = std::make_unique<Inflight>();
    Inflight& commit = *inflight_;
    commit.changes = TakePending();
    commit.view = {commit.changes.deleteAllValues, &commit.changes.values, commit.changes.deleteAllBlobs,
                   &commit.changes.blobs, &commit.changes.keep};
    if (!worker_) worker_ = std::make_unique<CommitWorker>();
    // The worker alone uses the connection until the commit is finished.
    worker_->Start([this, &commit] { commit.written = database_->Write(commit.view, commit.failure); });
}

void PreferenceStore::FinishCommit(bool wait) {
    if (!inflight_) return;
    if (wait) {
        worker_->Wait();
    } else if (!worker_->Done()) {
        return;
    }
    const std::unique_ptr<Inflight> commit = std::move(inflight_);
    if (!commit->written) {
        const DatabaseFailure failure = commit->failure;
        if (health_.saving) {
            log::Warn("cannot save preferences (" + failure.message + "); retrying every frame");
            database_->SetBusyTimeout(0);
        }
        // A file that fell back to read-only underneath needs opening again once it can be written.
        if (failure.readOnly) mode_ = Mode::ReadOnly;
        RestorePending(std::move(commit->changes));
        SetHealth(Failing(failure));
        return;
    }
    DurableStorage::Committed();
    if (!health_.saving) {
        log::Info("preferences saved again");
        database_->SetBusyTimeout(kBusyMilliseconds);
    }
    SetHealth({});
}

void PreferenceStore::SetHealth(StoreHealth health) {
    // A new detail text alone does not notify, so repeated failures with the same cause reach the
    // listener once.
    const bool changed = health.saving != health_.saving || health.problem != health_.problem;
    // Stored before the call, so a listener that queries the store sees the new state.
    health_ = std::move(health);
    if (changed && healthListener_) healthListener_(health_);
}

void PreferenceStore::SetHealthListener(std::function<void(const StoreHealth&)> listener) {
    healthListener_ = std::move(listener);
    // Opening happens in the constructor, before a listener can be set, so an existing problem is
    // reported at once; a healthy store stays silent.
    if (healthListener_ && !health_.saving) healthListener_(health_);
}

std::vector<std::pair<std::string, PreferenceValue>> PreferenceStore::Entries() const {
    // A copy in key order, including changes not yet committed; obscured values are not part of
    // it.
    return {values_.begin(), values_.end()};
}

ObscuredStore& PreferenceStore::Obscured() { return *obscured_; }
const ObscuredStore& PreferenceStore::Obscured() const { return *obscured_; }

// Tells whether saving works at the moment, not whether everything has been written: changes may
// still be waiting for a commit.
bool PreferenceStore::IsPersistent() const { return mode_ == Mode::ReadWrite && health_.saving; }

}  // namespace engine

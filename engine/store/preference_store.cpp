#include "engine/store/preference_store.h"

#include <sqlite3.h>

#include <chrono>
#include <limits>
#include <system_error>

#include "engine/core/log.h"
#include "engine/store/obscured_store.h"

namespace engine {
namespace {

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

constexpr int kSchemaVersion = 1;

std::string ColumnText(sqlite3_stmt* statement, int column) {
    // sqlite3_column_bytes must come after sqlite3_column_text for the length to match the text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // The bound text outlives the step, so SQLite need not copy it.
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// A row someone edited by hand can hold anything: only well-formed values are taken.
std::optional<PreferenceValue> ColumnValue(sqlite3_stmt* statement, int typeColumn, int valueColumn) {
    const int storage = sqlite3_column_type(statement, valueColumn);
    switch (sqlite3_column_int(statement, typeColumn)) {
        case 0: {
            const sqlite3_int64 value = sqlite3_column_int64(statement, valueColumn);
            if (storage != SQLITE_INTEGER || value < std::numeric_limits<std::int32_t>::min() ||
                value > std::numeric_limits<std::int32_t>::max()) {
                return std::nullopt;
            }
            return static_cast<std::int32_t>(value);
        }
        case 1:
            // SQLite stores a NaN as NULL; reading it back as NaN keeps the round trip honest.
            if (storage == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
            if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) return std::nullopt;
            return static_cast<float>(sqlite3_column_double(statement, valueColumn));
        case 2:
            if (storage != SQLITE_TEXT) return std::nullopt;
            return ColumnText(statement, valueColumn);
        default:
            return std::nullopt;
    }
}

void BindValue(sqlite3_stmt* statement, int typeIndex, int valueIndex, const PreferenceValue& value) {
    sqlite3_bind_int(statement, typeIndex, static_cast<int>(value.index()));
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int(statement, valueIndex, *number);
    } else if (const auto* real = std::get_if<float>(&value)) {
        sqlite3_bind_double(statement, valueIndex, static_cast<double>(*real));
    } else {
        BindText(statement, valueIndex, std::get<std::string>(value));
    }
}

// Failures that say nothing about the file itself: moving a healthy database aside
// because the disk was full or another copy of the game held it would lose progress.
bool IsTransient(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_FULL:
        case SQLITE_INTERRUPT:
            return true;
        default:
            return false;
    }
}

// The -wal and -shm files keep SQLite's own naming next to the moved file
// (name.corrupt-N-wal), so opening the moved copy for a post-mortem sees its log too.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string base = file.string() + ".corrupt-" + std::to_string(seconds);
    std::error_code error;
    std::filesystem::path target = base;
    for (int attempt = 2; std::filesystem::exists(target, error); ++attempt) {
        target = base + "." + std::to_string(attempt);
    }
    std::filesystem::rename(file, target, error);
    if (error) return std::nullopt;
    for (const char* side : {"-wal", "-shm"}) {
        const std::filesystem::path sideFile = file.string() + side;
        if (std::filesystem::exists(sideFile, error)) {
            std::filesystem::rename(sideFile, target.string() + side, error);
        }
    }
    return target;
}

template <typename T, typename Map>
const T* Find(const Map& values, std::string_view key) {
    const auto found = values.find(key);
    return found == values.end() ? nullptr : std::get_if<T>(&found->second);
}

}  // namespace

struct PreferenceStore::Connection {
    struct Contents {
        Values values;
        std::vector<std::pair<std::string, std::vector<unsigned char>>> blobs;
    };
    struct Failure {
        int code = SQLITE_OK;
        std::string message;
    };

    std::unique_ptr<sqlite3, DatabaseCloser> db;
    Statement upsertValue;
    Statement deleteValue;
    Statement upsertBlob;
    Statement deleteBlob;

    std::string Error() const { return sqlite3_errmsg(db.get()); }
    int Exec(const char* sql) const { return sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr); }

    int Prepare(const char* sql, Statement& statement, unsigned flags = 0) const {
        sqlite3_stmt* raw = nullptr;
        const int result = sqlite3_prepare_v3(db.get(), sql, -1, flags, &raw, nullptr);
        statement.reset(raw);
        return result;
    }

    // Runs a bound statement that returns no rows and readies it for the next use.
    bool Run(sqlite3_stmt* statement, std::string& error) const {
        const bool done = sqlite3_step(statement) == SQLITE_DONE;
        if (!done) error = Error();
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return done;
    }

    // Opens, checks and reads the whole file; nullptr (with the reason) when the file is unusable.
    static std::unique_ptr<Connection> Open(const std::filesystem::path& file, Contents& contents, Failure& failure) {
        auto connection = std::make_unique<Connection>();
        sqlite3* raw = nullptr;
        const int opened =
            sqlite3_open_v2(file.string().c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        connection->db.reset(raw);
        const auto fail = [&](int code) {
            failure = {code, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code)};
            // Closing would otherwise checkpoint the log into the broken file, or delete it,
            // before it is moved aside for a post-mortem.
            if (raw) sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            return nullptr;
        };
        if (opened != SQLITE_OK) return fail(opened);

        {
            Statement check;
            if (const int result = connection->Prepare("PRAGMA quick_check", check); result != SQLITE_OK) {
                return fail(result);
            }
            if (const int result = sqlite3_step(check.get()); result != SQLITE_ROW) return fail(result);
            if (const std::string verdict = ColumnText(check.get(), 0); verdict != "ok") {
                fail(SQLITE_CORRUPT);
                failure.message = "quick_check: " + verdict;
                return nullptr;
            }
        }

        for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                                "CREATE TABLE IF NOT EXISTS preferences(key TEXT PRIMARY KEY, type INTEGER, value)",
                                "CREATE TABLE IF NOT EXISTS obscured(key TEXT PRIMARY KEY, blob BLOB)"}) {
            if (const int result = connection->Exec(sql); result != SQLITE_OK) return fail(result);
        }
        {
            Statement version;
            if (const int result = connection->Prepare("PRAGMA user_version", version); result != SQLITE_OK) {
                return fail(result);
            }
            if (const int result = sqlite3_step(version.get()); result != SQLITE_ROW) return fail(result);
            if (sqlite3_column_int(version.get(), 0) == 0) {
                const std::string sql = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
                if (const int result = connection->Exec(sql.c_str()); result != SQLITE_OK) return fail(result);
            }
        }

        {
            Statement rows;
            if (const int result = connection->Prepare("SELECT key, type, value FROM preferences", rows);
                result != SQLITE_OK) {
                return fail(result);
            }
            int result = SQLITE_ROW;
            while ((result = sqlite3_step(rows.get())) == SQLITE_ROW) {
                const std::string key = ColumnText(rows.get(), 0);
                if (auto value = ColumnValue(rows.get(), 1, 2)) {
                    contents.values.insert_or_assign(key, std::move(*value));
                } else {
                    log::Warn("preference '" + key + "' holds an unreadable value; reading it as absent");
                }
            }
            if (result != SQLITE_DONE) return fail(result);
        }
        {
            Statement rows;
            if (const int result = connection->Prepare("SELECT key, blob FROM obscured", rows); result != SQLITE_OK) {
                return fail(result);
            }
            int result = SQLITE_ROW;
            while ((result = sqlite3_step(rows.get())) == SQLITE_ROW) {
                const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(rows.get(), 1));
                const auto size = static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), 1));
                contents.blobs.emplace_back(ColumnText(rows.get(), 0),
                                            bytes ? std::vector<unsigned char>(bytes, bytes + size)
                                                  : std::vector<unsigned char>());
            }
            if (result != SQLITE_DONE) return fail(result);
        }

        constexpr unsigned kKept = SQLITE_PREPARE_PERSISTENT;
        const std::pair<const char*, Statement*> statements[] = {
            {"INSERT INTO preferences(key, type, value) VALUES(?1, ?2, ?3) "
             "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
             &connection->upsertValue},
            {"DELETE FROM preferences WHERE key = ?1", &connection->deleteValue},
            {"INSERT INTO obscured(key, blob) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET blob = excluded.blob",
             &connection->upsertBlob},
            {"DELETE FROM obscured WHERE key = ?1", &connection->deleteBlob},
        };
        for (const auto& [sql, statement] : statements) {
            if (const int result = connection->Prepare(sql, *statement, kKept); result != SQLITE_OK) {
                return fail(result);
            }
        }
        return connection;
    }
};

PreferenceStore::PreferenceStore(std::filesystem::path databaseFile)
    : PreferenceStore(std::optional(std::move(databaseFile)), kDefaultObscuringSecret) {}

PreferenceStore::PreferenceStore(std::filesystem::path databaseFile, std::string_view obscuringSecret)
    : PreferenceStore(std::optional(std::move(databaseFile)), obscuringSecret) {}

PreferenceStore PreferenceStore::InMemory() { return PreferenceStore(std::nullopt, kDefaultObscuringSecret); }

PreferenceStore PreferenceStore::InMemory(std::string_view obscuringSecret) {
    return PreferenceStore(std::nullopt, obscuringSecret);
}

PreferenceStore::PreferenceStore(std::optional<std::filesystem::path> databaseFile, std::string_view obscuringSecret)
    : obscured_(new ObscuredStore(*this, obscuringSecret)) {
    if (!databaseFile) return;
    // A broken preferences file must never keep the game from starting.
    try {
        Open(*databaseFile);
    } catch (const std::exception& error) {
        connection_.reset();
        values_.clear();
        log::Error("cannot open preferences database " + databaseFile->string() + " (" + error.what() +
                   "); keeping preferences in memory only");
    }
}

PreferenceStore::~PreferenceStore() {
    try {
        Commit();
    } catch (const std::exception& error) {
        log::Error(std::string("preferences not saved at exit: ") + error.what());
    }
}

void PreferenceStore::Open(const std::filesystem::path& databaseFile) {
    const std::string name = databaseFile.string();
    std::error_code ignored;
    if (databaseFile.has_parent_path()) std::filesystem::create_directories(databaseFile.parent_path(), ignored);

    Connection::Contents contents;
    Connection::Failure failure;
    connection_ = Connection::Open(databaseFile, contents, failure);
    if (!connection_) {
        const bool present = std::filesystem::exists(databaseFile, ignored);
        if (IsTransient(failure.code) || !present) {
            log::Error("cannot open preferences database " + name + " (" + failure.message +
                       "); keeping preferences in memory only");
            return;
        }
        const std::optional<std::filesystem::path> movedTo = MoveAside(databaseFile);
        if (!movedTo) {
            log::Error("preferences database " + name + " is unreadable (" + failure.message +
                       ") and cannot be moved aside; keeping preferences in memory only");
            return;
        }
        log::Warn("preferences database " + name + " is unreadable (" + failure.message + "); moved it to " +
                  movedTo->string() + " and started a fresh one");
        contents = {};
        connection_ = Connection::Open(databaseFile, contents, failure);
        if (!connection_) {
            log::Error("cannot create preferences database " + name + " (" + failure.message +
                       "); keeping preferences in memory only");
            return;
        }
    }
    values_ = std::move(contents.values);
    obscured_->Load(std::move(contents.blobs));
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
    values_.insert_or_assign(std::string(key), value);
    pending_.insert_or_assign(std::string(key), std::move(value));
}

void PreferenceStore::DeleteKey(std::string_view key) {
    if (const auto found = values_.find(key); found != values_.end()) values_.erase(found);
    pending_.insert_or_assign(std::string(key), std::nullopt);
}

void PreferenceStore::DeleteAll() {
    values_.clear();
    // Writes queued before this point would be wiped by the delete anyway.
    pending_.clear();
    pendingDeleteAll_ = true;
}

bool PreferenceStore::HasPending() const {
    return pendingDeleteAll_ || !pending_.empty() || obscured_->pendingDeleteAll_ || !obscured_->pending_.empty();
}

void PreferenceStore::ClearPending() {
    pending_.clear();
    pendingDeleteAll_ = false;
    obscured_->pending_.clear();
    obscured_->pendingDeleteAll_ = false;
}

bool PreferenceStore::WritePending(std::string& error) {
    Connection& connection = *connection_;
    const auto exec = [&](const char* sql) {
        if (connection.Exec(sql) == SQLITE_OK) return true;
        error = connection.Error();
        return false;
    };
    if (!exec("BEGIN IMMEDIATE")) return false;
    if (pendingDeleteAll_ && !exec("DELETE FROM preferences")) return false;
    for (const auto& [key, value] : pending_) {
        sqlite3_stmt* statement = value ? connection.upsertValue.get() : connection.deleteValue.get();
        BindText(statement, 1, key);
        if (value) BindValue(statement, 2, 3, *value);
        if (!connection.Run(statement, error)) return false;
    }
    if (obscured_->pendingDeleteAll_ && !exec("DELETE FROM obscured")) return false;
    for (const auto& [key, blob] : obscured_->pending_) {
        sqlite3_stmt* statement = blob ? connection.upsertBlob.get() : connection.deleteBlob.get();
        BindText(statement, 1, key);
        if (blob) sqlite3_bind_blob(statement, 2, blob->data(), static_cast<int>(blob->size()), SQLITE_STATIC);
        if (!connection.Run(statement, error)) return false;
    }
    return exec("COMMIT");
}

void PreferenceStore::Commit() {
    if (!HasPending()) return;
    if (connection_) {
        std::string error;
        if (!WritePending(error)) {
            if (!sqlite3_get_autocommit(connection_->db.get())) connection_->Exec("ROLLBACK");
            // The loop commits every frame: one line per streak instead of sixty a second.
            if (!commitFailing_) log::Warn("cannot save preferences (" + error + "); retrying every frame");
            commitFailing_ = true;
            return;
        }
        if (commitFailing_) log::Info("preferences saved again");
        commitFailing_ = false;
    }
    ClearPending();
}

void PreferenceStore::Save() { Commit(); }

std::vector<std::pair<std::string, PreferenceValue>> PreferenceStore::Entries() const {
    return {values_.begin(), values_.end()};
}

ObscuredStore& PreferenceStore::Obscured() { return *obscured_; }
const ObscuredStore& PreferenceStore::Obscured() const { return *obscured_; }

bool PreferenceStore::IsPersistent() const { return connection_ != nullptr; }

}  // namespace engine

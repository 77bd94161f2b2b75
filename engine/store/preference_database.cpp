#include "engine/store/preference_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <system_error>

#include "engine/core/log.h"

namespace engine::store_internal {
namespace {

std::string ColumnText(sqlite3_stmt* statement, int column) {
    // sqlite3_column_bytes must come after sqlite3_column_text for the length to match the text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    // A NULL column gives a null pointer and becomes an empty string; the explicit length keeps
    // text with embedded zero bytes whole.
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

// index counts from 1, as SQLite's placeholders do. The caller must keep the text alive until Run
// clears the binding.
void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // The bound text outlives the step, so SQLite need not copy it.
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// A row someone edited by hand can hold anything: only well-formed values are taken.
std::optional<PreferenceValue> ColumnValue(sqlite3_stmt* statement, int typeColumn, int valueColumn) {
    // The storage class is asked for before the value is read, because its answer is undefined
    // once SQLite has converted the column.
    const int storage = sqlite3_column_type(statement, valueColumn);
    // BindValue writes value.index() here, so the case numbers must follow the order of the
    // variant's alternatives. A NULL or non-numeric type reads as 0 and still has to pass the
    // checks for an int.
    switch (sqlite3_column_int(statement, typeColumn)) {
        case 0: {
            const sqlite3_int64 value = sqlite3_column_int64(statement, valueColumn);
            // A stored 2147483648 is refused rather than wrapped to -2147483648, and a stored 3.5
            // is refused by its storage class rather than cut to 3.
            if (storage != SQLITE_INTEGER || value < std::numeric_limits<std::int32_t>::min() ||
                value > std::numeric_limits<std::int32_t>::max()) {
                return std::nullopt;
            }
            return static_cast<std::int32_t>(value);
        }
        case 1:
            // SQLite stores a NaN as NULL; reading it back as NaN keeps the round trip honest.
            if (storage == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
            // The value column has no declared type, so a 1 typed in by hand stays an integer; it
            // is accepted as 1.0f, while the text '1.5' is not.
            if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) return std::nullopt;
            return static_cast<float>(sqlite3_column_double(statement, valueColumn));
        case 2:
            // Without this check a NULL would come back from ColumnText as a stored empty string.
            if (storage != SQLITE_TEXT) return std::nullopt;
            return ColumnText(statement, valueColumn);
        default:
            return std::nullopt;
    }
}

void BindValue(sqlite3_stmt* statement, int typeIndex, int valueIndex, const PreferenceValue& value) {
    // The variant's index is the on-disk type number that ColumnValue switches on, so reordering
    // the alternatives would change the meaning of existing rows.
    sqlite3_bind_int(statement, typeIndex, static_cast<int>(value.index()));
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int(statement, valueIndex, *number);
    } else if (const auto* real = std::get_if<float>(&value)) {
        // Every float fits a double exactly, so narrowing it again in ColumnValue gives back the
        // same number.
        sqlite3_bind_double(statement, valueIndex, static_cast<double>(*real));
    } else {
        BindText(statement, valueIndex, std::get<std::string>(value));
    }
}

// A file name as an SQLite URI: every byte that could be read as URI syntax is escaped.
std::string UriOf(const std::filesystem::path& file) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    // The bytes are taken as unsigned so that those above 0x7f give table positions from 0 to 15
    // instead of negative ones.
    for (const unsigned char byte : std::filesystem::absolute(file).string()) {
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '/' || byte == '-' || byte == '_' || byte == '.';
        if (plain) {
            uri += static_cast<char>(byte);
        } else {
            uri += '%';
            // High half first: a space (0x20) becomes %20 and a question mark (0x3f) becomes %3F,
            // which would otherwise start the URI's parameters.
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0x0f];
        }
    }
    return uri;
}

// A reader that could not write the database (this game, while the file was
// read-only) leaves a -shm file behind as read-only as the database was. Once the
// database may be written again its side files must be too, or SQLite reads it
// through that -shm forever and refuses every write.
void MatchSideFilesToDatabase(const std::filesystem::path& file) {
    // Opening for writing without O_CREAT asks the system whether the database may be written and
    // creates nothing; when it is absent or refused, the side files stay as they are.
    const int database = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (database < 0) return;
    struct stat status {};
    const bool known = ::fstat(database, &status) == 0;
    ::close(database);
    if (!known) return;
    for (const char* side : {"-shm", "-wal"}) {
        const std::string sideFile = file.string() + side;
        // An absent side file fails with ENOENT and is left alone; only a refusal for lack of
        // permission leads to the chmod.
        const int descriptor = ::open(sideFile.c_str(), O_RDWR | O_CLOEXEC);
        if (descriptor >= 0) {
            ::close(descriptor);
        } else if (errno == EACCES) {
            ::chmod(sideFile.c_str(), status.st_mode & 0666);
        }
    }
}

// Lets a statement be released on each early return of Open; the connection is declared before the
// statements there, so it closes after them.
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

}  // namespace

bool DatabaseFailure::SaysCorrupt() const {
    const int primary = code & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return true;
    // A damaged header can read as a format of the future or a schema SQLite cannot parse; both are plain
    // errors to SQLite, but no disk or permission trouble: the file itself is broken.
    return primary == SQLITE_ERROR && (message.find("unsupported file format") != std::string::npos ||
                                       message.find("malformed database schema") != std::string::npos);
}

StoreProblem DatabaseFailure::Problem() const {
    // The errno is looked at first because it is often more precise: SQLITE_CANTOPEN with EACCES
    // gives NoPermission here, while the code alone would end as DiskError.
    switch (systemError) {
        case ENOSPC:
        case EDQUOT: return StoreProblem::DiskFull;
        case EROFS: return StoreProblem::ReadOnly;
        case EACCES:
        case EPERM: return StoreProblem::NoPermission;
        default: break;
    }
    switch (code & 0xff) {
        case SQLITE_FULL: return StoreProblem::DiskFull;
        case SQLITE_READONLY: return StoreProblem::ReadOnly;
        case SQLITE_PERM:
        case SQLITE_AUTH: return StoreProblem::NoPermission;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return StoreProblem::InUse;
        default: break;
    }
    // A connection that fell back to read-only fails on whatever it needed to write first.
    return readOnly ? StoreProblem::ReadOnly : StoreProblem::DiskError;
}

PreferenceDatabase::~PreferenceDatabase() {
    for (sqlite3_stmt* statement : {upsertValue_, deleteValue_, upsertBlob_, deleteBlob_, keepBlob_}) {
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db_);
}

DatabaseFailure PreferenceDatabase::FailureNow(int code) const {
    DatabaseFailure failure;
    // The connection knows the extended code, but it may describe another call. It is kept only
    // when its low byte agrees with the code passed in; after a quick_check that ran but found
    // damage, for example, the passed SQLITE_CORRUPT wins.
    failure.code = db_ ? sqlite3_extended_errcode(db_) : code;
    if ((failure.code & 0xff) != (code & 0xff)) failure.code = code;
    failure.systemError = db_ ? sqlite3_system_errno(db_) : 0;
    failure.readOnly = db_ != nullptr && sqlite3_db_readonly(db_, "main") == 1;
    failure.message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    return failure;
}

bool PreferenceDatabase::Prepare(const char* sql, sqlite3_stmt*& statement, DatabaseFailure& failure) {
    // The persistent flag tells SQLite that the statement will be kept and reused. On an error
    // SQLite sets the pointer to null, which the destructor can finalize.
    const int result = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (result == SQLITE_OK) return true;
    failure = FailureNow(result);
    return false;
}

bool PreferenceDatabase::Execute(const char* sql, DatabaseFailure& failure) {
    const int result = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (result == SQLITE_OK) return true;
    failure = FailureNow(result);
    return false;
}

// Runs a bound statement that returns no rows and readies it for the next use.
bool PreferenceDatabase::Run(sqlite3_stmt* statement, DatabaseFailure& failure) {
    const int result = sqlite3_step(statement);
    // The failure is captured before the reset. Reset and clearing follow on failure too, so the
    // statement can be used by the next attempt and keeps no pointer into the caller's keys and
    // values.
    if (result != SQLITE_DONE) failure = FailureNow(result);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return result == SQLITE_DONE;
}

std::unique_ptr<PreferenceDatabase> PreferenceDatabase::Open(const std::filesystem::path& file, Access access,
                                                             DatabaseContents& contents, DatabaseFailure& failure,
                                                             Check check) {
    std::unique_ptr<PreferenceDatabase> database(new PreferenceDatabase());
    contents = {};
    const std::string name = access == Access::Unlocked ? UriOf(file) : file.string();
    int flags = SQLITE_OPEN_READONLY;
    if (access == Access::ReadWrite) flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (access == Access::Unlocked) flags |= SQLITE_OPEN_URI;
    const std::string uriSuffix = access == Access::Unlocked ? "?immutable=1" : "";
    if (access == Access::ReadWrite) MatchSideFilesToDatabase(file);
    const int opened = sqlite3_open_v2((name + uriSuffix).c_str(), &database->db_, flags, nullptr);
    sqlite3* db = database->db_;
    // Closing would otherwise checkpoint the log into a file that may be broken,
    // or delete the log, before the file can be moved aside for a post-mortem.
    const auto fail = [&](int code) {
        failure = database->FailureNow(code);
        if (db) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        return nullptr;
    };
    if (opened != SQLITE_OK) return fail(opened);
    // Another copy of the game writing for a moment must not look like a locked file.
    sqlite3_busy_timeout(db, 100);
    database->writable_ = access == Access::ReadWrite && sqlite3_db_readonly(db, "main") == 0;

    const auto single = [&](const char* sql, auto&& take) -> bool {
        Statement statement;
        sqlite3_stmt* raw = nullptr;
        if (const int result = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr); result != SQLITE_OK) {
            failure = database->FailureNow(result);
            return false;
        }
        statement.reset(raw);
        if (const int result = sqlite3_step(raw); result != SQLITE_ROW) {
            failure = database->FailureNow(result);
            return false;
        }
        take(raw);
        return true;
    };

    std::string verdict;
    // A tiny file: the full check costs well under a millisecond, and it catches an index that no longer
    // matches its table (quick_check does not), through which the next write would add a second row.
    const char* checkSql = check == Check::Full ? "PRAGMA integrity_check" : "PRAGMA quick_check";
    if (!single(checkSql, [&](sqlite3_stmt* row) { verdict = ColumnText(row, 0); })) {
        return fail(failure.code);
    }
    if (verdict != "ok") {
        fail(SQLITE_CORRUPT);
        failure.code = SQLITE_CORRUPT;
        failure.message = std::string(check == Check::Full ? "integrity_check: " : "quick_check: ") + verdict;
        return nullptr;
    }

    if (database->writable_) {
        for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                                "CREATE TABLE IF NOT EXISTS preferences(key TEXT PRIMARY KEY, type INTEGER, value)",
                                "CREATE TABLE IF NOT EXISTS obscured(key TEXT PRIMARY KEY, blob BLOB)",
                                "CREATE TABLE IF NOT EXISTS obscured_kept(key TEXT, blob BLOB, UNIQUE(key, blob))"}) {
            if (!database->Execute(sql, failure)) return fail(failure.code);
        }
    }
    if (!single("PRAGMA user_version", [&](sqlite3_stmt* row) { contents.schemaVersion = sqlite3_column_int(row, 0); })) {
        return fail(failure.code);
    }
    int tables = 0;
    if (!single("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN ('preferences', 'obscured')",
                [&](sqlite3_stmt* row) { tables = sqlite3_column_int(row, 0); })) {
        return fail(failure.code);
    }
    // A file that only ever was created read-only has no tables yet: it reads as empty.
    if (tables == 2) {
        sqlite3_stmt* raw = nullptr;
        if (const int result = sqlite3_prepare_v2(db, "SELECT key, type, value FROM preferences", -1, &raw, nullptr);
            result != SQLITE_OK) {
            return fail(result);
        }
        Statement rows(raw);
        int result = SQLITE_ROW;
        while ((result = sqlite3_step(raw)) == SQLITE_ROW) {
            const std::string key = ColumnText(raw, 0);
            if (auto value = ColumnValue(raw, 1, 2)) {
                contents.values.insert_or_assign(key, std::move(*value));
            } else {
                log::Warn("preference '" + key + "' holds an unreadable value; reading it as absent");
            }
        }
        if (result != SQLITE_DONE) return fail(result);

        if (const int prepared = sqlite3_prepare_v2(db, "SELECT key, blob FROM obscured", -1, &raw, nullptr);
            prepared != SQLITE_OK) {
            return fail(prepared);
        }
        Statement blobs(raw);
        while ((result = sqlite3_step(raw)) == SQLITE_ROW) {
            const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(raw, 1));
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(raw, 1));
            contents.blobs.emplace_back(ColumnText(raw, 0), bytes ? Blob(bytes, bytes + size) : Blob());
        }
        if (result != SQLITE_DONE) return fail(result);
    }
    int keptTable = 0;
    if (!single("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'obscured_kept'",
                [&](sqlite3_stmt* row) { keptTable = sqlite3_column_int(row, 0); })) {
        return fail(failure.code);
    }
    if (keptTable == 1) {
        sqlite3_stmt* raw = nullptr;
        if (const int prepared = sqlite3_prepare_v2(db, "SELECT key, blob FROM obscured_kept ORDER BY rowid DESC", -1,
                                                    &raw, nullptr);
            prepared != SQLITE_OK) {
            return fail(prepared);
        }
        Statement kept(raw);
        int result = SQLITE_ROW;
        while ((result = sqlite3_step(raw)) == SQLITE_ROW) {
            const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(raw, 1));
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(raw, 1));
            contents.keptBlobs.emplace_back(ColumnText(raw, 0), bytes ? Blob(bytes, bytes + size) : Blob());
        }
        if (result != SQLITE_DONE) return fail(result);
    }
    database->schemaVersion_ = contents.schemaVersion;

    if (database->writable_) {
        // A new file starts at the current schema; an older one is moved up by its first write.
        if (contents.schemaVersion == 0 && contents.empty()) {
            const std::string sql = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
            if (!database->Execute(sql.c_str(), failure)) return fail(failure.code);
            database->schemaVersion_ = kSchemaVersion;
        }
        const std::pair<const char*, sqlite3_stmt**> statements[] = {
            {"INSERT INTO preferences(key, type, value) VALUES(?1, ?2, ?3) "
             "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
             &database->upsertValue_},
            {"DELETE FROM preferences WHERE key = ?1", &database->deleteValue_},
            {"INSERT INTO obscured(key, blob) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET blob = excluded.blob",
             &database->upsertBlob_},
            {"DELETE FROM obscured WHERE key = ?1", &database->deleteBlob_},
            {"INSERT OR IGNORE INTO obscured_kept(key, blob) VALUES(?1, ?2)", &database->keepBlob_},
        };
        for (const auto& entry : statements) {
            if (!database->Prepare(entry.first, *entry.second, failure)) return fail(failure.code);
        }
    }
    return database;
}

bool PreferenceDatabase::Write(const DatabaseChanges& changes, DatabaseFailure& failure) {
    if (!writable_) {
        failure = {SQLITE_READONLY, 0, true, "the file was opened read-only"};
        return false;
    }
    const auto rollBack = [&] {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    if (!Execute("BEGIN IMMEDIATE", failure)) return rollBack();
    if (changes.deleteAllValues && !Execute("DELETE FROM preferences", failure)) return rollBack();
    if (changes.values != nullptr) {
        for (const auto& [key, value] : *changes.values) {
            sqlite3_stmt* statement = value ? upsertValue_ : deleteValue_;
            BindText(statement, 1, key);
            if (value) BindValue(statement, 2, 3, *value);
            if (!Run(statement, failure)) return rollBack();
        }
    }
    // Kept before the rows they come from are replaced, in the same transaction.
    if (changes.keep != nullptr) {
        for (const auto& [key, blob] : *changes.keep) {
            BindText(keepBlob_, 1, key);
            sqlite3_bind_blob(keepBlob_, 2, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
            if (!Run(keepBlob_, failure)) return rollBack();
        }
    }
    if (changes.deleteAllBlobs && !Execute("DELETE FROM obscured", failure)) return rollBack();
    if (changes.blobs != nullptr) {
        for (const auto& [key, blob] : *changes.blobs) {
            sqlite3_stmt* statement = blob ? upsertBlob_ : deleteBlob_;
            BindText(statement, 1, key);
            if (blob) sqlite3_bind_blob(statement, 2, blob->data(), static_cast<int>(blob->size()), SQLITE_STATIC);
            if (!Run(statement, failure)) return rollBack();
        }
    }
    // The version moves up in the same transaction as the values resealed for it.
    if (schemaVersion_ < kSchemaVersion) {
        const std::string sql = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
        if (!Execute(sql.c_str(), failure)) return rollBack();
    }
    if (!Execute("COMMIT", failure)) return rollBack();
    schemaVersion_ = kSchemaVersion;
    return true;
}

// Replaces the wait that Open set; with 0 a locked file fails at once with SQLITE_BUSY.
void PreferenceDatabase::SetBusyTimeout(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }

std::optional<std::string> PathProblem(const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    if (error) return "cannot make " + file.string() + " an absolute path: " + error.message();
    // SQLite keeps room for "-journal" (8 characters) after the name in a buffer of the VFS's size.
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    // With a limit of 512 the absolute path may take 504 bytes; size() counts bytes, not visible
    // characters.
    const std::size_t limit = (vfs != nullptr ? static_cast<std::size_t>(vfs->mxPathname) : 512) - 8;
    if (absolute.string().size() > limit) {
        return absolute.string() + " is longer than SQLite's limit of " + std::to_string(limit) + " characters";
    }
    const auto type = std::filesystem::status(file, error).type();
    if (type == std::filesystem::file_type::directory) return file.string() + " is a folder, not a file";
    // A missing file is fine, as it can be created. The type none means that the status could not
    // be determined, which is left for opening to report.
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::regular &&
        type != std::filesystem::file_type::none) {
        return file.string() + " is not a regular file";
    }
    // The nearest folder on the way that exists must be a folder: under a file nothing can be created.
    for (std::filesystem::path folder = absolute.parent_path();; folder = folder.parent_path()) {
        const auto folderType = std::filesystem::status(folder, error).type();
        if (folderType == std::filesystem::file_type::not_found && folder != folder.parent_path()) continue;
        if (folderType != std::filesystem::file_type::directory && folderType != std::filesystem::file_type::not_found &&
            folderType != std::filesystem::file_type::none) {
            return folder.string() + " is a file, not a folder";
        }
        break;
    }
    return std::nullopt;
}

bool ConfirmCorrupt(const std::filesystem::path& file, std::string& verdict) {
    DatabaseContents ignored;
    DatabaseFailure failure;
    if (PreferenceDatabase::Open(file, Access::Unlocked, ignored, failure, PreferenceDatabase::Check::Full)) {
        return false;
    }
    verdict = failure.message;
    return failure.SaysCorrupt();
}

int CreateError(const std::filesystem::path& file) {
    std::error_code error;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), error);
        if (error) return error.value();
    }
    // O_EXCL makes sure that the file unlinked below is one this call created; a file that already
    // exists gives EEXIST, which is reported as 0.
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) return errno == EEXIST ? 0 : errno;
    ::close(descriptor);
    ::unlink(file.c_str());
    return 0;
}

}  // namespace engine::store_internal

// Internal to engine/store: what a recovery tool would read from a preferences
// file SQLite refuses, before the file is set aside.
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <set>
#include <system_error>

#include "engine/core/log.h"
#include "engine/store/preference_database.h"

namespace engine::store_internal {
namespace {

constexpr char kMagic[] = "SQLite format 3";  // with its terminating zero: the first 16 bytes of every file

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct Finalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

bool ValidPageSize(unsigned size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

unsigned PageSizeOf(const std::vector<unsigned char>& bytes) {
    const unsigned stored = (unsigned{bytes[16]} << 8) | bytes[17];
    return stored == 1 ? 65536 : stored;
}

// Sets the header fields this store always writes the same way back to those values, and every other field
// that is out of its range to its default. A field within its range is left as it is: it may be right, and
// if it is not, the reads below say so.
void RepairHeader(std::vector<unsigned char>& bytes, unsigned pageSize) {
    std::memcpy(bytes.data(), kMagic, sizeof kMagic);
    bytes[16] = static_cast<unsigned char>(pageSize == 65536 ? 0 : pageSize >> 8);
    bytes[17] = static_cast<unsigned char>(pageSize == 65536 ? 1 : pageSize & 0xff);
    // Legacy journal in both version bytes: a copy in memory has no write-ahead log.
    bytes[18] = 1;
    bytes[19] = 1;
    // No space is reserved at the end of a page: this store never asks for any.
    bytes[20] = 0;
    bytes[21] = 64;
    bytes[22] = 32;
    bytes[23] = 32;
    const auto u32 = [&](std::size_t at) {
        return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
               (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
    };
    const auto set32 = [&](std::size_t at, std::uint32_t value) {
        for (int index = 0; index < 4; ++index) bytes[at + index] = static_cast<unsigned char>(value >> (24 - 8 * index));
    };
    if (u32(44) < 1 || u32(44) > 4) set32(44, 4);  // schema format
    if (u32(56) < 1 || u32(56) > 3) set32(56, 1);  // text encoding: UTF-8
}

std::string Text(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

// Steps `sql` until the first error, handing each row on; a damaged page ends the read, not the salvage.
// True when the read went to the end.
template <typename Take>
bool ReadRows(sqlite3* db, const char* sql, Take take) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return false;
    const std::unique_ptr<sqlite3_stmt, Finalizer> statement(raw);
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(raw)) == SQLITE_ROW) take(raw);
    return result == SQLITE_DONE;
}

std::optional<PreferenceValue> ValueOf(sqlite3_stmt* row) {
    const int storage = sqlite3_column_type(row, 2);
    switch (sqlite3_column_int(row, 1)) {
        case 0:
            if (storage != SQLITE_INTEGER) return std::nullopt;
            return static_cast<std::int32_t>(sqlite3_column_int64(row, 2));
        case 1:
            if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) return std::nullopt;
            return static_cast<float>(sqlite3_column_double(row, 2));
        case 2:
            if (storage != SQLITE_TEXT) return std::nullopt;
            return Text(row, 2);
        default: return std::nullopt;
    }
}

Blob BlobOf(sqlite3_stmt* row, int column) {
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(row, column));
    return bytes ? Blob(bytes, bytes + sqlite3_column_bytes(row, column)) : Blob();
}

// Everything readable through one page size; nothing when the schema itself cannot be read with it.
Salvage ReadImage(std::vector<unsigned char> bytes) {
    Salvage salvage;
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(raw);
        return salvage;
    }
    const std::unique_ptr<sqlite3, Closer> db(raw);
    // SQLite reads the image in place and never frees it: the vector outlives the connection.
    if (sqlite3_deserialize(raw, "main", bytes.data(), static_cast<sqlite3_int64>(bytes.size()),
                            static_cast<sqlite3_int64>(bytes.size()), SQLITE_DESERIALIZE_READONLY) != SQLITE_OK) {
        return salvage;
    }
    ReadRows(raw, "PRAGMA user_version", [&](sqlite3_stmt* row) { salvage.contents.schemaVersion = sqlite3_column_int(row, 0); });

    // Each table front to back, then back to front, so rows after a damaged page are read too; the keys
    // of its index count what the table held, readable or not.
    // (A table read to its end needs no index to count it: a damaged index would only add keys that never were.)
    std::set<std::string, std::less<>> seen;
    bool whole = ReadRows(raw, "SELECT key, type, value FROM preferences", [&](sqlite3_stmt* row) {
        std::string key = Text(row, 0);
        seen.insert(key);
        if (auto value = ValueOf(row)) salvage.contents.values.insert_or_assign(std::move(key), std::move(*value));
    });
    if (!whole) {
        ReadRows(raw, "SELECT key, type, value FROM preferences ORDER BY rowid DESC", [&](sqlite3_stmt* row) {
            std::string key = Text(row, 0);
            seen.insert(key);
            if (auto value = ValueOf(row)) salvage.contents.values.insert_or_assign(std::move(key), std::move(*value));
        });
        for (const char* sql : {"SELECT key FROM preferences ORDER BY key", "SELECT key FROM preferences ORDER BY key DESC"}) {
            ReadRows(raw, sql, [&](sqlite3_stmt* row) { seen.insert(Text(row, 0)); });
        }
    }
    std::map<std::string, Blob, std::less<>> blobs;
    const auto takeBlob = [&](sqlite3_stmt* row) {
        std::string key = Text(row, 0);
        seen.insert("\x01" + key);
        blobs.insert_or_assign(std::move(key), BlobOf(row, 1));
    };
    if (!ReadRows(raw, "SELECT key, blob FROM obscured", takeBlob)) {
        ReadRows(raw, "SELECT key, blob FROM obscured ORDER BY rowid DESC", takeBlob);
        for (const char* sql : {"SELECT key FROM obscured ORDER BY key", "SELECT key FROM obscured ORDER BY key DESC"}) {
            ReadRows(raw, sql, [&](sqlite3_stmt* row) { seen.insert("\x01" + Text(row, 0)); });
        }
    }
    std::set<std::pair<std::string, Blob>> kept;
    for (const char* sql : {"SELECT key, blob FROM obscured_kept", "SELECT key, blob FROM obscured_kept ORDER BY rowid DESC"}) {
        ReadRows(raw, sql, [&](sqlite3_stmt* row) { kept.emplace(Text(row, 0), BlobOf(row, 1)); });
    }
    salvage.contents.blobs.assign(blobs.begin(), blobs.end());
    salvage.contents.keptBlobs.assign(kept.begin(), kept.end());
    salvage.seen = static_cast<int>(seen.size());
    salvage.recovered = static_cast<int>(salvage.contents.values.size() + salvage.contents.blobs.size());
    return salvage;
}

}  // namespace

Salvage SalvageRows(const std::filesystem::path& file, std::size_t maximumBytes) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size < 100 || size > maximumBytes || !std::filesystem::is_regular_file(file, error)) return {};
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return {};

    // The page size as stored, when it can be one; otherwise each size a file can have, the most read wins.
    std::vector<unsigned> sizes;
    if (ValidPageSize(PageSizeOf(bytes))) sizes.push_back(PageSizeOf(bytes));
    for (unsigned candidate = 512; candidate <= 65536; candidate *= 2) {
        if (std::find(sizes.begin(), sizes.end(), candidate) == sizes.end()) sizes.push_back(candidate);
    }
    Salvage best;
    for (const unsigned pageSize : sizes) {
        // A file cut short is read as far as it goes: the missing end of its last page reads as zeros.
        std::vector<unsigned char> image = bytes;
        image.resize((image.size() + pageSize - 1) / pageSize * pageSize, 0);
        RepairHeader(image, pageSize);
        Salvage salvage = ReadImage(std::move(image));
        if (salvage.seen > best.seen || (salvage.seen == best.seen && salvage.recovered > best.recovered)) {
            best = std::move(salvage);
        }
        // The stored size worked: no other guess can be righter.
        if (pageSize == sizes.front() && best.seen > 0) break;
    }
    return best;
}

}  // namespace engine::store_internal

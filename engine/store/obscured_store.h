// Values a player might be tempted to hand-edit (the diamond balance), kept
// encrypted and authenticated so an edited or copied value simply reads as absent.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/store/preference_store.h"

namespace engine {

/// Encrypted key-value store owned by a PreferenceStore, sharing its database and its commit.
class ObscuredStore {
public:
    /// Wipes the derived key.
    ~ObscuredStore();
    ObscuredStore(const ObscuredStore&) = delete;
    ObscuredStore& operator=(const ObscuredStore&) = delete;

    /// The int stored under key, or fallback when absent, unreadable or stored with another type.
    std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const;
    /// The float stored under key, or fallback when absent, unreadable or stored with another type.
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    /// The string stored under key, or fallback when absent, unreadable or stored with another type.
    std::string GetString(std::string_view key, std::string_view fallback = "") const;
    /// True when key holds a value that authenticated.
    bool HasKey(std::string_view key) const;

    /// Stores an int under key; sealed now, written at the next Commit.
    void SetInt(std::string_view key, std::int32_t value);
    /// Stores a float under key; sealed now, written at the next Commit.
    void SetFloat(std::string_view key, float value);
    /// Stores a string under key; sealed now, written at the next Commit.
    void SetString(std::string_view key, std::string_view value);
    /// Removes key; written at the next Commit.
    void DeleteKey(std::string_view key);
    /// Removes every obscured value, unreadable ones included; written at the next Commit.
    void DeleteAll();

    /// Commits the owning PreferenceStore, which writes these changes with its own.
    void Commit();
    /// Commits now (same as Commit).
    void Save();

    /// Values on disk that opened with the key (or the former one), and values that did not.
    int readableCount() const { return readable_; }
    int unreadableCount() const { return static_cast<int>(unreadable_.size()); }
    /// Seals from now on with `secret` (the old key could open nothing): what is set is written under it,
    /// and every row the old key sealed is kept for the day that key comes back.
    void UseNewSecret(std::string_view secret);

    /// The layout this build seals values in (the first byte of the sealed text); a value sealed
    /// in any other layout reads as absent rather than being misread.
    static constexpr unsigned char kLayout = 1;

private:
    friend class PreferenceStore;
    friend struct ObscuredStoreTestAccess;  // seals a value in another layout, as another build would
    using Blob = std::vector<unsigned char>;

    using Key = std::array<unsigned char, 32>;

    ObscuredStore(PreferenceStore& owner, const ObscuringKeys& keys);
    /// Takes the rows of a file; a database below schema version 2 may hold values sealed with the former secret.
    void Load(std::vector<std::pair<std::string, Blob>> rows, const std::vector<std::pair<std::string, Blob>>& kept,
              int schemaVersion);
    /// Keeps the unreadable row of `key`, if there is one, before it is replaced or deleted.
    void KeepUnreadable(std::string_view key);
    void Set(std::string_view key, PreferenceValue value);
    Blob Seal(std::string_view key, const PreferenceValue& value, unsigned char layout = kLayout) const;
    static std::optional<PreferenceValue> Unseal(const Key& secretKey, std::string_view key,
                                                 std::span<const unsigned char> blob);

    PreferenceStore& owner_;
    // Without a key nothing is written, so a value sealed with the real one is never overwritten.
    bool hasKey_ = false;
    Key secretKey_{};
    std::optional<Key> formerKey_;
    std::map<std::string, PreferenceValue, std::less<>> values_;
    // Read and cleared by the owner when it commits: a key maps to its sealed blob, or to nothing when deleted.
    std::map<std::string, std::optional<Blob>, std::less<>> pending_;
    bool pendingDeleteAll_ = false;
    // Rows that did not open with any key this store has: sealed under a key that is gone (moved aside, another
    // profile's) or edited. Written over only after a copy went to the kept rows, so the right key can open them.
    std::map<std::string, Blob, std::less<>> unreadable_;
    std::vector<std::pair<std::string, Blob>> pendingKeep_;
    int readable_ = 0;
};

}  // namespace engine

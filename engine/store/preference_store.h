// The player's preferences: typed values read from memory and written to SQLite
// at most once a frame, so a crash or power cut loses no more than that frame.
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

namespace engine {

class ObscuredStore;

/// A stored value; the variant index is the type tag on disk (0 int, 1 float, 2 string).
using PreferenceValue = std::variant<std::int32_t, float, std::string>;

/// Key-value preferences of ints, floats and strings, with an ObscuredStore in the same database.
class PreferenceStore {
public:
    /// Opens or creates the database; a broken file is moved aside and replaced, never thrown about.
    explicit PreferenceStore(std::filesystem::path databaseFile);
    /// Same, sealing obscured values with the given secret instead of the built-in one.
    PreferenceStore(std::filesystem::path databaseFile, std::string_view obscuringSecret);
    /// A store that never touches the disk (tests, headless tools).
    static PreferenceStore InMemory();
    /// An in-memory store whose obscured values are sealed with the given secret.
    static PreferenceStore InMemory(std::string_view obscuringSecret);

    /// Commits what is still pending.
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
    void Commit();
    /// Commits now (same as Commit).
    void Save();

    /// Every preference with its value, sorted by key.
    std::vector<std::pair<std::string, PreferenceValue>> Entries() const;
    /// The encrypted values kept in the same database and committed with these.
    ObscuredStore& Obscured();
    /// Read-only access to the encrypted values.
    const ObscuredStore& Obscured() const;
    /// False when the store keeps its values in memory only (by request or because the file was unusable).
    bool IsPersistent() const;

private:
    struct Connection;
    using Values = std::map<std::string, PreferenceValue, std::less<>>;

    PreferenceStore(std::optional<std::filesystem::path> databaseFile, std::string_view obscuringSecret);
    void Open(const std::filesystem::path& databaseFile);
    void Set(std::string_view key, PreferenceValue value);
    bool HasPending() const;
    bool WritePending(std::string& error);
    void ClearPending();

    std::unique_ptr<ObscuredStore> obscured_;
    std::unique_ptr<Connection> connection_;
    Values values_;
    // A key maps to its new value, or to nothing when it is to be deleted.
    std::map<std::string, std::optional<PreferenceValue>, std::less<>> pending_;
    bool pendingDeleteAll_ = false;
    bool commitFailing_ = false;
};

}  // namespace engine

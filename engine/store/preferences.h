// Static access to the preferences in use, so game code can read and write a
// setting from anywhere without carrying a store around.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/store/obscured_store.h"
#include "engine/store/preference_store.h"

namespace engine {

/// Forwards to the PreferenceStore set with Use, or to an internal in-memory one when none is.
class Preferences {
public:
    Preferences() = delete;

    /// Makes store the one in use (owned by the caller; pass nullptr before destroying it).
    static void Use(PreferenceStore* store);
    /// The store set with Use, or nullptr while the internal one is in use (to put it back later).
    static PreferenceStore* InUse();
    /// The store in use.
    static PreferenceStore& Store();
    /// The obscured values of the store in use.
    static ObscuredStore& Obscured();

    /// See PreferenceStore::GetInt.
    static std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0);
    /// See PreferenceStore::SetInt.
    static void SetInt(std::string_view key, std::int32_t value);
    /// See PreferenceStore::GetFloat.
    static float GetFloat(std::string_view key, float fallback = 0.0f);
    /// See PreferenceStore::SetFloat.
    static void SetFloat(std::string_view key, float value);
    /// See PreferenceStore::GetString.
    static std::string GetString(std::string_view key, std::string_view fallback = "");
    /// See PreferenceStore::SetString.
    static void SetString(std::string_view key, std::string_view value);
    /// See PreferenceStore::HasKey.
    static bool HasKey(std::string_view key);
    /// See PreferenceStore::DeleteKey.
    static void DeleteKey(std::string_view key);
    /// See PreferenceStore::DeleteAll.
    static void DeleteAll();
    /// Writes pending changes of both stores now.
    static void Save();
    /// Hands pending changes of both stores to the store's worker, which commits them while the game goes
    /// on; the loop calls it at the end of every frame. Changes made together before one call land together.
    static void CommitFrame();
    /// The same, at once rather than at the end of the frame (a purchase, a reward).
    static void SaveInBackground();
};

}  // namespace engine

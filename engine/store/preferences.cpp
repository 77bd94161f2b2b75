/*
 * Passes each static call on to one PreferenceStore, looked up afresh every time, so a switch made
 * with Use takes effect from the next call.
 */
#include "engine/store/preferences.h"

namespace engine {
namespace {

// Returns a reference so that Use can assign through it; as a function-local static, the pointer
// is ready even for calls made during static initialisation.
PreferenceStore*& Current() {
    static PreferenceStore* current = nullptr;
    return current;
}

// Tests and tools that never open a profile still get working preferences.
PreferenceStore& Fallback() {
    // Built on the first call that finds no store in use; its values are not carried over to a
    // store set later.
    static PreferenceStore fallback = PreferenceStore::InMemory();
    return fallback;
}

}  // namespace

void Preferences::Use(PreferenceStore* store) { Current() = store; }

PreferenceStore* Preferences::InUse() { return Current(); }

PreferenceStore& Preferences::Store() { return Current() ? *Current() : Fallback(); }
ObscuredStore& Preferences::Obscured() { return Store().Obscured(); }

std::int32_t Preferences::GetInt(std::string_view key, std::int32_t fallback) { return Store().GetInt(key, fallback); }
void Preferences::SetInt(std::string_view key, std::int32_t value) { Store().SetInt(key, value); }
float Preferences::GetFloat(std::string_view key, float fallback) { return Store().GetFloat(key, fallback); }
void Preferences::SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
std::string Preferences::GetString(std::string_view key, std::string_view fallback) {
    return Store().GetString(key, fallback);
}
void Preferences::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
bool Preferences::HasKey(std::string_view key) { return Store().HasKey(key); }
void Preferences::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void Preferences::DeleteAll() { Store().DeleteAll(); }
void Preferences::Save() { Store().Save(); }
// One commit covers the obscured values too: they share the connection and the transaction.
void Preferences::CommitFrame() { Store().CommitInBackground(); }
// If a commit is already under way, these changes stay pending until a later call, such as the
// next CommitFrame.
void Preferences::SaveInBackground() { Store().CommitInBackground(); }

}  // namespace engine

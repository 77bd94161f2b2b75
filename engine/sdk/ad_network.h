// The pretend network behind both ad SDK stand-ins. There is no ad server on a
// desktop, so a load waits a simulated network delay on real time and then
// fills or fails by these settings, which a small JSON file or the input
// script sets. Every SDK call is counted here as "kind:operation" and written
// to the debug log.
//
// Settings file (every key optional):
//   {"fill": 1.0, "delay": 1.0, "fail": "none", "interstitialSeconds": 5,
//    "videoSeconds": 15, "skipAfterSeconds": 5}
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine::sdk {

struct AdNetworkSettings {
    enum class Failure { None, Load, Show };
    /// Chance, 0 to 1, that a load finds an ad.
    float fillRate = 1.0f;
    /// Real seconds between a load and its answer.
    float loadDelaySeconds = 1.0f;
    /// Load: every load fails. Show: every show fails (the first SDK throws, the second reports "failed").
    Failure failure = Failure::None;
    /// An interstitial may be closed after this many seconds.
    float interstitialSeconds = 5.0f;
    /// Length of a rewarded video.
    float videoSeconds = 15.0f;
    /// A video may be skipped (for no reward) after this many seconds; at or above videoSeconds it never can.
    float skipAfterSeconds = 5.0f;
    /// A full-screen ad closes by itself at the end of its time (headless runs); in the
    /// window the player closes it. Kept by Reset.
    bool closeByItself = true;
};

class AdNetwork {
public:
    AdNetwork() = delete;

    static AdNetworkSettings& settings();
    /// Reads a settings file; false with `error` set when it cannot be read or holds a bad value.
    static bool LoadSettings(const std::filesystem::path& file, std::string& error);

    /// Draws whether a load fills, by the fill rate (a generator of its own, so the game's draws stay as they are).
    static bool DrawFill();
    static void Seed(std::uint32_t seed);

    /// Counts one SDK call, e.g. "interstitial:load", with a detail for the log.
    static void RecordCall(const std::string& call, const std::string& detail = "");
    /// Every call so far, oldest first (the most recent 10000).
    static const std::vector<std::string>& Calls();

    /// Back to the default settings, no calls, the generator reseeded (a new run).
    static void Reset();
};

const char* FailureName(AdNetworkSettings::Failure failure);

}  // namespace engine::sdk

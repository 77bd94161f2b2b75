// The remote configuration service: a JSON object of keys fetched from an
// http(s) address (on a worker thread) or read from a plain file, cached in
// the profile folder between runs and read from the cache at start, so values
// of an earlier run apply from the first frame. It fetches at start and again
// every few minutes. A good answer replaces the values and raises `updated` on
// the main thread; a failed fetch (no answer in time, a refused connection, an
// HTTP error, an answer that is not a JSON object or is too large) keeps the
// values in force and writes one log line. A key whose type is declared and
// arrives with another type keeps its cached value, with one log line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/event.h"

namespace engine {

class RemoteConfig {
public:
    RemoteConfig() = delete;

    enum class Type { Bool, Int, Float, String };

    struct Settings {
        /// An http(s) address or a file path; empty: the cached values only, no fetch.
        std::string source;
        /// Where the values are kept between runs; none: nothing is kept.
        std::optional<std::filesystem::path> cacheFile;
        /// Minutes between two fetches.
        float refreshMinutes = 15.0f;
        float timeoutSeconds = 10.0f;
        std::size_t maxBytes = 256 * 1024;
        /// Keys whose type is checked when values arrive.
        std::map<std::string, Type, std::less<>> expected;
    };

    /// Reads the cache, then fetches from the source and schedules the refetches.
    static void Start(Settings settings);
    /// Raised on the main thread each time an answer has been taken in.
    static Event<>& updated();

    /// The value of `key`, or `fallback` when the service holds no such key (or holds another type).
    static bool GetBool(std::string_view key, bool fallback);
    static std::int32_t GetInt(std::string_view key, std::int32_t fallback);
    static float GetFloat(std::string_view key, float fallback);
    static std::string GetString(std::string_view key, std::string_view fallback);
    static bool HasKey(std::string_view key);
    /// Every value in force.
    static const nlohmann::json& Values();

    /// Starts a fetch now, unless one is under way or there is no source.
    static void Fetch();
    static bool fetching();
    /// The source of the settings in use ("" without one).
    static const std::string& source();
    /// Answers taken in and fetches that failed since start.
    static int answers();
    static int failures();

    /// Sets one key at the service, as its console would, and delivers the result like an answer.
    static void Set(const std::string& key, nlohmann::json value);
    /// Removes one key at the service and delivers the result like an answer.
    static void Drop(const std::string& key);

    /// Forgets values, listeners and schedule (a new run).
    static void Reset();
};

}  // namespace engine

/*
 * Keeps a set of JSON values in one process-wide state, fills it from a cache file and then from a
 * web address or a plain file, and answers typed lookups with a fallback. Start loads the cache
 * and begins the first fetch. Web and file results both end in Receive, which drops those of an
 * earlier run and hands a parsed object to TakeAnswer, where it is checked, stored, cached and
 * announced; Set and Drop join the path there. The state has no lock, so callers must stay on the
 * main thread.
 */
#include "engine/os/remote_config.h"

#include <fstream>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/outside_input.h"
#include "engine/os/web_request.h"

namespace engine {
namespace {

using nlohmann::json;

struct ConfigState {
    RemoteConfig::Settings settings;
    json values = json::object();
    Event<> updated;
    // True from the start of a fetch until Receive takes its result, which keeps two fetches from
    // overlapping.
    bool fetching = false;
    int answers = 0;
    int failures = 0;
    // Scheduled refetches and answers in flight of an earlier run are ignored.
    std::uint64_t generation = 0;
    // Set only for web sources, so that Reset can cancel a request still in flight.
    std::shared_ptr<WebRequest> request;
};

ConfigState& State() {
    static ConfigState state;
    return state;
}

std::string Where() {
    const std::string& source = State().settings.source;
    return "remote settings" + (source.empty() ? std::string() : " from " + source);
}

bool HasType(const json& value, RemoteConfig::Type type) {
    switch (type) {
        case RemoteConfig::Type::Bool: return value.is_boolean();
        case RemoteConfig::Type::Int:
            // Unsigned numbers go first because is_number_integer is true for them as well: read
            // as signed, 18446744073709551615 would turn into -1 and pass the range check below.
            // Here 2147483647 passes and 2147483648 does not.
            if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max();
            if (value.is_number_integer()) {
                const auto number = value.get<std::int64_t>();
                return number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max();
            }
            return false;
        // Whole numbers count too: 3 is a valid Float, while 3.0 is not a valid Int.
        case RemoteConfig::Type::Float: return value.is_number();
        case RemoteConfig::Type::String: return value.is_string();
    }
    return false;
}

// The answer as it will be kept: keys of a declared type that arrive with another type keep what they held.
json Checked(const json& answer, const json& previous, std::string& wrongKeys) {
    // Starts empty, so a key the answer leaves out disappears. With a=1, b=2 held and b declared
    // Int, the answer {"b":"x"} leaves only b=2.
    json result = json::object();
    const auto& expected = State().settings.expected;
    for (const auto& [key, value] : answer.items()) {
        const auto declared = expected.find(key);
        if (declared == expected.end() || HasType(value, declared->second)) {
            result[key] = value;
            continue;
        }
        wrongKeys += (wrongKeys.empty() ? "" : ", ") + key;
        if (previous.contains(key)) result[key] = previous[key];
    }
    return result;
}

// Settings are flat: a key and a scalar. A little nesting under keys the game does not know is kept; a
// document nested deeper than this is not an answer of the service.
constexpr int kMaxDepth = 16;

std::optional<json> ParseAnswer(std::string_view text, std::string& error) {
    std::optional<json> answer = OutsideInput::ParseJson(text, kMaxDepth, error);
    // The parser's own account (a byte offset, a token) helps nobody reading the log of a settings fetch.
    if (!answer && error.starts_with("not JSON")) error = "not JSON";
    // Valid JSON such as [1, 2] or null stops here, since the code that follows works on keys.
    if (answer && !answer->is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    return answer;
}

void WriteCache() {
    const auto& file = State().settings.cacheFile;
    if (!file) return;
    // A whole new file renamed over the old one: a crash never leaves half a cache.
    std::error_code error;
    // The error is not looked at here: without the folder, opening the temporary file fails and is
    // logged below.
    if (file->has_parent_path()) std::filesystem::create_directories(file->parent_path(), error);
    // Sits beside the cache file because a rename cannot cross file systems.
    const std::filesystem::path temporary = file->string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // Compact: an indented dump grows with the square of the nesting.
        out << State().values.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
        // Flushing brings a write error to light before the check; the enclosing block then closes
        // the file ahead of the rename.
        out.flush();
        if (!out) {
            log::Warn("remote settings: cannot write the cache " + temporary.string());
            return;
        }
    }
    std::filesystem::rename(temporary, *file, error);
    if (error) log::Warn("remote settings: cannot write the cache " + file->string() + ": " + error.message());
}

void ReadCache() {
    ConfigState& state = State();
    const auto& file = state.settings.cacheFile;
    if (!file) return;
    const OutsideInput::File read = OutsideInput::ReadFile(*file, state.settings.maxBytes);
    // Normal on a first run, hence no log line.
    if (read.outcome == OutsideInput::Outcome::Missing) return;
    std::string error = read.error;
    const std::optional<json> cached = read.read() ? ParseAnswer(read.text, error) : std::nullopt;
    if (!cached) {
        log::Warn("remote settings: the cache " + file->string() + " is unreadable (" + error + "); starting without it");
        return;
    }
    std::string wrongKeys;
    // Nothing is held yet to fall back on, so a key of the wrong type is left out. Loading the
    // cache neither counts as an answer nor raises the event.
    state.values = Checked(*cached, json::object(), wrongKeys);
    if (!wrongKeys.empty()) log::Warn("remote settings: the cache holds the wrong type for " + wrongKeys + "; dropped");
}

// An answer of the service, however it came: checked, kept, cached, announced.
void TakeAnswer(const json& answer) {
    ConfigState& state = State();
    std::string wrongKeys;
    state.values = Checked(answer, state.values, wrongKeys);
    ++state.answers;
    if (!wrongKeys.empty()) {
        log::Warn(Where() + ": wrong type for " + wrongKeys + "; the cached value stays");
    }
    WriteCache();
    // Comes last, so listeners that look up a key already get the new values.
    state.updated.Raise();
}

void Fail(const std::string& why) {
    ++State().failures;
    log::Warn(Where() + ": " + why + "; the cached values stay");
}

void Receive(std::uint64_t generation, bool ok, const std::string& text, const std::string& error) {
    ConfigState& state = State();
    // Must come before any change: a late result of an earlier run would otherwise clear the flag
    // and the request of the current one.
    if (generation != state.generation) return;
    state.fetching = false;
    state.request.reset();
    if (!ok) {
        Fail(error);
        return;
    }
    std::string problem;
    const std::optional<json> answer = ParseAnswer(text, problem);
    if (!answer) {
        Fail("the answer is " + problem);
        return;
    }
    log::Info(Where() + ": " + std::to_string(answer->size()) + " keys");
    TakeAnswer(*answer);
}

void ScheduleRefetch(std::uint64_t generation) {
    const float minutes = State().settings.refreshMinutes;
    // Written as a negation so that NaN also switches refetching off, like zero and negative
    // values.
    if (!(minutes > 0.0f)) return;
    // Each timer fires once and sets the next, whether or not the fetch succeeds; 15 minutes
    // become 900 seconds. After a Reset the numbers differ and the chain ends.
    MainThread::PostAfterRealSeconds(minutes * 60.0f, [generation] {
        if (generation != State().generation) return;
        RemoteConfig::Fetch();
        ScheduleRefetch(generation);
    });
}

// The pointer leads into the live values and is good only until they are replaced, so the getters
// copy from it at once.
const json* Find(std::string_view key) {
    const json& values = State().values;
    const auto found = values.find(key);
    return found != values.end() ? &*found : nullptr;
}

}  // namespace

// Settings are stored first because the cache and the fetch read them from the state. Call Reset
// before starting again: only that advances the generation which stops the earlier refetches.
void RemoteConfig::Start(Settings settings) {
    ConfigState& state = State();
    state.settings = std::move(settings);
    ReadCache();
    if (state.settings.source.empty()) return;
    Fetch();
    ScheduleRefetch(state.generation);
}

Event<>& RemoteConfig::updated() { return State().updated; }

bool RemoteConfig::GetBool(std::string_view key, bool fallback) {
    const json* value = Find(key);
    return value != nullptr && HasType(*value, Type::Bool) ? value->get<bool>() : fallback;
}

std::int32_t RemoteConfig::GetInt(std::string_view key, std::int32_t fallback) {
    const json* value = Find(key);
    // The type is tested at lookup too, since undeclared keys are stored with whatever type they
    // came in. The range check in HasType makes the narrowing lossless.
    return value != nullptr && HasType(*value, Type::Int) ? static_cast<std::int32_t>(value->get<std::int64_t>()) : fallback;
}

float RemoteConfig::GetFloat(std::string_view key, float fallback) {
    const json* value = Find(key);
    return value != nullptr && HasType(*value, Type::Float) ? value->get<float>() : fallback;
}

std::string RemoteConfig::GetString(std::string_view key, std::string_view fallback) {
    const json* value = Find(key);
    return value != nullptr && HasType(*value, Type::String) ? value->get<std::string>() : std::string(fallback);
}

// True for a value of any type, so a typed getter may still return its fallback.
bool RemoteConfig::HasKey(std::string_view key) { return Find(key) != nullptr; }

const nlohmann::json& RemoteConfig::Values() { return State().values; }

void RemoteConfig::Fetch() {
    ConfigState& state = State();
    const std::string& source = state.settings.source;
    if (state.fetching || source.empty()) return;
    state.fetching = true;
    const std::uint64_t generation = state.generation;
    if (IsWebAddress(source)) {
        WebRequestOptions options;
        options.timeoutSeconds = state.settings.timeoutSeconds;
        options.maxBytes = state.settings.maxBytes;
        state.request = WebRequest::Get(source, options);
        state.request->OnDone([generation](const WebRequest& request) {
            Receive(generation, request.succeeded(), request.text(), request.error());
        });
        return;
    }
    if (source.find("://") != std::string::npos) {
        // Posted rather than called directly, so this failure also reaches Receive, which clears
        // the fetching flag.
        MainThread::Post([generation] { Receive(generation, false, {}, "only http(s) addresses and files are read"); });
        return;
    }
    // A file is read at once; its values arrive at the next frame, like an answer.
    OutsideInput::File read = OutsideInput::ReadFile(source, state.settings.maxBytes);
    if (read.outcome == OutsideInput::Outcome::Missing) read.error = "cannot read " + source + ": no such file";
    MainThread::Post([generation, ok = read.read(), text = std::move(read.text), error = std::move(read.error)] {
        Receive(generation, ok, text, error);
    });
}

bool RemoteConfig::fetching() { return State().fetching; }
const std::string& RemoteConfig::source() { return State().settings.source; }
int RemoteConfig::answers() { return State().answers; }
int RemoteConfig::failures() { return State().failures; }

void RemoteConfig::Set(const std::string& key, nlohmann::json value) {
    json answer = State().values;
    answer[key] = std::move(value);
    // Goes the way of a fetched answer: a wrong type for a declared key leaves the old value, and
    // the next good fetch replaces the whole set.
    TakeAnswer(answer);
}

void RemoteConfig::Drop(const std::string& key) {
    json answer = State().values;
    // The key stays gone because Checked copies only keys present in the answer. Erasing an
    // unknown key still counts as an answer and raises the event.
    answer.erase(key);
    TakeAnswer(answer);
}

void RemoteConfig::Reset() {
    ConfigState& state = State();
    if (state.request) state.request->Cancel();
    state.request.reset();
    state.settings = {};
    state.values = json::object();
    state.updated.Clear();
    state.fetching = false;
    state.answers = 0;
    state.failures = 0;
    // Counted up, not zeroed, so that timers and posted results holding an older number no longer
    // match. The cache file stays on disk for the next Start.
    ++state.generation;
}

}  // namespace engine

/*
 * Keeps the settings, call log and random generator of a simulated ad network in one process-wide
 * state that every static method reaches through State(). Settings change either through the
 * reference settings() hands out or through LoadSettings, which checks a JSON file in full before
 * replacing them. DrawFill decides from the fill rate and the shared generator, so its answers
 * depend on the seed and on how many draws came before. RecordCall appends to a bounded list that
 * Calls() exposes, and Reset starts a new run.
 */
#include "engine/sdk/ad_network.h"

#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/outside_input.h"

namespace engine::sdk {
namespace {

constexpr std::size_t kMaxCalls = 10000;

struct NetworkState {
    AdNetworkSettings settings;
    std::vector<std::string> calls;
    std::mt19937 generator{1u};
};

// Built on the first call, so code running during static initialization elsewhere can already use
// it.
NetworkState& State() {
    static NetworkState state;
    return state;
}

// Takes integers and decimals alike, both bounds included. On failure `out` keeps its value and
// `error` names the key; the maximum is cast to int so that the text reads 600 and not 600.000000.
bool Seconds(const nlohmann::json& value, const char* key, float maximum, float& out, std::string& error) {
    if (!value.is_number() || value.get<double>() < 0.0 || value.get<double>() > maximum) {
        error = std::string("\"") + key + "\" must be a number of seconds from 0 to " + std::to_string(static_cast<int>(maximum));
        return false;
    }
    out = value.get<float>();
    return true;
}

}  // namespace

const char* FailureName(AdNetworkSettings::Failure failure) {
    switch (failure) {
        case AdNetworkSettings::Failure::None: return "none";
        case AdNetworkSettings::Failure::Load: return "load";
        case AdNetworkSettings::Failure::Show: return "show";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "none";
}

AdNetworkSettings& AdNetwork::settings() { return State().settings; }

bool AdNetwork::LoadSettings(const std::filesystem::path& file, std::string& error) {
    // A handful of flat keys: a file far larger or deeper than that is not a settings file.
    const OutsideInput::File read = OutsideInput::ReadFile(file, 64 * 1024);
    if (!read.read()) {
        error = read.outcome == OutsideInput::Outcome::Missing ? "cannot read " + file.string() + ": no such file"
                                                               : read.error;
        return false;
    }
    std::string problem;
    const std::optional<nlohmann::json> parsed = OutsideInput::ParseJson(read.text, 4, problem);
    if (!parsed || !parsed->is_object()) {
        error = file.string() + " is not a JSON object";
        return false;
    }
    const nlohmann::json& values = *parsed;
    // Works on a copy of the current settings: keys absent from the file keep their present
    // values, not the defaults, and an error at any key leaves the live settings untouched.
    AdNetworkSettings settings = State().settings;
    // nlohmann::json keeps object keys sorted, so with several bad keys the error names the first
    // by name, not the first in the file.
    for (const auto& [key, value] : values.items()) {
        bool ok = true;
        if (key == "fill") {
            if (value.is_boolean()) {
                settings.fillRate = value.get<bool>() ? 1.0f : 0.0f;
            } else if (value.is_number() && value.get<double>() >= 0.0 && value.get<double>() <= 1.0) {
                settings.fillRate = value.get<float>();
            } else {
                error = "\"fill\" must be true, false or a number from 0 to 1";
                ok = false;
            }
        } else if (key == "delay") {
            ok = Seconds(value, "delay", 600.0f, settings.loadDelaySeconds, error);
        } else if (key == "fail") {
            const std::string name = value.is_string() ? value.get<std::string>() : "";
            if (name == "none") {
                settings.failure = AdNetworkSettings::Failure::None;
            } else if (name == "load") {
                settings.failure = AdNetworkSettings::Failure::Load;
            } else if (name == "show") {
                settings.failure = AdNetworkSettings::Failure::Show;
            } else {
                error = "\"fail\" must be \"none\", \"load\" or \"show\"";
                ok = false;
            }
        } else if (key == "interstitialSeconds") {
            ok = Seconds(value, "interstitialSeconds", 600.0f, settings.interstitialSeconds, error);
        } else if (key == "videoSeconds") {
            ok = Seconds(value, "videoSeconds", 600.0f, settings.videoSeconds, error);
        } else if (key == "skipAfterSeconds") {
            ok = Seconds(value, "skipAfterSeconds", 600.0f, settings.skipAfterSeconds, error);
        } else {
            error = "unknown key \"" + key + "\"";
            ok = false;
        }
        // Puts the file in front of the message, as in: file: "delay" must be a number of seconds
        // from 0 to 600.
        if (!ok) {
            error = file.string() + ": " + error;
            return false;
        }
    }
    settings.closeByItself = State().settings.closeByItself;
    State().settings = settings;
    return true;
}

bool AdNetwork::DrawFill() {
    const float rate = State().settings.fillRate;
    // A rate at or beyond either end answers without drawing, so the generator does not advance. A
    // rate of 0.25 takes one draw and fills when it is below 0.25.
    if (rate >= 1.0f) return true;
    if (rate <= 0.0f) return false;
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(State().generator) < rate;
}

void AdNetwork::Seed(std::uint32_t seed) { State().generator.seed(seed); }

void AdNetwork::RecordCall(const std::string& call, const std::string& detail) {
    auto& calls = State().calls;
    // At 10000 entries the oldest 1000 go at once, leaving 9001 after the push, so the front of
    // the vector is shifted once per 1000 calls and not on each one.
    if (calls.size() >= kMaxCalls) calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(kMaxCalls / 10));
    calls.push_back(call);
    log::Info("ad sdk: " + call + (detail.empty() ? "" : " " + detail));
}

// This is the live list, not a copy: a later RecordCall can move or drop entries, so don't hold
// iterators or indices across one.
const std::vector<std::string>& AdNetwork::Calls() { return State().calls; }

void AdNetwork::Reset() {
    NetworkState& state = State();
    const bool closeByItself = state.settings.closeByItself;
    state.settings = {};
    state.settings.closeByItself = closeByItself;
    state.calls.clear();
    // The same seed as at startup, so a run after Reset repeats the same sequence of draws.
    state.generator.seed(1u);
}

}  // namespace engine::sdk

/*
 * Records events in memory in the order they come and, once an output file is set, also appends
 * them to it as one JSON object a line.
 */
#include "engine/os/analytics.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {
namespace {

struct AnalyticsState {
    std::vector<AnalyticsEvent> events;
    std::filesystem::path file;
    bool held = false;
};

AnalyticsState& State() {
    static AnalyticsState state;
    return state;
}

}  // namespace

void Analytics::CustomEvent(const std::string& name, std::map<std::string, AnalyticsValue> params) {
    AnalyticsState& state = State();
    // An event that comes while held is dropped, not kept for later.
    if (state.held) return;
    state.events.push_back({name, std::move(params)});
    if (state.file.empty()) return;
    nlohmann::json line = {{"name", name}};
    // Starting from an object makes an event without parameters write {} instead of null.
    nlohmann::json jsonParams = nlohmann::json::object();
    // The parameters were moved into the stored event, so they are read back from there.
    for (const auto& param : state.events.back().params) {
        std::visit([&jsonParams, &param](const auto& held) { jsonParams[param.first] = held; }, param.second);
    }
    line["params"] = jsonParams;
    std::ofstream out(state.file, std::ios::app);
    // A failed write costs just the line: the event is already in memory.
    if (!out) {
        log::Warn("cannot append to " + state.file.string());
        return;
    }
    out << line.dump() << '\n';
}

const std::vector<AnalyticsEvent>& Analytics::Events() { return State().events; }

void Analytics::SetOutputFile(std::filesystem::path file) { State().file = std::move(file); }

void Analytics::SetHeld(bool held) { State().held = held; }
bool Analytics::held() { return State().held; }

// The output file stays set, so later events still go to it.
void Analytics::Reset() {
    State().events.clear();
    State().held = false;
}

}  // namespace engine

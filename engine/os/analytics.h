// The analytics sink: custom events with an optional parameter map. Events
// are kept for dumps and appended to analytics.jsonl in the profile folder.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

using AnalyticsValue = std::variant<int, float, std::string>;

struct AnalyticsEvent {
    std::string name;
    std::map<std::string, AnalyticsValue> params;
};

class Analytics {
public:
    static void CustomEvent(const std::string& name, std::map<std::string, AnalyticsValue> params = {});
    /// Every event sent since start or the last Reset, oldest first.
    static const std::vector<AnalyticsEvent>& Events();
    /// Also appends each event as one JSON line to this file.
    static void SetOutputFile(std::filesystem::path file);
    /// While held, events are dropped: what the player only watches is not something they did.
    static void SetHeld(bool held);
    static bool held();
    static void Reset();
};

}  // namespace engine

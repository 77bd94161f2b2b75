/*
 * Keeps one process-wide table from class name to method name to callable, filled by Register and
 * searched by CallStatic, which runs the method at once on the caller's thread. A PluginClass
 * holds just a name, so a handle made before its class is registered starts working as soon as it
 * is. Nothing here locks, so registration, calls and handles belong on one thread.
 */
#include "engine/os/plugin_bridge.h"

#include <map>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {
namespace {

struct BridgeState {
    // The transparent std::less<> lets CallStatic search with a string_view without building a
    // std::string.
    std::map<std::string, std::map<std::string, BridgeMethod, std::less<>>, std::less<>> classes;
    int openHandles = 0;
};

BridgeState& State() {
    static BridgeState state;
    return state;
}

}  // namespace

PluginClass::PluginClass(std::string className) : className_(std::move(className)) { ++State().openHandles; }

PluginClass::~PluginClass() { --State().openHandles; }

bool PluginClass::exists() const { return State().classes.contains(className_); }

bool PluginClass::CallStatic(std::string_view method, std::vector<BridgeValue> arguments) const {
    const auto found = State().classes.find(className_);
    if (found == State().classes.end()) {
        log::Warn("bridge: no class " + className_ + " (called " + std::string(method) + ")");
        return false;
    }
    const auto body = found->second.find(method);
    if (body == found->second.end()) {
        log::Warn("bridge: class " + className_ + " has no static method " + std::string(method));
        return false;
    }
    // A copy, so a method that re-registers its class does not pull the ground from under itself.
    const BridgeMethod call = body->second;
    call(arguments);
    return true;
}

void PluginBridge::Register(const std::string& className, const std::string& method, BridgeMethod body) {
    State().classes[className][method] = std::move(body);
}

void PluginBridge::Unregister(const std::string& className) {
    if (const auto found = State().classes.find(className); found != State().classes.end()) {
        State().classes.erase(found);
    }
}

int PluginBridge::OpenHandles() { return State().openHandles; }

// The handle count is left alone: handles still alive will subtract themselves later, and zeroing
// it here would drive it negative.
void PluginBridge::Reset() { State().classes.clear(); }

std::string PluginBridge::Describe(std::span<const BridgeValue> arguments) {
    std::string text = "(";
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        if (index > 0) text += ", ";
        const BridgeValue& value = arguments[index];
        if (const auto* word = std::get_if<std::string>(&value)) {
            // Dumping as JSON adds the quotes and escapes, and the replace handler substitutes
            // malformed UTF-8 where the default would throw.
            text += nlohmann::json(*word).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        } else if (const auto* small = std::get_if<std::int32_t>(&value)) {
            text += std::to_string(*small);
        } else {
            text += std::to_string(std::get<std::int64_t>(value)) + "L";
        }
    }
    return text + ")";
}

}  // namespace engine

// The bridge that native plugins are called through. On the phone this is the
// way into the operating system's classes: the game names a class by its full
// name and calls one of its static methods with plain arguments. On the
// desktop the plugins are our own stand-ins (engine/sdk), which register their
// class and methods here; a call to a class or method nobody registered is
// written to the debug log and does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

/// One argument of a bridge call: booleans travel as 32-bit ints (1 or 0).
using BridgeValue = std::variant<std::int32_t, std::int64_t, std::string>;
using BridgeMethod = std::function<void(std::span<const BridgeValue>)>;

/// A handle to one class, obtained by name and released when it goes out of scope.
class PluginClass {
public:
    explicit PluginClass(std::string className);
    ~PluginClass();
    PluginClass(const PluginClass&) = delete;
    PluginClass& operator=(const PluginClass&) = delete;

    /// True when a plugin registered this class.
    bool exists() const;
    /// Calls a static method; false (with a log line) when the class or the method is unknown.
    bool CallStatic(std::string_view method, std::vector<BridgeValue> arguments = {}) const;

private:
    std::string className_;
};

class PluginBridge {
public:
    /// Makes `method` of `className` callable; a second registration replaces the first.
    static void Register(const std::string& className, const std::string& method, BridgeMethod body);
    /// Forgets every method of `className`.
    static void Unregister(const std::string& className);
    /// Handles obtained and not yet released (a leak shows here).
    static int OpenHandles();
    static void Reset();

    /// The text of an argument list, for logs and dumps: ("a", 1, 2L).
    static std::string Describe(std::span<const BridgeValue> arguments);
};

}  // namespace engine

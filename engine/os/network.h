// Network reachability: read from the system's routes, or forced by the
// command line (--network online|offline).
#pragma once

namespace engine {

class Network {
public:
    enum class Mode { System, Online, Offline };
    static void SetMode(Mode mode) { mode_ = mode; }
    static Mode mode() { return mode_; }
    /// True when the device has a way out: a forced mode, or a default route in /proc/net/route.
    static bool IsReachable();

private:
    static inline Mode mode_ = Mode::System;
};

}  // namespace engine

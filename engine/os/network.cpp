#include "engine/os/network.h"

#include <fstream>
#include <sstream>
#include <string>

namespace engine {

bool Network::IsReachable() {
    if (mode_ == Mode::Online) return true;
    if (mode_ == Mode::Offline) return false;
    // A default route (destination 00000000) on an interface that is not loopback.
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line);  // header
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string interfaceName, destination;
        fields >> interfaceName >> destination;
        if (destination == "00000000" && interfaceName != "lo") return true;
    }
    return false;
}

}  // namespace engine

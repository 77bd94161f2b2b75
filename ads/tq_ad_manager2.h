// The second ad network's manager; for now it only answers whether the
// device is online.
#pragma once

#include "engine/core/component.h"
#include "engine/os/network.h"

namespace brickvolley {

class TQ_AdManager2 : public engine::Component {
public:
    static bool IsInternetConnection() { return engine::Network::IsReachable(); }
};

}  // namespace brickvolley

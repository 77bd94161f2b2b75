// The second ad network's manager; for now it only answers whether the
// device is online.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/os/network.h"

namespace brickvolley {

class TQ_AdManager2 : public engine::Component {
public:
    static bool IsInternetConnection() { return engine::Network::IsReachable(); }

    /// This app's package identifier at the store.
    static constexpr const char* kPackageIdentifier = "org.brickvolley.game";
    /// This app's page in the store: the details page of its package identifier.
    static std::string GetRateLink() {
        return std::string("https://play.google.com/store/apps/details?id=") + kPackageIdentifier;
    }
};

}  // namespace brickvolley

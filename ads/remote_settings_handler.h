// The holder of the remote settings. Values start at their defaults; the
// remote configuration service updates them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace brickvolley {

class RemoteSettingsHandler : public engine::Component {
public:
    /// The holder in use; each new holder replaces the registered one.
    static inline engine::Handle<RemoteSettingsHandler> remoteSettingsHandler;

    bool display_home_ads = true;
    std::int32_t ball_bonus = 0;
    std::int32_t inters_ads_before_ratio = 50;
    std::int32_t inters_ads_after_ratio = 50;

    void Awake() override { remoteSettingsHandler = this; }
    void OnDestroy() override {
        if (remoteSettingsHandler.get() == this) remoteSettingsHandler = nullptr;
    }
};

}  // namespace brickvolley

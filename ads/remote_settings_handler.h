// The one holder of the remote settings: the keys that steer advertising
// and the extra balls per level from outside the game. It reads them from the
// engine's remote configuration service when it starts and again each time
// the service reports new values; every other part reads its public fields.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/os/remote_config.h"

namespace brickvolley {

class RemoteSettingsHandler : public engine::Component {
public:
    /// The holder in use; each new holder replaces the registered one.
    static inline engine::Handle<RemoteSettingsHandler> remoteSettingsHandler;

    // The field names are the remote keys.
    std::int32_t inters_ads_before_ratio = 50;
    std::int32_t inters_ads_after_ratio = 50;
    bool display_home_ads = true;
    bool display_banner_ads = false;
    bool display_interstitial_ads = true;
    bool display_video_ads = true;
    std::string admob_banner_id;
    std::string admob_interstitial_id;
    std::string fan_banner_id;
    std::string fan_interstitial_id;
    /// Seconds of real time between two interstitial show attempts.
    float delay_interstital_time = 5.0f;
    std::int32_t admob_banner_ratio = 50;
    std::int32_t fan_banner_ratio = 50;
    std::int32_t admob_interstitial_ratio = 50;
    std::int32_t fan_interstitial_ratio = 50;
    std::int32_t ball_bonus = 0;
    std::int32_t admob_ratio = 50;
    std::int32_t richadx_ratio = 50;
    std::string richadx_banner_id;
    std::string richadx_interstitial_id;
    /// Seconds of real time after a rewarded video or a continue in which no interstitial is tried;
    /// absent from the service: none.
    float delay_after_reward_time = 0.0f;

    RemoteSettingsHandler();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    /// Reads every key from the service into the fields.
    void HandleRemoteUpdate();

    /// The keys and their types, for the service to check what arrives.
    static std::map<std::string, engine::RemoteConfig::Type, std::less<>> ExpectedTypes();

private:
    engine::EventToken subscription_ = 0;
};

}  // namespace brickvolley

#include "ads/remote_settings_handler.h"

#include "ads/ad_ids.h"
#include "ads/tq_ad_manager2.h"

namespace brickvolley {

using engine::RemoteConfig;

RemoteSettingsHandler::RemoteSettingsHandler()
    : admob_banner_id(ad_ids::kBannerId),
      admob_interstitial_id(ad_ids::kInterstitialId),
      fan_banner_id(ad_ids::kBannerId),
      fan_interstitial_id(ad_ids::kInterstitialId),
      richadx_banner_id(ad_ids::kBannerId),
      richadx_interstitial_id(ad_ids::kInterstitialId) {}

void RemoteSettingsHandler::Awake() {
    remoteSettingsHandler = this;
    // The ad facade starts before the holders of the scene do and reads the values at once (its banner
    // switch, the ad source it draws); it must find the service's values, not the built-in defaults.
    HandleRemoteUpdate();
}

void RemoteSettingsHandler::Start() {
    engine::Handle<RemoteSettingsHandler> self = this;
    subscription_ = RemoteConfig::updated().Add([self] {
        if (RemoteSettingsHandler* holder = self.get()) holder->HandleRemoteUpdate();
    });
    // Values cached on the device apply from the start.
    HandleRemoteUpdate();
}

void RemoteSettingsHandler::OnDestroy() {
    // A holder that is gone must not be called by the next update.
    RemoteConfig::updated().Remove(subscription_);
    if (remoteSettingsHandler.get() == this) remoteSettingsHandler = nullptr;
}

void RemoteSettingsHandler::HandleRemoteUpdate() {
    // The display flags fall back to true and the ball bonus to 0; every other key keeps what it holds.
    display_home_ads = RemoteConfig::GetBool("display_home_ads", true);
    display_banner_ads = RemoteConfig::GetBool("display_banner_ads", true);
    display_interstitial_ads = RemoteConfig::GetBool("display_interstitial_ads", true);
    display_video_ads = RemoteConfig::GetBool("display_video_ads", true);
    admob_banner_id = RemoteConfig::GetString("admob_banner_id", admob_banner_id);
    admob_interstitial_id = RemoteConfig::GetString("admob_interstitial_id", admob_interstitial_id);
    fan_banner_id = RemoteConfig::GetString("fan_banner_id", fan_banner_id);
    fan_interstitial_id = RemoteConfig::GetString("fan_interstitial_id", fan_interstitial_id);
    delay_interstital_time = RemoteConfig::GetFloat("delay_interstital_time", delay_interstital_time);
    admob_banner_ratio = RemoteConfig::GetInt("admob_banner_ratio", admob_banner_ratio);
    fan_banner_ratio = RemoteConfig::GetInt("fan_banner_ratio", fan_banner_ratio);
    admob_interstitial_ratio = RemoteConfig::GetInt("admob_interstitial_ratio", admob_interstitial_ratio);
    fan_interstitial_ratio = RemoteConfig::GetInt("fan_interstitial_ratio", fan_interstitial_ratio);
    ball_bonus = RemoteConfig::GetInt("ball_bonus", 0);
    admob_ratio = RemoteConfig::GetInt("admob_ratio", admob_ratio);
    richadx_ratio = RemoteConfig::GetInt("richadx_ratio", richadx_ratio);
    richadx_banner_id = RemoteConfig::GetString("richadx_banner_id", richadx_banner_id);
    richadx_interstitial_id = RemoteConfig::GetString("richadx_interstitial_id", richadx_interstitial_id);
    inters_ads_before_ratio = RemoteConfig::GetInt("inters_ads_before_ratio", inters_ads_before_ratio);
    inters_ads_after_ratio = RemoteConfig::GetInt("inters_ads_after_ratio", inters_ads_after_ratio);
    // The facade may have asked for its banner before these values came (a first run has none cached, and the
    // fallback is true); a banner switched off must not stay for the rest of the run.
    if (!display_banner_ads && remoteSettingsHandler.get() == this) {
        if (TQ_AdManager2* facade = TQ_AdManager2::ads.get()) facade->BannerSwitchedOff();
    }
    // A quiet time is the operator's choice: a service without the key asks for none.
    delay_after_reward_time = RemoteConfig::GetFloat("delay_after_reward_time", 0.0f);
}

std::map<std::string, RemoteConfig::Type, std::less<>> RemoteSettingsHandler::ExpectedTypes() {
    using Type = RemoteConfig::Type;
    return {
        {"inters_ads_before_ratio", Type::Int}, {"inters_ads_after_ratio", Type::Int},
        {"display_home_ads", Type::Bool},       {"display_banner_ads", Type::Bool},
        {"display_interstitial_ads", Type::Bool}, {"display_video_ads", Type::Bool},
        {"admob_banner_id", Type::String},      {"admob_interstitial_id", Type::String},
        {"fan_banner_id", Type::String},        {"fan_interstitial_id", Type::String},
        {"delay_interstital_time", Type::Float}, {"admob_banner_ratio", Type::Int},
        {"fan_banner_ratio", Type::Int},        {"admob_interstitial_ratio", Type::Int},
        {"fan_interstitial_ratio", Type::Int},  {"ball_bonus", Type::Int},
        {"admob_ratio", Type::Int},             {"richadx_ratio", Type::Int},
        {"richadx_banner_id", Type::String},    {"richadx_interstitial_id", Type::String},
        {"delay_after_reward_time", Type::Float},
    };
}

}  // namespace brickvolley

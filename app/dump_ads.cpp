/*
 * Reports advertising and the remote settings as JSON for the state dump. AdsDump reads from the
 * bottom up: first the sdk's live handles, screen and settings, then the game's own AdManager and
 * TQ_AdManager2 objects, which hold handles too. One ad can therefore appear both in the list of
 * handles and under its holder, and the id ties the two together. The wrapper's flags are static
 * and are reported even when those objects do not exist. RemoteDump stands apart and depends only
 * on the remote settings holder.
 */
#include "app/dump_ads.h"

#include "ads/ad_manager.h"
#include "ads/google_ads_manager2.h"
#include "ads/remote_settings_handler.h"
#include "ads/tq_ad_manager2.h"
#include "engine/core/time.h"
#include "engine/os/remote_config.h"
#include "engine/sdk/ad_network.h"
#include "engine/sdk/ad_screen.h"
#include "engine/sdk/mobile_ads.h"
#include "engine/sdk/video_ads.h"

namespace app {
namespace {

using nlohmann::json;
using engine::sdk::AdHandle;

// The switch has no default, so a compiler that warns about unhandled enumerators will point here
// when a state is added. A value outside the enumeration falls through to "created".
const char* StateName(AdHandle::State state) {
    switch (state) {
        case AdHandle::State::Created: return "created";
        case AdHandle::State::Loading: return "loading";
        case AdHandle::State::Loaded: return "loaded";
        case AdHandle::State::Failed: return "failed";
        case AdHandle::State::Showing: return "showing";
        case AdHandle::State::Closed: return "closed";
        case AdHandle::State::Destroyed: return "destroyed";
    }
    return "created";
}

// A null handle gives null, so callers can pass a holder's pointer without testing it. The
// onScreen key is written only if the cast shows that the handle is a BannerView; its absence says
// that the ad is of another kind.
json Handle(const AdHandle* handle) {
    if (handle == nullptr) return nullptr;
    json entry = {{"id", handle->id()}, {"kind", handle->kind()}, {"unit", handle->unitId()},
                  {"state", StateName(handle->state())}};
    if (const auto* banner = dynamic_cast<const engine::sdk::BannerView*>(handle)) entry["onScreen"] = banner->onScreen();
    return entry;
}

json Screen() {
    // The status is empty when no full-screen ad is up, and showing is then null. Banners are
    // counted apart from it, so they can be on screen while showing is null.
    const auto status = engine::sdk::AdScreen::status();
    json screen = {{"covered", engine::sdk::AdScreen::covered()}, {"banners", engine::sdk::AdScreen::shownBanners()}};
    if (status) {
        // Any kind other than Video is written as an interstitial, so a third kind would need a
        // branch of its own.
        screen["showing"] = {{"kind", status->kind == engine::sdk::AdScreen::Kind::Video ? "video" : "interstitial"},
                             {"unit", status->unit},
                             {"elapsed", status->elapsed},
                             {"seconds", status->seconds},
                             {"completed", status->completed},
                             {"closable", status->closable},
                             {"skippable", status->skippable}};
    } else {
        screen["showing"] = nullptr;
    }
    return screen;
}

// The names are spelled as the enumerators are. A value that is none of the three reads as NONE.
const char* TypeAdName(brickvolley::TQ_AdManager2::TypeAd type) {
    switch (type) {
        case brickvolley::TQ_AdManager2::NONE: return "NONE";
        case brickvolley::TQ_AdManager2::ADMOB: return "ADMOB";
        case brickvolley::TQ_AdManager2::FAN: return "FAN";
    }
    return "NONE";
}

}  // namespace

json AdsDump() {
    using brickvolley::AdManager;
    using brickvolley::GoogleAds2;
    using brickvolley::GoogleAdsManager2;
    using brickvolley::TQ_AdManager2;

    json handles = json::array();
    // The list holds whatever handles the sdk reports as live, whether or not one of the game's
    // objects still points at them. A handle that appears here and under no holder is one the
    // game's objects below no longer refer to.
    for (const AdHandle* handle : AdHandle::Live()) handles.push_back(Handle(handle));
    const engine::sdk::AdNetworkSettings& settings = engine::sdk::AdNetwork::settings();
    const auto video = engine::sdk::VideoAds::status();

    const AdManager* manager = AdManager::instance.get();
    json adManager = nullptr;
    if (manager != nullptr) {
        // The attempts key comes from the interstitialRequests field, the one name here that
        // differs from its member. The two ads go through Handle, so one that was never made is
        // null inside an otherwise full block.
        adManager = {{"timeStamp", manager->timeStamp},
                     {"isGame", manager->isGame},
                     {"whichPlatform", manager->whichPlatform},
                     {"isCompletedRewardedVideo", manager->isCompletedRewardedVideo},
                     {"interstitial", Handle(manager->check_interstitial.get())},
                     {"banner", Handle(manager->check_banner.get())},
                     {"attempts", manager->interstitialRequests}};
    }
    const TQ_AdManager2* facade = TQ_AdManager2::ads.get();
    json tq = nullptr;
    // The unit pair is found through the same facade but reported as a block of its own, so it can
    // be null while TQ_AdManager2 is not.
    json unitPair = nullptr;
    if (facade != nullptr) {
        tq = {{"timeStamp", facade->timeStamp},
              {"bannerType", TypeAdName(facade->bannerType)},
              {"intertitialType", TypeAdName(facade->intertitialType)}};
        const GoogleAdsManager2* wrapper = facade->googleAdsManager2;
        // Both the wrapper and its googleAds object must exist before anything is read from them.
        // If either is missing, the facade's block has no banner or interstitial keys at all, and
        // the unit pair stays null.
        if (wrapper != nullptr && wrapper->googleAds) {
            // The source is static, while the two ids are asked of the googleAds object, so they
            // are the ids in use there and not the ones in the remote settings.
            unitPair = {{"source", GoogleAdsManager2::pickedSource},
                        {"banner", wrapper->googleAds->bannerIdInUse()},
                        {"interstitial", wrapper->googleAds->interstitialIdInUse()}};
            tq["banner"] = Handle(wrapper->googleAds->banner.get());
            tq["interstitial"] = Handle(wrapper->googleAds->interstitial.get());
        }
    }
    return {
        {"sdk",
         {{"applicationId", engine::sdk::MobileAds::applicationId()},
          {"handles", handles},
          {"screen", Screen()},
          {"settings",
           {{"fill", settings.fillRate},
            {"delay", settings.loadDelaySeconds},
            {"fail", engine::sdk::FailureName(settings.failure)},
            {"interstitialSeconds", settings.interstitialSeconds},
            {"videoSeconds", settings.videoSeconds},
            {"skipAfterSeconds", settings.skipAfterSeconds}}}}},
        {"videoSdk",
         {{"initialized", video.initialized},
          {"gameId", video.gameId},
          {"testMode", video.testMode},
          {"ready", video.ready},
          {"showing", video.showing}}},
        {"wrapper",
         {{"isInitGoogleAdmob", GoogleAdsManager2::isInitGoogleAdmob},
          {"isbannerLoaded", GoogleAds2::isbannerLoaded},
          {"isbannerOnShow", GoogleAds2::isbannerOnShow},
          {"isShowOnLoaded", GoogleAds2::isShowOnLoaded},
          {"isInterstitialLoaded", GoogleAds2::isInterstitialLoaded},
          {"isReloadBanner", GoogleAds2::isReloadBanner},
          {"isReloadIntertitial", GoogleAds2::isReloadIntertitial},
          {"isInited", GoogleAds2::isInited}}},
        {"AdManager", adManager},
        {"TQ_AdManager2", tq},
        {"unitPair", unitPair},
        {"timeSuspended", engine::Time::suspended()},
        {"calls", engine::sdk::AdNetwork::Calls()},
    };
}

// Keys repeat the member names letter for letter, "delay_interstital_time" included, so scripts
// must use that spelling. The values are those the holder has now. With no holder the whole block
// is null, which differs from a holder whose fields are zero or empty.
json RemoteDump() {
    const brickvolley::RemoteSettingsHandler* holder = brickvolley::RemoteSettingsHandler::remoteSettingsHandler.get();
    if (holder == nullptr) return nullptr;
    return {
        {"inters_ads_before_ratio", holder->inters_ads_before_ratio},
        {"inters_ads_after_ratio", holder->inters_ads_after_ratio},
        {"display_home_ads", holder->display_home_ads},
        {"display_banner_ads", holder->display_banner_ads},
        {"display_interstitial_ads", holder->display_interstitial_ads},
        {"display_video_ads", holder->display_video_ads},
        {"admob_banner_id", holder->admob_banner_id},
        {"admob_interstitial_id", holder->admob_interstitial_id},
        {"fan_banner_id", holder->fan_banner_id},
        {"fan_interstitial_id", holder->fan_interstitial_id},
        {"delay_interstital_time", holder->delay_interstital_time},
        {"admob_banner_ratio", holder->admob_banner_ratio},
        {"fan_banner_ratio", holder->fan_banner_ratio},
        {"admob_interstitial_ratio", holder->admob_interstitial_ratio},
        {"fan_interstitial_ratio", holder->fan_interstitial_ratio},
        {"ball_bonus", holder->ball_bonus},
        {"admob_ratio", holder->admob_ratio},
        {"richadx_ratio", holder->richadx_ratio},
        {"richadx_banner_id", holder->richadx_banner_id},
        {"richadx_interstitial_id", holder->richadx_interstitial_id},
        {"delay_after_reward_time", holder->delay_after_reward_time},
    };
}

}  // namespace app

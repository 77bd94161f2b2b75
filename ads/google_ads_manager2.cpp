/*
 * Sets up one GoogleAds2 with a pair of ad units drawn by weight and passes the banner,
 * interstitial and video calls on to it. InitAdmob has to come first, as the forwarding calls go
 * through Wrapper, which throws while there is no wrapper object. The units are copied once, so
 * later remote values do not change them during the run.
 */
#include "ads/google_ads_manager2.h"

#include <stdexcept>

#include "ads/remote_settings_handler.h"
#include "engine/core/random.h"

namespace brickvolley {

void GoogleAdsManager2::InitAdmob() {
    if (isInitGoogleAdmob) return;
    isInitGoogleAdmob = true;
    googleAds = std::make_unique<GoogleAds2>();

    const RemoteSettingsHandler* remote = RemoteSettingsHandler::remoteSettingsHandler.get();
    // Building a holder only fills its fields; registration happens in Awake, so this local one
    // does not replace the holder in use.
    const RemoteSettingsHandler defaults;
    const RemoteSettingsHandler& values = remote != nullptr ? *remote : defaults;
    // One draw for the whole run; the pair is never mixed. The remote weights' sum must not wrap.
    const std::int64_t draw =
        engine::Random::Range64(0, static_cast<std::int64_t>(values.admob_ratio) + values.richadx_ratio);
    // With weights of 50 and 50 a draw of 49 takes admob and 50 takes richadx; with an admob
    // weight of 0 a draw from 0 upwards cannot fall below it, so richadx is taken.
    if (draw < values.admob_ratio) {
        googleAds->BannerId(values.admob_banner_id);
        googleAds->InterstitialId(values.admob_interstitial_id);
        pickedSource = "admob";
    } else {
        googleAds->BannerId(values.richadx_banner_id);
        googleAds->InterstitialId(values.richadx_interstitial_id);
        pickedSource = "richadx";
    }
    googleAds->OnInterstitialClosed.Add([this] { Interstitial_OnAdClosed(); });
    googleAds->OnInterstitialOpening.Add([this] { Googleads_OnInterstitialOpening(); });
}

GoogleAds2& GoogleAdsManager2::Wrapper() {
    if (!googleAds) throw std::logic_error("GoogleAdsManager2: the ad wrapper is not initialised");
    return *googleAds;
}

void GoogleAdsManager2::RequestBanner() { Wrapper().RequestBanner(BannerPosition); }
void GoogleAdsManager2::ShowBanner() { Wrapper().ShowBanner(); }
void GoogleAdsManager2::HideBanner() { Wrapper().HideBanner(); }
void GoogleAdsManager2::DestroyBanner() { Wrapper().DestroyBanner(); }
void GoogleAdsManager2::RequestInterstitial() { Wrapper().RequestInterstitial(); }
void GoogleAdsManager2::ShowInterstitial() { Wrapper().ShowInterstitial(); }
void GoogleAdsManager2::RequestVideoReward() { Wrapper().RequestRewardBasedVideo(); }
void GoogleAdsManager2::ShowVideoReward() { Wrapper().ShowVideo(); }
bool GoogleAdsManager2::IsVideoRewardLoaded() { return Wrapper().isVideoLoaded; }
bool GoogleAdsManager2::IsNativeAdsLoaded() { return Wrapper().isNativeAdLoaded; }
// Nothing to forward, yet the Wrapper call keeps the rule that a call before InitAdmob throws.
void GoogleAdsManager2::RequestNativeAds() { Wrapper(); }
void GoogleAdsManager2::ShowNativeAds() { Wrapper(); }

void GoogleAdsManager2::VideoRewardCompleted(const std::string&, float) {}
void GoogleAdsManager2::Interstitial_OnAdClosed() {}
void GoogleAdsManager2::Interstitial_OnAdOpening() {}
void GoogleAdsManager2::Googleads_OnInterstitialOpening() {}
void GoogleAdsManager2::Googleads_VideoFailedToLoad() {}

}  // namespace brickvolley

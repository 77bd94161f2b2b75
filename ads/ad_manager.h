// Ad scheduling. The banner and interstitial requests are logged until the ad
// networks are wired in.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace brickvolley {

class AdManager : public engine::Component {
public:
    static inline engine::Handle<AdManager> instance;

    void Awake() override;
    void OnDestroy() override;

    void ShowBanner();
    void HideBanner();
    void ShowInterstitial();
    /// True when the device reaches a network (nothing is sent).
    bool isInternetAvailable() const;

    int bannerRequests = 0;
    int interstitialRequests = 0;
};

}  // namespace brickvolley

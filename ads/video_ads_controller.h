// The second video-ad network's controller. Until that network is wired in,
// it never has a video ready and logs what it is asked for.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/log.h"

namespace brickvolley {

class VideoAdsController : public engine::Component {
public:
    /// The controller of this scene; the last one created wins.
    static inline engine::Handle<VideoAdsController> videoAdsController;

    /// The second network's readiness test for its default placement.
    static bool IsReady() { return false; }

    void Awake() override { videoAdsController = this; }
    void OnDestroy() override {
        if (videoAdsController.get() == this) videoAdsController = nullptr;
    }

    /// Shows a video of the placement `zone` (empty: the default one) when one is ready.
    void ShowAd(const std::string& zone) {
        ++showRequests;
        engine::log::Info("VideoAdsController.ShowAd(\"" + zone + "\"): no video ready");
    }

    int showRequests = 0;
};

}  // namespace brickvolley

/*
 * Fetches the feed once per run and turns it into running picture downloads. Start launches
 * LoadFeed, which waits for the request and passes its result to ReceiveFeed; a parsed feed is
 * stored in adsinfo, and LoadSpriteLater then calls LoadSprite. Opening the panel depends on
 * isLoaded, which is set without waiting for any picture.
 */
#include "services/more_app_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/os/analytics.h"
#include "engine/os/web_request.h"
#include "services/parse.h"

namespace brickvolley {

void MoreAppController::Awake() {
    if (instance && instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
    registered_ = true;
    engine::DontDestroyOnLoad(gameObject());
}

void MoreAppController::Start() {
    // A duplicate that Awake turned away never set registered_, so it posts no second request.
    if (registered_) StartRoutine(LoadFeed());
}

void MoreAppController::OnDestroy() {
    // A duplicate being destroyed must not clear the handle or the open flag of the registered
    // controller.
    if (instance.get() == this) {
        instance = nullptr;
        isShowing = false;
    }
}

void MoreAppController::ShowSmartMoreApp() {
    if (!isLoaded) return;
    if (SmartMoreApp != nullptr) SmartMoreApp->SetActive(true);
    isShowing = true;
    engine::Analytics::CustomEvent("show_more_app");
}

void MoreAppController::HideSmartMoreApp() {
    isShowing = false;
    if (SmartMoreApp != nullptr) SmartMoreApp->SetActive(false);
    engine::Analytics::CustomEvent("close_more_app");
}

void MoreAppController::ReceiveFeed(const std::string& error, const std::string& text) {
    if (!error.empty()) {
        engine::log::Warn("Load moreapp failed");
        engine::log::Warn("more app: " + Url + ": " + error);
        isLoaded = false;
        return;
    }
    try {
        // The assignment happens only after GetAdsInfo returns, so a rejected feed leaves adsinfo
        // untouched.
        adsinfo = MoreApp::Parse(text).GetAdsInfo();
    } catch (const MoreApp::FeedRejected& rejected) {
        // The whole feed goes: no panel this run.
        engine::log::Warn(std::string("more app: feed rejected: ") + rejected.what());
        isLoaded = false;
        return;
    }
    StartRoutine(LoadSpriteLater());
    isLoaded = true;
}

engine::Routine MoreAppController::LoadFeed() {
    engine::WebRequestOptions options;
    options.timeoutSeconds = requestTimeoutSeconds;
    options.maxBytes = kMaxFeedBytes;
    const auto request = engine::WebRequest::PostForm(Url, {{"appId", AppID}}, options);
    // A named awaiter: g++ 12 destroys a temporary of a co_await expression twice when the routine is
    // stopped while waiting, and this one holds the request (see WaitUntil).
    auto answered = engine::WaitUntil([request] { return request->isDone(); });
    co_await answered;
    ReceiveFeed(request->error(), request->text());
}

engine::Routine MoreAppController::LoadSpriteLater() {
    co_await engine::WaitSeconds(0.5f);
    LoadSprite();
}

void MoreAppController::LoadSprite() {
    if (!adsinfo) return;
    MoreApp::PruneCache();
    // The routines work on the entries inside adsinfo, so neither it nor small_ad may be replaced
    // or resized while they run.
    MoreApp::AdsInfo& info = *adsinfo;
    // Shared by all the routines started here: two pictures of 2048 by 2048 pixels use it up.
    const auto budget = std::make_shared<MoreApp::FeedPixelBudget>(kMaxFeedPixels);
    if (info.smart_more_app.big_ad) StartRoutine(info.smart_more_app.big_ad->LoadSprite(budget));
    auto& small = info.smart_more_app.small_ad;
    for (std::size_t index = 0; index < small.size() && index < kSmallTiles; ++index) {
        StartRoutine(small[index].LoadSprite(budget));
    }
    if (info.more_app) StartRoutine(info.more_app->LoadSprite(budget));
}

}  // namespace brickvolley

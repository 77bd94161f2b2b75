/*
 * Fills a promotion tile by polling: each Update looks the entry up again until the feed and its
 * picture have both arrived. SetInfo then fills the tile, the next Update hides the loading
 * indicator, and later ones return at once.
 */
#include "services/ads_item.h"

#include "engine/core/game_object.h"
#include "engine/os/analytics.h"
#include "engine/ui/image.h"
#include "services/more_app_controller.h"
#include "engine/os/link_opener.h"

namespace brickvolley {

void AdsItem::Update() {
    if (isdone) return;
    if (isLoaded) {
        if (Loading != nullptr) Loading->SetActive(false);
        isdone = true;
        return;
    }
    if (const MoreApp::AdsItemType2* entry = CheckIndex()) SetInfo(*entry);
}

// Small ads count from 1 here: index 2 needs at least two entries and takes small_ad[1]. A missing
// entry, a missing picture or an unknown index gives null, so Update tries again. The pointer
// leads into the controller's feed and is not kept.
const MoreApp::AdsItemType2* AdsItem::CheckIndex() const {
    const MoreAppController* controller = MoreAppController::instance.get();
    if (controller == nullptr || !controller->adsinfo) return nullptr;
    const MoreApp::AdsInfo& info = *controller->adsinfo;
    const MoreApp::AdsItemType2* entry = nullptr;
    if (imageindex == 0 && info.smart_more_app.big_ad) {
        entry = &*info.smart_more_app.big_ad;
    } else if ((imageindex == 1 || imageindex == 2) &&
               info.smart_more_app.small_ad.size() >= static_cast<std::size_t>(imageindex)) {
        entry = &info.smart_more_app.small_ad[static_cast<std::size_t>(imageindex - 1)];
    } else if (imageindex == 3 && info.more_app) {
        entry = &*info.more_app;
    }
    return entry != nullptr && entry->sprite ? entry : nullptr;
}

void AdsItem::SetInfo(const MoreApp::AdsItemType2& entry) {
    isLoaded = true;
    if (AppImage != nullptr) {
        AppImage->sprite.texture = entry.sprite;
        AppImage->color = engine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    }
    AppStoreUrl = entry.storeUrl;
    if (download != nullptr) download->gameObject().SetActive(true);
}

// The address stays empty until SetInfo runs, so earlier taps do nothing. The event goes out
// twice, plain and with the link.
void AdsItem::ImageClick() {
    if (AppStoreUrl.empty()) return;
    engine::LinkOpener::Open(AppStoreUrl);
    engine::Analytics::CustomEvent("click_more_app");
    engine::Analytics::CustomEvent("click_more_app", {{"app_link", AppStoreUrl}});
}

}  // namespace brickvolley

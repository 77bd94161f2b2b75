#include "services/ads_info.h"

#include "engine/core/log.h"

namespace brickvolley::MoreApp {

engine::Routine AdsItemType1::LoadSprite() {
    if (imageUrl.empty()) co_return;  // nothing to show: the tile stays loading
    // Picture downloads come with the engine's web requests.
    engine::log::Warn("more app: no web requests to download " + imageUrl);
    co_return;
}

}  // namespace brickvolley::MoreApp

// One tile of the cross-promotion panel. It waits for its feed entry's
// picture, then shows it with the download badge; tapping a filled tile opens
// the entry's store page.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "services/ads_info.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace brickvolley {

class AdsItem : public engine::Component {
public:
    /// Loading indicator, hidden once the tile is filled.
    engine::GameObject* Loading = nullptr;
    /// A badge shown once the tile is filled.
    engine::Image* download = nullptr;
    /// Shows the entry's picture.
    engine::Image* AppImage = nullptr;
    /// The entry's store address, set when filled.
    std::string AppStoreUrl;
    /// Not filled by the code.
    engine::Text* AppTitle = nullptr;
    engine::Text* AppDescription = nullptr;
    /// 0 big_ad, 1 and 2 the small ads, 3 more_app.
    std::int32_t imageindex = 0;
    bool isLoaded = false;
    bool isdone = false;

    void Update() override;
    /// Bound to the tile's button.
    void ImageClick();

private:
    /// The entry this tile shows, when the feed has it with a picture.
    const MoreApp::AdsItemType2* CheckIndex() const;
    void SetInfo(const MoreApp::AdsItemType2& entry);
};

}  // namespace brickvolley

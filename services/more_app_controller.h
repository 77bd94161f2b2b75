// The cross-promotion panel's controller, one for the whole run. At start it
// posts this app's identifier to the feed service, parses the answer into an
// AdsInfo record and, half a second later, downloads each promoted app's
// picture; the tiles (AdsItem) fill themselves as their pictures arrive.
// A failed or malformed feed leaves the panel closed for the rest of the run.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "services/ads_info.h"

namespace engine {
class GameObject;
}

namespace brickvolley {

class AdsItem;

class MoreAppController : public engine::Component {
public:
    /// The feed address of a build that has none: it simply fails to load.
    static constexpr const char* kPlaceholderUrl =
        "..........................................................................";
    /// Largest feed text taken; a longer answer is an error.
    static constexpr std::size_t kMaxFeedBytes = 256 * 1024;
    /// Largest picture taken.
    static constexpr std::size_t kMaxPictureBytes = 4 * 1024 * 1024;
    /// Largest side and pixel count of one tile's picture, every frame counted, and of a feed's pictures
    /// together: a tile is a few hundred pixels across.
    static constexpr int kMaxPictureSide = 2048;
    static constexpr std::int64_t kMaxPicturePixels = 2048LL * 2048;
    static constexpr std::int64_t kMaxFeedPixels = 2 * kMaxPicturePixels;
    /// Small tiles the panel has (indices 1 and 2): entries of "small_ad" past them never show, so their
    /// pictures are not fetched.
    static constexpr std::size_t kSmallTiles = 2;

    /// The registered controller.
    static inline engine::Handle<MoreAppController> instance;
    /// The panel is open.
    static inline bool isShowing = false;
    /// The feed service's address (the command line's --feed).
    static inline std::string Url = kPlaceholderUrl;
    /// Seconds the feed request or a picture download may take before it counts as failed.
    static inline float requestTimeoutSeconds = 15.0f;
    /// Where downloaded pictures are kept between runs; none downloads every time.
    static inline std::optional<std::filesystem::path> pictureCache;

    /// The panel.
    engine::GameObject* SmartMoreApp = nullptr;
    /// This app's identifier at the feed service.
    std::string AppID;
    /// The current feed, once one has been parsed.
    std::optional<MoreApp::AdsInfo> adsinfo;
    /// The tiles (wired in the scene; the code does not use them).
    std::vector<AdsItem*> adsItems;
    /// A feed has been received and parsed.
    bool isLoaded = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    /// Opens the panel when a feed is loaded.
    void ShowSmartMoreApp();
    /// Closes the panel.
    void HideSmartMoreApp();
    /// Starts the downloads of the pictures a tile can show, side by side, under one feed budget.
    void LoadSprite();

    /// What the feed request answered (its error text, empty when it worked, and the body): parses the feed
    /// and schedules the pictures, or logs why there is no panel.
    void ReceiveFeed(const std::string& error, const std::string& text);

private:
    engine::Routine LoadFeed();
    engine::Routine LoadSpriteLater();
    bool registered_ = false;
};

}  // namespace brickvolley

// What the ad SDK stand-ins put on screen: a banner strip of the standard
// banner size, and full-screen ads (an interstitial, or a video with its
// countdown) drawn as an overlay over the game. While a full-screen ad covers
// the game, game time stands still and the app has lost the focus, as an app
// covered by an ad on a phone; when it closes, time runs again and the focus
// comes back. In the window the player closes the ad with its close button
// (and may skip a video once its skip button shows, for no reward); headless,
// it closes by itself at the end of its time.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine::sdk {

enum class AdPosition { Top, Bottom };

/// A banner's size in density-independent pixels.
struct AdSize {
    int width = 320;
    int height = 50;
    /// The standard banner.
    static constexpr AdSize Banner() { return {320, 50}; }
};

/// The 720-pixel-wide frame stands for a phone 360 dp wide.
inline constexpr float kCanvasPixelsPerDp = 2.0f;
/// Height in canvas pixels that a banner of this size takes at the edge of the frame.
constexpr float BannerHeightInCanvas(AdSize size = AdSize::Banner()) {
    return static_cast<float>(size.height) * kCanvasPixelsPerDp;
}

class AdScreen {
public:
    AdScreen() = delete;

    enum class Kind { Interstitial, Video };

    struct FullScreenAd {
        Kind kind = Kind::Interstitial;
        /// Named on the card: the ad unit or the placement.
        std::string unit;
        bool testMode = false;
        /// Interstitial: seconds until it may be closed. Video: its length.
        float seconds = 5.0f;
        /// Video: the skip button shows after this many seconds; negative, or at the end or later: never.
        float skipAfterSeconds = -1.0f;
        std::function<void()> onOpened;
        /// The player tapped the ad itself (a vendor ad would open the advertiser's page).
        std::function<void()> onClicked;
        /// A video ran to its end (called before it closes).
        std::function<void()> onCompleted;
        /// The ad has gone; `completed` tells whether a video ran to its end.
        std::function<void(bool completed)> onClosed;
    };

    /// Shows a full-screen ad from the start of the next frame; false when one already covers the screen.
    static bool Open(FullScreenAd ad);
    /// A full-screen ad covers the game (or is about to).
    static bool covered();

    struct Status {
        Kind kind;
        std::string unit;
        float elapsed;
        float seconds;
        bool completed;
        bool closable;
        bool skippable;
    };
    /// The full-screen ad on screen, if any.
    static std::optional<Status> status();

    /// The close button: closes the ad when it may be closed; false otherwise.
    static bool Close();
    /// The skip button of a video: closes it before its end, for no reward; false when it cannot be skipped now.
    static bool Skip();
    /// Runs the ad on screen (or about to be) to its end at once and closes it (tests and scripts); false when none is.
    static bool Finish();
    /// While the focus comes back from a full-screen ad, which kind it was; empty at any other time.
    static std::optional<Kind> returningFrom();

    struct Banner {
        std::string unit;
        AdSize size = AdSize::Banner();
        AdPosition position = AdPosition::Bottom;
        /// The player tapped the banner.
        std::function<void()> onTap;
    };
    /// Puts banner `id` on screen (again); its strip appears at the start of the next frame.
    static void ShowBanner(int id, Banner banner);
    static void HideBanner(int id);
    /// Banners on screen now, by id.
    static std::vector<int> shownBanners();

    /// Takes everything off the screen and forgets it (a new run).
    static void Reset();
};

}  // namespace engine::sdk

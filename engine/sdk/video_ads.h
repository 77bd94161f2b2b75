// Stand-in for a vendor's second video-ad SDK, keeping its shape: initialise
// with a game identifier (and a test-mode flag), ask whether a placement is
// ready, show a placement with options carrying a result callback, ask
// whether an ad is showing. After initialising, the SDK fills its default
// placement by itself after the simulated network delay of AdNetwork, and
// again after every show; results reach the callback on the main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine::sdk {

class VideoAds {
public:
    VideoAds() = delete;

    enum class ShowResult { Failed, Skipped, Finished };
    struct ShowOptions {
        std::function<void(ShowResult)> resultCallback;
    };
    /// The placement used when a show names none.
    static constexpr const char* kDefaultPlacement = "rewardedVideo";

    /// Starts the SDK; a second call changes nothing.
    static void Initialize(const std::string& gameId, bool testMode);
    static bool isInitialized();
    static const std::string& gameId();
    static bool testMode();

    /// Whether the default placement (no name, or an empty one) or the named one has a video ready.
    static bool IsReady(const std::optional<std::string>& placementId = std::nullopt);
    /// Shows the placement (no name: the default one). Not ready, or a show failure: the callback gets Failed.
    static void Show(const std::optional<std::string>& placementId = std::nullopt, ShowOptions options = {});
    static bool isShowing();

    static const char* ResultName(ShowResult result);

    struct Status {
        bool initialized;
        std::string gameId;
        bool testMode;
        bool ready;
        bool showing;
    };
    /// The SDK's state as it stands (for dumps; not counted as a call).
    static Status status();
    /// Back to an SDK that was never initialised (a new run).
    static void Reset();
};

}  // namespace engine::sdk

// Stand-in for a vendor's banner, interstitial and rewarded-video ad SDK,
// keeping its shape: handles created for an ad unit, an empty ad request
// passed to every load, is-loaded queries, show, hide and destroy, and events
// delivered on the main thread. Loads answer after the simulated network
// delay of AdNetwork; full-screen ads and banners go on screen through
// AdScreen. Handles must be owned by a std::shared_ptr (make them with
// std::make_shared). Operations throw AdError where a vendor SDK would raise
// an error (a show failure set by the ad settings, a destroyed handle).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/sdk/ad_screen.h"

namespace engine::sdk {

/// An ad request; built with no options.
struct AdRequest {};

/// What a rewarded video pays, as the ad unit is set up at the network.
struct Reward {
    std::string type;
    double amount = 0.0;
};

class AdError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class MobileAds {
public:
    MobileAds() = delete;
    /// Starts the SDK for an application identifier; loads made before it work too.
    static void Initialize(const std::string& applicationId);
    static const std::string& applicationId();
};

/// What every handle of this SDK has: a number, a unit and a state.
class AdHandle {
public:
    enum class State { Created, Loading, Loaded, Failed, Showing, Closed, Destroyed };

    virtual ~AdHandle();
    AdHandle(const AdHandle&) = delete;
    AdHandle& operator=(const AdHandle&) = delete;

    int id() const { return id_; }
    const std::string& unitId() const { return unitId_; }
    /// "banner", "interstitial" or "rewarded".
    const std::string& kind() const { return kind_; }
    State state() const { return state_; }

    /// Every handle alive now, oldest first.
    static std::vector<const AdHandle*> Live();

protected:
    AdHandle(std::string kind, std::string unitId);
    void Record(const std::string& operation) const;
    /// Starts a load whose answer comes after the network delay; `answer` gets the failure message or "".
    void StartLoad(std::weak_ptr<AdHandle> self, std::function<void(AdHandle&, const std::string& failure)> answer);

    std::string kind_;
    std::string unitId_;
    State state_ = State::Created;

private:
    int id_;
};

class BannerView : public AdHandle, public std::enable_shared_from_this<BannerView> {
public:
    BannerView(const std::string& unitId, AdSize size, AdPosition position);
    ~BannerView() override;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void Destroy();
    /// On screen now: loaded, shown and not destroyed.
    bool onScreen() const;
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }

    Event<> OnAdLoaded;
    Event<const std::string&> OnAdFailedToLoad;
    /// The player tapped the banner.
    Event<> OnAdOpening;

private:
    void Place();
    AdSize size_;
    AdPosition position_;
    // A vendor banner appears as soon as it has loaded unless it was hidden.
    bool visible_ = true;
};

class InterstitialAd : public AdHandle, public std::enable_shared_from_this<InterstitialAd> {
public:
    explicit InterstitialAd(const std::string& unitId);

    void LoadAd(const AdRequest& request);
    bool IsLoaded();
    void Show();
    /// Frees the handle; an ad already on screen stays until the player closes it, but reports nothing more.
    void Destroy();

    Event<> OnAdLoaded;
    Event<const std::string&> OnAdFailedToLoad;
    Event<> OnAdOpening;
    Event<> OnAdClosed;
};

/// The process-wide rewarded-video object.
class RewardBasedVideoAd : public AdHandle, public std::enable_shared_from_this<RewardBasedVideoAd> {
public:
    static std::shared_ptr<RewardBasedVideoAd> Instance();

    void LoadAd(const AdRequest& request, const std::string& unitId);
    bool IsLoaded();
    void Show();

    Event<> OnAdLoaded;
    Event<const std::string&> OnAdFailedToLoad;
    Event<> OnAdOpening;
    Event<> OnAdStarted;
    Event<const Reward&> OnAdRewarded;
    Event<> OnAdClosed;
    Event<> OnAdLeavingApplication;

    /// Drops the process-wide object (a new run).
    static void ResetInstance();

    RewardBasedVideoAd();
};

}  // namespace engine::sdk

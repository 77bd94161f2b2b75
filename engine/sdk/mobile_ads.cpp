/*
 * Keeps a process-wide list of ad handles and carries each one from load through show to close. A
 * load waits for the simulated network delay, then settles the handle's state and raises its
 * loaded or failed event. Showing hands AdScreen a description with callbacks, and those callbacks
 * turn what happens on screen back into events through Deliver, one frame later. Delayed work
 * holds handles weakly and looks at their state when it runs, so it depends on handles being owned
 * by a shared_ptr. The simulated failures and delays come from AdNetwork's settings, where the
 * operations are recorded too.
 */
#include "engine/sdk/mobile_ads.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/sdk/ad_network.h"

namespace engine::sdk {
namespace {

// The pointers in live are not owned: each handle adds itself when constructed and takes itself
// out when destroyed. Members are destroyed in reverse order, so rewarded goes while the list its
// destructor edits still exists.
struct SdkState {
    std::string applicationId;
    std::vector<AdHandle*> live;
    int lastId = 0;
    std::shared_ptr<RewardBasedVideoAd> rewarded;
};

SdkState& Sdk() {
    static SdkState state;
    return state;
}

const char* kRewardType = "reward";
constexpr double kRewardAmount = 1.0;

// An event of a handle, raised at the start of the next frame if the handle is still there and not destroyed.
template <typename T, typename Raise>
void Deliver(const std::weak_ptr<T>& weak, Raise raise) {
    // The lambda keeps only the weak pointer, so a waiting event does not prolong the handle's
    // life. The state is checked when the event runs, which means a Destroy between posting and
    // delivery still silences it.
    MainThread::Post([weak, raise] {
        if (auto handle = weak.lock(); handle && handle->state() != AdHandle::State::Destroyed) raise(*handle);
    });
}

// Show calls this before it opens the screen or changes the state, so after the throw the ad is
// still Loaded and can be shown again.
void ThrowIfShowFails(const std::string& what) {
    if (AdNetwork::settings().failure == AdNetworkSettings::Failure::Show) {
        throw AdError("the ad network could not show the " + what + " (show failures are set)");
    }
}

}  // namespace

// ---- MobileAds --------------------------------------------------------------------

void MobileAds::Initialize(const std::string& applicationId) {
    Sdk().applicationId = applicationId;
    AdNetwork::RecordCall("sdk:initialize", applicationId);
}

const std::string& MobileAds::applicationId() { return Sdk().applicationId; }

// ---- AdHandle -----------------------------------------------------------------------

AdHandle::AdHandle(std::string kind, std::string unitId)
    : kind_(std::move(kind)), unitId_(std::move(unitId)), id_(++Sdk().lastId) {
    Sdk().live.push_back(this);
}

// Erases by address, so Live never returns a handle that is gone.
AdHandle::~AdHandle() { std::erase(Sdk().live, this); }

// The list is a copy but its pointers are borrowed; they are good only while their handles live.
std::vector<const AdHandle*> AdHandle::Live() { return {Sdk().live.begin(), Sdk().live.end()}; }

// A load of banner number 3 is recorded as "banner:load" with "#3 " and the unit as its detail.
void AdHandle::Record(const std::string& operation) const {
    AdNetwork::RecordCall(kind_ + ":" + operation, "#" + std::to_string(id_) + " " + unitId_);
}

// Each LoadAd decides beforehand whether its state permits a load; this sets Loading without
// checking.
void AdHandle::StartLoad(std::weak_ptr<AdHandle> self,
                         std::function<void(AdHandle&, const std::string& failure)> answer) {
    state_ = State::Loading;
    // The delay is read now but the failure setting only when the answer comes, so a setting
    // changed during the wait still decides this load.
    MainThread::PostAfterRealSeconds(AdNetwork::settings().loadDelaySeconds, [self, answer] {
        auto handle = self.lock();
        if (!handle || handle->state_ != State::Loading) return;  // destroyed meanwhile
        std::string failure;
        // A forced failure skips DrawFill, so it takes no draw from the fill sequence.
        if (AdNetwork::settings().failure == AdNetworkSettings::Failure::Load) {
            failure = "Network error (load failures are set)";
        } else if (!AdNetwork::DrawFill()) {
            failure = "No fill";
        }
        // The state must be final before answer runs: the banner's answer calls Place, which shows
        // nothing unless the state is Loaded, and event handlers may query it.
        handle->state_ = failure.empty() ? State::Loaded : State::Failed;
        log::Info("ad sdk: " + handle->kind_ + " #" + std::to_string(handle->id_) +
                  (failure.empty() ? " loaded" : " failed to load: " + failure));
        answer(*handle, failure);
    });
}

// ---- BannerView -----------------------------------------------------------------------

BannerView::BannerView(const std::string& unitId, AdSize size, AdPosition position)
    : AdHandle("banner", unitId), size_(size), position_(position) {
    Record("create");
}

// The screen keeps banners by number and would go on showing this one without its handle.
BannerView::~BannerView() { AdScreen::HideBanner(id()); }

void BannerView::LoadAd(const AdRequest&) {
    Record("load");
    if (state_ == State::Destroyed) throw AdError("banner #" + std::to_string(id()) + " was destroyed");
    if (state_ == State::Loading) return;
    // The cast in the answer holds because StartLoad hands back the very object whose weak pointer
    // it was given.
    StartLoad(weak_from_this(), [](AdHandle& handle, const std::string& failure) {
        auto& banner = static_cast<BannerView&>(handle);
        if (failure.empty()) {
            // Placed before the event is raised, so a handler that calls Hide takes down a banner
            // already there instead of being overruled afterwards.
            banner.Place();
            banner.OnAdLoaded.Raise();
        } else {
            banner.OnAdFailedToLoad.Raise(failure);
        }
    });
}

// Before the load completes this only notes the wish; Place keeps the banner off until the state
// is Loaded, and the load's answer then puts it up.
void BannerView::Show() {
    Record("show");
    if (state_ == State::Destroyed) throw AdError("banner #" + std::to_string(id()) + " was destroyed");
    visible_ = true;
    Place();
}

void BannerView::Hide() {
    Record("hide");
    visible_ = false;
    Place();
}

void BannerView::Destroy() {
    Record("destroy");
    // Set before Place, which then takes the banner down. A load still under way finds the state
    // no longer Loading and drops its answer.
    state_ = State::Destroyed;
    visible_ = false;
    Place();
    OnAdLoaded.Clear();
    OnAdFailedToLoad.Clear();
    OnAdOpening.Clear();
}

bool BannerView::onScreen() const { return visible_ && state_ == State::Loaded; }

// Derives the screen from visible_ and state_ each time, so callers change those first and then
// call this, whatever was shown before.
void BannerView::Place() {
    if (!onScreen()) {
        AdScreen::HideBanner(id());
        return;
    }
    AdScreen::Banner banner;
    banner.unit = unitId();
    banner.size = size_;
    banner.position = position_;
    std::weak_ptr<BannerView> weak = weak_from_this();
    // The screen holds this callback, so it captures a weak pointer. The tap is recorded at once,
    // while the event waits for the next frame.
    banner.onTap = [weak] {
        if (auto self = weak.lock()) {
            self->Record("opening");
            Deliver(weak, [](BannerView& view) { view.OnAdOpening.Raise(); });
        }
    };
    AdScreen::ShowBanner(id(), std::move(banner));
}

// ---- InterstitialAd ---------------------------------------------------------------------

InterstitialAd::InterstitialAd(const std::string& unitId) : AdHandle("interstitial", unitId) { Record("create"); }

void InterstitialAd::LoadAd(const AdRequest&) {
    Record("load");
    if (state_ == State::Destroyed) throw AdError("interstitial #" + std::to_string(id()) + " was destroyed");
    // An interstitial is loaded once and shown once.
    if (state_ != State::Created && state_ != State::Failed) return;
    // Only a new or failed handle gets here, so a failed load can be retried on the same handle
    // but a closed ad needs a new one.
    StartLoad(weak_from_this(), [](AdHandle& handle, const std::string& failure) {
        auto& ad = static_cast<InterstitialAd&>(handle);
        if (failure.empty()) {
            ad.OnAdLoaded.Raise();
        } else {
            ad.OnAdFailedToLoad.Raise(failure);
        }
    });
}

bool InterstitialAd::IsLoaded() {
    Record("isLoaded");
    return state_ == State::Loaded;
}

void InterstitialAd::Show() {
    Record("show");
    if (state_ == State::Destroyed) throw AdError("interstitial #" + std::to_string(id()) + " was destroyed");
    if (state_ != State::Loaded) {
        log::Info("ad sdk: interstitial #" + std::to_string(id()) + " is not loaded; nothing shown");
        return;
    }
    ThrowIfShowFails("interstitial");
    std::weak_ptr<InterstitialAd> weak = weak_from_this();
    AdScreen::FullScreenAd ad;
    ad.kind = AdScreen::Kind::Interstitial;
    ad.unit = unitId();
    ad.seconds = AdNetwork::settings().interstitialSeconds;
    ad.onOpened = [weak] { Deliver(weak, [](InterstitialAd& self) { self.OnAdOpening.Raise(); }); };
    // The state changes at once and the event follows a frame later, so a handler of OnAdClosed
    // already sees Closed. The test for Showing keeps a handle destroyed while on screen from
    // turning back into Closed.
    ad.onClosed = [weak](bool) {
        if (auto self = weak.lock(); self && self->state_ == State::Showing) self->state_ = State::Closed;
        Deliver(weak, [](InterstitialAd& self) { self.OnAdClosed.Raise(); });
    };
    // Open refuses while another ad is up. The state is changed only after it accepts, so a
    // refused ad stays Loaded.
    if (!AdScreen::Open(std::move(ad))) throw AdError("another ad is on screen");
    state_ = State::Showing;
}

void InterstitialAd::Destroy() {
    Record("destroy");
    state_ = State::Destroyed;
    OnAdLoaded.Clear();
    OnAdFailedToLoad.Clear();
    OnAdOpening.Clear();
    OnAdClosed.Clear();
}

// ---- RewardBasedVideoAd ------------------------------------------------------------------

RewardBasedVideoAd::RewardBasedVideoAd() : AdHandle("rewarded", "") {}

// Made on first use, and through make_shared because loads and shows rely on weak_from_this.
std::shared_ptr<RewardBasedVideoAd> RewardBasedVideoAd::Instance() {
    auto& instance = Sdk().rewarded;
    if (!instance) instance = std::make_shared<RewardBasedVideoAd>();
    return instance;
}

// Drops only the SDK's own reference. A caller still holding the old object keeps it alive, while
// the next Instance call makes a new one with a new number.
void RewardBasedVideoAd::ResetInstance() { Sdk().rewarded.reset(); }

void RewardBasedVideoAd::LoadAd(const AdRequest&, const std::string& unitId) {
    // Set before Record, so the recorded call names the unit asked for.
    unitId_ = unitId;
    Record("load");
    // Created, Failed and Closed go on to load: unlike an interstitial, this one object is loaded
    // again after each showing.
    if (state_ == State::Loading || state_ == State::Loaded || state_ == State::Showing) return;
    StartLoad(weak_from_this(), [](AdHandle& handle, const std::string& failure) {
        auto& video = static_cast<RewardBasedVideoAd&>(handle);
        if (failure.empty()) {
            video.OnAdLoaded.Raise();
        } else {
            video.OnAdFailedToLoad.Raise(failure);
        }
    });
}

bool RewardBasedVideoAd::IsLoaded() {
    Record("isLoaded");
    return state_ == State::Loaded;
}

void RewardBasedVideoAd::Show() {
    Record("show");
    if (state_ != State::Loaded) {
        log::Info("ad sdk: rewarded video is not loaded; nothing shown");
        return;
    }
    ThrowIfShowFails("rewarded video");
    std::weak_ptr<RewardBasedVideoAd> weak = weak_from_this();
    const AdNetworkSettings& settings = AdNetwork::settings();
    AdScreen::FullScreenAd ad;
    ad.kind = AdScreen::Kind::Video;
    ad.unit = unitId();
    ad.seconds = settings.videoSeconds;
    ad.skipAfterSeconds = settings.skipAfterSeconds;
    // Both events go out in a single delivery, so OnAdStarted follows OnAdOpening in the same
    // frame.
    ad.onOpened = [weak] {
        Deliver(weak, [](RewardBasedVideoAd& self) {
            self.OnAdOpening.Raise();
            self.OnAdStarted.Raise();
        });
    };
    ad.onClicked = [weak] { Deliver(weak, [](RewardBasedVideoAd& self) { self.OnAdLeavingApplication.Raise(); }); };
    // The reward hangs on completion alone; onClosed ignores its flag and never pays, so a video
    // closed without completing brings only OnAdClosed.
    ad.onCompleted = [weak] {
        Deliver(weak, [](RewardBasedVideoAd& self) { self.OnAdRewarded.Raise(Reward{kRewardType, kRewardAmount}); });
    };
    ad.onClosed = [weak](bool) {
        if (auto self = weak.lock(); self && self->state_ == State::Showing) self->state_ = State::Closed;
        Deliver(weak, [](RewardBasedVideoAd& self) { self.OnAdClosed.Raise(); });
    };
    if (!AdScreen::Open(std::move(ad))) throw AdError("another ad is on screen");
    state_ = State::Showing;
}

}  // namespace engine::sdk

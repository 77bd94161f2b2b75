/*
 * Simulates a video-ad SDK that can fill one placement. Initialize starts a delayed fill through
 * MainThread, and once a fill succeeds Show may open a full-screen ad through AdScreen. Closing
 * that ad posts the result to the caller and starts the next fill. These steps share one static
 * state, whose generation number Reset raises so that callbacks left over from an earlier run do
 * nothing.
 */
#include "engine/sdk/video_ads.h"

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/sdk/ad_network.h"
#include "engine/sdk/ad_screen.h"

namespace engine::sdk {
namespace {

struct VideoState {
    bool initialized = false;
    std::string gameId;
    bool testMode = false;
    bool ready = false;
    // True while a delayed attempt is waiting, which keeps a second chain of attempts from
    // starting beside it.
    bool filling = false;
    bool showing = false;
    // Limits the "no video" log line to the first miss in a row; a successful fill arms it again.
    bool reportedNoFill = false;
    // Copied into each posted callback and compared when it runs. A fill posted under generation 3
    // finds 4 after a Reset and returns without touching the new state.
    std::uint64_t generation = 0;
};

VideoState& State() {
    static VideoState state;
    return state;
}

// No name and an empty name both mean the default placement.
std::string PlacementOf(const std::optional<std::string>& placementId) {
    return placementId && !placementId->empty() ? *placementId : VideoAds::kDefaultPlacement;
}

// The SDK fills its placement by itself, trying again after each delay until a video comes.
void Fill() {
    VideoState& state = State();
    if (state.filling || state.ready || !state.initialized) return;
    state.filling = true;
    const std::uint64_t generation = state.generation;
    MainThread::PostAfterRealSeconds(AdNetwork::settings().loadDelaySeconds, [generation] {
        VideoState& now = State();
        if (generation != now.generation) return;
        now.filling = false;
        // The settings are read when the delay ends, so a failure mode changed during the wait
        // already counts for this attempt.
        const bool fails = AdNetwork::settings().failure == AdNetworkSettings::Failure::Load;
        if (!fails && AdNetwork::DrawFill()) {
            now.ready = true;
            now.reportedNoFill = false;
            log::Info(std::string("video sdk: placement ") + VideoAds::kDefaultPlacement + " ready");
            return;
        }
        if (!now.reportedNoFill) log::Info(std::string("video sdk: no video for ") + VideoAds::kDefaultPlacement + " yet");
        now.reportedNoFill = true;
        // The retry works only because filling was cleared above; otherwise the guard at the top
        // of Fill would end the chain here.
        Fill();
    });
}

// Posts the result instead of calling back directly, so even an immediate failure reaches the
// caller after Show has returned. A Reset before the posted task runs drops the result.
void Report(const VideoAds::ShowOptions& options, VideoAds::ShowResult result) {
    if (!options.resultCallback) return;
    const std::uint64_t generation = State().generation;
    MainThread::Post([callback = options.resultCallback, result, generation] {
        if (generation == State().generation) callback(result);
    });
}

}  // namespace

void VideoAds::Initialize(const std::string& gameId, bool testMode) {
    AdNetwork::RecordCall("video:initialize", gameId + (testMode ? " (test mode)" : ""));
    VideoState& state = State();
    // A repeated call is still recorded, but the first game identifier and test flag stay in
    // force.
    if (state.initialized) return;
    state.initialized = true;
    state.gameId = gameId;
    state.testMode = testMode;
    Fill();
}

bool VideoAds::isInitialized() { return State().initialized; }
const std::string& VideoAds::gameId() { return State().gameId; }
bool VideoAds::testMode() { return State().testMode; }

bool VideoAds::IsReady(const std::optional<std::string>& placementId) {
    const std::string placement = PlacementOf(placementId);
    AdNetwork::RecordCall("video:isReady", placement);
    // Only the default placement is set up at the network.
    return placement == kDefaultPlacement && State().ready && !State().showing;
}

void VideoAds::Show(const std::optional<std::string>& placementId, ShowOptions options) {
    const std::string placement = PlacementOf(placementId);
    AdNetwork::RecordCall("video:show", placement);
    VideoState& state = State();
    if (placement != kDefaultPlacement || !state.ready || state.showing) {
        log::Info("video sdk: " + placement + " is not ready");
        Report(options, ShowResult::Failed);
        return;
    }
    // This exit leaves ready set, so the same video can still be shown once the failure setting is
    // lifted.
    if (AdNetwork::settings().failure == AdNetworkSettings::Failure::Show) {
        log::Info("video sdk: " + placement + " could not be shown (show failures are set)");
        Report(options, ShowResult::Failed);
        return;
    }
    const AdNetworkSettings& settings = AdNetwork::settings();
    AdScreen::FullScreenAd ad;
    ad.kind = AdScreen::Kind::Video;
    ad.unit = placement + " of game " + state.gameId;
    ad.testMode = state.testMode;
    ad.seconds = settings.videoSeconds;
    ad.skipAfterSeconds = settings.skipAfterSeconds;
    const std::uint64_t generation = state.generation;
    ad.onClosed = [options, generation](bool completed) {
        VideoState& now = State();
        if (generation != now.generation) return;
        now.showing = false;
        Report(options, completed ? ShowResult::Finished : ShowResult::Skipped);
        // Show cleared ready when the ad opened, so this call passes Fill's guard and fetches the
        // next video.
        Fill();
    };
    if (!AdScreen::Open(std::move(ad))) {
        Report(options, ShowResult::Failed);
        return;
    }
    // The video counts as used only after the screen has accepted it; a refused Open keeps it
    // ready.
    state.ready = false;
    state.showing = true;
}

bool VideoAds::isShowing() {
    AdNetwork::RecordCall("video:isShowing");
    return State().showing;
}

const char* VideoAds::ResultName(ShowResult result) {
    switch (result) {
        case ShowResult::Failed: return "failed";
        case ShowResult::Skipped: return "skipped";
        case ShowResult::Finished: return "finished";
    }
    return "failed";
}

VideoAds::Status VideoAds::status() {
    const VideoState& state = State();
    return {state.initialized, state.gameId, state.testMode, state.ready, state.showing};
}

// Replacing the state would also put the generation back to 0 and could make old callbacks match
// again, so the raised number is worked out first and written back afterwards.
void VideoAds::Reset() {
    const std::uint64_t generation = State().generation + 1;
    State() = VideoState{};
    State().generation = generation;
}

}  // namespace engine::sdk

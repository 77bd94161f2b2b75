#include "flow/control_continue.h"

#include <string>

#include "ads/ad_manager.h"
#include "ads/video_ads_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/os/analytics.h"
#include "engine/os/network.h"
#include "engine/store/preferences.h"
#include "engine/ui/image.h"
#include "engine/ui/notice_overlay.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "flow/back_device_game.h"
#include "flow/control_endgame.h"
#include "flow/diamond_wallet.h"
#include "flow/no_diamonds.h"
#include "flow/no_internet.h"
#include "flow/video_button.h"
#include "game/check_game_end_fail.h"
#include "game/control_sound.h"
#include "game/game_controll.h"
#include "game/replay_recorder.h"

namespace brickvolley {
namespace {

// The label and the charge are separate fields, so a changed price needs both `costText` and
// `cost`. `video` shows the watch button as well, and `buyButtonY` moves the pay button to suit.
struct Offer {
    bool video;
    const char* costText;
    float buyButtonY;
    std::int32_t cost;
};

// One row per continue already used in the level.
constexpr Offer kOffers[] = {
    {true, "Pay 5", -280.0f, 5},
    {false, "Pay 15", -110.0f, 15},
    {false, "Pay 30", -110.0f, 30},
};

// Clamps to the table's ends: 0 used costs 5, 1 costs 15, and 2 or more stay at 30.
const Offer& OfferFor(std::int32_t continuesUsed) {
    if (continuesUsed <= 0) return kOffers[0];
    if (continuesUsed >= 2) return kOffers[2];
    return kOffers[1];
}

void SetActive(engine::GameObject* object, bool active) {
    if (object != nullptr) object->SetActive(active);
}

void PlayButtonSound() {
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
}

// The ad manager's own answer comes first; the engine is asked only when no manager exists.
bool NetworkReachable() {
    const AdManager* ads = AdManager::instance.get();
    return ads != nullptr ? ads->isInternetAvailable() : engine::Network::IsReachable();
}

void AskForInterstitial() {
    if (AdManager* ads = AdManager::instance.get()) ads->ShowInterstitial();
}

}  // namespace

std::int32_t ControlContinue::CostOf(std::int32_t continuesUsed) { return OfferFor(continuesUsed).cost; }

void ControlContinue::Awake() {
    if (!instance) instance = this;
}

void ControlContinue::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void ControlContinue::OnEnable() {
    BackDeviceGame::status = 4;
    // The offer shows only in play, with the player looking; a focus that came back while it was hidden (the
    // close of the video that continued the level) never reached it.
    unfocused_ = false;
    backgrounded_ = false;
    timeBuyRuby = timeBuyRubyStart;
    timedOut_ = false;
    if (imgTimeRun != nullptr) imgTimeRun->SetFillAmount(1.0f);
    SetActive(buyButton, true);
    const Offer& offer = OfferFor(CheckGameEndFail::checkWatchedVideos);
    SetActive(watchButton, offer.video);
    SetActive(or_, offer.video);
    if (costText != nullptr) costText->text = offer.costText;
    if (buyButton != nullptr) engine::SetAnchoredPosition(*buyButton, {0.0f, offer.buyButtonY});
    shownBalance_ = -1;
    ShowBalance();
    engine::Analytics::CustomEvent("game_out_of_move");
    engine::Analytics::CustomEvent("game_out_of_move_level", {{"level_number", GameControll::levelPlaying}});
}

// Runs every frame, so the text is rebuilt only when the number differs from the one last shown.
void ControlContinue::ShowBalance() {
    const std::int32_t balance = DiamondWallet::Balance();
    if (balance == shownBalance_ || txtBalance == nullptr) return;
    shownBalance_ = balance;
    txtBalance->text = "You have " + std::to_string(balance);
}

void ControlContinue::OnApplicationFocus(bool focused) { unfocused_ = !focused; }

void ControlContinue::OnApplicationPause(bool paused) { backgrounded_ = paused; }

bool ControlContinue::CountdownHeld() const {
    if (IsInternetPanelActive) return true;
    // The offer waits for a player who is not looking, and comes back with the time it had.
    if (unfocused_ || backgrounded_) return true;
    // A video the player cannot watch yet must not cost them the time to choose it.
    const bool videoOffered = watchButton != nullptr && watchButton->activeInHierarchy();
    return videoOffered && VideoButton::VideoLoading();
}

void ControlContinue::Update() {
    // Diamonds earned in the shop while the offer waits show at once.
    ShowBalance();
    if (!CountdownHeld()) {
        timeBuyRuby -= engine::Time::deltaTime();
        if (imgTimeRun != nullptr && timeBuyRubyStart > 0.0f) imgTimeRun->SetFillAmount(timeBuyRuby / timeBuyRubyStart);
    }
    if (timeBuyRuby <= 0.0f && !timedOut_) {
        timedOut_ = true;
        AskForInterstitial();
        ControlEndgame::win = false;
        StartRoutine(ShowEndGame());
    }
}

// Both callers set `win` to false first, so the result is in place before the end panel is
// switched on.
engine::Routine ControlContinue::ShowEndGame() {
    co_await engine::WaitSeconds(0.1f);
    SetActive(panelEndgame, true);
    gameObject().SetActive(false);
}

void ControlContinue::ButtonClose() {
    if (!ReplayRecorder::Accept(ReplayEventKind::ContinueClose)) return;
    const GameControll* game = GameControll::instane.get();
    if (game != nullptr && game->placementIntersAds == GameControll::BEFORE) AskForInterstitial();
    PlayButtonSound();
    ControlEndgame::win = false;
    StartRoutine(ShowEndGame());
}

void ControlContinue::ButtonContinue() {
    // While a replay plays, its own continues are the only ones.
    if (ReplayRecorder::mode() == ReplayRecorder::Mode::Playing) return;
    PlayButtonSound();
    if (!NetworkReachable()) {
        if (NoInternet* window = NoInternet::instance.get()) window->OpenWindow();
        IsInternetPanelActive = true;
        return;
    }
    engine::Analytics::CustomEvent("watch_video");
    GameControll::finishAdsVideo = true;
    bool started = false;
    if (AdManager* ads = AdManager::instance.get()) {
        VideoAdsController* videos = VideoAdsController::videoAdsController.get();
        if (ads->whichPlatform == 2 && VideoAdsController::IsReady() && videos != nullptr) {
            ads->isGame = true;
            videos->ShowAd("");
            started = true;
        } else if (ads->whichPlatform == 1 && ads->IsRewardedVideoReady()) {
            ads->isGame = true;
            ads->StartRoutine(ads->CRShowRewardedVideoAd(0.0f));
            started = true;
        }
    }
    // Only a video under way takes the back key; with none, the offer is still on top and back gives it up.
    if (started) BackDeviceGame::status = 10;
}

void ControlContinue::SettlePaidContinue() {
    const std::int32_t paid = engine::Preferences::GetInt(kPaidBeforeLift);
    if (paid == 0) return;
    // Paid for, never landed: the run ended between the payment and the lift's save.
    DiamondWallet::Add(paid, [] { engine::Preferences::SetInt(kPaidBeforeLift, 0); });
    if (paid < 0) engine::Preferences::SetInt(kPaidBeforeLift, 0);
    engine::log::Info("continue: " + std::to_string(paid) + " diamonds paid for a continue whose lift was never saved, given back");
    if (paid > 0) engine::NoticeOverlay::Show("A continue you paid for did not happen: your " + std::to_string(paid) + " diamonds are back");
}

void ControlContinue::ButtonContinue2() {
    if (ReplayRecorder::mode() == ReplayRecorder::Mode::Playing) return;
    PlayButtonSound();
    if (!NetworkReachable()) {
        if (NoInternet* window = NoInternet::instance.get()) window->OpenWindow();
        IsInternetPanelActive = true;
        return;
    }
    // What the diamonds buy is the lift, saved only when it lands: until then the price is kept beside the
    // balance, in the same commit, so a run that ends before the lift's save gives it back at the next start.
    const std::int32_t cost = CostOf(CheckGameEndFail::checkWatchedVideos);
    if (!DiamondWallet::Spend(cost, [cost] { engine::Preferences::SetInt(kPaidBeforeLift, cost); })) {
        if (NoDiamonds* window = NoDiamonds::instance.get()) window->OpenWindow();
        IsInternetPanelActive = true;
        return;
    }
    ReplayRecorder::NextContinueIs(ContinueKind::Diamonds);
    if (GameControll* game = GameControll::instane.get()) game->FinishAds();
}

}  // namespace brickvolley

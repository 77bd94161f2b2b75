#include "flow/start_game.h"

#include <algorithm>

#include "ads/ad_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/store/preferences.h"
#include "flow/back_device_start.h"
#include "flow/no_internet.h"
#include "flow/select_level.h"
#include "flow/shop.h"
#include "game/control_sound.h"
#include "game/data_string.h"
#include "game/game_controll.h"
#include "services/google_play_services.h"
#include "services/review_click_window.h"
#include "engine/os/link_opener.h"

namespace brickvolley {
namespace {

void PlayButtonSound() {
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
}

}  // namespace

void StartGame::Awake() {
    // The desktop window keeps the size the player gave it; there is no display mode to force here.
    if (panelLoading != nullptr) panelLoading->SetActive(false);
    // A first start comes here before any level was played: level 1 is open from the beginning,
    // as the play scene's own start would make it.
    if (!engine::Preferences::HasKey(DataString::levelUnlock)) engine::Preferences::SetInt(DataString::levelUnlock, 1);
    SelectLevel::levelUnlock = DataString::LevelUnlocked();
}

void StartGame::ButtonOutGame() {
    PlayButtonSound();
    BackDeviceStart::status = 1;
    if (panelOutGame != nullptr) panelOutGame->SetActive(true);
}

void StartGame::OpenLeaderboards() {
    AdManager* ads = AdManager::instance.get();
    if (ads == nullptr || !ads->isInternetAvailable()) {
        if (NoInternet* noInternet = NoInternet::instance.get()) noInternet->OpenWindow();
    }
    if (GooglePlayServices* services = GooglePlayServices::instance.get()) services->ShowLeaderboardsUI();
}

void StartGame::ButtonShop() {
    PlayButtonSound();
    if (Shop* shop = Shop::instance.get()) shop->OpenShop();
}

void StartGame::ButtonBall() { PlayButtonSound(); }

void StartGame::ButtonClassic() { PlayButtonSound(); }

void StartGame::PlayNewestLevel() {
    if (SelectLevel::levelUnlock < 1) return;
    // Once every level is won, "b" stands one past the last: the last one is played again.
    GameControll::levelPlaying =
        lastLevel > 0 ? std::min(SelectLevel::levelUnlock, lastLevel) : SelectLevel::levelUnlock;
    if (panelLoading != nullptr) panelLoading->SetActive(true);
}

void StartGame::ButtonMoreGame() {
    BackDeviceStart::status = 2;
    engine::LinkOpener::Open(urlMoregame);
}

void StartGame::ButtonRate() {
    if (ReviewClickWindow* review = ReviewClickWindow::instance.get()) review->Open();
}

}  // namespace brickvolley

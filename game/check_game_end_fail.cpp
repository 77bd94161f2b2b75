/*
 * Handles a brick entering the trigger: it clears the saved-game mark and the warning, then either
 * opens the continue panel or records the loss and opens the end panel through a delayed routine.
 */
#include "game/check_game_end_fail.h"

#include "ads/ad_manager.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics2d.h"
#include "engine/store/preferences.h"
#include "flow/back_device_game.h"
#include "flow/control_endgame.h"
#include "game/control_sound.h"
#include "game/data_string.h"
#include "game/game_controll.h"
#include "game/game_layers.h"

namespace brickvolley {

void CheckGameEndFail::OnTriggerEnter2D(engine::Collider2D& other) {
    if (other.gameObject().layer() != layers::kBrick) return;
    // A mark of 0 keeps the next level start from resuming this game.
    engine::Preferences::SetInt(DataString::playing, 0);
    if (dangreous != nullptr) dangreous->SetActive(false);
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundTouchBottom();
    // Counts 0, 1 and 2 still get the offer; at 3 the level is lost.
    if (checkWatchedVideos <= 2) {
        if (panelContinue != nullptr) panelContinue->SetActive(true);
        return;
    }
    BackDeviceGame::status = 10;
    ControlEndgame::win = false;
    float delay = 0.0f;
    const GameControll* game = GameControll::instane.get();
    // Only an interstitial placed before the panel delays it, by 0.3 seconds; otherwise the wait
    // is 0.
    if (game != nullptr && game->placementIntersAds == GameControll::BEFORE) {
        if (AdManager* ads = AdManager::instance.get()) ads->ShowInterstitial();
        delay = 0.3f;
    }
    StartRoutine(ShowEndgame(delay));
}

engine::Routine CheckGameEndFail::ShowEndgame(float time) {
    co_await engine::WaitSeconds(time);
    if (panelEndgame != nullptr) panelEndgame->SetActive(true);
}

}  // namespace brickvolley

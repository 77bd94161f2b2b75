/*
 * Runs the restart dialog: opening it claims the back key's state, No hands that state back to the
 * pause panel, and Yes clears the board, restores the level's balls and starts play again without
 * loading a scene.
 */
#include "flow/back_to_retry.h"

#include "ads/ad_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "flow/back_device_game.h"
#include "game/control_sound.h"
#include "game/game_controll.h"
#include "game/object_pooler_manager.h"

namespace brickvolley {

void BackToRetry::OnEnable() { BackDeviceGame::status = 5; }

void BackToRetry::ButNo() {
    BackDeviceGame::status = 2;
    gameObject().SetActive(false);
}

void BackToRetry::ButYes() {
    engine::Time::SetTimeScale(1.0f);
    if (AdManager* ads = AdManager::instance.get()) ads->ShowInterstitial();
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
    if (ObjectPoolerManager* pools = ObjectPoolerManager::Instance()) {
        pools->OffAllObject();
        pools->gameObject().transform().SetPosition({0.0f, 0.0f, 0.0f});
    }
    // Levels count from 1, so level 3 reads startBalls[2]. A level outside the table leaves
    // totalBall as it was. The total is set before StartPlay so that the restart begins with it.
    const std::int32_t level = GameControll::levelPlaying;
    if (level >= 1 && static_cast<std::size_t>(level) <= GameControll::startBalls.size()) {
        GameControll::totalBall = GameControll::startBalls[static_cast<std::size_t>(level - 1)];
    }
    if (GameControll* game = GameControll::instane.get()) game->StartPlay();
    BackDeviceGame::status = 0;
    // The dialog closes with the pause panel, or it would stand over the next pause.
    gameObject().SetActive(false);
    if (panelPause != nullptr) panelPause->SetActive(false);
}

}  // namespace brickvolley

#include "flow/control_endgame.h"

#include <string>

#include "ads/ad_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "flow/back_device_game.h"
#include "game/control_sound.h"
#include "game/game_controll.h"
#include "game/object_pooler_manager.h"

namespace brickvolley {
namespace {

bool LevelExists(std::int32_t level) {
    return level >= 1 && static_cast<std::size_t>(level) <= GameControll::startBalls.size() &&
           engine::Resources::LoadText("mapdata" + std::to_string(level)).has_value();
}

// A level whose interstitial comes after the panel shows it when the panel is left, and waits a little for it.
float InterstitialDelay() {
    const GameControll* game = GameControll::instane.get();
    if (game == nullptr || game->placementIntersAds != GameControll::AFTER) return 0.0f;
    if (AdManager* ads = AdManager::instance.get()) ads->ShowInterstitial();
    return 0.2f;
}

}  // namespace

void ControlEndgame::SetEndGame() {
    engine::log::Info("ControlEndgame.SetEndGame: level " + std::to_string(GameControll::levelPlaying) +
                      (win ? " won" : " lost"));
}

void ControlEndgame::OnEnable() {
    if (title != nullptr) title->text = win ? "Level Complete!" : "Game Over";
    if (txtScore != nullptr) {
        const GameControll* game = GameControll::instane.get();
        txtScore->text = "Score " + std::to_string(game != nullptr ? game->score : 0);
    }
    // The last level has nowhere to go on to.
    if (buttonNext != nullptr) buttonNext->interactable = LevelExists(GameControll::levelPlaying + 1);
}

// Every pooled piece goes back and the board container returns to the origin.
void ControlEndgame::LeaveLevel() {
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
    if (ObjectPoolerManager* pools = ObjectPoolerManager::Instance()) {
        pools->gameObject().transform().SetPosition({0.0f, 0.0f, 0.0f});
        pools->OffAllObject();
    }
}

void ControlEndgame::ButtonNext() {
    const std::int32_t level = GameControll::levelPlaying;
    if (!LevelExists(level + 1)) return;
    LeaveLevel();
    GameControll::levelPlaying = level + 1;
    GameControll::totalBall = GameControll::startBalls[static_cast<std::size_t>(level)];
    StartRoutine(CallNewLevel(InterstitialDelay()));
}

void ControlEndgame::ButtonRetry() {
    const std::int32_t level = GameControll::levelPlaying;
    LeaveLevel();
    if (LevelExists(level)) GameControll::totalBall = GameControll::startBalls[static_cast<std::size_t>(level - 1)];
    StartRoutine(CallNewLevel(InterstitialDelay()));
}

engine::Routine ControlEndgame::CallNewLevel(float delay) {
    co_await engine::WaitSeconds(delay);
    if (GameControll* game = GameControll::instane.get()) game->StartPlay();
    BackDeviceGame::status = 0;
    gameObject().SetActive(false);
}

}  // namespace brickvolley

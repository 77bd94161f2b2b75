#include "flow/back_to_menu.h"

#include "ads/ad_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "flow/back_device_game.h"
#include "game/control_sound.h"
#include "game/object_pooler_manager.h"

namespace brickvolley {

void BackToMenu::OnEnable() { BackDeviceGame::status = 6; }

void BackToMenu::ButtonNo() {
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
    BackDeviceGame::status = 2;
    gameObject().SetActive(false);
}

void BackToMenu::ButtonYes() {
    engine::Time::SetTimeScale(1.0f);
    if (AdManager* ads = AdManager::instance.get()) {
        ads->ShowInterstitial();
        // Before the scene changes, so the menu never shows the level's banner.
        ads->HideBanner();
    }
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
    if (ObjectPoolerManager* pools = ObjectPoolerManager::Instance()) {
        pools->OffAllObject();
        // Like the end panel's ways out: the next level starts from a board at the origin.
        pools->gameObject().transform().SetPosition({0.0f, 0.0f, 0.0f});
    }
    engine::SceneManager::LoadScene(2);
}

}  // namespace brickvolley

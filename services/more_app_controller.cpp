#include "services/more_app_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace brickvolley {

void MoreAppController::Awake() {
    if (!instance) {
        instance = this;
        engine::DontDestroyOnLoad(gameObject());
    }
}

void MoreAppController::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void MoreAppController::ShowSmartMoreApp() { engine::log::Info("MoreAppController.ShowSmartMoreApp"); }

void MoreAppController::HideSmartMoreApp() { engine::log::Info("MoreAppController.HideSmartMoreApp"); }

}  // namespace brickvolley

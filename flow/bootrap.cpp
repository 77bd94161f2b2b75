#include "flow/bootrap.h"

#include "ads/tq_ad_manager2.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/os/instant_app_cookie.h"
#include "engine/store/preferences.h"
#include "flow/control_continue.h"
#include "game/data_string.h"

namespace brickvolley {

using engine::Preferences;

void Bootrap::Awake() {
    if (alive_ && alive_.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    alive_ = this;
    engine::DontDestroyOnLoad(gameObject());
    ControlContinue::SettlePaidContinue();
    CarryOverFromInstantApp();
}

void Bootrap::OnDestroy() {
    if (alive_.get() == this) alive_ = nullptr;
}

void Bootrap::CarryOverFromInstantApp() {
    // Without a network the step waits for a later start.
    if (!TQ_AdManager2::IsInternetConnection() || Preferences::GetInt("cookied") == 1) return;
    const std::optional<std::string> cookie = engine::InstantAppCookie::Read();
    if (cookie && !cookie->empty()) {
        // Only ever forward: a player already past the instant version's levels keeps them, and a game in
        // progress of another level is ended rather than resumed under level 6's number.
        if (DataString::LevelUnlocked() < kInstantLevel) {
            if (Preferences::GetInt(DataString::playing) != 0 &&
                Preferences::GetInt(DataString::levelSave) != kInstantLevel) {
                Preferences::SetInt(DataString::playing, 0);
            }
            Preferences::SetInt(DataString::levelPlaying, kInstantLevel);
            Preferences::SetInt(DataString::levelSave, kInstantLevel);
            Preferences::SetInt(DataString::levelUnlock, kInstantLevel);
            engine::log::Info("Bootrap: progress carried over from the instant app, level 6");
        } else {
            engine::log::Info("Bootrap: the instant app's progress is behind this one's; nothing carried over");
        }
    }
    Preferences::SetInt("cookied", 1);
}

}  // namespace brickvolley

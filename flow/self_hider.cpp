/*
 * On each show, OnEnable may start a countdown that ends in Off and may play a sound; the two
 * choices are independent.
 */
#include "flow/self_hider.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "flow/setting_pause.h"

namespace brickvolley {

void SelfHider::OnEnable() {
    if (offTime) StartRoutine(HideLater());
    if (lazer && SettingPause::sound && audioLazer != nullptr) audioLazer->Play();
}

void SelfHider::Off() { gameObject().SetActive(false); }

engine::Routine SelfHider::HideLater() {
    co_await engine::WaitSeconds(timeOff);
    Off();
}

}  // namespace brickvolley

#include "game/replay_recorder.h"
#include "game/fast_forward.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/frame_loop.h"
#include "engine/ui/image.h"
#include "game/control_sound.h"
#include "game/game_controll.h"

namespace brickvolley {
namespace {

// Balls are out and the turn has not ended: the only time there is anything to hurry.
bool VolleyUnderWay() {
    const GameControll* game = GameControll::instane.get();
    return game != nullptr && game->isActiveAndEnabled() && !game->endTurn && !game->ballEnd;
}

}  // namespace

void FastForward::Awake() {
    if (!instance) instance = this;
}

// The scene going away takes the badge and the button with it: only the engine's speed is put back.
void FastForward::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
    on_ = false;
    ApplySpeed();
}

void FastForward::OnDisable() {
    on_ = false;
    ApplySpeed();
}

void FastForward::Toggle() {
    if (!VolleyUnderWay()) return;
    if (!ReplayRecorder::Accept(ReplayEventKind::FastForward)) return;
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
    SetOn(!on_);
}

void FastForward::Update() {
    if (on_ && !VolleyUnderWay()) SetOn(false);
    ApplySpeed();
}

void FastForward::SetOn(bool on) {
    on_ = on;
    if (indicator != nullptr) indicator->SetActive(on);
    if (buttonFace != nullptr) buttonFace->color = on ? faceOn : faceOff;
    ApplySpeed();
}

void FastForward::ApplySpeed() const {
    const bool running = engine::Time::timeScale() > 0.0f && !engine::Time::suspended();
    engine::FrameLoop::SetFramesPerFrame(on_ && running ? kSpeed : 1);
}

}  // namespace brickvolley

/*
 * Polls the ad manager every frame and switches a button between its idle look and a turning,
 * untappable one. Update acts on changes through Spin, which keeps the flag, button and icon in
 * step.
 */
#include "flow/video_button.h"

#include "ads/ad_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

namespace brickvolley {

bool VideoButton::VideoLoading() {
    const AdManager* ads = AdManager::instance.get();
    return ads != nullptr && ads->IsRewardedVideoLoading();
}

void VideoButton::Start() {
    if (icon != nullptr) idleShape_ = icon->sprite.shape;
}

void VideoButton::Update() {
    const bool loading = VideoLoading();
    if (loading != spinning_) Spin(loading);
    // Real time: the shop may be open over a paused level.
    if (spinning_ && icon != nullptr) icon->transform().Rotate(-kSpinSpeed * engine::Time::unscaledDeltaTime());
}

void VideoButton::OnDisable() {
    // If the video is still loading when the button is enabled again, the next Update restarts the
    // spinner.
    if (spinning_) Spin(false);
}

void VideoButton::Spin(bool spinning) {
    spinning_ = spinning;
    if (button != nullptr) button->interactable = !spinning;
    if (icon == nullptr) return;
    icon->sprite.shape = spinning ? engine::Shape::IconRetry : idleShape_;
    // Clears the turn left by the spinner, so the idle icon stands upright.
    icon->transform().SetLocalEulerAngles({});
}

}  // namespace brickvolley

/*
 * Animates an image's fill with a float tween whose setter looks the image up through a handle, so
 * a step does nothing once the handle comes back empty.
 */
#include "engine/ui/image.h"

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/tween.h"

namespace engine {

std::uint64_t TweenFill(Image& image, float to, float seconds) {
    Handle<Image> target(&image);
    return Tweens::Float(&image.gameObject(), image.fillAmount(), to, seconds, [target](float fill) {
        if (Image* live = target.get()) live->SetFillAmount(fill);
    });
}

}  // namespace engine

// Scene data of the platform services: the rating prompt, the cross-promotion panel with its tiles, the sister game's pop-up and the
// reminder notifications.
#pragma once

namespace engine {
class GameObject;
}

namespace brickvolley {
class MoreAppController;
}

namespace brickvolley::scenes {

/// The rating prompt (ReviewClickWindow with its Rate and close buttons) on `canvas`.
void BuildRatingPrompt(engine::GameObject& canvas);
/// The sister game's pop-up on `canvas`; it shows itself only when `show` is set.
void BuildRedirect(engine::GameObject& canvas, bool show);
/// The cross-promotion controller and its panel, which live for the whole run.
void BuildMoreAppController();
/// The reminder notifications (a daily and a weekly one), scheduled at the start of the run.
void BuildNotificationSystem();

}  // namespace brickvolley::scenes

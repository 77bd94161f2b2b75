// The nine pictures of the how-to-play tutorial, drawn with the game's own
// shapes: aiming, the volley, bricks and numbers, bombs, lasers, extra balls,
// rotators, the danger line and continues.
#pragma once

#include <array>

namespace engine {
class GameObject;
}

namespace brickvolley::scenes {

using TutorialSlides = std::array<engine::GameObject*, 9>;

/// Builds the slides inside `frame` (an interface element), all hidden.
TutorialSlides BuildTutorialSlides(engine::GameObject& frame);

}  // namespace brickvolley::scenes

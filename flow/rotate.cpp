/*
 * Keeps its own running angle and writes it over the transform's each frame.
 */
#include "flow/rotate.h"

#include "engine/core/time.h"

namespace brickvolley {

void Rotate::Update() {
    angle.y += kDegreesPerSecond * engine::Time::deltaTime();
    transform().SetLocalEulerAngles(angle);
}

}  // namespace brickvolley

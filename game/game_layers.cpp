/*
 * Decides which physics layers may meet: it first makes every pair of the 32 layers ignore each
 * other, then reopens the listed pairs, so a pair missing from the list stays ignored.
 */
#include "game/game_layers.h"

#include <utility>

#include "engine/physics/physics2d.h"

namespace brickvolley::layers {

void ConfigureCollisionMatrix() {
    for (int a = 0; a < 32; ++a) {
        // b starts at a, so a layer's pair with itself is covered too.
        for (int b = a; b < 32; ++b) engine::Physics2D::IgnoreLayerCollision(a, b, true);
    }
    // Balls never meet balls; blasts, beams and the remover never touch balls.
    constexpr std::pair<int, int> meeting[] = {
        {kBall, kWall},        {kBall, kBrick},      {kBall, kItem},         {kBall, kRotator},
        {kBrick, kBlast},      {kBrick, kLaserBeam}, {kBrick, kRemover},     {kBrick, kDangerLine},
        {kBrick, kWarningZone}, {kItem, kRemover},   {kRotator, kRemover},   {kDefault, kDefault},
    };
    for (const auto& [a, b] : meeting) engine::Physics2D::IgnoreLayerCollision(a, b, false);
}

}  // namespace brickvolley::layers

// The physics layers and tags the game's code tests. The scene sets the
// objects' layers from these and the collision matrix pairs them.
#pragma once

#include <cstdint>

namespace brickvolley::layers {

constexpr int kDefault = 0;
constexpr int kWall = 8;        ///< walls and floor (the mask `layerWall`)
constexpr int kBall = 9;
constexpr int kBrick = 10;
constexpr int kItem = 11;       ///< lasers and extra-ball items
constexpr int kDangerLine = 12;
constexpr int kBlast = 13;
constexpr int kEffect = 14;     ///< short-lived effects, no physics
constexpr int kWarningZone = 15;
constexpr int kAimStop = 16;    ///< what the aim ray stops at
constexpr int kRemover = 17;    ///< above the board's top row
constexpr int kLaserBeam = 18;
constexpr int kRotator = 19;

constexpr std::uint32_t Bit(int layer) { return 1u << static_cast<unsigned>(layer); }

/// Pairs the layers that meet; every other pair is ignored.
void ConfigureCollisionMatrix();

constexpr const char* kTagBall = "ball";
constexpr const char* kTagBottom = "bottom";

}  // namespace brickvolley::layers

// Where things stand on the play scene, in world units. Nine columns of
// 1.04-unit cells fill the width between the walls; the board's nine rows
// end above the danger line, which lies above the launch line.
#pragma once

#include "engine/core/math.h"

namespace brickvolley::layout {

constexpr float kXspace = 0.04f;
constexpr float kYspace = 0.04f;
constexpr float kPitch = 1.0f + kXspace;
/// Cell 0: the right-most column of the lowest row.
constexpr float kXstart = 4.0f * kPitch;
constexpr float kYstart = -2.27f;

/// Half the visible height; the visible width is 9.6 units.
constexpr float kCameraSize = 8.5333f;
constexpr float kWallInner = 4.68f;
constexpr float kTopWallInner = 6.62f;
constexpr float kBallRadius = 0.15f;
constexpr float kLaunchY = -5.445f;
/// A little below the resting ball, so a ball released on the launch line does not touch the floor.
constexpr float kFloorTop = kLaunchY - kBallRadius - 0.05f;
constexpr float kDangerY = -3.6f;

/// The board box of the board-clear test, centred on the controller: from just above the
/// danger line (a brick stepped below the lowest row still stands on the board) to the top row.
constexpr engine::Vec2 kBoardCenter{0.0f, 1.45f};
constexpr engine::Vec2 kBoardBoxSize{9.2f, 9.9f};

}  // namespace brickvolley::layout

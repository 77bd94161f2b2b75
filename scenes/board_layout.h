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
/// The lowest row's bricks rest with their lower edges between -2.77 and -2.69 (each step is 0.01 shorter than
/// the row pitch); one step more takes those edges to -3.80 .. -3.72. The danger line lies between the two, so
/// the step after a brick reaches the lowest row touches it, and well above the launch line.
constexpr float kDangerY = -3.4f;
/// The warning zone reaches from the danger line up into the lowest row, but not to the row above it
/// (whose lower edges rest at -1.73 .. -1.65): a brick stepping into the lowest row enters it.
constexpr float kWarningTop = -2.1f;

/// The board box of the board-clear test, centred on the controller: from below the danger line
/// (a brick stepped below the lowest row still stands on the board) to the top row.
constexpr engine::Vec2 kBoardCenter{0.0f, 1.45f};
constexpr engine::Vec2 kBoardBoxSize{9.2f, 9.9f};

}  // namespace brickvolley::layout

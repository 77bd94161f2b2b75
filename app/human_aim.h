// How a person aims, for `brickvolley autoplay --policy human`: one shot a
// turn, chosen by looking at the board and never by trying it first.
//
// Each turn offers the three aims a player reaches for: straight at the lowest
// brick, up through a gap in the lowest row of bricks (to get behind them), or
// a flat bank shot off the side wall across from the lowest bricks. The pick is a rule of
// thumb: the lowest brick when it is close to the danger line, else the bank
// shot off the wall (the long zigzag under the bricks hits the most), else the
// gap; a turn that broke nothing makes the player try the next kind.
// The hand is not exact: every shot leaves up to 1.5 degrees off the aim,
// drawn from the seed, the level and the turn.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace app {

enum class HumanAimKind { LowestBrick, Gap, WallBounce };

std::string_view HumanAimName(HumanAimKind kind);

constexpr float kHumanAimErrorDegrees = 1.5f;

/// What the player sees: where the balls leave from and the centre of every brick on the board.
struct BoardView {
    engine::Vec2 launch;
    std::vector<engine::Vec2> bricks;
    float wallInner = 4.68f;  ///< the side walls' inner faces at -wallInner and +wallInner
    float topInner = 6.62f;
    float dangerY = -3.4f;
    float pitch = 1.04f;
};

struct HumanCandidate {
    HumanAimKind kind;
    float degrees;  ///< the aim's angle above the horizontal, 0 pointing right
};

/// The candidates of this board, in the order of HumanAimKind; a kind the board does not offer (no brick, no
/// gap, no clear wall) is missing.
std::vector<HumanCandidate> HumanCandidates(const BoardView& board);

/// The rule of thumb above. `lastKind`/`lastBroke`: the previous turn's kind and whether it broke a brick.
HumanCandidate PickHumanAim(const BoardView& board, const std::vector<HumanCandidate>& candidates,
                            std::optional<HumanAimKind> lastKind, bool lastBroke);

/// The hand's error for one shot, uniform in [-kHumanAimErrorDegrees, kHumanAimErrorDegrees].
float HumanAimError(std::uint32_t seed, int level, int turn);

/// The aim slider's value whose direction is closest to `degrees` (the slider's fan is narrower than the half
/// circle: aims flatter than its ends get its ends).
float SliderValueForDegrees(float degrees);
/// The angle above the horizontal of the slider at `value`.
float DegreesOfSliderValue(float value);

}  // namespace app

#include "app/human_aim.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "game/game_controll.h"

namespace app {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBallRadius = 0.15f;
constexpr float kBrickHalf = 0.5f;
// A brick this close to the danger line (in rows of the board) is the one to deal with first.
constexpr float kUrgentRows = 1.0f;
// The bank shot's angle above the horizontal: flat enough to zigzag under the bricks, steep enough to climb.
constexpr float kBankDegrees = 12.0f;

float Degrees(engine::Vec2 from, engine::Vec2 to) { return std::atan2(to.y - from.y, to.x - from.x) * 180.0f / kPi; }

// Does a ball rolling from `from` to `to` touch the brick centred on `brick`? The segment against the brick's box
// grown by the ball's radius (slab test).
bool Touches(engine::Vec2 from, engine::Vec2 to, engine::Vec2 brick) {
    const float reach = kBrickHalf + kBallRadius;
    float enter = 0.0f;
    float leave = 1.0f;
    const std::array<std::array<float, 3>, 2> axes{{{from.x, to.x - from.x, brick.x}, {from.y, to.y - from.y, brick.y}}};
    for (const auto& [start, delta, centre] : axes) {
        const float low = centre - reach - start;
        const float high = centre + reach - start;
        if (std::abs(delta) < 1e-6f) {
            if (low > 0.0f || high < 0.0f) return false;
            continue;
        }
        float a = low / delta;
        float b = high / delta;
        if (a > b) std::swap(a, b);
        enter = std::max(enter, a);
        leave = std::min(leave, b);
        if (enter > leave) return false;
    }
    return true;
}

bool Clear(const BoardView& board, engine::Vec2 to) {
    return std::none_of(board.bricks.begin(), board.bricks.end(),
                        [&](engine::Vec2 brick) { return Touches(board.launch, to, brick); });
}

bool SameRow(float a, float b, const BoardView& board) { return std::abs(a - b) < 0.4f * board.pitch; }

float LowestY(const BoardView& board) {
    float lowest = board.bricks.front().y;
    for (const engine::Vec2& brick : board.bricks) lowest = std::min(lowest, brick.y);
    return lowest;
}

std::optional<HumanCandidate> AtLowestBrick(const BoardView& board) {
    if (board.bricks.empty()) return std::nullopt;
    const float lowest = LowestY(board);
    const engine::Vec2* nearest = nullptr;
    for (const engine::Vec2& brick : board.bricks) {
        if (!SameRow(brick.y, lowest, board)) continue;
        if (nearest == nullptr || std::abs(brick.x - board.launch.x) < std::abs(nearest->x - board.launch.x)) {
            nearest = &brick;
        }
    }
    return HumanCandidate{HumanAimKind::LowestBrick, Degrees(board.launch, *nearest)};
}

// An empty cell of the lowest row of bricks with bricks above it: the way in behind that row. Of several, the
// one with the most bricks over it, then the one nearest the launch.
std::optional<HumanCandidate> ThroughAGap(const BoardView& board) {
    if (board.bricks.empty()) return std::nullopt;
    const float lowest = LowestY(board);
    std::optional<engine::Vec2> best;
    int bestAbove = 0;
    for (int column = 0; column < 9; ++column) {
        const float x = (4.0f - static_cast<float>(column)) * board.pitch;
        int above = 0;
        bool taken = false;
        for (const engine::Vec2& brick : board.bricks) {
            if (std::abs(brick.x - x) > 0.5f * board.pitch) continue;
            if (SameRow(brick.y, lowest, board)) taken = true;
            else if (brick.y > lowest) ++above;
        }
        if (taken || above == 0) continue;
        const engine::Vec2 gap{x, lowest};
        if (!best || above > bestAbove ||
            (above == bestAbove && std::abs(x - board.launch.x) < std::abs(best->x - board.launch.x))) {
            best = gap;
            bestAbove = above;
        }
    }
    if (!best) return std::nullopt;
    return HumanCandidate{HumanAimKind::Gap, Degrees(board.launch, *best)};
}

// The bank shot: off the side wall across from the lowest bricks, flat, so that the balls meet the wall nearly
// head-on, the steepest bounce a wall gives, and come off it in a long zigzag under the bricks; flatter where a
// brick stands in the way.
std::optional<HumanCandidate> OffTheWall(const BoardView& board) {
    float lowestX = 0.0f;
    if (!board.bricks.empty()) {
        const float lowest = LowestY(board);
        int count = 0;
        for (const engine::Vec2& brick : board.bricks) {
            if (!SameRow(brick.y, lowest, board)) continue;
            lowestX += brick.x;
            ++count;
        }
        lowestX /= static_cast<float>(count);
    }
    float side = lowestX > 0.0f ? -1.0f : 1.0f;
    if (lowestX == 0.0f) side = board.launch.x > 0.0f ? -1.0f : 1.0f;
    float x = side * (board.wallInner - kBallRadius);
    // Balls lying against that wall would only roll along it: the other one.
    if (std::abs(x - board.launch.x) < board.pitch) x = -x;
    for (float degrees = kBankDegrees; degrees > 1.0f; degrees -= 0.5f) {
        const float y = board.launch.y + std::tan(degrees * kPi / 180.0f) * std::abs(x - board.launch.x);
        if (Clear(board, {x, y})) return HumanCandidate{HumanAimKind::WallBounce, x < 0.0f ? 180.0f - degrees : degrees};
    }
    return std::nullopt;
}

}  // namespace

std::string_view HumanAimName(HumanAimKind kind) {
    switch (kind) {
        case HumanAimKind::LowestBrick: return "lowest-brick";
        case HumanAimKind::Gap: return "gap";
        case HumanAimKind::WallBounce: return "wall-bounce";
    }
    return "?";
}

std::vector<HumanCandidate> HumanCandidates(const BoardView& board) {
    std::vector<HumanCandidate> candidates;
    for (const auto& found : {AtLowestBrick(board), ThroughAGap(board), OffTheWall(board)}) {
        if (found) candidates.push_back(*found);
    }
    return candidates;
}

HumanCandidate PickHumanAim(const BoardView& board, const std::vector<HumanCandidate>& candidates,
                            std::optional<HumanAimKind> lastKind, bool lastBroke) {
    if (candidates.empty()) return {HumanAimKind::WallBounce, 90.0f};
    const auto offered = [&](HumanAimKind kind) {
        return std::find_if(candidates.begin(), candidates.end(),
                            [kind](const HumanCandidate& candidate) { return candidate.kind == kind; });
    };
    if (lastKind && !lastBroke) {
        // That did nothing: try the next kind of aim.
        for (int step = 1; step <= 3; ++step) {
            const auto kind = static_cast<HumanAimKind>((static_cast<int>(*lastKind) + step) % 3);
            if (const auto found = offered(kind); found != candidates.end()) return *found;
        }
    }
    const bool urgent =
        !board.bricks.empty() && LowestY(board) - kBrickHalf - board.dangerY < kUrgentRows * board.pitch;
    const std::array<HumanAimKind, 3> order =
        urgent ? std::array{HumanAimKind::LowestBrick, HumanAimKind::Gap, HumanAimKind::WallBounce}
               : std::array{HumanAimKind::WallBounce, HumanAimKind::Gap, HumanAimKind::LowestBrick};
    for (const HumanAimKind kind : order) {
        if (const auto found = offered(kind); found != candidates.end()) return *found;
    }
    return candidates.front();
}

float HumanAimError(std::uint32_t seed, int level, int turn) {
    std::seed_seq sequence{seed, static_cast<std::uint32_t>(level), static_cast<std::uint32_t>(turn), 0x68756du};
    std::mt19937 random(sequence);
    // Drawn by hand from the raw bits: the standard distributions' results differ between library versions.
    const double unit = static_cast<double>(random()) / 4294967295.0;
    return static_cast<float>((2.0 * unit - 1.0) * kHumanAimErrorDegrees);
}

float DegreesOfSliderValue(float value) {
    const engine::Vec2 direction = brickvolley::GameControll::SliderDirection(value);
    return std::atan2(direction.y, direction.x) * 180.0f / kPi;
}

float SliderValueForDegrees(float degrees) {
    // The slider turns the aim from the left (value 0) over the top to the right (value 1), the angle falling all
    // the way: halve the interval.
    float low = 0.0f;
    float high = 1.0f;
    for (int step = 0; step < 40; ++step) {
        const float middle = 0.5f * (low + high);
        if (DegreesOfSliderValue(middle) > degrees) low = middle;
        else high = middle;
    }
    return 0.5f * (low + high);
}

}  // namespace app

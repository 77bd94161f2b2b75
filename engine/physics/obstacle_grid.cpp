#include "engine/physics/obstacle_grid.h"

#include <algorithm>
#include <cmath>

namespace engine::physics_internal {
namespace {

// Cells per side at most, however large the world.
constexpr int kMaxCellsPerSide = 128;
// The clearance map: its cells per grid cell along each side, and how many grid
// cells round each obstacle it looks (farther counts as that far).
constexpr int kClearanceCellsPerCell = 4;
constexpr float kClearanceReach = 2.0f;
// How far a free box keeps from the bounds of the obstacles, in world units: well above the
// rounding of the sums that place a circle and its reach.
constexpr float kFreeBoxMargin = 1e-4f;
// The sides of a box that holds nothing: no point and reach fit inside it.
constexpr float kNoBox = 1e30f;

Vec2 Min(Vec2 a, Vec2 b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
Vec2 Max(Vec2 a, Vec2 b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }

}  // namespace

void ObstacleGrid::CellRange(Vec2 lower, Vec2 upper, int& column0, int& row0, int& column1, int& row1) const {
    column0 = std::clamp(static_cast<int>((lower.x - origin_.x) * inverseCell_), 0, columns_ - 1);
    row0 = std::clamp(static_cast<int>((lower.y - origin_.y) * inverseCell_), 0, rows_ - 1);
    column1 = std::clamp(static_cast<int>((upper.x - origin_.x) * inverseCell_), 0, columns_ - 1);
    row1 = std::clamp(static_cast<int>((upper.y - origin_.y) * inverseCell_), 0, rows_ - 1);
}

void ObstacleGrid::Build(const std::vector<Obstacle>& obstacles, std::uint32_t clearanceLayers) {
    clearanceLayers_ = clearanceLayers;
    columns_ = rows_ = 0;
    cellStart_.assign(1, 0);
    entries_.clear();
    freeBoxes_.clear();
    if (obstacles.empty()) return;
    Vec2 lower = obstacles.front().lower;
    Vec2 upper = obstacles.front().upper;
    scratch_.clear();
    for (const Obstacle& obstacle : obstacles) {
        lower = Min(lower, obstacle.lower);
        upper = Max(upper, obstacle.upper);
        scratch_.push_back(std::max(obstacle.upper.x - obstacle.lower.x, obstacle.upper.y - obstacle.lower.y));
    }
    // Cells the size of a typical obstacle: a few entries each, a few cells per query.
    const auto middle = scratch_.begin() + static_cast<std::ptrdiff_t>(scratch_.size() / 2);
    std::nth_element(scratch_.begin(), middle, scratch_.end());
    const Vec2 extent = upper - lower;
    float cell = std::max(*middle, 1e-3f);
    cell = std::max({cell, extent.x / kMaxCellsPerSide, extent.y / kMaxCellsPerSide});
    origin_ = lower;
    inverseCell_ = 1.0f / cell;
    columns_ = std::clamp(static_cast<int>(std::ceil(extent.x * inverseCell_)), 1, kMaxCellsPerSide);
    rows_ = std::clamp(static_cast<int>(std::ceil(extent.y * inverseCell_)), 1, kMaxCellsPerSide);

    const std::size_t cells = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
    cellStart_.assign(cells + 1, 0);
    for (const Obstacle& obstacle : obstacles) {
        int column0 = 0, row0 = 0, column1 = 0, row1 = 0;
        CellRange(obstacle.lower, obstacle.upper, column0, row0, column1, row1);
        for (int row = row0; row <= row1; ++row) {
            for (int column = column0; column <= column1; ++column) {
                ++cellStart_[static_cast<std::size_t>(row * columns_ + column) + 1];
            }
        }
    }
    for (std::size_t index = 1; index <= cells; ++index) cellStart_[index] += cellStart_[index - 1];
    entries_.resize(cellStart_.back());
    fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (std::size_t index = 0; index < obstacles.size(); ++index) {
        const Obstacle& obstacle = obstacles[index];
        int column0 = 0, row0 = 0, column1 = 0, row1 = 0;
        CellRange(obstacle.lower, obstacle.upper, column0, row0, column1, row1);
        const Entry entry{obstacle.lower, obstacle.upper, obstacle.layerBit, static_cast<std::uint32_t>(index), column0, row0};
        for (int row = row0; row <= row1; ++row) {
            for (int column = column0; column <= column1; ++column) {
                entries_[fill_[static_cast<std::size_t>(row * columns_ + column)]++] = entry;
            }
        }
    }
    MeasureClearance(obstacles, clearanceLayers);
}

void ObstacleGrid::MeasureClearance(const std::vector<Obstacle>& obstacles, std::uint32_t layers) {
    clearanceLayers_ = layers;
    if (columns_ == 0) return;
    const float cell = 1.0f / inverseCell_ / kClearanceCellsPerCell;
    inverseClearanceCell_ = 1.0f / cell;
    clearanceColumns_ = columns_ * kClearanceCellsPerCell;
    clearanceRows_ = rows_ * kClearanceCellsPerCell;
    const float cap = kClearanceReach / inverseCell_;
    const std::size_t cells = static_cast<std::size_t>(clearanceColumns_) * static_cast<std::size_t>(clearanceRows_);
    freeBoxes_.resize(cells);
    for (int row = 0; row < clearanceRows_; ++row) {
        const float bottom = origin_.y + static_cast<float>(row) * cell;
        for (int column = 0; column < clearanceColumns_; ++column) {
            const float left = origin_.x + static_cast<float>(column) * cell;
            freeBoxes_[static_cast<std::size_t>(row * clearanceColumns_ + column)] = {left - cap, bottom - cap,
                                                                                     left + cell + cap, bottom + cell + cap};
        }
    }
    // Each obstacle cuts the boxes of the cells round it on the side it lies beyond, the axis of
    // the wider gap; one that overlaps a cell leaves it no box. Cells one more away than the
    // boxes reach are cut too, so rounding in the cell's corners cannot let an obstacle in.
    const auto index = [cell](float at, float from, int count) {
        return std::clamp(static_cast<int>(std::floor((at - from) / cell)), 0, count - 1);
    };
    for (const Obstacle& obstacle : obstacles) {
        if ((obstacle.layerBit & layers) == 0) continue;
        const float lowerX = obstacle.lower.x - kFreeBoxMargin;
        const float lowerY = obstacle.lower.y - kFreeBoxMargin;
        const float upperX = obstacle.upper.x + kFreeBoxMargin;
        const float upperY = obstacle.upper.y + kFreeBoxMargin;
        const int column0 = index(lowerX - cap - cell, origin_.x, clearanceColumns_);
        const int column1 = index(upperX + cap + cell, origin_.x, clearanceColumns_);
        const int row0 = index(lowerY - cap - cell, origin_.y, clearanceRows_);
        const int row1 = index(upperY + cap + cell, origin_.y, clearanceRows_);
        for (int row = row0; row <= row1; ++row) {
            const float bottom = origin_.y + static_cast<float>(row) * cell;
            const float below = lowerY - (bottom + cell);  // > 0: the obstacle lies above the cell
            const float above = bottom - upperY;           // > 0: it lies below
            const float gapY = std::max(below, above);
            for (int column = column0; column <= column1; ++column) {
                const float left = origin_.x + static_cast<float>(column) * cell;
                const float right = lowerX - (left + cell);  // > 0: the obstacle lies right of the cell
                const float leftOf = left - upperX;          // > 0: it lies left of it
                const float gapX = std::max(right, leftOf);
                FreeBox& box = freeBoxes_[static_cast<std::size_t>(row * clearanceColumns_ + column)];
                if (gapX <= 0.0f && gapY <= 0.0f) {
                    box = {kNoBox, kNoBox, -kNoBox, -kNoBox};
                } else if (gapX >= gapY) {
                    if (right > 0.0f) {
                        box.upperX = std::min(box.upperX, lowerX);
                    } else {
                        box.lowerX = std::max(box.lowerX, upperX);
                    }
                } else if (below > 0.0f) {
                    box.upperY = std::min(box.upperY, lowerY);
                } else {
                    box.lowerY = std::max(box.lowerY, upperY);
                }
            }
        }
    }
}

}  // namespace engine::physics_internal

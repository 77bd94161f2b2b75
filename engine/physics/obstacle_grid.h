// Internal to engine/physics. The world a fast mover meets, as the swept path
// keeps it: the obstacles (one shape each, in world coordinates) and a uniform
// grid over them, with a map of the open space round each place.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class Collider2D;
}  // namespace engine

namespace engine::physics_internal {

constexpr int kMaxObstacleVertices = 8;

/// One shape a fast mover can meet, in world coordinates.
struct Obstacle {
    Vec2 lower{};  ///< bounds
    Vec2 upper{};
    /// A circle's centre (count 1), a segment's ends (count 2) or a convex
    /// polygon counter-clockwise (count 3 and up).
    std::array<Vec2, kMaxObstacleVertices> vertices{};
    /// The outward normal of the edge from vertex i to vertex i + 1 (a segment has both sides).
    std::array<Vec2, kMaxObstacleVertices> normals{};
    int count = 0;
    float radius = 0.0f;  ///< circles only
    Vec2 velocity{};      ///< bodies that move by themselves
    Collider2D* collider = nullptr;
    std::uint32_t layerBit = 0;
    std::uint32_t serial = 0;  ///< new for every fixture built, so a rebuilt trigger is entered afresh
    bool trigger = false;
    /// Its body never sleeps, so its trigger also meets fast movers at rest (as Box2D does).
    bool meetsRestingMovers = false;
};

/// Uniform grid over the bounds of the obstacles; each cell lists the obstacles
/// that overlap it, with their bounds, so a query reads one run of memory per row.
class ObstacleGrid {
public:
    /// Builds the grid and the clearance map (of the obstacles on `clearanceLayers`).
    void Build(const std::vector<Obstacle>& obstacles, std::uint32_t clearanceLayers);
    /// Measures the clearance map again, of the obstacles on `layers` alone.
    void MeasureClearance(const std::vector<Obstacle>& obstacles, std::uint32_t layers);
    /// The layers whose obstacles the clearance map measures: a circle that meets
    /// any other layer cannot trust it.
    std::uint32_t clearanceLayers() const { return clearanceLayers_; }
    /// Whether a circle that stays within `reach` of `point` (on both axes) can touch no obstacle on
    /// clearanceLayers(): true only where the square of that half-size round the point lies inside its
    /// clearance cell's free box. False outside the map and in cells that an obstacle overlaps.
    bool OpenAround(Vec2 point, float reach) const {
        if (columns_ == 0) return true;
        const float x = (point.x - origin_.x) * inverseClearanceCell_;
        const float y = (point.y - origin_.y) * inverseClearanceCell_;
        if (x < 0.0f || y < 0.0f || x >= static_cast<float>(clearanceColumns_) ||
            y >= static_cast<float>(clearanceRows_)) {
            return false;
        }
        const FreeBox& box =
            freeBoxes_[static_cast<std::size_t>(static_cast<int>(y) * clearanceColumns_ + static_cast<int>(x))];
        return point.x - reach > box.lowerX && point.x + reach < box.upperX && point.y - reach > box.lowerY &&
               point.y + reach < box.upperY;
    }
    /// Calls `visit(index)` once for every obstacle on a layer of `layers` whose bounds overlap the box.
    template <typename Visit>
    void ForEachOverlapping(Vec2 lower, Vec2 upper, std::uint32_t layers, const Visit& visit) const;

private:
    struct Entry {
        Vec2 lower{};
        Vec2 upper{};
        std::uint32_t layerBit = 0;
        std::uint32_t index = 0;
        // The obstacle's first cell: a query visits an obstacle that spans several
        // cells only in the first of them that both cover, so it comes once.
        std::int32_t column0 = 0;
        std::int32_t row0 = 0;
    };
    void CellRange(Vec2 lower, Vec2 upper, int& column0, int& row0, int& column1, int& row1) const;

    Vec2 origin_{};
    float inverseCell_ = 1.0f;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<std::uint32_t> cellStart_;  // columns_ * rows_ + 1 offsets into entries_
    std::vector<Entry> entries_;
    std::vector<float> scratch_;
    std::vector<std::uint32_t> fill_;
    // A finer grid whose every cell holds a box round it that no obstacle's bounds reach into (a
    // few grid cells at most each way; empty where an obstacle overlaps the cell itself).
    struct FreeBox {
        float lowerX = 0.0f;
        float lowerY = 0.0f;
        float upperX = 0.0f;
        float upperY = 0.0f;
    };
    float inverseClearanceCell_ = 1.0f;
    int clearanceColumns_ = 0;
    int clearanceRows_ = 0;
    std::vector<FreeBox> freeBoxes_;
    std::uint32_t clearanceLayers_ = 0;
};

template <typename Visit>
void ObstacleGrid::ForEachOverlapping(Vec2 lower, Vec2 upper, std::uint32_t layers, const Visit& visit) const {
    if (columns_ == 0) return;
    const float x0 = (lower.x - origin_.x) * inverseCell_;
    const float y0 = (lower.y - origin_.y) * inverseCell_;
    const float x1 = (upper.x - origin_.x) * inverseCell_;
    const float y1 = (upper.y - origin_.y) * inverseCell_;
    // Nothing lies outside the grid's bounds.
    if (x1 < 0.0f || y1 < 0.0f || x0 >= static_cast<float>(columns_) || y0 >= static_cast<float>(rows_)) return;
    const int column0 = std::max(static_cast<int>(x0), 0);
    const int row0 = std::max(static_cast<int>(y0), 0);
    const int column1 = std::min(static_cast<int>(x1), columns_ - 1);
    const int row1 = std::min(static_cast<int>(y1), rows_ - 1);
    for (int row = row0; row <= row1; ++row) {
        const std::size_t rowStart = static_cast<std::size_t>(row * columns_);
        for (int column = column0; column <= column1; ++column) {
            const std::size_t cell = rowStart + static_cast<std::size_t>(column);
            const Entry* entry = entries_.data() + cellStart_[cell];
            const Entry* last = entries_.data() + cellStart_[cell + 1];
            for (; entry != last; ++entry) {
                if ((entry->layerBit & layers) == 0) continue;
                if (entry->lower.x > upper.x || entry->upper.x < lower.x || entry->lower.y > upper.y ||
                    entry->upper.y < lower.y) {
                    continue;
                }
                if (column != std::max(column0, entry->column0) || row != std::max(row0, entry->row0)) continue;
                visit(entry->index);
            }
        }
    }
}

}  // namespace engine::physics_internal

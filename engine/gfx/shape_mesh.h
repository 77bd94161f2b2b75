// The procedural sprites as triangle lists in the unit square centred on the
// origin (y up). Meshes are built once per shape and parameters, then reused.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/gfx/sprite.h"

namespace engine {

/// A corner of a mesh triangle.
struct ShapeVertex {
    Vec2 position;      ///< inside the unit square, -0.5..0.5 on both axes
    float alpha = 1.0f; ///< multiplies the colour's alpha (SoftCircle fades out)
    /// Lightens toward white (> 0) or darkens toward black (< 0): gem facets, icon details.
    float shade = 0.0f;
};

/// Three vertices per triangle, in no particular winding.
struct ShapeMesh {
    std::vector<ShapeVertex> vertices;
};

/// Builds the mesh of a sprite. `aspect` is the drawn width over the drawn height:
/// rounded corners and frame lines are laid out so they stay round and even once stretched.
ShapeMesh BuildShapeMesh(const Sprite& sprite, float aspect = 1.0f);

/// The same mesh from a cache; the reference stays valid at least until the next call.
const ShapeMesh& UnitShapeMesh(const Sprite& sprite, float aspect = 1.0f);

/// Whether the drawn shape depends on the aspect of its rectangle.
bool ShapeUsesAspect(Shape shape);

enum class ClipAxis { X, Y };

/// The part of `mesh` whose coordinate along `axis` is at most `limit` (a partly filled bar).
ShapeMesh ClipMesh(const ShapeMesh& mesh, ClipAxis axis, float limit);

}  // namespace engine

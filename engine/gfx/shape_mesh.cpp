/*
 * Turns a sprite's shape into a flat list of triangles in a unit square centred on the origin, y
 * upwards, for the caller to stretch to the drawn size. UnitShapeMesh is the cached way in: it
 * rounds the aspect and looks up a key, and on a miss BuildShapeMesh picks a builder function that
 * writes vertices through a MeshBuilder. Three vertices in a row make one triangle, without
 * indices, and each carries its own alpha and shade. ClipMesh works on a finished mesh of this
 * kind and returns a cut copy, so cached meshes stay untouched.
 */
#include "engine/gfx/shape_mesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kCircleSegments = 32;
// Segments of one quarter turn, so 15 degrees each.
constexpr int kCornerSegments = 6;
// Enough for every rounded button and bar of the game; beyond it meshes are
// rebuilt per call rather than letting the cache grow without bound.
constexpr std::size_t kMaxCachedMeshes = 256;

// Angles run counterclockwise from the positive x axis: 0 is right, 90 is up.
Vec2 Polar(Vec2 centre, float radius, float degrees) {
    const float radians = degrees * kPi / 180.0f;
    return {centre.x + radius * std::cos(radians), centre.y + radius * std::sin(radians)};
}

/// `segments + 1` points from `fromDegrees` to `toDegrees`, both ends included.
std::vector<Vec2> ArcPoints(Vec2 centre, float radius, float fromDegrees, float toDegrees, int segments) {
    // `segments` must be at least 1, since it divides the step. The angles are interpolated as
    // given and not wrapped, so an arc may start below 0 or end beyond 360.
    std::vector<Vec2> points;
    points.reserve(static_cast<std::size_t>(segments) + 1);
    for (int step = 0; step <= segments; ++step) {
        const float t = static_cast<float>(step) / static_cast<float>(segments);
        points.push_back(Polar(centre, radius, Lerp(fromDegrees, toDegrees, t)));
    }
    // A full turn closes on its exact first point; a rounding gap shows as a seam under translucency.
    if (std::fabs(toDegrees - fromDegrees) >= 360.0f) points.back() = points.front();
    return points;
}

// The z part of the cross product: positive when b lies counterclockwise of a, zero when they are
// parallel.
float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Shoelace sum: positive for a counterclockwise outline, negative for a clockwise one, zero for an
// empty one.
float SignedArea(const std::vector<Vec2>& polygon) {
    float area = 0.0f;
    for (std::size_t index = 0; index < polygon.size(); ++index) {
        area += Cross(polygon[index], polygon[(index + 1) % polygon.size()]);
    }
    return area * 0.5f;
}

// Needs a, b, c counterclockwise, because the point has to lie on the left of each edge. A point
// exactly on an edge counts as inside.
bool InsideOrOnTriangle(Vec2 point, Vec2 a, Vec2 b, Vec2 c) {
    const float d1 = Cross(b - a, point - a);
    const float d2 = Cross(c - b, point - b);
    const float d3 = Cross(a - c, point - c);
    return d1 >= 0.0f && d2 >= 0.0f && d3 >= 0.0f;
}

/// Corners counterclockwise from the bottom-right corner; each corner is a
/// quarter ellipse of radii rx, ry so it turns round once the square is stretched.
std::vector<Vec2> RoundedRectOutline(float halfWidth, float halfHeight, float rx, float ry) {
    // Centres of the corner ellipses, in the order of the start angles below: -90, 0, 90 and 180
    // degrees.
    const Vec2 centres[4] = {{halfWidth - rx, -halfHeight + ry},
                             {halfWidth - rx, halfHeight - ry},
                             {-halfWidth + rx, halfHeight - ry},
                             {-halfWidth + rx, -halfHeight + ry}};
    // Always 28 points, 7 a corner with both ends of the quarter included; the straight sides
    // arise between the last point of one corner and the first of the next. With zero radii the 7
    // points fall together, but the count stays, so two outlines can be paired point by point.
    std::vector<Vec2> outline;
    outline.reserve(4 * (kCornerSegments + 1));
    for (int corner = 0; corner < 4; ++corner) {
        const float start = -90.0f + 90.0f * static_cast<float>(corner);
        for (int step = 0; step <= kCornerSegments; ++step) {
            const float radians =
                (start + 90.0f * static_cast<float>(step) / kCornerSegments) * kPi / 180.0f;
            outline.push_back({centres[corner].x + rx * std::cos(radians), centres[corner].y + ry * std::sin(radians)});
        }
    }
    return outline;
}

// Appends triangles to a mesh it only refers to, so the mesh must outlive the builder. Triangles
// are stored in call order, and shapes that layer one part on another rely on that. The winding is
// not uniform (the diamond's facets run clockwise, a disc's triangles counterclockwise), so a user
// of the mesh must not drop triangles by their facing.
class MeshBuilder {
public:
    explicit MeshBuilder(ShapeMesh& mesh) : vertices_(mesh.vertices) {}

    /// Shade of everything added from now on.
    void SetShade(float shade) { shade_ = shade; }

    // The one place where vertices are added. The shade is the same for the whole triangle, while
    // alpha may differ by corner and so fade across it.
    void Triangle(Vec2 a, Vec2 b, Vec2 c, float alphaA = 1.0f, float alphaB = 1.0f, float alphaC = 1.0f) {
        vertices_.push_back({a, alphaA, shade_});
        vertices_.push_back({b, alphaB, shade_});
        vertices_.push_back({c, alphaC, shade_});
    }
    // The corners go round the edge in order, either way; the cut runs from a to c, which fills
    // the right area for a convex quad.
    void Quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    void Rect(float left, float bottom, float right, float top) {
        Quad({left, bottom}, {right, bottom}, {right, top}, {left, top});
    }
    /// A closed rim seen from a point inside it (convex or star-shaped outlines).
    void Fan(Vec2 centre, const std::vector<Vec2>& rim) {
        // The last point is joined back to the first, so the rim must not repeat its first point
        // at the end; n points give n triangles.
        for (std::size_t index = 0; index < rim.size(); ++index) {
            Triangle(centre, rim[index], rim[(index + 1) % rim.size()]);
        }
    }
    /// Quads between matching points of two outlines.
    void Strip(const std::vector<Vec2>& outer, const std::vector<Vec2>& inner, bool closed) {
        // Points are paired by index, so both outlines must start at the same place and run the
        // same way. An open strip needs at least one point in each, because `count - 1` is
        // unsigned.
        const std::size_t count = std::min(outer.size(), inner.size());
        const std::size_t quads = closed ? count : count - 1;
        for (std::size_t index = 0; index < quads; ++index) {
            const std::size_t next = (index + 1) % count;
            Quad(outer[index], outer[next], inner[next], inner[index]);
        }
    }
    void Disc(Vec2 centre, float radius, int segments = kCircleSegments) {
        // ArcPoints repeats the first point at the end of a full turn, and Fan closes the rim by
        // itself: without the pop there would be an extra triangle of no area.
        std::vector<Vec2> rim = ArcPoints(centre, radius, 0.0f, 360.0f, segments);
        rim.pop_back();
        Fan(centre, rim);
    }
    /// Part of a ring between two angles.
    void Band(Vec2 centre, float innerRadius, float outerRadius, float fromDegrees, float toDegrees, int segments) {
        // The strip stays open even for a full ring: there the last point of each arc equals its
        // first, so the final quad already closes it.
        Strip(ArcPoints(centre, outerRadius, fromDegrees, toDegrees, segments),
              ArcPoints(centre, innerRadius, fromDegrees, toDegrees, segments), false);
    }
    /// A bar of `width` from a to b.
    void Segment(Vec2 a, Vec2 b, float width) {
        // The ends are cut square at a and b and do not reach past them; `side` is the direction
        // turned a quarter to the left, half the width long.
        const Vec2 direction = (b - a).Normalized();
        const Vec2 side = Vec2{-direction.y, direction.x} * (width * 0.5f);
        Quad(a - side, b - side, b + side, a + side);
    }
    /// Any simple polygon, by ear clipping (the bolt is not convex).
    void Polygon(std::vector<Vec2> points) {
        // The tests below take a counterclockwise outline as given, so a clockwise one (both
        // ribbon tails) is turned round first; the points are taken by value for that reason.
        if (SignedArea(points) < 0.0f) std::reverse(points.begin(), points.end());
        std::vector<std::size_t> remaining(points.size());
        for (std::size_t index = 0; index < remaining.size(); ++index) remaining[index] = index;
        // Each round cuts off one corner and then starts again from the first remaining point. An
        // outline of n points gives n - 2 triangles: the bolt's 6 points give 4, a ribbon tail's 5
        // give 3.
        while (remaining.size() > 3) {
            bool clipped = false;
            for (std::size_t index = 0; index < remaining.size() && !clipped; ++index) {
                const std::size_t count = remaining.size();
                const Vec2 a = points[remaining[(index + count - 1) % count]];
                const Vec2 b = points[remaining[index]];
                const Vec2 c = points[remaining[(index + 1) % count]];
                // A corner that turns inwards or runs straight on cannot be an ear.
                if (Cross(b - a, c - b) <= 0.0f) continue;
                bool ear = true;
                for (std::size_t other : remaining) {
                    const Vec2 p = points[other];
                    // Compared by position and not by index, so a repeated point does not block
                    // the ear it touches.
                    if (p == a || p == b || p == c) continue;
                    // Another point in or on the triangle means that cutting here could cover area
                    // outside the outline.
                    if (InsideOrOnTriangle(p, a, b, c)) {
                        ear = false;
                        break;
                    }
                }
                if (!ear) continue;
                Triangle(a, b, c);
                remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(index));
                clipped = true;
            }
            if (!clipped) return;  // degenerate outline: keep what we have
        }
        // Fewer than three points to begin with add nothing.
        if (remaining.size() == 3) Triangle(points[remaining[0]], points[remaining[1]], points[remaining[2]]);
    }

private:
    std::vector<ShapeVertex>& vertices_;
    float shade_ = 0.0f;
};

/// Fractions of the unit square that make `fraction` of the smaller drawn side on each axis.
Vec2 SmallerSideUnits(float aspect) {
    // Aspect is width over height. At 4 the units are {0.25, 1}: a radius of 0.1 becomes 0.025
    // across and 0.1 up, and stretching the square to four times its height in width makes both
    // equally long again.
    return aspect >= 1.0f ? Vec2{1.0f / aspect, 1.0f} : Vec2{1.0f, aspect};
}

// Builds the filled rounded square as a fan, or the frame as a strip between two outlines. Corner
// radius and thickness are fractions of the smaller drawn side; a radius of 0.5, the largest kept,
// rounds the short ends to half circles.
void BuildRounded(MeshBuilder& builder, const Sprite& sprite, float aspect, bool frame) {
    const Vec2 units = SmallerSideUnits(aspect);
    const float radius = std::clamp(sprite.cornerRadius, 0.0f, 0.5f);
    const Vec2 corner = units * radius;
    const std::vector<Vec2> outer = RoundedRectOutline(0.5f, 0.5f, corner.x, corner.y);
    if (!frame) {
        builder.Fan({0.0f, 0.0f}, outer);
        return;
    }
    // The inner radii shrink by the line width, so the line keeps its width round the corners.
    // With aspect 2, radius 0.2 and thickness 0.05, the corner is {0.1, 0.2}, the line {0.025,
    // 0.05} and the inner radii {0.075, 0.15}. A line thicker than the radius gives square inner
    // corners.
    const Vec2 line = units * std::clamp(sprite.thickness, 0.0f, 0.5f);
    const std::vector<Vec2> inner = RoundedRectOutline(0.5f - line.x, 0.5f - line.y, std::max(corner.x - line.x, 0.0f),
                                                       std::max(corner.y - line.y, 0.0f));
    builder.Strip(outer, inner, true);
}

void BuildSoftCircle(MeshBuilder& builder) {
    // Two rings of falling alpha read as a glow rather than a cone.
    const Vec2 centre{0.0f, 0.0f};
    // Alpha falls from 1 at the centre to 0.55 halfway out and to 0 at the edge; a single cone
    // would have 0.5 halfway.
    constexpr float kMiddleRadius = 0.25f;
    constexpr float kMiddleAlpha = 0.55f;
    const std::vector<Vec2> middle = ArcPoints(centre, kMiddleRadius, 0.0f, 360.0f, kCircleSegments);
    const std::vector<Vec2> edge = ArcPoints(centre, 0.5f, 0.0f, 360.0f, kCircleSegments);
    // Each step is a wedge of one inner triangle and two outer ones, 96 triangles in total.
    // Reading `step + 1` stays in range because ArcPoints returns 33 points.
    for (std::size_t step = 0; step < kCircleSegments; ++step) {
        const Vec2 middleFrom = middle[step];
        const Vec2 middleTo = middle[step + 1];
        const Vec2 edgeFrom = edge[step];
        const Vec2 edgeTo = edge[step + 1];
        builder.Triangle(centre, middleFrom, middleTo, 1.0f, kMiddleAlpha, kMiddleAlpha);
        builder.Triangle(middleFrom, edgeFrom, edgeTo, kMiddleAlpha, 0.0f, 0.0f);
        builder.Triangle(middleFrom, edgeTo, middleTo, kMiddleAlpha, 0.0f, kMiddleAlpha);
    }
}

// Returns the ten rim points, tips and inner corners in turn from the top tip counterclockwise,
// and sets `centre` for the caller. The centre does not depend on `scale`, so rims of two scales
// share it.
std::vector<Vec2> StarRim(Vec2& centre, float scale) {
    constexpr float kInnerRatio = 0.382f;  // the inner points of a regular pentagram
    // The lowest tips sit at -0.405: lift the centre so the star fills the square evenly.
    const float lowest = 0.5f * std::sin(234.0f * kPi / 180.0f);
    // The result is about y = -0.048, which puts the top tip at 0.452 and the lowest tips at
    // -0.452.
    centre = {0.0f, -(0.5f + lowest) * 0.5f};
    std::vector<Vec2> rim;
    for (int point = 0; point < 10; ++point) {
        const float radius = (point % 2 == 0 ? 0.5f : 0.5f * kInnerRatio) * scale;
        rim.push_back(Polar(centre, radius, 90.0f + 36.0f * static_cast<float>(point)));
    }
    return rim;
}

void BuildStar(MeshBuilder& builder) {
    Vec2 centre;
    const std::vector<Vec2> rim = StarRim(centre, 1.0f);
    builder.Fan(centre, rim);
}

void BuildStarOutline(MeshBuilder& builder) {
    Vec2 centre;
    const std::vector<Vec2> outer = StarRim(centre, 1.0f);
    // Same centre and point order as the outer rim, so Strip joins tip to tip and the line narrows
    // in proportion towards the inner corners.
    const std::vector<Vec2> inner = StarRim(centre, 0.62f);
    builder.Strip(outer, inner, true);
}

void BuildDiamond(MeshBuilder& builder) {
    // The facets meet above the middle, like a gem's crown over its pavilion.
    const Vec2 facet{0.0f, 0.12f};
    const Vec2 top{0.0f, 0.5f}, right{0.5f, 0.0f}, bottom{0.0f, -0.5f}, left{-0.5f, 0.0f};
    // The four facets differ only in shade, so it is set before each triangle.
    builder.SetShade(0.45f);
    builder.Triangle(facet, left, top);
    builder.SetShade(0.2f);
    builder.Triangle(facet, top, right);
    builder.SetShade(0.0f);
    builder.Triangle(facet, bottom, left);
    builder.SetShade(-0.18f);
    builder.Triangle(facet, right, bottom);
}

void BuildCross(MeshBuilder& builder) {
    // One star-shaped outline instead of two crossing bars, so a see-through X has no darker middle.
    constexpr float kHalfWidth = 0.09f;
    // Measured along the arm. At 45 degrees the corners of an arm's end reach 0.42 * 0.707 + 0.09
    // * 0.707, about 0.36 from the middle on the outer axis.
    constexpr float kReach = 0.42f;
    std::vector<Vec2> rim;
    for (int arm = 0; arm < 4; ++arm) {
        const float angle = 45.0f + 90.0f * static_cast<float>(arm);
        const Vec2 along = Polar({}, 1.0f, angle);
        const Vec2 side{-along.y, along.x};
        rim.push_back(along * kReach - side * kHalfWidth);
        rim.push_back(along * kReach + side * kHalfWidth);
        // The notch between this arm and the next, where their edges meet: both edges lie 0.09
        // from the middle at right angles, so the corner is 0.09 * sqrt(2), about 0.127, away
        // along the bisector.
        rim.push_back(Polar({}, kHalfWidth * std::sqrt(2.0f), angle + 45.0f));
    }
    builder.Fan({0.0f, 0.0f}, rim);
}

void BuildRibbon(MeshBuilder& builder) {
    // The tails hang behind the band's ends; the folds between them are darker still.
    builder.SetShade(-0.3f);
    // Each tail has a notch in its outer side, so it is not convex and has to go through Polygon.
    builder.Polygon({{-0.5f, 0.22f}, {-0.36f, 0.22f}, {-0.36f, -0.5f}, {-0.5f, -0.5f}, {-0.43f, -0.14f}});
    builder.Polygon({{0.5f, 0.22f}, {0.43f, -0.14f}, {0.5f, -0.5f}, {0.36f, -0.5f}, {0.36f, 0.22f}});
    builder.SetShade(-0.55f);
    builder.Triangle({-0.42f, -0.3f}, {-0.36f, -0.3f}, {-0.36f, -0.5f});
    builder.Triangle({0.36f, -0.3f}, {0.42f, -0.3f}, {0.36f, -0.5f});
    builder.SetShade(0.0f);
    // The band reaches out to 0.42 and the tails in to 0.36, so they overlap; the band must come
    // after the tails, and the light edge after the band.
    builder.Rect(-0.42f, -0.3f, 0.42f, 0.5f);
    // A lighter edge along the top reads as a fold of cloth.
    builder.SetShade(0.18f);
    builder.Rect(-0.42f, 0.36f, 0.42f, 0.5f);
}

// Icons are fixed drawings that ignore aspect, corner radius and thickness. A shape without a case
// here adds no triangles.
void BuildIcon(MeshBuilder& builder, Shape shape) {
    switch (shape) {
        case Shape::IconPause:
            builder.Rect(-0.3f, -0.36f, -0.08f, 0.36f);
            builder.Rect(0.08f, -0.36f, 0.3f, 0.36f);
            break;
        case Shape::IconPlay:
            builder.Triangle({-0.28f, -0.38f}, {0.38f, 0.0f}, {-0.28f, 0.38f});
            break;
        case Shape::IconFastForward:
            builder.Triangle({-0.44f, -0.34f}, {0.0f, 0.0f}, {-0.44f, 0.34f});
            builder.Triangle({0.0f, -0.34f}, {0.44f, 0.0f}, {0.0f, 0.34f});
            break;
        case Shape::IconArrowDown:
            builder.Rect(-0.1f, -0.04f, 0.1f, 0.44f);
            builder.Triangle({-0.32f, -0.04f}, {0.0f, -0.3f}, {0.32f, -0.04f});
            builder.Rect(-0.36f, -0.46f, 0.36f, -0.37f);
            break;
        case Shape::IconHome:
            builder.Triangle({-0.46f, 0.02f}, {0.46f, 0.02f}, {0.0f, 0.46f});
            builder.Rect(-0.3f, -0.42f, -0.08f, 0.02f);
            builder.Rect(0.08f, -0.42f, 0.3f, 0.02f);
            // The piece above the door: the opening below it, between the two walls, is left free
            // and shows what is behind.
            builder.Rect(-0.08f, -0.12f, 0.08f, 0.02f);
            break;
        case Shape::IconRetry:
            // The ring runs from 60 to 360 degrees and leaves a gap of 60; the arrowhead sits on
            // its end at the right, centred on x = 0.26, midway between the two radii, and points
            // up into the gap.
            builder.Band({0.0f, 0.0f}, 0.2f, 0.32f, 60.0f, 360.0f, 24);
            builder.Triangle({0.08f, 0.0f}, {0.44f, 0.0f}, {0.26f, 0.2f});
            break;
        case Shape::IconSound:
            builder.Rect(-0.42f, -0.13f, -0.22f, 0.13f);
            builder.Quad({-0.22f, -0.13f}, {0.02f, -0.34f}, {0.02f, 0.34f}, {-0.22f, 0.13f});
            builder.Band({0.02f, 0.0f}, 0.13f, 0.19f, -45.0f, 45.0f, 8);
            builder.Band({0.02f, 0.0f}, 0.27f, 0.33f, -50.0f, 50.0f, 10);
            break;
        case Shape::IconLock:
            builder.Band({0.0f, 0.2f}, 0.13f, 0.23f, 0.0f, 180.0f, 12);
            builder.Rect(-0.23f, 0.06f, -0.13f, 0.2f);
            builder.Rect(0.13f, 0.06f, 0.23f, 0.2f);
            builder.Rect(-0.32f, -0.45f, 0.32f, 0.06f);
            // The keyhole is laid over the body in a darker shade, so it has to follow the body.
            builder.SetShade(-0.45f);
            builder.Disc({0.0f, -0.14f}, 0.07f, 12);
            builder.Rect(-0.03f, -0.3f, 0.03f, -0.14f);
            break;
        case Shape::IconPlus:
            // One full-height bar and two side pieces that only touch it: no part is covered
            // twice, so a translucent plus has an even colour.
            builder.Rect(-0.12f, -0.42f, 0.12f, 0.42f);
            builder.Rect(-0.42f, -0.12f, -0.12f, 0.12f);
            builder.Rect(0.12f, -0.12f, 0.42f, 0.12f);
            break;
        case Shape::IconBolt:
            builder.Polygon({{0.1f, 0.48f}, {-0.28f, -0.04f}, {-0.02f, -0.04f}, {-0.12f, -0.48f}, {0.28f, 0.06f},
                             {0.02f, 0.06f}});
            break;
        case Shape::IconSpiral:
            // Each blade bulges toward the next, which reads as a turning pinwheel.
            for (int blade = 0; blade < 4; ++blade) {
                // A blade spans 50 degrees, from 85 to 135 for the first, which leaves 40 degrees
                // open before the next one.
                const float turn = 90.0f * static_cast<float>(blade);
                const Vec2 tip = Polar({}, 0.462f, 85.0f + turn);
                const Vec2 bulge = Polar({}, 0.4f, 110.0f + turn);
                const Vec2 heel = Polar({}, 0.424f, 135.0f + turn);
                builder.Triangle({0.0f, 0.0f}, tip, bulge);
                builder.Triangle({0.0f, 0.0f}, bulge, heel);
            }
            break;
        case Shape::IconCross:
            BuildCross(builder);
            break;
        case Shape::IconSoundOff:
            // The speaker has the same numbers as in IconSound, so it stays in place when one icon
            // replaces the other; change them together.
            builder.Rect(-0.42f, -0.13f, -0.22f, 0.13f);
            builder.Quad({-0.22f, -0.13f}, {0.02f, -0.34f}, {0.02f, 0.34f}, {-0.22f, 0.13f});
            builder.Segment({0.12f, -0.16f}, {0.42f, 0.16f}, 0.08f);
            builder.Segment({0.12f, 0.16f}, {0.42f, -0.16f}, 0.08f);
            break;
        case Shape::IconGear:
            builder.Band({0.0f, 0.0f}, 0.13f, 0.32f, 0.0f, 360.0f, 32);
            for (int tooth = 0; tooth < 8; ++tooth) {
                const float angle = 22.5f + 45.0f * static_cast<float>(tooth);
                // Teeth start at 0.28, inside the ring's outer radius of 0.32, so their flat ends
                // leave no gap against the curve.
                builder.Segment(Polar({}, 0.28f, angle), Polar({}, 0.46f, angle), 0.15f);
            }
            break;
        case Shape::IconTrophy:
            builder.Quad({-0.3f, 0.42f}, {0.3f, 0.42f}, {0.16f, -0.02f}, {-0.16f, -0.02f});
            builder.Band({-0.3f, 0.2f}, 0.1f, 0.16f, 90.0f, 270.0f, 10);
            builder.Band({0.3f, 0.2f}, 0.1f, 0.16f, -90.0f, 90.0f, 10);
            builder.Rect(-0.05f, -0.26f, 0.05f, -0.02f);
            builder.Rect(-0.24f, -0.42f, 0.24f, -0.26f);
            break;
        case Shape::IconGrid:
            builder.Rect(-0.4f, 0.05f, -0.05f, 0.4f);
            builder.Rect(0.05f, 0.05f, 0.4f, 0.4f);
            builder.Rect(-0.4f, -0.4f, -0.05f, -0.05f);
            builder.Rect(0.05f, -0.4f, 0.4f, -0.05f);
            break;
        case Shape::IconPower:
            // Runs on past 360 to 415, which is 55 degrees, so the gap of 70 is centred on the top
            // where the bar stands. An end angle of 55 would draw just the gap.
            builder.Band({0.0f, -0.04f}, 0.26f, 0.37f, 125.0f, 415.0f, 28);
            builder.Rect(-0.055f, -0.02f, 0.055f, 0.46f);
            break;
        case Shape::IconQuestion:
            builder.Band({0.0f, 0.18f}, 0.14f, 0.26f, -60.0f, 180.0f, 16);
            // The stem starts in the middle of the hook's end, at radius 0.2 between 0.14 and
            // 0.26, and is as wide as the hook, 0.12.
            builder.Segment(Polar({0.0f, 0.18f}, 0.2f, -60.0f), {0.0f, -0.12f}, 0.12f);
            builder.Disc({0.0f, -0.36f}, 0.08f, 12);
            break;
        case Shape::IconVideo:
            builder.Rect(-0.44f, -0.24f, 0.14f, 0.24f);
            builder.Quad({0.18f, -0.06f}, {0.44f, -0.24f}, {0.44f, 0.24f}, {0.18f, 0.06f});
            break;
        case Shape::IconBomb:
            builder.Disc({-0.05f, -0.08f}, 0.34f);
            builder.Segment({0.14f, 0.11f}, {0.25f, 0.22f}, 0.14f);
            builder.Segment({0.24f, 0.21f}, {0.33f, 0.33f}, 0.04f);
            // Only the spark and the highlight are lighter; they come last, as the highlight lies
            // on the body.
            builder.SetShade(0.6f);
            builder.Disc({0.36f, 0.37f}, 0.08f, 12);
            builder.SetShade(0.45f);
            builder.Disc({-0.16f, 0.03f}, 0.07f, 12);
            break;
        default:
            break;
    }
}

float QuantisedAspect(float aspect) {
    // Written as a negation so that NaN is caught too; zero, negative and infinite values also
    // count as square.
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) return 1.0f;
    // Steps of about 2 % keep the cache small while a filling bar changes its width every frame.
    const float steps = std::clamp(std::round(std::log2(aspect) * 32.0f), -192.0f, 192.0f);
    // The clamp of 192 steps limits the result to 1/64 up to 64. An aspect of 3 is 50.7 steps,
    // rounded to 51, and comes back as about 3.02.
    return std::exp2(steps / 32.0f);
}

// Alpha and shade are mixed along with the position, so a cut triangle keeps its fade.
ShapeVertex Interpolate(const ShapeVertex& from, const ShapeVertex& to, float t) {
    return {from.position + (to.position - from.position) * t, Lerp(from.alpha, to.alpha, t),
            Lerp(from.shade, to.shade, t)};
}

}  // namespace

// Must name the shapes whose builder reads the aspect: UnitShapeMesh builds the others with aspect
// 1 and stores them once for all proportions.
bool ShapeUsesAspect(Shape shape) { return shape == Shape::RoundedSquare || shape == Shape::RoundedFrame; }

// Builds afresh on each call and takes the aspect unrounded. Shapes not listed here go on to
// BuildIcon; Shape::None, or a shape unknown to both, gives an empty mesh.
ShapeMesh BuildShapeMesh(const Sprite& sprite, float aspect) {
    ShapeMesh mesh;
    MeshBuilder builder(mesh);
    switch (sprite.shape) {
        case Shape::None:
            break;
        case Shape::Square:
            builder.Rect(-0.5f, -0.5f, 0.5f, 0.5f);
            break;
        case Shape::RoundedSquare:
            BuildRounded(builder, sprite, aspect, false);
            break;
        case Shape::RoundedFrame:
            BuildRounded(builder, sprite, aspect, true);
            break;
        case Shape::Circle:
            builder.Disc({0.0f, 0.0f}, 0.5f);
            break;
        case Shape::Ring:
            // Here thickness is a fraction of the radius, up to 1 for a full disc, whereas a
            // rounded frame's is a fraction of the smaller side: 0.2 makes this inner radius 0.4,
            // so the ring is 0.1 wide.
            builder.Band({0.0f, 0.0f}, 0.5f * (1.0f - std::clamp(sprite.thickness, 0.0f, 1.0f)), 0.5f, 0.0f, 360.0f,
                         kCircleSegments);
            break;
        case Shape::SoftCircle:
            BuildSoftCircle(builder);
            break;
        case Shape::TriangleBottomLeft:
            builder.Triangle({-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f});
            break;
        case Shape::TriangleBottomRight:
            builder.Triangle({-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f});
            break;
        case Shape::TriangleTopLeft:
            builder.Triangle({-0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f});
            break;
        case Shape::TriangleTopRight:
            builder.Triangle({0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f});
            break;
        case Shape::Star:
            BuildStar(builder);
            break;
        case Shape::StarOutline:
            BuildStarOutline(builder);
            break;
        case Shape::Diamond:
            BuildDiamond(builder);
            break;
        case Shape::Ribbon:
            BuildRibbon(builder);
            break;
        default:
            BuildIcon(builder, sprite.shape);
            break;
    }
    return mesh;
}

// A cached mesh stays where it is, as a map does not move its entries. Once the cache is full, a
// miss returns the one shared overflow mesh, which the next such miss replaces: use the reference
// before calling again. The statics have no lock, so calls must not overlap.
const ShapeMesh& UnitShapeMesh(const Sprite& sprite, float aspect) {
    using Key = std::tuple<int, int, int, float>;
    static std::map<Key, ShapeMesh> cache;
    static ShapeMesh overflow;

    const bool usesAspect = ShapeUsesAspect(sprite.shape);
    const bool usesCorner = usesAspect;
    const bool usesThickness = sprite.shape == Shape::Ring || sprite.shape == Shape::RoundedFrame;
    // The float can serve as a key because aspects in the same step give exactly the same value.
    // Values a shape does not use are set to constants, so they do not split its entries.
    const float keyAspect = usesAspect ? QuantisedAspect(aspect) : 1.0f;
    const Key key{static_cast<int>(sprite.shape),
                  usesCorner ? static_cast<int>(std::lround(sprite.cornerRadius * 1000.0f)) : 0,
                  usesThickness ? static_cast<int>(std::lround(sprite.thickness * 1000.0f)) : 0, keyAspect};
    if (const auto found = cache.find(key); found != cache.end()) return found->second;
    // Built from the first sprite that has this key. Radius and thickness are keyed in
    // thousandths, so 0.2501 and 0.2504 share the mesh made for whichever came first.
    ShapeMesh mesh = BuildShapeMesh(sprite, keyAspect);
    if (cache.size() >= kMaxCachedMeshes) {
        overflow = std::move(mesh);
        return overflow;
    }
    return cache.emplace(key, std::move(mesh)).first->second;
}

// Keeps the part where the chosen coordinate is at most `limit`, measured in the unit square and
// not in pixels.
ShapeMesh ClipMesh(const ShapeMesh& mesh, ClipAxis axis, float limit) {
    const auto coordinate = [axis](const ShapeVertex& vertex) {
        return axis == ClipAxis::X ? vertex.position.x : vertex.position.y;
    };
    ShapeMesh clipped;
    clipped.vertices.reserve(mesh.vertices.size());
    for (std::size_t first = 0; first + 2 < mesh.vertices.size(); first += 3) {
        // One pass of polygon clipping against a single edge: a triangle stays a
        // triangle, becomes a quad, or vanishes.
        ShapeVertex kept[4];
        // Four places are enough: a line crosses a triangle's edges at most twice, and with two
        // corners inside that makes 2 + 2 points.
        int keptCount = 0;
        for (int corner = 0; corner < 3; ++corner) {
            const ShapeVertex& current = mesh.vertices[first + static_cast<std::size_t>(corner)];
            const ShapeVertex& next = mesh.vertices[first + static_cast<std::size_t>((corner + 1) % 3)];
            const float currentValue = coordinate(current);
            const float nextValue = coordinate(next);
            const bool currentInside = currentValue <= limit;
            const bool nextInside = nextValue <= limit;
            if (currentInside) kept[keptCount++] = current;
            if (currentInside != nextInside) {
                // The two values differ here, since they lie on opposite sides of the limit, so
                // the division is never by zero. From -0.5 to 0.5 with a limit of 0.25, t is 0.75.
                kept[keptCount++] = Interpolate(current, next, (limit - currentValue) / (nextValue - currentValue));
            }
        }
        // A triangle that only touches the line leaves a sliver of no area: drop it.
        float doubledArea = 0.0f;
        for (int corner = 0; corner < keptCount; ++corner) {
            doubledArea += Cross(kept[corner].position, kept[(corner + 1) % keptCount].position);
        }
        // Also drops a triangle wholly beyond the limit, where nothing was kept and the sum is 0.
        // The size is taken without its sign because meshes contain both windings.
        if (std::fabs(doubledArea) < 1e-9f) continue;
        // What is left is convex, so a fan from its first point covers it: three points give one
        // triangle, four give two.
        for (int corner = 1; corner + 1 < keptCount; ++corner) {
            clipped.vertices.push_back(kept[0]);
            clipped.vertices.push_back(kept[corner]);
            clipped.vertices.push_back(kept[corner + 1]);
        }
    }
    return clipped;
}

}  // namespace engine

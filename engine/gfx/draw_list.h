// What one frame draws, gathered from the loaded scenes: world sprites, texts
// and lines in sorting order, then the interface canvases. Plain data, no SDL;
// every position is in frame pixels with y growing down from the top edge.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/math.h"
#include "engine/gfx/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

class Camera;

/// A rectangle in frame pixels, `y` being its top edge (y grows down).
struct FrameRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

/// A procedural shape stretched over `size` around `center`.
struct ShapeItem {
    /// Drawn only inside `clip` when `clipped` (the children of a RectMask).
    bool clipped = false;
    FrameRect clip;
    Shape shape = Shape::Square;
    float cornerRadius = 0.18f;
    float thickness = 0.2f;
    Color color{};
    Vec2 center{};
    Vec2 size{};
    /// Degrees counterclockwise as seen on screen.
    float rotation = 0.0f;
    FillMethod fill = FillMethod::None;
    float fillAmount = 1.0f;
};

/// Lines of text in a box: aligned horizontally, centred vertically. World texts
/// get a box of width 0 at their anchor point, so the alignment picks the side.
struct TextItem {
    bool clipped = false;
    FrameRect clip;
    std::string text;
    Color color{};
    FrameRect box;
    float lineHeight = 0.0f;
    TextAlign align = TextAlign::Center;
    bool bold = true;
    bool wrap = false;
    /// When above 0, the text shrinks until its widest line is no wider (pixels).
    float maxWidth = 0.0f;
};

/// A straight line, solid or dotted.
struct LineItem {
    Vec2 from{};
    Vec2 to{};
    float width = 0.0f;
    Color color{};
    bool dotted = false;
    float dashSpacing = 0.0f;
};

/// A whole picture stretched over `box`, tinted by `color`.
struct PictureItem {
    bool clipped = false;
    FrameRect clip;
    /// Where the picture goes.
    FrameRect box;
    Color color{};
    std::shared_ptr<const Texture> texture;
};

using DrawItem = std::variant<ShapeItem, TextItem, LineItem, PictureItem>;

/// Back to front.
struct DrawList {
    std::vector<DrawItem> items;
};

/// Refills `list` from the loaded scenes (keeps its storage between frames).
/// World items need Camera::main(); without one only the interface is drawn.
void CollectDrawList(DrawList& list);
DrawList CollectDrawList();
/// The world items alone, without the interface.
void CollectWorldDrawList(DrawList& list);
/// Moves every item by `offset` pixels (to draw a list on a target of another size).
void ShiftDrawList(DrawList& list, Vec2 offset);

/// A world point on the frame as drawn (pixels, y down from the top edge).
Vec2 WorldToFramePixel(const Camera& camera, Vec2 worldPoint);

/// A canvas rectangle (y up from the bottom) as drawn (y down from the top).
FrameRect CanvasToFrame(const Rect& rect);

}  // namespace engine

#include "engine/gfx/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/scene.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/line_renderer.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/gfx/text_mesh.h"
#include "engine/physics/physics2d.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus_navigator.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/notice_overlay.h"

namespace engine {
namespace {

bool HasLetters(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char character) {
        return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
    });
}

struct SortedItem {
    int layer = 0;
    int order = 0;
    DrawItem item;
};

// A turn about the vertical axis shows a shape edge-on: its width shrinks with the cosine
// (a spinning coin). Only shapes turn so; text stays flat.
float YawScale(const GameObject& object) {
    float degrees = 0.0f;
    for (const GameObject* link = &object; link != nullptr; link = link->parent()) {
        degrees += link->transform().localEulerAngles().y;
    }
    if (degrees == 0.0f) return 1.0f;
    return std::fabs(std::cos(degrees * 3.14159265358979f / 180.0f));
}

TextAlign AlignOf(TextAnchor anchor) {
    switch (anchor) {
        case TextAnchor::MiddleLeft: return TextAlign::Left;
        case TextAnchor::MiddleRight: return TextAlign::Right;
        case TextAnchor::MiddleCenter: break;
    }
    return TextAlign::Center;
}

class WorldCollector {
public:
    WorldCollector(const Camera& camera, std::vector<SortedItem>& out)
        : camera_(camera), pixelsPerUnit_(Camera::FrameHeight() / (camera.orthographicSize * 2.0f)), out_(out) {}

    bool usable() const { return std::isfinite(pixelsPerUnit_) && pixelsPerUnit_ > 0.0f; }

    // An active object's drawing components.
    void Visit(const GameObject& object) {
        for (const Component* component : object.drawingComponents()) {
            if (!component->enabled()) continue;
            switch (component->drawKind) {
                case Component::DrawKind::Sprite: Add(object, static_cast<const SpriteRenderer&>(*component)); break;
                case Component::DrawKind::Text: Add(object, static_cast<const TextMesh&>(*component)); break;
                case Component::DrawKind::Line: Add(static_cast<const LineRenderer&>(*component)); break;
                case Component::DrawKind::None:
                case Component::DrawKind::Canvas: break;
            }
        }
    }

private:
    // Where an object stands in the world (nothing moves while the list is collected).
    WorldPose PoseOf(const GameObject& object) {
        const WorldPose* parent = parentPoses_.Of(object);
        return parent != nullptr ? object.transform().PoseUnder(*parent) : object.transform().worldPose();
    }

    void Add(const GameObject& object, const SpriteRenderer& renderer) {
        if (renderer.sprite.shape == Shape::None || renderer.color.a <= 0.0f) return;
        const WorldPose pose = PoseOf(object);
        ShapeItem item;
        item.shape = renderer.sprite.shape;
        item.cornerRadius = renderer.sprite.cornerRadius;
        item.thickness = renderer.sprite.thickness;
        item.color = renderer.color;
        item.center = WorldToFramePixel(camera_, pose.position.xy());
        item.size = {renderer.size.x * pose.scale.x * pixelsPerUnit_ * YawScale(object),
                     renderer.size.y * pose.scale.y * pixelsPerUnit_};
        item.rotation = pose.rotationZ;
        out_.push_back({SortingLayers::IndexOf(renderer.sortingLayerName), renderer.sortingOrder, std::move(item)});
    }

    void Add(const GameObject& object, const TextMesh& mesh) {
        if (mesh.text.empty() || mesh.color.a <= 0.0f) return;
        const WorldPose pose = PoseOf(object);
        const float lineHeight = mesh.characterSize * std::fabs(pose.scale.y) * pixelsPerUnit_;
        const Vec2 anchor = WorldToFramePixel(camera_, pose.position.xy());
        TextItem item;
        // Brick numbers and ball counts have no words: only texts with letters are looked up.
        item.text = HasLetters(mesh.text) ? MessageCatalogue::Translate(mesh.text, false) : mesh.text;
        item.color = mesh.color;
        item.box = {anchor.x, anchor.y - lineHeight * 0.5f, 0.0f, lineHeight};
        item.lineHeight = lineHeight;
        item.align = AlignOf(mesh.anchor);
        item.bold = mesh.bold;
        item.maxWidth = mesh.maxWidth * std::fabs(pose.scale.x) * pixelsPerUnit_;
        out_.push_back({SortingLayers::IndexOf(mesh.sortingLayerName), mesh.sortingOrder, std::move(item)});
    }

    void Add(const LineRenderer& renderer) {
        if (renderer.color.a <= 0.0f || renderer.width <= 0.0f) return;
        LineItem item;
        item.from = WorldToFramePixel(camera_, renderer.positions[0].xy());
        item.to = WorldToFramePixel(camera_, renderer.positions[1].xy());
        item.width = renderer.width * pixelsPerUnit_;
        item.color = renderer.color;
        item.dotted = renderer.dotted;
        item.dashSpacing = renderer.dashSpacing * pixelsPerUnit_;
        out_.push_back({SortingLayers::IndexOf(renderer.sortingLayerName), renderer.sortingOrder, std::move(item)});
    }

    const Camera& camera_;
    float pixelsPerUnit_;
    std::vector<SortedItem>& out_;
    ParentPoses parentPoses_;
};

bool Intersects(const FrameRect& a, const FrameRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

FrameRect Intersection(const FrameRect& a, const FrameRect& b) {
    const float left = std::max(a.x, b.x);
    const float top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float bottom = std::min(a.y + a.height, b.y + b.height);
    return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

// The colour a button's own graphic is drawn in: dimmed while the button cannot be pressed.
Color GraphicColor(const GameObject& object, const Image& image) {
    const auto* button = object.GetComponent<Button>();
    if (button == nullptr || button->interactable || button->targetGraphic != &image) return image.color;
    const Color tint = button->disabledTint;
    return {image.color.r * tint.r, image.color.g * tint.g, image.color.b * tint.b, image.color.a * tint.a};
}

void CollectInterfaceElement(const GameObject& object, const FrameRect* clip, std::vector<DrawItem>& out) {
    const auto* layout = object.GetComponent<RectTransform>();
    if (layout == nullptr) return;
    const auto* image = object.GetComponent<Image>();
    const bool drawPicture = image != nullptr && image->enabled() && image->sprite.texture && image->color.a > 0.0f;
    const bool drawImage = !drawPicture && image != nullptr && image->enabled() &&
                           image->sprite.shape != Shape::None && image->color.a > 0.0f;
    const auto* text = object.GetComponent<Text>();
    const bool drawText = text != nullptr && text->enabled() && !text->text.empty() && text->color.a > 0.0f;
    if (!drawImage && !drawPicture && !drawText) return;

    const FrameRect rect = CanvasToFrame(layout->CanvasRect());
    // Whatever a mask hides entirely is not drawn at all (a scroll list's spare rows).
    if (clip != nullptr && !Intersects(rect, *clip)) return;
    if (drawPicture) {
        PictureItem item;
        if (clip != nullptr) {
            item.clipped = true;
            item.clip = *clip;
        }
        item.texture = image->sprite.texture;
        item.color = GraphicColor(object, *image);
        const float width = rect.width * YawScale(object);
        item.box = {rect.x + (rect.width - width) * 0.5f, rect.y, width, rect.height};
        out.emplace_back(std::move(item));
    }
    if (drawImage) {
        ShapeItem item;
        if (clip != nullptr) {
            item.clipped = true;
            item.clip = *clip;
        }
        item.shape = image->sprite.shape;
        item.cornerRadius = image->sprite.cornerRadius;
        item.thickness = image->sprite.thickness;
        item.color = GraphicColor(object, *image);
        item.center = {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
        item.size = {rect.width * YawScale(object), rect.height};
        item.rotation = object.transform().rotationZ();
        item.fill = image->fillMethod;
        item.fillAmount = image->fillAmount();
        out.emplace_back(std::move(item));
    }
    if (drawText) {
        TextItem item;
        if (clip != nullptr) {
            item.clipped = true;
            item.clip = *clip;
        }
        item.text = MessageCatalogue::Translate(text->text);
        item.color = text->color;
        item.box = rect;
        // A pop-up that scales in shrinks its labels with it.
        item.lineHeight = text->fontSize * std::fabs(object.transform().lossyScale().y);
        item.align = text->align;
        item.bold = text->bold;
        item.wrap = text->wrap;
        // A line longer than its box (a longer word in another language) shrinks, as brick numbers do.
        if (!text->wrap && rect.width > 0.0f) item.maxWidth = rect.width;
        out.emplace_back(std::move(item));
    }
}

void CollectCanvasTree(const GameObject& object, bool isRoot, const FrameRect* clip, std::vector<DrawItem>& out) {
    if (!object.activeInHierarchy()) return;
    if (!isRoot) {
        // A nested canvas draws in its own sorting order, not inside its parent's.
        const auto* nested = object.GetComponent<Canvas>();
        if (nested != nullptr && nested->enabled()) return;
    }
    CollectInterfaceElement(object, clip, out);
    FrameRect masked;
    const auto* mask = object.GetComponent<RectMask>();
    const auto* layout = object.GetComponent<RectTransform>();
    if (mask != nullptr && mask->enabled() && layout != nullptr) {
        const FrameRect own = CanvasToFrame(layout->CanvasRect());
        if (clip != nullptr && !Intersects(own, *clip)) return;
        masked = clip != nullptr ? Intersection(own, *clip) : own;
        clip = &masked;
    }
    for (const GameObject* child : object.children()) CollectCanvasTree(*child, false, clip, out);
}

// The game pad's focus: a gold ring just outside the focused button, above the interface.
void CollectFocus(std::vector<DrawItem>& out) {
    const Button* button = FocusNavigator::focused();
    if (button == nullptr) return;
    const FrameRect rect = CanvasToFrame(button->gameObject().GetComponent<RectTransform>()->CanvasRect());
    constexpr float kMargin = 8.0f;
    ShapeItem ring;
    ring.shape = Shape::RoundedFrame;
    ring.cornerRadius = 0.25f;
    ring.thickness = 0.08f;
    ring.color = {1.0f, 0.82f, 0.25f, 1.0f};
    ring.center = {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
    ring.size = {rect.width + 2.0f * kMargin, rect.height + 2.0f * kMargin};
    out.emplace_back(std::move(ring));
}

// The notice overlay, above everything: a dark rounded band high in the frame,
// clear of a launch point or a slider near the bottom, sized to the text by an
// estimate of its width (DejaVu Sans Bold runs about 0.6 of its height per
// character), wrapping onto a second line.
void CollectNotice(std::vector<DrawItem>& out) {
    const std::optional<std::string> text = NoticeOverlay::Current();
    const float opacity = NoticeOverlay::CurrentOpacity();
    if (!text || text->empty() || opacity <= 0.0f) return;
    const std::string shown = MessageCatalogue::Translate(*text);
    constexpr float kLineHeight = 34.0f;
    constexpr float kPadding = 28.0f;
    constexpr float kMaxTextWidth = Camera::kFrameWidth - 4.0f * kPadding;
    const float estimate = static_cast<float>(shown.size()) * kLineHeight * 0.56f;
    const float lines = estimate > kMaxTextWidth ? 2.0f : 1.0f;
    const float textWidth = std::min(estimate, kMaxTextWidth);
    const float width = textWidth + 2.0f * kPadding;
    const float height = lines * kLineHeight * 1.25f + kPadding;
    const Vec2 center{Camera::kFrameWidth * 0.5f, Camera::kFrameHeight * 0.17f};

    ShapeItem band;
    band.shape = Shape::RoundedSquare;
    band.cornerRadius = 0.3f;
    band.color = {0.08f, 0.08f, 0.1f, 0.85f * opacity};
    band.center = center;
    band.size = {width, height};
    out.emplace_back(std::move(band));

    TextItem label;
    label.text = shown;
    label.color = {1.0f, 1.0f, 1.0f, opacity};
    label.box = {center.x - textWidth * 0.5f - kPadding * 0.5f, center.y - height * 0.5f, textWidth + kPadding,
                 height};
    label.lineHeight = kLineHeight;
    label.align = TextAlign::Center;
    label.wrap = true;
    out.emplace_back(std::move(label));
}

}  // namespace

Vec2 WorldToFramePixel(const Camera& camera, Vec2 worldPoint) {
    const Vec2 canvasPoint = camera.WorldToScreenPoint(worldPoint);
    return {canvasPoint.x, Camera::FrameHeight() - canvasPoint.y};
}

FrameRect CanvasToFrame(const Rect& rect) {
    return {rect.x, Camera::FrameHeight() - (rect.y + rect.height), rect.width, rect.height};
}

namespace {

// The items' indices in the order of their (layer, order) keys, those of one key in the order
// met: the order a sort by (key, order met) gives. A frame uses a few keys (its sorting layers
// and orders) for many items, so the items are counted out into their keys instead of sorted.
// False, with `sequence` unset, when the frame uses too many keys for that to pay.
bool InKeyOrder(const std::vector<SortedItem>& items, std::vector<std::uint32_t>& sequence) {
    constexpr std::size_t kMostKeys = 64;
    // Each key met, with how many items have it, then where its items start.
    static std::vector<std::pair<std::pair<int, int>, std::uint32_t>> keys;
    static std::vector<std::uint32_t> keyOfItem;
    static std::vector<std::uint32_t> byKey;
    keys.clear();
    keyOfItem.resize(items.size());
    std::size_t current = 0;
    for (std::size_t index = 0; index < items.size(); ++index) {
        const std::pair<int, int> key{items[index].layer, items[index].order};
        if (keys.empty() || keys[current].first != key) {
            current = 0;
            while (current < keys.size() && keys[current].first != key) ++current;
            if (current == keys.size()) {
                if (keys.size() == kMostKeys) return false;
                keys.push_back({key, 0u});
            }
        }
        ++keys[current].second;
        keyOfItem[index] = static_cast<std::uint32_t>(current);
    }
    byKey.resize(keys.size());
    for (std::uint32_t slot = 0; slot < byKey.size(); ++slot) byKey[slot] = slot;
    std::sort(byKey.begin(), byKey.end(), [](std::uint32_t a, std::uint32_t b) { return keys[a].first < keys[b].first; });
    std::uint32_t start = 0;
    for (const std::uint32_t slot : byKey) start += std::exchange(keys[slot].second, start);
    sequence.resize(items.size());
    for (std::size_t index = 0; index < items.size(); ++index) {
        sequence[keys[keyOfItem[index]].second++] = static_cast<std::uint32_t>(index);
    }
    return true;
}

// The world's drawings in order, then (with `withInterface`) the canvases and the notice over them.
void Collect(DrawList& list, bool withInterface) {
    list.items.clear();
    // Moving bodies stand between their last two steps while the frame is collected.
    const Physics2D::DrawingPoses poses;

    // Kept between frames, so a steady frame reuses their storage.
    static std::vector<SortedItem> world;
    static std::vector<std::pair<std::pair<int, int>, std::uint32_t>> worldOrder;  // layer and order, then the order met
    static std::vector<const Canvas*> canvases;
    static std::vector<std::pair<int, std::uint32_t>> canvasOrder;
    world.clear();
    canvases.clear();

    // One walk over the scenes finds both the world's drawings and the canvases.
    const Camera* camera = Camera::main();
    std::optional<WorldCollector> collector;
    if (camera != nullptr) collector.emplace(*camera, world);
    const bool collectWorld = collector && collector->usable();
    // SceneManager::ForEachObject's order, without a call through std::function for each of the
    // thousands of objects a volley has (most of them pooled and inactive).
    for (Scene* scene : {&SceneManager::PersistentScene(), &SceneManager::ActiveScene()}) {
        for (const std::unique_ptr<GameObject>& owned : scene->objects()) {
            const GameObject& object = *owned;
            if (!object.activeInHierarchy() || object.drawingComponents().empty()) continue;
            if (collectWorld) collector->Visit(object);
            if (!withInterface) continue;
            // The object's first canvas, as GetComponent<Canvas> would find it.
            for (const Component* component : object.drawingComponents()) {
                if (component->drawKind != Component::DrawKind::Canvas) continue;
                if (component->enabled()) canvases.push_back(static_cast<const Canvas*>(component));
                break;
            }
        }
    }

    const auto inOrder = [](auto& order, const auto& items, const auto& keyOf) {
        order.clear();
        for (std::size_t index = 0; index < items.size(); ++index) {
            order.emplace_back(keyOf(items[index]), static_cast<std::uint32_t>(index));
        }
        std::sort(order.begin(), order.end());
    };
    static std::vector<std::uint32_t> worldSequence;
    if (InKeyOrder(world, worldSequence)) {
        for (const std::uint32_t index : worldSequence) list.items.push_back(std::move(world[index].item));
    } else {
        inOrder(worldOrder, world, [](const SortedItem& item) { return std::pair<int, int>(item.layer, item.order); });
        for (const auto& [key, index] : worldOrder) list.items.push_back(std::move(world[index].item));
    }
    if (!withInterface) return;
    inOrder(canvasOrder, canvases, [](const Canvas* canvas) { return canvas->sortingOrder; });
    for (const auto& [order, index] : canvasOrder) {
        CollectCanvasTree(canvases[index]->gameObject(), true, nullptr, list.items);
    }
    CollectFocus(list.items);
    CollectNotice(list.items);
}

}  // namespace

void CollectDrawList(DrawList& list) { Collect(list, true); }

void CollectWorldDrawList(DrawList& list) { Collect(list, false); }

void ShiftDrawList(DrawList& list, Vec2 offset) {
    for (DrawItem& entry : list.items) {
        if (auto* shape = std::get_if<ShapeItem>(&entry)) {
            shape->center = shape->center + offset;
        } else if (auto* text = std::get_if<TextItem>(&entry)) {
            text->box.x += offset.x;
            text->box.y += offset.y;
        } else if (auto* line = std::get_if<LineItem>(&entry)) {
            line->from = line->from + offset;
            line->to = line->to + offset;
        }
    }
}

DrawList CollectDrawList() {
    DrawList list;
    CollectDrawList(list);
    return list;
}

}  // namespace engine

#include "engine/ui/event_system.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/drag_handler.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_area.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"

namespace engine {
namespace {

enum class PointerKind { Down, Move, Up, Wheel, Secondary };

struct QueuedPointer {
    PointerKind kind;
    Vec2 point;
    float notches = 0.0f;
};

struct PressState {
    bool down = false;
    // The Button, Slider or PointerArea that took the press; empty when nothing did.
    Handle<Component> target;
    // Whether the target was interactable when pressed: a dead button still
    // swallows the press, but its release must not act either.
    bool live = false;
    Handle<Image> tinted;
    Color untintedColor{};
    // The drag handler around the press (a scroll list), and whether the press has become its drag.
    Handle<DragHandler> dragger;
    Vec2 origin{};
    bool dragging = false;
    // How long a live press has stood on its button, for a long press.
    float heldSeconds = 0.0f;
};

struct SystemState {
    std::vector<QueuedPointer> queue;
    PressState press;
    Handle<PointerArea> hovered;
};

SystemState& State() {
    static SystemState state;
    return state;
}

// The darkening a pressed button's graphic gets.
constexpr float kPressedShade = 0.8f;
// How far a press inside a drag handler may wander, in canvas pixels, before it becomes a drag.
constexpr float kDragThreshold = 12.0f;

// The first component of an object that reacts to the pointer, in the order
// they were added; a disabled one does not count.
Component* PointerHandlerOn(const GameObject& object) {
    for (const auto& component : object.components()) {
        if (!component->enabled()) continue;
        Component* candidate = component.get();
        if (dynamic_cast<Button*>(candidate) != nullptr || dynamic_cast<Slider*>(candidate) != nullptr ||
            dynamic_cast<PointerArea*>(candidate) != nullptr || dynamic_cast<DragHandler*>(candidate) != nullptr) {
            return candidate;
        }
    }
    return nullptr;
}

// Where a press on `hit` goes: its own handler or the nearest ancestor's.
Component* RouteFrom(GameObject* hit) {
    for (GameObject* object = hit; object != nullptr; object = object->parent()) {
        if (Component* handler = PointerHandlerOn(*object)) return handler;
    }
    return nullptr;
}

Component* RouteAt(Vec2 point) { return RouteFrom(EventSystem::Raycast(point)); }

DragHandler* DragHandlerFrom(GameObject* hit) {
    for (GameObject* object = hit; object != nullptr; object = object->parent()) {
        for (const auto& component : object->components()) {
            auto* handler = dynamic_cast<DragHandler*>(component.get());
            if (handler != nullptr && handler->isActiveAndEnabled()) return handler;
        }
    }
    return nullptr;
}

bool Overlap(const Rect& a, const Rect& b, Rect& out) {
    const float left = std::max(a.x, b.x);
    const float bottom = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float top = std::min(a.y + a.height, b.y + b.height);
    out = {left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom)};
    return right > left && top > bottom;
}

bool TakesRay(const GameObject& object) {
    const auto* image = object.GetComponent<Image>();
    return image != nullptr && image->enabled() && image->raycastTarget && object.GetComponent<RectTransform>();
}

struct RaycastHit {
    GameObject* object = nullptr;
    int sortingOrder = 0;
};

// Where a tap reaches an element: its rectangle, and for a small button at least a square of
// Button::kMinimumTouchSize (scaled with the button, so a pop-up shrunk to nothing takes no taps).
Rect HitRect(const GameObject& object) {
    Rect rect = object.GetComponent<RectTransform>()->CanvasRect();
    const auto* button = object.GetComponent<Button>();
    if (button == nullptr || !button->enabled() || !(rect.width > 0.0f) || !(rect.height > 0.0f)) return rect;
    const Vec3 scale = object.transform().lossyScale();
    const float least = Button::kMinimumTouchSize * std::min(std::fabs(scale.x), std::fabs(scale.y));
    if (rect.width < least) {
        rect.x -= (least - rect.width) * 0.5f;
        rect.width = least;
    }
    if (rect.height < least) {
        rect.y -= (least - rect.height) * 0.5f;
        rect.height = least;
    }
    return rect;
}

// Walks in drawing order, so among equal sorting orders the last hit is the one on top.
// `clip` is the rectangle of the masks around the object, when there are any.
void Visit(GameObject& object, const Canvas* canvas, const Rect* clip, Vec2 point, RaycastHit& best) {
    if (!object.activeInHierarchy() || object.destroyPending()) return;
    if (const auto* own = object.GetComponent<Canvas>()) canvas = own;
    if (clip != nullptr && !clip->Contains(point)) return;  // nothing inside a mask shows outside it
    if (canvas != nullptr && canvas->enabled() && TakesRay(object) &&
        (best.object == nullptr || canvas->sortingOrder >= best.sortingOrder) &&
        HitRect(object).Contains(point)) {
        best = {&object, canvas->sortingOrder};
    }
    Rect masked;
    const auto* mask = object.GetComponent<RectMask>();
    const auto* layout = object.GetComponent<RectTransform>();
    if (mask != nullptr && mask->enabled() && layout != nullptr) {
        const Rect own = layout->CanvasRect();
        if (clip == nullptr) {
            masked = own;
        } else if (!Overlap(*clip, own, masked)) {
            return;
        }
        clip = &masked;
    }
    for (GameObject* child : object.children()) Visit(*child, canvas, clip, point, best);
}

// A button inside a window scaled to nothing (a closed pop-up) is not on screen.
bool IsDrawn(const GameObject& object) {
    const auto* rect = object.GetComponent<RectTransform>();
    if (rect == nullptr) return true;
    const Rect drawn = rect->CanvasRect();
    return drawn.width > 0.0f && drawn.height > 0.0f;
}

PointerEventData DataAt(Vec2 point) { return PointerEventData{point}; }

void UpdateHover(Vec2 point) {
    SystemState& state = State();
    auto* now = dynamic_cast<PointerArea*>(RouteAt(point));
    PointerArea* before = state.hovered.get();
    if (now == before) return;
    state.hovered = now;
    // An area switched off since it was entered just drops out without an exit.
    if (before != nullptr && before->isActiveAndEnabled()) before->onPointerExit.Raise(DataAt(point));
    if (now != nullptr) now->onPointerEnter.Raise(DataAt(point));
}

void RestoreTint() {
    PressState& press = State().press;
    if (Image* image = press.tinted.get()) image->color = press.untintedColor;
    press.tinted = nullptr;
}

void Press(Vec2 point) {
    PressState& press = State().press;
    press.down = true;
    GameObject* hit = EventSystem::Raycast(point);
    Component* target = RouteFrom(hit);
    press.target = target;
    press.live = false;
    press.dragger = DragHandlerFrom(hit);
    press.origin = point;
    press.dragging = false;
    press.heldSeconds = 0.0f;
    if (auto* handler = dynamic_cast<DragHandler*>(target)) {
        press.live = handler->isActiveAndEnabled();
        return;
    }
    if (auto* button = dynamic_cast<Button*>(target)) {
        if (!button->interactable) return;
        press.live = true;
        button->pressed = true;
        if (Image* graphic = button->targetGraphic) {
            press.tinted = graphic;
            press.untintedColor = graphic->color;
            graphic->color = {graphic->color.r * kPressedShade, graphic->color.g * kPressedShade,
                              graphic->color.b * kPressedShade, graphic->color.a};
        }
    } else if (auto* slider = dynamic_cast<Slider*>(target)) {
        if (!slider->interactable) return;
        press.live = true;
        slider->onPointerDown.Raise();
        // The pointer-down listener may have switched the slider off.
        if (slider->interactable && slider->isActiveAndEnabled()) slider->SetValue(slider->ValueAt(point.x));
    } else if (auto* area = dynamic_cast<PointerArea*>(target)) {
        press.live = true;
        area->onPointerDown.Raise(DataAt(point));
    }
}

// A press inside a drag handler that wanders far enough is the handler's drag from then on.
bool DragOfHandler(Vec2 point) {
    PressState& press = State().press;
    DragHandler* handler = press.dragger.get();
    if (handler == nullptr || !handler->isActiveAndEnabled()) return false;
    if (press.dragging) {
        handler->OnDrag(DataAt(point));
        return true;
    }
    Component* target = press.target.get();
    // Sliders and aim areas keep the drags they are pressed with.
    if (dynamic_cast<Slider*>(target) != nullptr || dynamic_cast<PointerArea*>(target) != nullptr) return false;
    if ((point - press.origin).Length() < kDragThreshold) return true;
    if (auto* button = dynamic_cast<Button*>(target)) button->pressed = false;
    RestoreTint();
    press.live = false;  // the button under the press no longer clicks
    press.dragging = true;
    handler->OnBeginDrag(DataAt(press.origin));
    if (handler->isActiveAndEnabled()) handler->OnDrag(DataAt(point));
    return true;
}

void Drag(Vec2 point) {
    const PressState& press = State().press;
    if (!press.down) return;
    if (DragOfHandler(point)) return;
    if (!press.live) return;
    Component* target = press.target.get();
    if (target == nullptr || !target->isActiveAndEnabled()) return;
    if (auto* slider = dynamic_cast<Slider*>(target)) {
        if (slider->interactable) slider->SetValue(slider->ValueAt(point.x));
    } else if (auto* area = dynamic_cast<PointerArea*>(target)) {
        area->onDrag.Raise(DataAt(point));
    }
}

// `clickAllowed` is false when a press is abandoned rather than released.
void Release(Vec2 point, bool clickAllowed) {
    PressState& press = State().press;
    if (!press.down) return;
    Component* target = press.target.get();
    const bool live = press.live;
    DragHandler* dragger = press.dragging ? press.dragger.get() : nullptr;
    press.down = false;
    press.target = nullptr;
    press.live = false;
    press.dragger = nullptr;
    press.dragging = false;
    RestoreTint();
    if (dragger != nullptr) {
        if (auto* button = dynamic_cast<Button*>(target)) button->pressed = false;
        if (dragger->isActiveAndEnabled()) dragger->OnEndDrag(DataAt(point));
        return;
    }
    if (target == nullptr) return;
    if (!live) {
        // A greyed-out button swallowed the press; released over it, it may say why it does nothing.
        auto* button = dynamic_cast<Button*>(target);
        if (button != nullptr && clickAllowed && !button->interactable && button->isActiveAndEnabled() &&
            RouteAt(point) == button) {
            button->onRefused.Raise();
        }
        return;
    }
    if (auto* button = dynamic_cast<Button*>(target)) {
        button->pressed = false;
        if (clickAllowed && RouteAt(point) == button) button->Click();
        return;
    }
    if (!target->isActiveAndEnabled()) return;
    if (auto* slider = dynamic_cast<Slider*>(target)) {
        slider->onPointerUp.Raise();
    } else if (auto* area = dynamic_cast<PointerArea*>(target)) {
        area->onPointerUp.Raise(DataAt(point));
    }
}

Button* LongPressTaker(Component* target) {
    auto* button = dynamic_cast<Button*>(target);
    if (button == nullptr || !button->interactable || !button->isActiveAndEnabled() || !button->onLongPress.HasListeners()) {
        return nullptr;
    }
    return button;
}

// A press held still on a button that takes long presses becomes one; its release then clicks nothing.
void HoldPress() {
    PressState& press = State().press;
    if (!press.down || !press.live || press.dragging) return;
    Button* button = LongPressTaker(press.target.get());
    if (button == nullptr) return;
    press.heldSeconds += Time::unscaledDeltaTime();
    if (press.heldSeconds < Button::kLongPressSeconds) return;
    press.live = false;
    button->pressed = false;
    RestoreTint();
    button->onLongPress.Raise();
}

}  // namespace

void EventSystem::QueueSecondaryClick(Vec2 canvasPoint) {
    State().queue.push_back({PointerKind::Secondary, canvasPoint});
}

void EventSystem::QueuePointerDown(Vec2 canvasPoint) { State().queue.push_back({PointerKind::Down, canvasPoint}); }
void EventSystem::QueuePointerMove(Vec2 canvasPoint) { State().queue.push_back({PointerKind::Move, canvasPoint}); }
void EventSystem::QueuePointerUp(Vec2 canvasPoint) { State().queue.push_back({PointerKind::Up, canvasPoint}); }
void EventSystem::QueueWheel(Vec2 canvasPoint, float notches) {
    State().queue.push_back({PointerKind::Wheel, canvasPoint, notches});
}

void EventSystem::Process() {
    // Input queued by a handler waits for the next frame, so one frame never loops on itself.
    std::vector<QueuedPointer> pending = std::exchange(State().queue, {});
    for (const QueuedPointer& event : pending) {
        // Handlers that read the pointer through Input see this event's point.
        Input::SetPointerPosition(event.point);
        switch (event.kind) {
            case PointerKind::Down:
                Input::SetPointerHeld(true);
                UpdateHover(event.point);
                // A second press without a release in between: the first one is abandoned.
                Release(event.point, false);
                Press(event.point);
                break;
            case PointerKind::Move:
                UpdateHover(event.point);
                Drag(event.point);
                break;
            case PointerKind::Up:
                Input::SetPointerHeld(false);
                Release(event.point, true);
                // The click may have opened or closed something under the pointer.
                UpdateHover(event.point);
                break;
            case PointerKind::Wheel:
                // What no list takes is the game's (a level turns the aim with it).
                if (DragHandler* handler = DragHandlerFrom(Raycast(event.point))) {
                    handler->OnScroll(event.notches);
                } else {
                    Input::AddWheelNotches(event.notches);
                }
                break;
            case PointerKind::Secondary:
                if (Button* button = LongPressTaker(RouteAt(event.point))) button->onLongPress.Raise();
                break;
        }
    }
    HoldPress();
}

GameObject* EventSystem::Raycast(Vec2 canvasPoint) {
    RaycastHit best;
    SceneManager::ForEachObject([&](GameObject& object) {
        if (object.parent() == nullptr) Visit(object, nullptr, nullptr, canvasPoint, best);
    });
    return best.object;
}

Button* EventSystem::FindButton(std::string_view binding) {
    Button* found = nullptr;
    SceneManager::ForEachObject([&](GameObject& object) {
        if (found != nullptr) return;
        for (const auto& component : object.components()) {
            auto* button = dynamic_cast<Button*>(component.get());
            if (button != nullptr && button->binding == binding && button->interactable &&
                button->isActiveAndEnabled() && IsDrawn(object)) {
                found = button;
                return;
            }
        }
    });
    return found;
}

bool EventSystem::Reachable(const Button& button) {
    const GameObject& object = button.gameObject();
    const auto* rect = object.GetComponent<RectTransform>();
    if (rect == nullptr || !button.interactable || !button.isActiveAndEnabled() || !IsDrawn(object)) return false;
    const Rect drawn = rect->CanvasRect();
    return RouteAt({drawn.x + drawn.width * 0.5f, drawn.y + drawn.height * 0.5f}) == &button;
}

void EventSystem::Reset() {
    RestoreTint();
    State() = SystemState{};
}

}  // namespace engine

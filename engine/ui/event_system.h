// Routes the pointer to the interface: a press goes to the topmost element
// under the pointer that takes input (an active Image with raycastTarget;
// text never does), and from there to the nearest Button, Slider or
// PointerArea on it or its ancestors. Only what no element takes is lost.
// Inside a DragHandler (a scroll list) a press that moves far enough becomes
// the handler's drag; the wheel goes to the handler under the pointer.
// Backends queue raw pointer input; the loop processes it once per frame.
#pragma once

#include <string_view>

#include "engine/core/math.h"

namespace engine {

class Button;
class GameObject;

class EventSystem {
public:
    /// Queue raw input, in canvas pixels (y up from the bottom of the 720 × 1280 frame).
    static void QueuePointerDown(Vec2 canvasPoint);
    static void QueuePointerMove(Vec2 canvasPoint);
    static void QueuePointerUp(Vec2 canvasPoint);
    /// The mouse wheel over a point: positive notches turn it away from the player.
    static void QueueWheel(Vec2 canvasPoint, float notches);
    /// A right click: the button under the point that takes long presses gets one.
    static void QueueSecondaryClick(Vec2 canvasPoint);

    /// Delivers the queued input: press, drag, release, enter/exit, clicks, slider values; and a long press to a
    /// button held long enough (the time of the frame counts, so headless runs hold as the window does).
    static void Process();

    /// The topmost element under a canvas point that takes input, or nullptr.
    static GameObject* Raycast(Vec2 canvasPoint);
    /// The active, interactable button bound to `binding` ("Class.Operation") that is on screen (not inside
    /// a window scaled to nothing), or nullptr.
    static Button* FindButton(std::string_view binding);
    /// Whether a tap at the middle of the button would reach it now: shown, active, interactable and not
    /// covered by anything on top of it (a pop-up's backdrop, another window).
    static bool Reachable(const Button& button);

    static void Reset();
};

}  // namespace engine

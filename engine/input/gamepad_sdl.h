// Game pads through SDL's game controller API: pads plugged in before or during the run are opened
// and closed as they come and go, and their buttons and left stick reach Gamepad. A virtual pad
// (SDL's virtual joystick) stands in for a real one in scripts and tests.
#pragma once

#include <SDL.h>

#include <string>

#include "engine/core/math.h"
#include "engine/input/gamepad.h"

namespace engine {

class GamepadSdl {
public:
    /// Starts SDL's game controller subsystem; false (logged) when it cannot.
    static bool Start();
    static void Stop();
    /// Takes a controller event (added, removed, button, axis); other events are left alone.
    static bool Handle(const SDL_Event& event);

    /// Plugs in SDL's virtual pad (once); false with `error` set when SDL cannot.
    static bool AttachVirtual(std::string& error);
    static void DetachVirtual();
    static bool virtualAttached();
    static void SetVirtualButton(PadButton button, bool down);
    /// The virtual pad's left stick, each axis -1..1, y up.
    static void SetVirtualStick(Vec2 value);
    /// Lets SDL read the pads and hands their events to Handle, without touching any other event.
    static void Pump();
};

}  // namespace engine

/*
 * Carries SDL's controller events into Gamepad. Handle opens and closes pads and passes on their
 * buttons and left stick, whichever pad they come from, so several pads share one Gamepad state.
 * The virtual pad is set through SDL's joystick calls and its input returns as ordinary controller
 * events, taking the same path as a real pad's. Start has to succeed before Pump does anything,
 * and Stop undoes it.
 */
#include "engine/input/gamepad_sdl.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "engine/core/log.h"

namespace engine {
namespace {

// Lets the map own its controllers: erasing or clearing an entry closes the pad.
struct ControllerCloser {
    void operator()(SDL_GameController* controller) const { SDL_GameControllerClose(controller); }
};

// A non-null virtualJoystick is what marks the virtual pad as attached; virtualIndex is the device
// index kept for detaching it, -1 when there is none.
struct State {
    bool started = false;
    // By joystick instance id: a pad unplugged and plugged again comes back with a new one.
    std::map<SDL_JoystickID, std::unique_ptr<SDL_GameController, ControllerCloser>> open;
    int virtualIndex = -1;
    SDL_Joystick* virtualJoystick = nullptr;
};

State& Shared() {
    static State state;
    return state;
}

// Buttons without a PadButton, such as the shoulders, give nothing, and Handle then ignores them.
std::optional<PadButton> ButtonOf(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::Right;
        default: return std::nullopt;
    }
}

SDL_GameControllerButton SdlButtonOf(PadButton button) {
    switch (button) {
        case PadButton::A: return SDL_CONTROLLER_BUTTON_A;
        case PadButton::B: return SDL_CONTROLLER_BUTTON_B;
        case PadButton::X: return SDL_CONTROLLER_BUTTON_X;
        case PadButton::Y: return SDL_CONTROLLER_BUTTON_Y;
        case PadButton::Back: return SDL_CONTROLLER_BUTTON_BACK;
        case PadButton::Start: return SDL_CONTROLLER_BUTTON_START;
        case PadButton::Up: return SDL_CONTROLLER_BUTTON_DPAD_UP;
        case PadButton::Down: return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
        case PadButton::Left: return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
        case PadButton::Right: return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    }
    return SDL_CONTROLLER_BUTTON_INVALID;
}

// SDL's lowest value, -32768, comes out slightly below -1; SetStick clamps it.
float Axis(Sint16 value) { return static_cast<float>(value) / 32767.0f; }

// Has to follow a change to the open map, or Gamepad keeps reporting the old number of pads.
void Count() { Gamepad::SetConnected(static_cast<int>(Shared().open.size())); }

}  // namespace

bool GamepadSdl::Start() {
    State& state = Shared();
    // SDL counts subsystem starts, so repeated calls must not start it again: Stop quits it once.
    if (state.started) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        log::Warn(std::string("gamepad: cannot start SDL's game controllers: ") + SDL_GetError());
        return false;
    }
    state.started = true;
    return true;
}

void GamepadSdl::Stop() {
    State& state = Shared();
    if (!state.started) return;
    // The virtual pad goes first, while started is still true, because Pump would otherwise return
    // early and miss its removal event. The remaining controllers are closed before the subsystem
    // that owns them quits.
    DetachVirtual();
    state.open.clear();
    Count();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    state.started = false;
}

bool GamepadSdl::Handle(const SDL_Event& event) {
    State& state = Shared();
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // In an added event `which` is a device index, while in the removed and axis events it
            // is the instance id, so the map key has to be asked from the opened pad.
            SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
            if (controller == nullptr) {
                log::Warn(std::string("gamepad: cannot open a pad: ") + SDL_GetError());
                return true;
            }
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            const char* name = SDL_GameControllerName(controller);
            // SDL returns the same counted pointer for a pad already open; reset then closes the
            // earlier opening, which leaves exactly one for the map to close.
            state.open[id].reset(controller);  // a second event for the same pad only reopens it
            log::Info(std::string("gamepad: ") + (name != nullptr ? name : "a pad") + " plugged in");
            Count();
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            if (state.open.erase(event.cdevice.which) > 0) {
                log::Info("gamepad: a pad was unplugged");
                // Whatever it held is let go: an unplugged pad must not keep the aim turning.
                for (std::size_t index = 0; index < Gamepad::kButtons; ++index) {
                    Gamepad::SetButton(static_cast<PadButton>(index), false);
                }
                Gamepad::SetStick({});
            }
            Count();
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const auto button = ButtonOf(event.cbutton.button)) {
                Gamepad::SetButton(*button, event.type == SDL_CONTROLLERBUTTONDOWN);
            }
            return true;
        case SDL_CONTROLLERAXISMOTION: {
            // Motion from a pad that is not in the map is ignored. For a known one both axes are
            // read afresh, since SetStick replaces the whole stick and the event carries a single
            // axis.
            const auto found = state.open.find(event.caxis.which);
            if (found == state.open.end()) return true;
            SDL_GameController* controller = found->second.get();
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                // SDL's y grows downward; ours grows up, like the canvas.
                Gamepad::SetStick({Axis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX)),
                                   -Axis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY))});
            }
            return true;
        }
        default:
            return false;
    }
}

bool GamepadSdl::AttachVirtual(std::string& error) {
    State& state = Shared();
    if (state.virtualJoystick != nullptr) return true;
    if (!Start()) {
        error = SDL_GetError();
        return false;
    }
    // The pad is given SDL's full set of controller axes and buttons and no hats; its d-pad works
    // through buttons.
    state.virtualIndex =
        SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    if (state.virtualIndex < 0) {
        error = std::string("SDL cannot attach a virtual pad: ") + SDL_GetError();
        return false;
    }
    state.virtualJoystick = SDL_JoystickOpen(state.virtualIndex);
    // An attached pad that cannot be opened is detached again, so a later call can start over.
    if (state.virtualJoystick == nullptr) {
        error = std::string("SDL cannot open its virtual pad: ") + SDL_GetError();
        SDL_JoystickDetachVirtual(state.virtualIndex);
        state.virtualIndex = -1;
        return false;
    }
    Pump();  // the pad arrives as a plugged-in controller, like a real one
    return true;
}

void GamepadSdl::DetachVirtual() {
    State& state = Shared();
    if (state.virtualJoystick == nullptr) return;
    // The joystick is closed before its device is detached. The Pump at the end delivers the
    // removal event, on which Handle drops the pad and releases its buttons and stick.
    SDL_JoystickClose(state.virtualJoystick);
    state.virtualJoystick = nullptr;
    SDL_JoystickDetachVirtual(state.virtualIndex);
    state.virtualIndex = -1;
    Pump();
}

bool GamepadSdl::virtualAttached() { return Shared().virtualJoystick != nullptr; }

// Changes the state on SDL's side; Gamepad learns of it when SDL next updates its joysticks and
// the event reaches Handle, as Pump does. Without a virtual pad nothing happens.
void GamepadSdl::SetVirtualButton(PadButton button, bool down) {
    if (SDL_Joystick* joystick = Shared().virtualJoystick) {
        SDL_JoystickSetVirtualButton(joystick, SdlButtonOf(button), down ? SDL_PRESSED : SDL_RELEASED);
    }
}

void GamepadSdl::SetVirtualStick(Vec2 value) {
    if (SDL_Joystick* joystick = Shared().virtualJoystick) {
        // Clamping comes first because a larger value would not fit Sint16; 0.5 becomes 16383. The
        // y axis is negated here and again in Handle, so up stays up.
        const auto raw = [](float axis) { return static_cast<Sint16>(std::clamp(axis, -1.0f, 1.0f) * 32767.0f); };
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, raw(value.x));
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, raw(-value.y));
    }
}

void GamepadSdl::Pump() {
    if (!Shared().started) return;
    // The updates queue fresh controller events, and the loop then takes out just the controller
    // range, leaving window and keyboard events for their own reader. Kinds in that range which
    // Handle does not know, such as touchpad events, are dropped.
    SDL_PumpEvents();
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERSENSORUPDATE) > 0) {
        Handle(event);
    }
}

}  // namespace engine

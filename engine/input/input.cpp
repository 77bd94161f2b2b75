/*
 * Keeps the pointer inside the frame, gives its world position on request, and finds keys by their
 * script names.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <utility>

#include "engine/gfx/camera.h"

namespace engine {

Vec2 Input::PointerWorldPosition() {
    // The override wins before a camera is looked for, so it holds even without one.
    if (worldOverride_) return *worldOverride_;
    const Camera* camera = Camera::main();
    return camera != nullptr ? camera->ScreenToWorldPoint(pointer_) : Vec2{};
}

void Input::SetPointerPosition(Vec2 canvasPoint) {
    pointer_ = {std::clamp(canvasPoint.x, 0.0f, Camera::kFrameWidth),
                std::clamp(canvasPoint.y, 0.0f, Camera::FrameHeight())};
}

std::optional<Key> Input::KeyNamed(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, Key>, 8> kNames{{
        {"Left", Key::Left},
        {"Right", Key::Right},
        {"Space", Key::Space},
        {"Return", Key::Return},
        {"r", Key::R},
        {"f", Key::F},
        {"Escape", Key::Escape},
        {"F11", Key::F11},
    }};
    // The match is exact, including case: "r" finds Key::R, "R" finds nothing.
    for (const auto& [keyName, key] : kNames) {
        if (keyName == name) return key;
    }
    return std::nullopt;
}

}  // namespace engine

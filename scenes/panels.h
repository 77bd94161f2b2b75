// Builders of the windows that close a level and of the diamond windows.
// The play scene uses all of them; the menu scene the diamond windows.
#pragma once

namespace engine {
class GameObject;
}

namespace brickvolley::scenes {

/// The level end panel (hidden), with its ControlEndgame.
engine::GameObject& BuildEndPanel(engine::GameObject& canvas);
/// The continue offer (hidden), with its ControlContinue leading to `endPanel`.
engine::GameObject& BuildContinuePanel(engine::GameObject& canvas, engine::GameObject& endPanel);
/// The shop, no-diamonds and no-internet pop-up windows, closed, each with its component.
void BuildWalletWindows(engine::GameObject& canvas);

}  // namespace brickvolley::scenes

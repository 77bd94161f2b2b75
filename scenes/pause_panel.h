// The play scene's pause panel with its dialogs and tutorial, and the back key.
#pragma once

namespace engine {
class GameObject;
}

namespace brickvolley {

class BackDeviceGame;
class BackToMenu;
class BackToRetry;
class GameControll;
class HowtoPlay;
class SettingPause;

namespace scenes {

/// The pieces of the pause panel that the back key drives.
struct PausePanel {
    SettingPause* settingPause = nullptr;
    BackToRetry* backToRetry = nullptr;
    BackToMenu* backToMenu = nullptr;
    HowtoPlay* howToPlay = nullptr;
};

/// Builds the pause panel under `canvas` and gives it to the controller as `panelPause`.
PausePanel BuildPausePanel(engine::GameObject& canvas, GameControll& controller);
/// The play scene's back key, wired to the controller and the pause panel.
BackDeviceGame& BuildBackKey(GameControll& controller, const PausePanel& pause);

}  // namespace scenes
}  // namespace brickvolley

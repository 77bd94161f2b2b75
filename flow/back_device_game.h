// The back key (Escape) in the play scene. Its state, set by the panels as
// they open and close, tells what the key does:
//   0 playing: pauses               1 cross-promotion panel: hides it
//   2 pause panel: continues        3 end panel: to the menu
//   4 continue offer: gives it up   5, 6, 7 restart dialog, leave dialog,
//                                   tutorial: back to the pause panel
//   10 busy (a level end or a video is under way): nothing
// A window open over the level (the shop, no diamonds, no internet, the
// rating prompt) is closed first. A desktop window that loses the focus or
// is minimised while the level runs pauses the same way as the key, since a
// player expects the game to wait for them.
#pragma once

#include <cstdint>

#include "engine/core/component.h"

namespace brickvolley {

class BackToMenu;
class BackToRetry;
class ControlContinue;
class ControlEndgame;
class GameControll;
class HowtoPlay;
class SettingPause;

class BackDeviceGame : public engine::Component {
public:
    static inline std::int32_t status = 0;

    GameControll* gameControll = nullptr;
    SettingPause* settingPause = nullptr;
    ControlEndgame* controlEndgame = nullptr;
    ControlContinue* controlContinue = nullptr;
    BackToMenu* backToMenu = nullptr;
    BackToRetry* backToRetry = nullptr;
    HowtoPlay* howToPlay = nullptr;

    void Awake() override;
    void Update() override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationPause(bool paused) override;

private:
    void PauseWhilePlaying();
    std::int64_t loadedAtFrame_ = 0;
};

}  // namespace brickvolley

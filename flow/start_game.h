// The main menu of the menu scene: it opens the level list on the newest
// open level and leads to the exit dialog, the shop, the leaderboard, the
// rating prompt and the sister games' page.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"

namespace engine {
class GameObject;
}

namespace brickvolley {

class StartGame : public engine::Component {
public:
    /// The address the More Games button opens.
    std::string urlMoregame;
    /// The exit dialog.
    engine::GameObject* panelOutGame = nullptr;
    /// The loading panel.
    engine::GameObject* panelLoading = nullptr;
    /// The last level there is (0: no end); Play never asks for one past it.
    std::int32_t lastLevel = 0;

    /// The menu's start: before any level button shows, so each shows the stored progress.
    void Awake() override;

    void ButtonOutGame();
    void OpenLeaderboards();
    void ButtonShop();
    void ButtonBall();
    void ButtonClassic();
    void ButtonMoreGame();
    void ButtonRate();
    /// What the Play button does after ButtonClassic's sound: opens the newest open level.
    void PlayNewestLevel();
};

}  // namespace brickvolley

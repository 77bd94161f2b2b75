#include "flow/control_endgame.h"

#include <string>

#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "game/game_controll.h"

namespace brickvolley {

void ControlEndgame::SetEndGame() {
    engine::log::Info("ControlEndgame.SetEndGame: level " + std::to_string(GameControll::levelPlaying) +
                      (win ? " won" : " lost"));
}

void ControlEndgame::OnEnable() {
    if (title != nullptr) title->text = win ? "Level Complete!" : "Game Over";
}

}  // namespace brickvolley

// Keeps the "x2" indicator up while the sped-up volley lasts and takes it
// down once the turn is over.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/game_controll.h"

namespace brickvolley {

class SpeedUpIndicator : public engine::Component {
public:
    void Update() override {
        GameControll* game = GameControll::instane.get();
        if (game == nullptr || game->ballEnd) gameObject().SetActive(false);
    }
};

}  // namespace brickvolley

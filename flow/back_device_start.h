// The back key in the menu scene. Its state tells what the key does:
// 0 menu (opens the exit dialog), 1 exit dialog shown (closes it),
// 2 after More Games (hides the cross-promotion panel).
#pragma once

#include <cstdint>

#include "engine/core/component.h"

namespace brickvolley {

class OutGame;
class StartGame;

class BackDeviceStart : public engine::Component {
public:
    static inline std::int32_t status = 0;

    StartGame* startGame = nullptr;
    OutGame* outGame = nullptr;

    void Awake() override { status = 0; }
    void Update() override;
};

}  // namespace brickvolley

// The back key in the menu scene. Its state tells what the key does:
// 0 menu (opens the exit dialog), 1 exit dialog shown (closes it),
// 2 after More Games (hides the cross-promotion panel). A window open over
// the menu is closed first, and while the loading panel shows the key does
// nothing: the menu is on its way out.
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

    void Awake() override;
    void Update() override;

private:
    std::int64_t loadedAtFrame_ = 0;
};

}  // namespace brickvolley

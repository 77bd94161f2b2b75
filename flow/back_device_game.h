// The back key in the play scene. Its state tells what the key does:
// 0 playing, 1 cross-promotion panel open, 2 pause panel open, 10 a level end is shown.
#pragma once

#include <cstdint>

#include "engine/core/component.h"

namespace brickvolley {

class BackDeviceGame : public engine::Component {
public:
    static inline std::int32_t status = 0;
};

}  // namespace brickvolley

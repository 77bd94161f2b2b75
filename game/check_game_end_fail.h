// The danger line. For now it only keeps the count of continues used in the
// level; reaching the line grows here.
#pragma once

#include <cstdint>

#include "engine/core/component.h"

namespace brickvolley {

class CheckGameEndFail : public engine::Component {
public:
    static inline std::int32_t checkWatchedVideos = 0;
};

}  // namespace brickvolley

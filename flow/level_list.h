// The menu's level list: a recycling list of level rows that opens on the
// level last played, or on the newest open level before any was played.
#pragma once

#include "engine/ui/recycling_list.h"

namespace brickvolley {

class LevelList : public engine::RecyclingList {
public:
    /// Scrolls so the row above the last played (else the newest open) level's row stands at the top.
    void MoveLevelPlaying();

protected:
    void OnListStarted() override { MoveLevelPlaying(); }
};

}  // namespace brickvolley

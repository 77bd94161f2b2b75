// The online leaderboard. Opening it is logged until the leaderboard service is wired in.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace brickvolley {

class GooglePlayServices : public engine::Component {
public:
    static inline engine::Handle<GooglePlayServices> instance;

    void Awake() override {
        if (!instance) instance = this;
    }
    void OnDestroy() override {
        if (instance.get() == this) instance = nullptr;
    }
    void ShowLeaderboardsUI();
};

}  // namespace brickvolley

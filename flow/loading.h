// The loading panel: each time it shows, it loads the play scene.
#pragma once

#include "engine/core/component.h"

namespace brickvolley {

class Loading : public engine::Component {
public:
    void OnEnable() override { StartRoutine(LoadPlayScene()); }

private:
    engine::Routine LoadPlayScene();
};

}  // namespace brickvolley

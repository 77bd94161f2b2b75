// Wipes the preference store when it starts: all progress, stars, diamonds
// and flags. A developer's tool; a shipped scene that held one would erase
// the player's progress at every start.
#pragma once

#include "engine/core/component.h"
#include "engine/store/preferences.h"

namespace brickvolley {

class DeletePrefs : public engine::Component {
public:
    void Start() override {
        engine::Preferences::DeleteAll();
        engine::Preferences::Obscured().DeleteAll();
    }
};

}  // namespace brickvolley

// The warning zone just above the danger line: anything entering it shows
// the warning and sounds the alarm. What may enter is the scene's matter.
#pragma once

#include "engine/core/component.h"

namespace engine {
class GameObject;
}

namespace brickvolley {

class Dangreous : public engine::Component {
public:
    engine::GameObject* showAnim = nullptr;

    void OnTriggerEnter2D(engine::Collider2D& other) override;
};

}  // namespace brickvolley

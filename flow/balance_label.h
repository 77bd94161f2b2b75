// Shows the diamond balance in a text, kept up to date while it shows.
#pragma once

#include "engine/core/component.h"

namespace engine {
class Text;
}

namespace brickvolley {

class BalanceLabel : public engine::Component {
public:
    engine::Text* text = nullptr;

    void OnEnable() override;
    /// Reads the balance again now.
    void Refresh();

private:
    engine::Routine Follow();
};

}  // namespace brickvolley

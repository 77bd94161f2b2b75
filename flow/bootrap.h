// The boot component: lives across every scene change and hands the boot
// scene over to the next scene once everything persistent stands.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace brickvolley {

class Bootrap : public engine::Component {
public:
    static inline engine::Handle<Bootrap> instance;
    /// The scene the boot scene hands over to.
    int nextScene = 1;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

}  // namespace brickvolley

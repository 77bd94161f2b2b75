// The cross-promotion panel. Opening it is logged until the feed is wired in.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace brickvolley {

class MoreAppController : public engine::Component {
public:
    static inline engine::Handle<MoreAppController> instance;

    void Awake() override;
    void OnDestroy() override;
    void ShowSmartMoreApp();
    void HideSmartMoreApp();
};

}  // namespace brickvolley

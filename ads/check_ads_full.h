// Makes an interstitial attempt each time the app gets the focus back, except
// on the return from a rewarded video watched for a continue.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace brickvolley {

class CheckAdsFull : public engine::Component {
public:
    /// The first hook wins and lives for the whole run; a later one destroys itself.
    static inline engine::Handle<CheckAdsFull> instance;

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;
};

}  // namespace brickvolley

// Makes an interstitial attempt each time the app gets the focus back, except
// on the return from a rewarded video watched for a continue. On the desktop
// the app gets the focus back when its window returns from being minimised or
// hidden, or when the player returns after a while in another window; a quick
// look at another window is no return. A full-screen ad's close is a return,
// as on a phone.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace brickvolley {

class CheckAdsFull : public engine::Component {
public:
    /// The first hook wins and lives for the whole run; a later one destroys itself.
    static inline engine::Handle<CheckAdsFull> instance;
    /// Seconds of real time in another window after which coming back counts as a return.
    static constexpr float kAwaySeconds = 30.0f;

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationPause(bool paused) override;

private:
    void Left(bool backgrounded);
    void Returned();

    bool away_ = false;
    bool backgrounded_ = false;
    float awaySince_ = 0.0f;
};

}  // namespace brickvolley

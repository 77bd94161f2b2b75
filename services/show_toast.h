// Short toasts over the game, in two steps across threads as the platform
// wants them: the caller's side stores the text and asks the app's activity to
// run the second step on its user-interface thread (the main loop's queue),
// which makes the toast and shows it. A second toast asked for before the
// first one's second step ran overwrites the text, so both show the second.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Activity;
}

namespace brickvolley {

class ShowToast : public engine::Component {
public:
    /// The first one created while none is registered.
    static inline engine::Handle<ShowToast> Instance;

    /// The text of the toast to show.
    std::string toastString;
    /// The app's activity, obtained when a toast is asked for.
    engine::Activity* currentActivity = nullptr;

    void Awake() override;
    void OnDestroy() override;

    /// Any thread: stores `text` and posts the second step to the user-interface thread.
    void showToastOnUiThread(const std::string& text);

private:
    /// The user-interface thread: makes the toast of `toastString` and shows it.
    void showToast();
    static void MakeAndShow(const engine::Activity& activity, const std::string& text);
};

}  // namespace brickvolley

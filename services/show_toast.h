// Short messages to the player, such as the diamond reward of a video. For
// now a toast is written to the debug log; the on-screen toast comes later.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/log.h"

namespace brickvolley {

class ShowToast : public engine::Component {
public:
    /// The toast service of this scene; the first one created registers.
    static inline engine::Handle<ShowToast> Instance;

    /// The text of the toast shown last.
    std::string toastString;

    void Awake() override {
        if (!Instance) Instance = this;
    }
    void OnDestroy() override {
        if (Instance.get() == this) Instance = nullptr;
    }

    /// Shows `text` as a short toast.
    void showToastOnUiThread(const std::string& text) {
        toastString = text;
        engine::log::Info("toast: " + text);
    }
};

}  // namespace brickvolley

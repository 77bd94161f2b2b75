#include "services/show_toast.h"

#include "engine/core/log.h"
#include "engine/os/activity.h"
#include "engine/os/toast.h"

namespace brickvolley {

void ShowToast::Awake() {
    if (!Instance) Instance = this;
}

void ShowToast::OnDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

void ShowToast::showToastOnUiThread(const std::string& text) {
    currentActivity = &engine::Activity::Current();
    toastString = text;
    // The step runs a frame later. A scene change meanwhile takes this component away, but not the toast: the
    // step then shows the text it was asked for, on the engine's notice overlay, which outlives scenes.
    engine::Handle<ShowToast> self = this;
    engine::Activity* activity = currentActivity;
    activity->RunOnUiThread([self, activity, text] {
        if (ShowToast* toast = self.get()) {
            toast->showToast();
        } else {
            MakeAndShow(*activity, text);
        }
    });
}

void ShowToast::showToast() { MakeAndShow(*currentActivity, toastString); }

void ShowToast::MakeAndShow(const engine::Activity& activity, const std::string& text) {
    engine::log::Info("Running on UI thread");
    engine::Toast::MakeText(activity.GetApplicationContext(), text, engine::Toast::LENGTH_SHORT).Show();
}

}  // namespace brickvolley

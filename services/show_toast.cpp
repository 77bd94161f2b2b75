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
    // The step runs a frame later; a scene change meanwhile takes this component away, and then there is no toast.
    engine::Handle<ShowToast> self = this;
    currentActivity->RunOnUiThread([self] {
        if (ShowToast* toast = self.get()) toast->showToast();
    });
}

void ShowToast::showToast() {
    engine::log::Info("Running on UI thread");
    const engine::ApplicationContext& context = currentActivity->GetApplicationContext();
    engine::Toast::MakeText(context, toastString, engine::Toast::LENGTH_SHORT).Show();
}

}  // namespace brickvolley

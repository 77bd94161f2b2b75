/*
 * Keeps one Activity, created on first use, and forwards its work to MainThread::Post.
 */
#include "engine/os/activity.h"

#include "engine/core/main_thread.h"

namespace engine {

Activity& Activity::Current() {
    static Activity activity;
    return activity;
}

void Activity::RunOnUiThread(std::function<void()> work) { MainThread::Post(std::move(work)); }

}  // namespace engine

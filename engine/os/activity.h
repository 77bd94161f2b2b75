// The app's activity as the operating system sees it: the running app's
// handle that platform code asks to run work on its user-interface thread.
// On the desktop that thread is the main loop, so running work "on the
// user-interface thread" posts it to the main loop's queue.
#pragma once

#include <functional>

namespace engine {

/// The application's context: what toasts and other system services are created against.
class ApplicationContext {};

class Activity {
public:
    /// The engine player's current activity (there is one for the whole run).
    static Activity& Current();

    /// Runs `work` on the user-interface thread, from the next frame on; safe from any thread.
    void RunOnUiThread(std::function<void()> work);
    const ApplicationContext& GetApplicationContext() const { return context_; }

private:
    ApplicationContext context_;
};

}  // namespace engine

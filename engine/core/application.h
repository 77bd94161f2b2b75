// The running program as the game sees it: a request to quit, and a fatal
// failure of built-in data that ends the run with a message and a non-zero code.
#pragma once

#include <string>

namespace engine {

class Application {
public:
    /// Asks the loop to end after this frame.
    static void Quit(int exitCode = 0) {
        quitRequested_ = true;
        exitCode_ = exitCode;
    }
    /// Ends the run after this frame with `message` and exit code 2.
    static void Fail(std::string message) {
        if (failed_) return;  // the first failure is the one worth reading
        failed_ = true;
        failureMessage_ = std::move(message);
        Quit(2);
    }
    static bool quitRequested() { return quitRequested_; }
    static int exitCode() { return exitCode_; }
    static bool failed() { return failed_; }
    static const std::string& failureMessage() { return failureMessage_; }
    static void Reset() {
        quitRequested_ = failed_ = false;
        exitCode_ = 0;
        failureMessage_.clear();
    }

private:
    static inline bool quitRequested_ = false;
    static inline bool failed_ = false;
    static inline int exitCode_ = 0;
    static inline std::string failureMessage_;
};

}  // namespace engine

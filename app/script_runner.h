// Runs an input script headless: one command a line, a fixed frame time of
// 1/60 s, dumps printed as JSON lines. The test and automation surface.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/script_command.h"

namespace engine {
class Display;
}

namespace app {

class ScriptRunner {
public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    explicit ScriptRunner(std::ostream& out);
    ~ScriptRunner();

    /// Runs the script text; returns the exit code (0 ok, 1 a bad line, 2 a failure of the game's data).
    int Run(const std::string& text, const std::string& sourceName);
    /// The message of the last failure.
    const std::string& error() const { return error_; }

    /// Runs `count` frames of the fixed frame time; stops early when the game asks to end.
    bool RunFrames(long count);

    /// Sets the message of a bad line; returns false, so a handler can end with `return runner.Fail(...)`.
    bool Fail(const std::string& message);

    /// Frames the whole run may take; once spent the run ends as if the script did. Negative: no limit.
    long frameBudget = -1;
    /// Whether `screenshot` may write files; runs over untrusted scripts (fuzzing) turn it off.
    bool screenshotsAllowed = true;

private:
    enum class PointerAction { Press, Drag, Release, Exit };

    /// Every command a script may give, with the shapes of its arguments.
    static const std::vector<ScriptCommand>& Commands();
    bool Execute(const std::vector<std::string>& words);
    /// Plugs SDL's virtual pad in for the `pad` lines, once.
    bool PlugInPad();
    bool Pointer(PointerAction action, ScriptArguments arguments);

    std::ostream& out_;
    std::string error_;
    std::unique_ptr<engine::Display> display_;
    bool started_ = false;
    long framesRun_ = 0;
};

}  // namespace app

/*
 * Filters addresses through IsWebAddress, then either records them or starts xdg-open as a child
 * process. The mode and both lists live in one function-local state.
 */
#include "engine/os/link_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/core/log.h"
#include "engine/os/web_request.h"

extern char** environ;

namespace engine {
namespace {

struct OpenerState {
    // Recording is the safe default; the window build turns opening on.
    bool recordOnly = true;
    std::vector<std::string> opened;
    std::vector<std::string> refused;
};

OpenerState& State() {
    static OpenerState state;
    return state;
}

}  // namespace

bool LinkOpener::Open(const std::string& url) {
    OpenerState& state = State();
    if (!IsWebAddress(url)) {
        log::Warn("link refused (not an http(s) address): " + url);
        state.refused.push_back(url);
        return false;
    }
    // Added before the mode is checked, so a link whose program then fails to start is listed here
    // as well.
    state.opened.push_back(url);
    if (state.recordOnly) {
        log::Info("link recorded: " + url);
        return true;
    }
    // argv needs writable char pointers, hence the local copies of both strings.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    // posix_spawnp returns the error number itself instead of setting errno, so strerror gets the
    // result.
    const int error = posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ);
    if (error != 0) {
        log::Warn("link not opened: cannot start xdg-open: " + std::string(std::strerror(error)));
        return false;
    }
    log::Info("link opened: " + url);
    // xdg-open returns once the browser has it; reaping it off the main thread keeps the frame going.
    std::thread([child] {
        int status = 0;
        // Waiting collects the child's exit status, without which it would remain a zombie. A
        // signal can interrupt the wait, so EINTR tries again.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

void LinkOpener::SetRecordOnly(bool recordOnly) { State().recordOnly = recordOnly; }
bool LinkOpener::recordOnly() { return State().recordOnly; }
const std::vector<std::string>& LinkOpener::Opened() { return State().opened; }
const std::vector<std::string>& LinkOpener::Refused() { return State().refused; }

void LinkOpener::Reset() {
    State().opened.clear();
    State().refused.clear();
}

}  // namespace engine

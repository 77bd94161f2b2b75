// In the page a link opens in a new tab, with no way back to the game's page (noopener). Only http(s)
// addresses are opened, as on the desktop; anything else is refused with a log line.
#include <emscripten.h>

#include "engine/core/log.h"
#include "engine/os/link_opener.h"
#include "engine/os/web_request.h"

namespace engine {
namespace {

struct OpenerState {
    bool recordOnly = true;
    std::vector<std::string> opened;
    std::vector<std::string> refused;
};

OpenerState& State() {
    static OpenerState state;
    return state;
}

EM_JS(int, OpenInNewTab, (const char* url), {
    const opened = window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    // With noopener the browser hands back no window even when the tab opened; only an exception is a failure.
    return 1;
});

}  // namespace

bool LinkOpener::Open(const std::string& url) {
    OpenerState& state = State();
    if (!IsWebAddress(url)) {
        log::Warn("link refused (not an http(s) address): " + url);
        state.refused.push_back(url);
        return false;
    }
    state.opened.push_back(url);
    if (state.recordOnly) {
        log::Info("link recorded: " + url);
        return true;
    }
    OpenInNewTab(url.c_str());
    log::Info("link opened in a new tab: " + url);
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

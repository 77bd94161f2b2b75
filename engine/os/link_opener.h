// Opens a web address with the desktop's handler. Only http(s) addresses are
// opened, each passed to xdg-open as its one argument through posix_spawn:
// no shell ever sees it. Anything else is refused with a log line. Headless
// and script runs record the address instead of opening it.
#pragma once

#include <string>
#include <vector>

namespace engine {

class LinkOpener {
public:
    LinkOpener() = delete;

    /// Opens `url` (or records it); false when it was refused or could not be handed over.
    static bool Open(const std::string& url);

    /// Record links instead of opening them (the default; the window build switches it off).
    static void SetRecordOnly(bool recordOnly);
    static bool recordOnly();
    /// Every link opened or recorded since start, oldest first.
    static const std::vector<std::string>& Opened();
    /// Every address refused since start (not http(s)), oldest first.
    static const std::vector<std::string>& Refused();

    /// Forgets the recorded links (the mode stays).
    static void Reset();
};

}  // namespace engine

/*
 * Keeps one process-wide path and opens the file there afresh on each read, returning its first
 * kMaxBytes at most; no text is kept between calls, so a changed file shows at the next one.
 */
#include "engine/os/instant_app_cookie.h"

#include <unistd.h>

#include <cerrno>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/outside_input.h"

namespace engine {
namespace {

std::filesystem::path& CookieFile() {
    static std::filesystem::path file;
    return file;
}

}  // namespace

void InstantAppCookie::SetFile(std::filesystem::path file) { CookieFile() = std::move(file); }

const std::filesystem::path& InstantAppCookie::file() { return CookieFile(); }

std::optional<std::string> InstantAppCookie::Read() {
    const std::filesystem::path& file = CookieFile();
    if (file.empty()) return std::nullopt;
    // Only whether there is a text matters, so a huge file is not read whole.
    const OutsideInput::Opened opened = OutsideInput::Open(file, {std::numeric_limits<std::size_t>::max(), true});
    if (opened.outcome == OutsideInput::Outcome::Refused) log::Warn("instant-app cookie: " + opened.error);
    if (opened.outcome != OutsideInput::Outcome::Read) return std::nullopt;
    std::string text(kMaxBytes, '\0');
    std::size_t length = 0;
    // One read may deliver fewer bytes than asked for, so the loop runs until the buffer is full
    // or the file ends; a call interrupted by a signal is repeated.
    while (length < text.size()) {
        const ssize_t got = ::read(opened.descriptor.get(), text.data() + length, text.size() - length);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        length += static_cast<std::size_t>(got);
    }
    // Cuts off the unfilled zero bytes.
    text.resize(length);
    return text;
}

}  // namespace engine

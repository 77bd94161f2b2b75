/*
 * Reads a small text file at a configurable path, shared through a function-local static. A
 * missing path, a missing file and an unreadable one all give nothing, but only the last is
 * logged.
 */
#include "engine/os/instant_app_cookie.h"

#include <fstream>
#include <system_error>

#include "engine/core/log.h"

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
    std::error_code error;
    // The error_code overload reports failure by returning false instead of throwing.
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        log::Warn("instant-app cookie: cannot read " + file.string());
        return std::nullopt;
    }
    // Only whether there is a text matters, so a huge file is not read whole.
    std::string text(kMaxBytes, '\0');
    stream.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer ends the read early; gcount gives the real length, so 10
    // bytes give a 10-character text and an empty file an empty one.
    text.resize(static_cast<std::size_t>(stream.gcount()));
    return text;
}

}  // namespace engine

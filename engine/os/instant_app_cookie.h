// The cookie that the instant version of a game leaves for the installed one.
// A desktop has no instant apps; the stand-in is a text file in the profile
// folder ("instant_app_cookie.txt"), absent unless someone puts it there.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class InstantAppCookie {
public:
    /// Where the cookie is read from; an empty path means there is none.
    static void SetFile(std::filesystem::path file);
    static const std::filesystem::path& file();
    /// The cookie's text (at most kMaxBytes of it), or nothing when there is no cookie or it cannot be read.
    static std::optional<std::string> Read();

    static constexpr std::size_t kMaxBytes = 64 * 1024;
};

}  // namespace engine

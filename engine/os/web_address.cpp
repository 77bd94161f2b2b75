/*
 * Accepts a string as a web address only by its prefix, the character where the host begins and a
 * scan of its bytes; the host name itself is not parsed.
 */
#include <algorithm>
#include <cctype>
#include <string>

#include "engine/os/web_request.h"

namespace engine {

bool IsWebAddress(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t hostStart = 0;
    if (lower.starts_with("https://")) {
        hostStart = 8;
    } else if (lower.starts_with("http://")) {
        hostStart = 7;
    } else {
        return false;
    }
    if (hostStart >= url.size() || url[hostStart] == '/' || url[hostStart] == '?' || url[hostStart] == '#') return false;
    // No blanks or control characters anywhere: one address, nothing that a handler could split.
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
}

}  // namespace engine

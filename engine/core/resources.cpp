/*
 * Reads whole text files from one configurable folder by bare name. Loading checks the name first,
 * then builds the path and reads the bytes unchanged; building a path alone checks nothing.
 */
#include "engine/core/resources.h"

#include <fstream>
#include <sstream>

namespace engine {
namespace {

std::filesystem::path& Folder() {
    // Relative, so it resolves against the working directory until another folder is set.
    static std::filesystem::path folder = "data";
    return folder;
}

}  // namespace

void Resources::SetDataFolder(std::filesystem::path folder) { Folder() = std::move(folder); }
const std::filesystem::path& Resources::dataFolder() { return Folder(); }

bool Resources::IsPlainName(std::string_view name) {
    if (name.empty()) return false;
    for (const char character : name) {
        const bool plain = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
                           (character >= '0' && character <= '9') || character == '_';
        if (!plain) return false;
    }
    return true;
}

std::filesystem::path Resources::PathOf(std::string_view name) { return Folder() / (std::string(name) + ".txt"); }

std::optional<std::string> Resources::LoadText(std::string_view name) {
    if (!IsPlainName(name)) return std::nullopt;
    std::ifstream file(PathOf(name), std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    // An empty file makes this insertion set failbit on the string stream, not on the file, so it
    // loads as an empty string rather than as missing.
    text << file.rdbuf();
    if (file.bad()) return std::nullopt;
    return text.str();
}

}  // namespace engine

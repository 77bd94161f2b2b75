/*
 * Maps plain resource names to .txt files under one shared folder and reads them with a size cap;
 * LoadText checks the name before PathOf, which joins whatever it is given.
 */
#include "engine/core/resources.h"

#include "engine/core/log.h"
#include "engine/core/outside_input.h"

namespace engine {
namespace {

// Built on first call; until SetDataFolder runs, the relative "data" resolves against the working
// directory.
std::filesystem::path& Folder() {
    static std::filesystem::path folder = "data";
    return folder;
}

}  // namespace

void Resources::SetDataFolder(std::filesystem::path folder) { Folder() = std::move(folder); }
// Refers to the shared path itself, so a later SetDataFolder shows through a kept reference.
const std::filesystem::path& Resources::dataFolder() { return Folder(); }

// "../x" fails at its first dot.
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
    // The largest level is a few kilobytes; a data folder holding a pipe or a huge file is not read on.
    OutsideInput::File read = OutsideInput::ReadFile(PathOf(name), kMaxBytes);
    // Other failures return nothing without a warning from here.
    if (read.outcome == OutsideInput::Outcome::Refused) log::Warn("resources: " + read.error);
    if (!read.read()) return std::nullopt;
    // A member is not moved implicitly; without std::move the text would be copied.
    return std::move(read.text);
}

}  // namespace engine

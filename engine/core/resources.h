// Built-in text resources by name ("mapdata1" reads mapdata1.txt from the
// data folder). Names are plain words, so a name can never reach outside it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Resources {
public:
    /// The folder that holds the resources (--data, or the installed data folder).
    static void SetDataFolder(std::filesystem::path folder);
    static const std::filesystem::path& dataFolder();
    /// Largest resource text read.
    static constexpr std::size_t kMaxBytes = 4 * 1024 * 1024;
    /// The text of resource `name`, or nothing when it is missing, unreadable, not a regular file, larger
    /// than kMaxBytes or not a plain name.
    static std::optional<std::string> LoadText(std::string_view name);
    /// The file a resource name stands for (for messages).
    static std::filesystem::path PathOf(std::string_view name);
    /// Letters, digits and underscores only.
    static bool IsPlainName(std::string_view name);
};

}  // namespace engine

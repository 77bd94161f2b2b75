// The command line, parsed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace app {

struct Options {
    enum class Command { Play, Script, Replay };
    Command command = Command::Play;
    std::filesystem::path scriptFile;
    /// `replay FILE`: the replay, and whether to check it headless rather than watch it.
    std::filesystem::path replayFile;
    bool verifyReplay = false;
    std::optional<std::filesystem::path> profile;
    std::optional<std::filesystem::path> data;
    std::uint32_t seed = 1;
    std::string network = "system";
    /// An http(s) address or a JSON file; empty: the settings shipped in the game's data folder.
    std::string remoteSettings;
    float remoteRefreshMinutes = 15.0f;
    /// The simulated ad networks' fill, delay and failures.
    std::optional<std::filesystem::path> adSettings;
    /// The cross-promotion feed's address; empty keeps the built-in placeholder.
    std::string feed;
    /// Where downloaded feed pictures are kept; a window run defaults to the user's cache folder.
    std::optional<std::filesystem::path> cache;
    /// `play --level N`: that level at once, with preferences in memory.
    std::optional<int> playLevel;
    /// The language of the texts on screen ("de", "pt_BR"); empty: the player's choice or the system's.
    std::string language;
    int windowWidth = 450;
    int windowHeight = 800;
};

}  // namespace app

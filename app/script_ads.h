// The input script's commands for the ad networks and the remote settings:
//   ads fill on|off        ads delay SECONDS        ads fail load|show|none
//   ad close (the ad on screen runs to its end)     ad skip (the video's skip button)
//   remote KEY VALUE       remote drop KEY          remote wait
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

/// Runs `words` when they are one of these commands: true done, false a bad line (with `error`);
/// nothing when the command is not theirs.
std::optional<bool> RunAdsCommand(const std::vector<std::string>& words, std::string& error);

}  // namespace app

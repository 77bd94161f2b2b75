// The input script's commands for the ad networks and the remote settings:
//   ads fill on|off        ads delay SECONDS        ads fail load|show|none
//   ad close (the ad on screen runs to its end)     ad skip (the video's skip button)
//   remote KEY VALUE       remote drop KEY          remote wait
#pragma once

#include <vector>

#include "app/script_command.h"

namespace app {

/// These commands, for the runner's table.
const std::vector<ScriptCommand>& AdsCommands();

}  // namespace app

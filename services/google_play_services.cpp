#include "services/google_play_services.h"

#include "engine/core/log.h"

namespace brickvolley {

void GooglePlayServices::ShowLeaderboardsUI() { engine::log::Info("GooglePlayServices.ShowLeaderboardsUI"); }

}  // namespace brickvolley

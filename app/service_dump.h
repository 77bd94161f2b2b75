// The platform services' part of a dump: leaderboard, toasts, links, the
// cross-promotion feed and the notifications that reached the plugin.
#pragma once

#include <nlohmann/json.hpp>

namespace app {

nlohmann::json LeaderboardState();
nlohmann::json ToastsState();
nlohmann::json LinksState();
nlohmann::json FeedState();
nlohmann::json NotificationsState();

}  // namespace app

// The version printed by --version, and the id the desktop knows the game by.
#pragma once

namespace app {

const char* Version();

/// The reverse-DNS id the desktop knows the game by: desktop file, metainfo, icon and window class.
const char* AppId();

}  // namespace app

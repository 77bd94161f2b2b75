// The version printed by --version.
#pragma once

namespace app {

const char* Version();

}  // namespace app

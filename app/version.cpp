/*
 * Hands out two strings that macros fix at compile time.
 */
#include "app/version.h"

namespace app {

const char* Version() { return BRICKVOLLEY_VERSION; }

const char* AppId() { return BRICKVOLLEY_APP_ID; }

}  // namespace app

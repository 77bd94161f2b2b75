/*
 * Hands out the version text fixed at compile time by the BRICKVOLLEY_VERSION macro.
 */
#include "app/version.h"

namespace app {

const char* Version() { return BRICKVOLLEY_VERSION; }

}  // namespace app

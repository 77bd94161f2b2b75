// In the page, the browser knows whether it is online (navigator.onLine); a forced mode still wins.
#include <emscripten.h>

#include "engine/os/network.h"

namespace engine {

bool Network::IsReachable() {
    if (mode_ == Mode::Online) return true;
    if (mode_ == Mode::Offline) return false;
    return EM_ASM_INT({ return (typeof navigator === "undefined" || navigator.onLine) ? 1 : 0; }) != 0;
}

}  // namespace engine

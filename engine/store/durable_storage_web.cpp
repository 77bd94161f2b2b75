#include "engine/store/durable_storage.h"

#include <emscripten.h>

namespace engine {

// The page's copy to IndexedDB runs beside the game; the page coalesces copies asked for while one runs,
// so a closed tab loses at most the commits of the last copy's time (web/pre.js).
void DurableStorage::Committed() {
    EM_ASM({
        if (Module.bvSyncProfile) Module.bvSyncProfile();
    });
}

}  // namespace engine

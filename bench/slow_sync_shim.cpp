// LD_PRELOAD shim: every fsync and fdatasync takes BRICKVOLLEY_SYNC_DELAY_MS longer (50 by default),
// as on a slow disk or a busy machine. Used by bench/slow_sync.py; not part of the benchmark program.
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using SyncFunction = int (*)(int);

void Delay() {
    const char* text = std::getenv("BRICKVOLLEY_SYNC_DELAY_MS");
    std::this_thread::sleep_for(std::chrono::milliseconds(text != nullptr ? std::atol(text) : 50));
}

SyncFunction Next(const char* name) { return reinterpret_cast<SyncFunction>(dlsym(RTLD_NEXT, name)); }

}  // namespace

extern "C" int fsync(int descriptor) {
    static const SyncFunction real = Next("fsync");
    Delay();
    return real(descriptor);
}

extern "C" int fdatasync(int descriptor) {
    static const SyncFunction real = Next("fdatasync");
    Delay();
    return real(descriptor);
}

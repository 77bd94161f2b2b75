#include "engine/os/shared_library.h"

#include <dlfcn.h>

namespace engine {

SharedLibrary::SharedLibrary(const char* soname) {
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        error_ = std::string("cannot load ") + soname + ": " + (why != nullptr ? why : "unknown error");
    }
}

// Kept open for the rest of the run: its functions may still be running on other threads, and a
// library such as libcurl cannot be loaded twice in one process safely.
SharedLibrary::~SharedLibrary() = default;

void* SharedLibrary::Find(const char* symbol) {
    if (handle_ == nullptr) return nullptr;
    dlerror();
    void* address = dlsym(handle_, symbol);
    if (address == nullptr && error_.empty()) error_ = std::string("the library has no ") + symbol;
    return address;
}

}  // namespace engine

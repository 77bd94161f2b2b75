#include "engine/os/shared_library.h"

#include <dlfcn.h>

namespace engine {

SharedLibrary::SharedLibrary(const char* soname) : soname_(soname) {
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        // dlerror() names the library and says why ("libx.so.1: cannot open shared object file: ...").
        const char* why = dlerror();
        error_ = std::string("cannot load ") + (why != nullptr ? why : soname_ + ": unknown error");
    }
}

void* SharedLibrary::Find(const char* symbol) {
    if (handle_ == nullptr) return nullptr;
    dlerror();
    void* address = dlsym(handle_, symbol);
    if (address == nullptr && error_.empty()) error_ = soname_ + " has no " + symbol;
    return address;
}

}  // namespace engine

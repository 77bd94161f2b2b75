// A shared library opened when it is first needed instead of at start. The
// process then starts without it and everything it brings (a mixer's codecs, a
// web client's TLS stack, a picture loader's formats), which a run may never use.
#pragma once

#include <string>

namespace engine {

// The library stays open for the rest of the run once opened: its functions may still run on other
// threads at exit, and a library such as libcurl cannot be loaded twice in one process safely.
class SharedLibrary {
public:
    /// Opens `soname` (for example "libcurl.so.4"); `loaded()` tells whether that worked and `error()` why not.
    explicit SharedLibrary(const char* soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    /// Sets `function` to the library's `symbol`. A symbol that is missing leaves the library not loaded,
    /// with the symbol named in `error()`, so a caller checks `loaded()` once after binding everything.
    template <typename Function>
    void Bind(Function*& function, const char* symbol) {
        function = reinterpret_cast<Function*>(Find(symbol));
    }

    bool loaded() const { return handle_ != nullptr && error_.empty(); }
    const std::string& error() const { return error_; }

private:
    void* Find(const char* symbol);

    std::string soname_;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace engine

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

    /// A table of `soname`'s functions, opened and bound by `bind` on the first call (from any thread)
    /// and kept for the run; one table per `Functions` type. Null, with the reason in `error`, when the
    /// library or one of its symbols is missing.
    template <typename Functions>
    static const Functions* OpenOnce(const char* soname, void (*bind)(SharedLibrary&, Functions&),
                                     std::string& error) {
        struct Opened {
            Opened(const char* name, void (*bindAll)(SharedLibrary&, Functions&)) : library(name) {
                bindAll(library, functions);
            }
            SharedLibrary library;
            Functions functions;
        };
        static const Opened opened(soname, bind);
        if (!opened.library.loaded()) {
            error = opened.library.error();
            return nullptr;
        }
        return &opened.functions;
    }

private:
    void* Find(const char* symbol);

    std::string soname_;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace engine

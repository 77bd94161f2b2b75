// Loads the machine's GL driver on a worker thread while SDL connects to the
// display and opens the window.
//
// A software GL brings its shader compiler along: Mesa's llvmpipe links LLVM,
// which takes a few tens of milliseconds to load, relocate and set up. A
// window's renderer waits for all of that on the main thread. Here the driver
// is started through EGL on a display of no window system (Mesa's surfaceless
// platform), which loads the same driver library and brings up the same
// compiler. When the window's renderer loads its driver, the library is
// already in the process and only its own screen remains to be made.
//
// Nothing depends on it working: without EGL, or without that platform, the
// worker gives up and the renderer loads the driver itself, as it always did.
#pragma once

#include <string>
#include <thread>

namespace engine {

class GlDriverWarmup {
public:
    /// Starts the worker; `library` is the EGL library to load.
    explicit GlDriverWarmup(std::string library = "libEGL.so.1");
    /// Releases, if that has not happened yet.
    ~GlDriverWarmup();
    GlDriverWarmup(const GlDriverWarmup&) = delete;
    GlDriverWarmup& operator=(const GlDriverWarmup&) = delete;

    /// Waits for the worker. Returns whether it brought a driver up. Call it before a renderer
    /// loads the driver: the two loads would only wait for each other.
    bool Finish();
    /// Closes the worker's display (finishing first), once the window's renderer holds the driver itself.
    /// The driver stays loaded while the renderer uses it.
    void Release();

private:
    void Run(const std::string& library);

    std::thread worker_;
    void* display_ = nullptr;  // an EGLDisplay, started by the worker
    unsigned (*terminate_)(void*) = nullptr;
    bool broughtUp_ = false;  // stays true once the display is released
};

}  // namespace engine

#include "engine/gfx/gl_driver_warmup.h"

#include <SDL_egl.h>

#include <system_error>
#include <utility>

#include "engine/os/shared_library.h"

namespace engine {

GlDriverWarmup::GlDriverWarmup(std::string library) {
    try {
        worker_ = std::thread([this, library = std::move(library)] { Run(library); });
    } catch (const std::system_error&) {
        // No thread to spare: the renderer loads the driver itself.
    }
}

GlDriverWarmup::~GlDriverWarmup() { Release(); }

void GlDriverWarmup::Run(const std::string& library) {
    // EGL and its vendor library stay loaded for the run (SharedLibrary never closes), as they
    // would once a renderer has used them.
    SharedLibrary egl(library.c_str());
    EGLDisplay (*getDisplay)(EGLenum, void*, const EGLAttrib*) = nullptr;  // EGL 1.5
    EGLBoolean (*initialize)(EGLDisplay, EGLint*, EGLint*) = nullptr;
    egl.Bind(getDisplay, "eglGetPlatformDisplay");
    egl.Bind(initialize, "eglInitialize");
    egl.Bind(terminate_, "eglTerminate");
    if (!egl.loaded()) return;
    const EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return;
    EGLint major = 0;
    EGLint minor = 0;
    if (initialize(display, &major, &minor) != EGL_TRUE) return;
    display_ = display;
    broughtUp_ = true;
}

bool GlDriverWarmup::Finish() {
    if (worker_.joinable()) worker_.join();
    return broughtUp_;
}

void GlDriverWarmup::Release() {
    Finish();
    if (display_ == nullptr) return;
    terminate_(display_);
    display_ = nullptr;
}

}  // namespace engine

// The browser brings WebGL up itself when the canvas gets its context: there is no driver to load early,
// so the warm-up never brings one up and the renderer goes on as it would without it.
#include "engine/gfx/gl_driver_warmup.h"

namespace engine {

GlDriverWarmup::GlDriverWarmup(std::string) {}
GlDriverWarmup::~GlDriverWarmup() { Release(); }
void GlDriverWarmup::Run(const std::string&) {}
bool GlDriverWarmup::Finish() { return broughtUp_; }

void GlDriverWarmup::Release() {
    display_ = nullptr;
    terminate_ = nullptr;
}

}  // namespace engine

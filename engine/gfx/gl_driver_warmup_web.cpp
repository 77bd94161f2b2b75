// The browser brings up WebGL itself when the canvas gets its context: there is no driver to load early.
#include "engine/gfx/gl_driver_warmup.h"

namespace engine {

GlDriverWarmup::GlDriverWarmup(std::string) {}
GlDriverWarmup::~GlDriverWarmup() = default;
void GlDriverWarmup::Run(const std::string&) {}
bool GlDriverWarmup::Finish() { return false; }
void GlDriverWarmup::Release() {}

}  // namespace engine

// The page has no shared libraries to open: the ones the game would open on first use are linked into
// it, and "opening" one finds its functions in the table below. A library left out of the page (the
// picture loader, the web client) reads as missing, as a desktop without it would.
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstring>
#include <initializer_list>
#include <string_view>

#include "engine/os/shared_library.h"

namespace engine {
namespace {

struct Symbol {
    const char* name;
    void* address;
};

template <typename Function>
Symbol Entry(const char* name, Function* function) {
    return {name, reinterpret_cast<void*>(function)};
}

struct LinkedLibrary {
    const char* soname;
    std::initializer_list<Symbol> symbols;
};

const LinkedLibrary* Linked(std::string_view soname) {
    static const LinkedLibrary libraries[] = {
        {"libSDL2_ttf-2.0.so.0",
         {Entry("TTF_Init", &TTF_Init), Entry("TTF_Quit", &TTF_Quit), Entry("TTF_OpenFont", &TTF_OpenFont),
          Entry("TTF_CloseFont", &TTF_CloseFont), Entry("TTF_FontHeight", &TTF_FontHeight),
          Entry("TTF_GlyphMetrics32", &TTF_GlyphMetrics32),
          Entry("TTF_RenderGlyph32_Blended", &TTF_RenderGlyph32_Blended)}},
        {"libSDL2_mixer-2.0.so.0",
         {Entry("Mix_OpenAudio", &Mix_OpenAudio), Entry("Mix_CloseAudio", &Mix_CloseAudio),
          Entry("Mix_AllocateChannels", &Mix_AllocateChannels), Entry("Mix_QuerySpec", &Mix_QuerySpec),
          Entry("Mix_QuickLoad_RAW", &Mix_QuickLoad_RAW), Entry("Mix_FreeChunk", &Mix_FreeChunk),
          Entry("Mix_PlayChannel", &Mix_PlayChannel), Entry("Mix_HaltChannel", &Mix_HaltChannel),
          Entry("Mix_Volume", &Mix_Volume), Entry("Mix_Playing", &Mix_Playing)}},
    };
    for (const LinkedLibrary& library : libraries) {
        if (soname == library.soname) return &library;
    }
    return nullptr;
}

}  // namespace

SharedLibrary::SharedLibrary(const char* soname) : soname_(soname) {
    const LinkedLibrary* library = Linked(soname_);
    handle_ = const_cast<LinkedLibrary*>(library);
    if (library == nullptr) error_ = "cannot load " + soname_ + ": the web build does not include it";
}

void* SharedLibrary::Find(const char* symbol) {
    if (handle_ == nullptr) return nullptr;
    for (const Symbol& entry : static_cast<const LinkedLibrary*>(handle_)->symbols) {
        if (std::strcmp(entry.name, symbol) == 0) return entry.address;
    }
    if (error_.empty()) error_ = soname_ + " has no " + symbol + " in the web build";
    return nullptr;
}

}  // namespace engine

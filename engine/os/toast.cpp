#include "engine/os/toast.h"

#include "engine/core/log.h"
#include "engine/ui/notice_overlay.h"

namespace engine {
namespace {

std::vector<Toast>& History() {
    static std::vector<Toast> shown;
    return shown;
}

}  // namespace

Toast Toast::MakeText(const ApplicationContext& /*context*/, std::string text, int duration) {
    return Toast(std::move(text), duration == LENGTH_LONG ? LENGTH_LONG : LENGTH_SHORT);
}

void Toast::Show() const {
    History().push_back(*this);
    log::Info("toast: " + text_);
    // The engine's notice overlay draws it over the game, after the ones already waiting.
    NoticeOverlay::Show(text_);
}

const std::vector<Toast>& Toast::Shown() { return History(); }

void Toast::Reset() { History().clear(); }

}  // namespace engine

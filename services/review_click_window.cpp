#include "services/review_click_window.h"

#include "engine/core/log.h"

namespace brickvolley {

void ReviewClickWindow::Open() { engine::log::Info("ReviewClickWindow.Open"); }

}  // namespace brickvolley

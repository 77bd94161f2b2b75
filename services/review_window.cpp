/*
 * Hands the rate link to the link opener, then closes the prompt if a window is registered.
 */
#include "services/review_window.h"

#include "ads/tq_ad_manager2.h"
#include "services/review_click_window.h"
#include "engine/os/link_opener.h"

namespace brickvolley {

void ReviewWindow::Click() {
    engine::LinkOpener::Open(TQ_AdManager2::GetRateLink());
    if (ReviewClickWindow* window = ReviewClickWindow::instance.get()) window->Close();
}

}  // namespace brickvolley

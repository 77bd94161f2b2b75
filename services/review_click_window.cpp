/*
 * Shows and hides the prompt's panel; a close that comes through the window stack runs the same
 * Close as the button, interstitial request included.
 */
#include "services/review_click_window.h"

#include "ads/ad_manager.h"
#include "engine/core/game_object.h"
#include "flow/window_stack.h"

namespace brickvolley {

void ReviewClickWindow::Awake() {
    if (!instance) instance = this;
}

void ReviewClickWindow::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void ReviewClickWindow::Open() {
    if (panel == nullptr) return;
    panel->SetActive(true);
    // The callback keeps a handle, so it does nothing once this component is gone.
    engine::Handle<ReviewClickWindow> self = this;
    WindowStack::Opened(*panel, [self] {
        if (ReviewClickWindow* open = self.get()) open->Close();
    });
}

void ReviewClickWindow::Close() {
    if (panel != nullptr) panel->SetActive(false);
    if (AdManager* ads = AdManager::instance.get()) ads->ShowInterstitial();
}

}  // namespace brickvolley

/*
 * Shows and hides the prompt and keeps the shared handle, which a later copy neither takes over
 * nor clears.
 */
#include "services/review_click_window.h"

#include "ads/ad_manager.h"
#include "engine/core/game_object.h"

namespace brickvolley {

void ReviewClickWindow::Awake() {
    if (!instance) instance = this;
}

void ReviewClickWindow::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void ReviewClickWindow::Open() {
    if (panel != nullptr) panel->SetActive(true);
}

void ReviewClickWindow::Close() {
    if (panel != nullptr) panel->SetActive(false);
    // Asked for even when no panel is set.
    if (AdManager* ads = AdManager::instance.get()) ads->ShowInterstitial();
}

}  // namespace brickvolley

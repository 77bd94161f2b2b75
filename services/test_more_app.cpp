/*
 * Passes a button's click on to the cross-promotion controller; the back key closes a visible view
 * first and quits only when none is showing.
 */
#include "services/test_more_app.h"

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "services/more_app_controller.h"

namespace brickvolley {

void TestMoreApp::ShowMoreApp() {
    if (MoreAppController* controller = MoreAppController::instance.get()) controller->ShowSmartMoreApp();
    // Set even when no controller was there.
    isShowedMoreAppInHome = true;
}

void TestMoreApp::Update() {
    if (!engine::Input::backPressed()) return;
    if (moreAppView != nullptr && moreAppView->activeSelf()) {
        moreAppView->SetActive(false);
    } else {
        engine::Application::Quit(0);
    }
}

}  // namespace brickvolley

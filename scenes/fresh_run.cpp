// A fresh run inside one process: tests and benchmarks start many games in
// a row, and the game's static fields outlive every scene by design.
#include "ads/google_ads2.h"
#include "ads/google_ads_manager2.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/frame_loop.h"
#include "engine/os/analytics.h"
#include "engine/store/preferences.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/screen.h"
#include "engine/os/instant_app_cookie.h"
#include "flow/back_device_game.h"
#include "flow/back_device_start.h"
#include "flow/select_level.h"
#include "flow/control_endgame.h"
#include "flow/setting_pause.h"
#include "flow/window_stack.h"
#include "game/ball_controll.h"
#include "game/check_game_end_fail.h"
#include "game/game_controll.h"
#include "scenes/scenes.h"
#include "services/more_app_controller.h"
#include "game/replay_recorder.h"
#include "services/platform_services.h"
#include "services/test_more_app.h"

namespace brickvolley::scenes {

// Puts engine state back first, then the game's static fields, then registers the scenes. It loads
// none: the caller does that next. A static field that a run can change needs a line here, or its
// last value leaks into the next run and equal seeds no longer give equal games.
void StartFreshRun(std::uint32_t seed) {
    engine::FrameLoop::ResetAll();
    engine::SceneManager::Reset(false);
    engine::Application::Reset();
    engine::Analytics::Reset();
    engine::log::Clear();
    // The store is chosen before the deletes, so they act on this one and not on one an earlier
    // run had put in place. The obscured keys need a delete of their own.
    engine::Preferences::Use(nullptr);
    engine::Preferences::DeleteAll();
    engine::Preferences::Obscured().DeleteAll();
    engine::Random::Seed(seed);
    ReplayRecorder::Reset();

    GameControll::levelPlaying = 0;
    GameControll::totalBall = 0;
    GameControll::startBalls.clear();
    // New lists rather than cleared ones: whoever still holds the old shared pointer keeps the old
    // contents and cannot write into the new run.
    GameControll::keysDim = std::make_shared<std::vector<std::int32_t>>();
    GameControll::valuesDim = std::make_shared<std::vector<std::int32_t>>();
    // Handlers left from an earlier run would otherwise be called for events of this one.
    GameControll::eventBallComeBack.Clear();
    GameControll::eventX2.Clear();
    GameControll::finishAdsVideo = false;
    BallControll::eventEndTurn().Clear();
    BallControll::ballEnd = 0;
    BallControll::ballEndShow = 0;
    // This one starts at 1, unlike the counters above it.
    BallControll::duplicate = 1;
    ControlEndgame::win = false;
    BackDeviceGame::status = 0;
    CheckGameEndFail::checkWatchedVideos = 0;
    SettingPause::sound = true;
    GoogleAdsManager2::isInitGoogleAdmob = false;
    GoogleAdsManager2::pickedSource.clear();
    GoogleAds2::ResetStatics();
    BackDeviceStart::status = 0;
    WindowStack::Reset();
    SelectLevel::levelUnlock = 0;
    engine::Screen::Reset();
    engine::SortingLayers::Set({});
    engine::InstantAppCookie::SetFile({});
    MoreAppController::isShowing = false;
    MoreAppController::Url = MoreAppController::kPlaceholderUrl;
    MoreAppController::pictureCache.reset();
    MoreAppController::requestTimeoutSeconds = 15.0f;
    TestMoreApp::isShowedMoreAppInHome = false;
    InstallPlatformServices({});
    // Undoes any earlier choice of scene, so a caller that wants a level must call SetBootHandOver
    // after StartFreshRun, not before.
    SetBootHandOver(kMenu);

    // Has to follow SceneManager::Reset above, so that the registrations are there when the first
    // scene is loaded.
    RegisterScenes();
}

}  // namespace brickvolley::scenes

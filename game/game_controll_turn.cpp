// The turn cycle: ending the turn, the board-clear test, the board step with
// the next row entering at the top, the win, the come-back and pause buttons,
// the continue's lift and the interstitial placement draw.
#include "ads/ad_manager.h"
#include "ads/remote_settings_handler.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/gfx/text_mesh.h"
#include "engine/physics/physics2d.h"
#include "engine/store/preferences.h"
#include "engine/ui/slider.h"
#include "flow/back_device_game.h"
#include "flow/control_continue.h"
#include "flow/control_endgame.h"
#include "flow/watch_replay.h"
#include "game/ball_controll.h"
#include "game/check_game_end_fail.h"
#include "game/control_sound.h"
#include "game/data_string.h"
#include "game/game_controll.h"
#include "game/game_layers.h"
#include "game/replay_recorder.h"

namespace brickvolley {
namespace {

using engine::Preferences;

void SetActive(engine::GameObject* object, bool active) {
    if (object != nullptr) object->SetActive(active);
}

}  // namespace

// ---- board-clear test ---------------------------------------------------------------

void GameControll::CheckKeys() {
    checkKey = false;
    for (const std::int32_t code : *keysDim) {
        if (code >= 1 && code <= 10) {
            checkKey = true;
            return;
        }
    }
}

GameControll::BoardState GameControll::TestBoard() {
    const engine::Vec2 size = boxCheckAll != nullptr ? boxCheckAll->size : engine::Vec2{};
    // The box's own offset is not applied: the board box is centred on the controller.
    hits = engine::Physics2D::OverlapBoxAll(transform().position().xy(), size, 0.0f, layers::Bit(layers::kBrick));
    if (!hits.empty()) return BoardState::BricksOnBoard;
    CheckKeys();
    return checkKey ? BoardState::BricksToCome : BoardState::Clear;
}

void GameControll::RecordWin() {
    if (levelPlaying >= DataString::LevelUnlocked()) {
        Preferences::SetInt(DataString::levelUnlock, levelPlaying + 1);
    }
    Preferences::SetInt(DataString::playing, 0);
}

engine::Routine GameControll::ShowWin() {
    ReplayRecorder::LevelEnded(ReplayEnd::Won);
    RecordWin();
    ControlEndgame::win = true;
    BackDeviceGame::status = 10;
    if (placementIntersAds == BEFORE) {
        if (AdManager* ads = AdManager::instance.get()) ads->ShowInterstitial();
        co_await engine::WaitSeconds(0.3f);
    }
    SetActive(panelEndgame, true);
}

// ---- the end of a turn ------------------------------------------------------------------

void GameControll::EndTurn() {
    SetActive(groupBallComeBack, false);
    SetActive(groupShootBall, true);
    ballEnd = true;
    if (slider != nullptr) slider->SetValue(0.5f);
    StopAllRoutines();
    StartRoutine(EndTurnWait());
}

engine::Routine GameControll::EndTurnWait() {
    if (TestBoard() == BoardState::Clear) {
        StartRoutine(ShowWin());
    } else {
        StartRoutine(MoveNext());
    }
    co_return;
}

engine::Routine GameControll::MoveNext() {
    boardMoving_ = true;
    const engine::Vec2 target = boardPosition() - vectorUnit;
    co_await engine::WaitSeconds(0.3f);
    while (!(boardPosition() == target)) {
        SetBoardPosition(engine::MoveTowards(boardPosition(), target, 3.0f * engine::Time::deltaTime()));
        co_await engine::NextFrame();
    }
    boardMoving_ = false;
    slMoveNext += 1;
    const std::int32_t cells = static_cast<std::int32_t>(keys->size());
    if (loaded < cells) {
        const std::int32_t count = std::min(loaded + 9, cells);
        for (std::int32_t n = 0; loaded + n < count; ++n) {
            SpawnCell(loaded + n, posSpawnItem[static_cast<std::size_t>(72 + n)]);
        }
        loaded = count;
    }
    SaveGame();
    // The player may aim once the board has come to rest, not while it steps on by itself: a volley
    // ended or recalled during a step would stop the step halfway and leave the board off its grid.
    // A continue taken during the step lets the player aim only after its lift.
    switch (TestBoard()) {
        case BoardState::BricksOnBoard: endTurn = !lifting_; break;
        case BoardState::BricksToCome:
            // Step on only while rows are still to enter: a brick code whose brick can no longer
            // come onto the board would otherwise step the board without end.
            if (loaded < static_cast<std::int32_t>(keys->size())) {
                StartRoutine(MoveNext());
            } else {
                endTurn = !lifting_;
            }
            break;
        case BoardState::Clear:
            endTurn = !lifting_;
            StartRoutine(ShowWin());
            break;
    }
}

// ---- a granted continue ------------------------------------------------------------------

void GameControll::FinishAds() {
    if (!ReplayRecorder::Accept(ReplayEventKind::Continue)) return;
    SetActive(panelEndgame, false);
    SetActive(panelContinue, false);
    SetActive(dangreous, false);
    shotBall = false;
    CheckGameEndFail::checkWatchedVideos += 1;
    BackDeviceGame::status = 0;
    // The player is back in play by choice: no interstitial greets them for a while.
    AdManager::HoldInterstitialsAfterReward();
    // No volley during the lift: its end would stop the lift halfway, off the grid and with nothing saved.
    endTurn = false;
    lifting_ = true;
    StartRoutine(ObjectMoveUp());
}

engine::Routine GameControll::ObjectMoveUp() {
    // However the lift ends (a volley's end or a recall stops every routine of the controller), the player must
    // not be left unable to aim: the flags of the lift go with it.
    struct LiftEnd {
        GameControll& game;
        bool moving = false;
        ~LiftEnd() {
            game.lifting_ = false;
            if (moving) game.boardMoving_ = false;
        }
    } liftEnd{*this};
    co_await engine::WaitSeconds(0.5f);
    // A continue taken at once can come while the board is still stepping onto the danger line:
    // the lift starts from where that step comes to rest, so the board stays on its grid.
    co_await engine::WaitUntil([this] { return !boardMoving_; });
    const engine::Vec2 target = boardPosition() + vectorUnit * 3.0f;
    boardMoving_ = true;
    liftEnd.moving = true;
    while (!(boardPosition() == target)) {
        SetBoardPosition(engine::MoveTowards(boardPosition(), target, 4.5f * engine::Time::deltaTime()));
        if (boardPosition() == target) {
            boardMoving_ = false;
            liftEnd.moving = false;
            lifting_ = false;
            slMoveNext -= 3;
            if (loaded >= 81) loaded -= 27;
            if (dangreous != nullptr) SetActive(dangreous->parent(), true);
            Preferences::SetInt(DataString::playing, 1);
            // The lift a continue paid for has landed: saved with it, the price is settled.
            Preferences::SetInt(ControlContinue::kPaidBeforeLift, 0);
            SaveGame();
            endTurn = true;
        }
        co_await engine::NextFrame();
    }
}

void GameControll::SkipAds() {
    ControlEndgame::win = false;
    SetActive(panelEndgame, true);
    SetActive(dangreous, false);
}

// ---- buttons ------------------------------------------------------------------------------

void GameControll::ButtonBallComeBack() {
    if (!ReplayRecorder::Accept(ReplayEventKind::Recall)) return;
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
    shotBall = false;
    if (ballImageEnd != nullptr) {
        ballImageEnd->transform().SetPosition(BallControll::posEnd);
        ballImageEnd->SetActive(true);
    }
    if (txtSllBallEnd != nullptr) txtSllBallEnd->gameObject().SetActive(true);
    SetActive(ballImageStart, false);
    StopAllRoutines();
    eventBallComeBack.Raise();
    StartRoutine(BallControll::CheckEndTurn());
}

void GameControll::ButtonPause() {
    // Over a run being watched the button holds the watch; there is no game of the player's to pause.
    if (WatchReplay::watching()) {
        WatchReplay::TogglePause();
        return;
    }
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
    BackDeviceGame::status = 2;
    // A player who stops mid-aim (the key, the button, another window) has not fired: releasing later fires nothing.
    CancelAim();
    if (TestBoard() == BoardState::Clear) {
        RecordWin();
        ControlEndgame::SetEndGame();
    }
    SetActive(panelPause, true);
    engine::Time::SetTimeScale(0.0f);
}

void GameControll::SetAdsAfterOrBefore() {
    std::int32_t before = 0;
    std::int32_t after = 0;
    if (RemoteSettingsHandler* remote = RemoteSettingsHandler::remoteSettingsHandler.get()) {
        before = remote->inters_ads_before_ratio;
        after = remote->inters_ads_after_ratio;
    }
    // Remote weights can be anything up to the largest integer; their sum must not wrap.
    const std::int64_t total = static_cast<std::int64_t>(before) + after;
    const std::int64_t draw = total > 0 ? engine::Random::Range64(0, total) : 0;
    placementIntersAds = draw >= before ? AFTER : BEFORE;
}

}  // namespace brickvolley

#include "flow/control_endgame.h"

#include <string>

#include "ads/ad_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/os/analytics.h"
#include "engine/store/preferences.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "flow/back_device_game.h"
#include "flow/diamond_wallet.h"
#include "flow/watch_replay.h"
#include "game/replay_recorder.h"
#include "game/control_sound.h"
#include "game/effect_star.h"
#include "game/game_controll.h"
#include "game/object_pooler_manager.h"

namespace brickvolley {
namespace {

constexpr int kMenuScene = 2;
constexpr std::int32_t kFirstWinReward = 5;
// Next stands lower while the reward picture takes its place.
constexpr float kNextY = -220.0f;
constexpr float kNextYBelowReward = -350.0f;

// A level needs both an entry in startBalls and a map text. Once this is true, callers may index
// startBalls with level - 1.
bool LevelExists(std::int32_t level) {
    return level >= 1 && static_cast<std::size_t>(level) <= GameControll::startBalls.size() &&
           engine::Resources::LoadText("mapdata" + std::to_string(level)).has_value();
}

void SetActive(engine::GameObject* object, bool active) {
    if (object != nullptr) object->SetActive(active);
}

void PlaceAt(engine::GameObject* object, float y, float x = 0.0f) {
    if (object != nullptr) engine::SetAnchoredPosition(*object, {x, y});
}

// A level whose interstitial comes after the panel shows it when the panel is left, and waits a little for it.
float InterstitialDelay() {
    // The placement alone decides the wait: the 0.2 seconds are returned even when there is no ad
    // manager.
    const GameControll* game = GameControll::instane.get();
    if (game == nullptr || game->placementIntersAds != GameControll::AFTER) return 0.0f;
    if (AdManager* ads = AdManager::instance.get()) ads->ShowInterstitial();
    return 0.2f;
}

// Every pooled piece goes back and the board container returns to the origin.
void ClearBoard() {
    if (ObjectPoolerManager* pools = ObjectPoolerManager::Instance()) {
        pools->gameObject().transform().SetPosition({0.0f, 0.0f, 0.0f});
        pools->OffAllObject();
    }
}

std::int32_t StarsEarned() {
    const GameControll* game = GameControll::instane.get();
    return game != nullptr ? game->star : 0;
}

// The best stars of a level only ever rise.
void RecordBestStars(std::int32_t level, std::int32_t stars) {
    // The bare level number is the key, so level 12 uses "12". With 2 stored, earning 3 writes 3
    // and earning 1 writes nothing.
    const std::string key = std::to_string(level);
    if (engine::Preferences::GetInt(key) < stars) engine::Preferences::SetInt(key, stars);
}

void SendOutcome(const char* event, const char* levelEvent, std::int32_t level) {
    engine::Analytics::CustomEvent(event);
    engine::Analytics::CustomEvent(levelEvent, {{"level_number", level}});
}

}  // namespace

std::string ControlEndgame::RewardKey(std::int32_t level) { return std::to_string(level) + "gotDiamonds"; }

// Pays no diamonds and leaves the reward flag alone, so a first-win reward still due stays due.
void ControlEndgame::SetEndGame() {
    const std::int32_t level = GameControll::levelPlaying;
    RecordBestStars(level, StarsEarned());
    SendOutcome("game_win", "game_win_level", level);
}

void ControlEndgame::OnEnable() {
    BackDeviceGame::status = 3;
    if (reshow_) {
        const Shown again = *reshow_;
        reshow_.reset();
        Present(again);
        return;
    }
    if (!win) ReplayRecorder::LevelEnded(ReplayEnd::Lost);
    Shown shown;
    shown.win = win;
    shown.level = GameControll::levelPlaying;
    const GameControll* game = GameControll::instane.get();
    shown.score = game != nullptr ? game->score : 0;
    shown.stars = StarsEarned();
    if (win) {
        if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundWin();
        RecordBestStars(shown.level, shown.stars);
        const std::string rewardKey = RewardKey(shown.level);
        // A watched run pays nothing, so its panel shows no reward either.
        if (engine::Preferences::GetInt(rewardKey) != 1 && !WatchReplay::watching()) {
            // The flag and the diamonds reach the disk in one commit, not as two saves one after the other: a run
            // killed between two saves would have either paid the reward without the flag (paid again at the next
            // win) or set the flag without the diamonds (never paid). Add saves both stores and refreshes the shop.
            engine::Preferences::SetInt(rewardKey, 1);
            DiamondWallet::Add(kFirstWinReward);
            shown.rewardPaid = true;
        }
        SendOutcome("game_win", "game_win_level", shown.level);
    } else {
        if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundEndGameFail();
        SendOutcome("game_lose", "game_lose_level", shown.level);
    }
    Present(shown);
}

void ControlEndgame::Present(const Shown& shown) {
    shown_ = shown;
    if (imgStatus != nullptr) {
        imgStatus->sprite = shown.win ? spriteComplete : spriteFail;
        imgStatus->color = shown.win ? colorComplete : colorFail;
    }
    if (txtStatus != nullptr) txtStatus->text = shown.win ? "Level Complete!" : "Game Over";
    if (txtStage != nullptr) txtStage->text = "Level " + std::to_string(shown.level);
    if (txtScore != nullptr) txtScore->text = "Score " + std::to_string(shown.score);
    // A win with fewer than three stars is worth playing again, so Replay is always at hand.
    SetActive(butReplay, true);
    SetActive(allCleared, false);
    if (animStatus != nullptr) animStatus->SetEnabled(shown.win);
    // A run being watched is not watched again from its own end; the player's own panel offers it.
    SetActive(butWatch, !WatchReplay::watching() && WatchReplay::BestRun(shown.level).has_value());
    if (!shown.win) {
        SetActive(butNext, false);
        SetActive(reward, false);
        PlaceRow(kNextY, false);
        return;
    }
    SetActive(butNext, true);
    if (shown.stars >= 1 && shown.stars <= 3) unitStar = shown.stars;
    StartRoutine(AnimStar());
    SetActive(reward, shown.rewardPaid);
    const float nextY = shown.rewardPaid ? kNextYBelowReward : kNextY;
    PlaceAt(butNext, nextY);
    // Once the last level is won there is nothing to go on to: say so, and offer it again in Next's place.
    const bool last = !LevelExists(shown.level + 1);
    if (last) {
        SetActive(butNext, false);
        SetActive(allCleared, true);
    }
    PlaceRow(nextY, !last);
}

void ControlEndgame::PlaceRow(float y, bool replayBeside) {
    PlaceAt(butClose, y, -besideNextX);
    if (butReplay == nullptr) return;
    auto* rect = butReplay->GetComponent<engine::RectTransform>();
    if (!replayWideKept_) {
        // The scene's own layout is the wide form.
        if (rect != nullptr) replayWideSize_ = rect->sizeDelta;
        if (replayIcon != nullptr) replayIconAt_ = engine::AnchoredPosition(*replayIcon);
        if (const auto* face = butReplay->GetComponent<engine::Image>()) replayWideShape_ = face->sprite.shape;
        replayWideKept_ = true;
    }
    if (auto* face = butReplay->GetComponent<engine::Image>()) {
        face->sprite.shape = replayBeside ? engine::Shape::Circle : replayWideShape_;
    }
    if (rect != nullptr) rect->sizeDelta = replayBeside ? replayCompactSize : replayWideSize_;
    if (replayIcon != nullptr) engine::SetAnchoredPosition(*replayIcon, replayBeside ? engine::Vec2{} : replayIconAt_);
    SetActive(replayLabel, !replayBeside);
    SetActive(replayCaption, replayBeside);
    PlaceAt(butReplay, y, replayBeside ? besideNextX : 0.0f);
}

engine::Routine ControlEndgame::AnimStar() {
    for (std::int32_t index = 0; index < unitStar; ++index) {
        // Three stars light at about 0.5, 1.0 and 1.5 seconds; a missing effect still takes its
        // half second.
        co_await engine::WaitSeconds(0.5f);
        if (static_cast<std::size_t>(index) < effectStar.size() && effectStar[static_cast<std::size_t>(index)]) {
            effectStar[static_cast<std::size_t>(index)]->Win();
        }
    }
}

void ControlEndgame::LeaveLevel() {
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
    ClearBoard();
}

void ControlEndgame::ButtonNext() {
    WatchReplay::End();
    const std::int32_t level = GameControll::levelPlaying;
    if (!LevelExists(level + 1)) return;
    LeaveLevel();
    GameControll::levelPlaying = level + 1;
    GameControll::totalBall = GameControll::startBalls[static_cast<std::size_t>(level)];
    StartRoutine(CallNewLevel(InterstitialDelay()));
}

void ControlEndgame::ButtonRetry() {
    WatchReplay::End();
    const std::int32_t level = GameControll::levelPlaying;
    LeaveLevel();
    if (LevelExists(level)) GameControll::totalBall = GameControll::startBalls[static_cast<std::size_t>(level - 1)];
    StartRoutine(CallNewLevel(InterstitialDelay()));
}

void ControlEndgame::ButtonClose() {
    WatchReplay::End();
    LeaveLevel();
    StartRoutine(CallSceneMenu(InterstitialDelay()));
}

void ControlEndgame::ButtonWatch() {
    if (WatchReplay::watching()) return;
    std::optional<Replay> best = WatchReplay::BestRun(shown_.level);
    if (!best) {
        SetActive(butWatch, false);
        return;
    }
    const Shown shown = shown_;
    engine::Handle<ControlEndgame> self = this;
    WatchReplay::Start(std::move(*best), WatchReplay::From::EndPanel, [self, shown] {
        if (ControlEndgame* panel = self.get()) panel->ShowAgain(shown);
    });
    LeaveLevel();
    StopAllRoutines();
    GameControll::levelPlaying = shown.level;
    BackDeviceGame::status = 0;
    gameObject().SetActive(false);
    if (GameControll* game = GameControll::instane.get()) game->StartPlay();
}

void ControlEndgame::ShowAgain(const Shown& shown) {
    // The watched run stops where it stands: its routines, its balls and its board go.
    if (GameControll* game = GameControll::instane.get()) {
        game->StopAllRoutines();
        game->endTurn = false;
        game->score = shown.score;
        game->star = shown.stars;
        if (game->panelContinue != nullptr) game->panelContinue->SetActive(false);
    }
    ClearBoard();
    GameControll::levelPlaying = shown.level;
    reshow_ = shown;
    gameObject().SetActive(false);
    gameObject().SetActive(true);
}

engine::Routine ControlEndgame::CallNewLevel(float time) {
    co_await engine::WaitSeconds(time);
    if (GameControll* game = GameControll::instane.get()) game->StartPlay();
    BackDeviceGame::status = 0;
    gameObject().SetActive(false);
}

engine::Routine ControlEndgame::CallSceneMenu(float time) {
    co_await engine::WaitSeconds(time);
    engine::SceneManager::LoadScene(kMenuScene);
}

}  // namespace brickvolley

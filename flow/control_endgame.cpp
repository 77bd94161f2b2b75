#include "flow/control_endgame.h"

#include <string>

#include "ads/ad_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/os/analytics.h"
#include "engine/store/preferences.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "flow/back_device_game.h"
#include "flow/diamond_wallet.h"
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
    const GameControll* game = GameControll::instane.get();
    if (game == nullptr || game->placementIntersAds != GameControll::AFTER) return 0.0f;
    if (AdManager* ads = AdManager::instance.get()) ads->ShowInterstitial();
    return 0.2f;
}

std::int32_t StarsEarned() {
    const GameControll* game = GameControll::instane.get();
    return game != nullptr ? game->star : 0;
}

// The best stars of a level only ever rise.
void RecordBestStars(std::int32_t level, std::int32_t stars) {
    const std::string key = std::to_string(level);
    if (engine::Preferences::GetInt(key) < stars) engine::Preferences::SetInt(key, stars);
}

void SendOutcome(const char* event, const char* levelEvent, std::int32_t level) {
    engine::Analytics::CustomEvent(event);
    engine::Analytics::CustomEvent(levelEvent, {{"level_number", level}});
}

}  // namespace

std::string ControlEndgame::RewardKey(std::int32_t level) { return std::to_string(level) + "gotDiamonds"; }

void ControlEndgame::SetEndGame() {
    const std::int32_t level = GameControll::levelPlaying;
    RecordBestStars(level, StarsEarned());
    SendOutcome("game_win", "game_win_level", level);
}

void ControlEndgame::OnEnable() {
    if (!win) ReplayRecorder::LevelEnded(ReplayEnd::Lost);
    BackDeviceGame::status = 3;
    const std::int32_t level = GameControll::levelPlaying;
    if (win) {
        ShowWin(level);
    } else {
        ShowLoss(level);
    }
    if (txtStage != nullptr) txtStage->text = "Level " + std::to_string(level);
    if (txtScore != nullptr) {
        const GameControll* game = GameControll::instane.get();
        txtScore->text = "Score " + std::to_string(game != nullptr ? game->score : 0);
    }
}

void ControlEndgame::ShowWin(std::int32_t level) {
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundWin();
    if (imgStatus != nullptr) {
        imgStatus->sprite = spriteComplete;
        imgStatus->color = colorComplete;
    }
    if (txtStatus != nullptr) txtStatus->text = "Level Complete!";
    SetActive(butNext, true);
    SetActive(reward, true);
    // A win with fewer than three stars is worth playing again, so Replay is always at hand.
    SetActive(butReplay, true);
    SetActive(allCleared, false);
    if (animStatus != nullptr) animStatus->SetEnabled(true);

    const std::int32_t stars = StarsEarned();
    if (stars >= 1 && stars <= 3) unitStar = stars;
    StartRoutine(AnimStar());
    RecordBestStars(level, stars);

    float nextY = kNextY;
    const std::string rewardKey = RewardKey(level);
    if (engine::Preferences::GetInt(rewardKey) == 1) {
        SetActive(reward, false);
    } else {
        // The flag and the diamonds reach the disk in one commit, not as two saves one after the other: a run
        // killed between two saves would have either paid the reward without the flag (paid again at the next
        // win) or set the flag without the diamonds (never paid). Add saves both stores and refreshes the shop.
        engine::Preferences::SetInt(rewardKey, 1);
        DiamondWallet::Add(kFirstWinReward);
        nextY = kNextYBelowReward;
    }
    PlaceAt(butNext, nextY);

    // Once the last level is won there is nothing to go on to: say so, and offer it again in Next's place.
    const bool last = !LevelExists(level + 1);
    if (last) {
        SetActive(butNext, false);
        SetActive(allCleared, true);
    }
    PlaceRow(nextY, !last);
    SendOutcome("game_win", "game_win_level", level);
}

void ControlEndgame::ShowLoss(std::int32_t level) {
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundEndGameFail();
    if (imgStatus != nullptr) {
        imgStatus->sprite = spriteFail;
        imgStatus->color = colorFail;
    }
    if (txtStatus != nullptr) txtStatus->text = "Game Over";
    SetActive(butNext, false);
    SetActive(butReplay, true);
    PlaceRow(kNextY, false);
    SetActive(reward, false);
    SetActive(allCleared, false);
    if (animStatus != nullptr) animStatus->SetEnabled(false);
    SendOutcome("game_lose", "game_lose_level", level);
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
        co_await engine::WaitSeconds(0.5f);
        if (static_cast<std::size_t>(index) < effectStar.size() && effectStar[static_cast<std::size_t>(index)]) {
            effectStar[static_cast<std::size_t>(index)]->Win();
        }
    }
}

// Every pooled piece goes back and the board container returns to the origin.
void ControlEndgame::LeaveLevel() {
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
    if (ObjectPoolerManager* pools = ObjectPoolerManager::Instance()) {
        pools->gameObject().transform().SetPosition({0.0f, 0.0f, 0.0f});
        pools->OffAllObject();
    }
}

void ControlEndgame::ButtonNext() {
    const std::int32_t level = GameControll::levelPlaying;
    if (!LevelExists(level + 1)) return;
    LeaveLevel();
    GameControll::levelPlaying = level + 1;
    GameControll::totalBall = GameControll::startBalls[static_cast<std::size_t>(level)];
    StartRoutine(CallNewLevel(InterstitialDelay()));
}

void ControlEndgame::ButtonRetry() {
    const std::int32_t level = GameControll::levelPlaying;
    LeaveLevel();
    if (LevelExists(level)) GameControll::totalBall = GameControll::startBalls[static_cast<std::size_t>(level - 1)];
    StartRoutine(CallNewLevel(InterstitialDelay()));
}

void ControlEndgame::ButtonClose() {
    LeaveLevel();
    StartRoutine(CallSceneMenu(InterstitialDelay()));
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

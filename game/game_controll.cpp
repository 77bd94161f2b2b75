// Level data, the board, the creation step and the level start of GameControll.
#include "game/game_controll.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

#include "ads/ad_manager.h"
#include "ads/remote_settings_handler.h"
#include "ads/tq_ad_manager2.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/tween.h"
#include "engine/gfx/text_mesh.h"
#include "engine/os/analytics.h"
#include "engine/store/preferences.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "flow/back_device_game.h"
#include "flow/setting_pause.h"
#include "game/ball_controll.h"
#include "game/check_game_end_fail.h"
#include "game/control_sound.h"
#include "game/data_string.h"
#include "game/item.h"
#include "game/item_laser.h"
#include "game/item_plus_ball.h"
#include "game/item_xoay.h"
#include "game/level_reader.h"
#include "game/object_pooler_manager.h"
#include "flow/watch_replay.h"
#include "game/replay_recorder.h"
#include "game/saved_game.h"
#include "services/more_app_controller.h"
#include "services/review_click_window.h"

namespace brickvolley {
namespace {

using engine::Preferences;

// The pieces are views into `text`, so the caller must keep that text alive while it uses them. At
// least one piece comes back, even for an empty text, which is why callers may read the first
// without a check. Neighbouring or trailing separators give empty pieces: "4,,7," splits into "4",
// "", "7" and "".
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// Null both when the scene has no pool manager and when the manager has no pool for the code;
// SpawnCell takes either as a cell that stays empty.
ObjectPooler* PoolForCode(std::int32_t code) {
    const ObjectPoolerManager* pools = ObjectPoolerManager::Instance();
    return pools != nullptr ? pools->PoolForTileCode(code) : nullptr;
}

void SetActive(engine::GameObject* object, bool active) {
    if (object != nullptr) object->SetActive(active);
}

}  // namespace

// "b" is one past the last level once every level is won; the last level is then the one to play again,
// rather than a level that does not exist. "b" is outside input too: a value past the levels (a profile from
// a game with more levels, a hand edit) plays the last level, one below 1 plays the first.
std::int32_t GameControll::FirstUnwonLevel() {
    const std::int32_t unlocked = DataString::LevelUnlocked();
    const auto levels = static_cast<std::int32_t>(startBalls.size());
    if (levels == 0) return unlocked;  // no levels at all: the start reports the missing data
    // With 50 levels, 51 is the normal state after winning them all and quietly becomes 50 below;
    // 52 or more gets the warning first and then becomes 50 too.
    if (unlocked > levels + 1) {
        engine::log::Warn("unlocked level " + std::to_string(unlocked) + " is past the last level " +
                          std::to_string(levels) + "; playing the last level");
    }
    if (unlocked > levels) return levels;
    return unlocked < 1 ? 1 : unlocked;
}

// Counts the cells in the part before the first '.', which holds the tile codes. A cell of code 0
// counts as long as it parses. It doesn't go through ReadLevel, so a count says nothing about
// whether the level would start. No value means the number lies outside `startBalls`, which has to
// be loaded first, or the text could not be loaded.
std::optional<std::size_t> GameControll::LevelCellCount(std::int32_t level) {
    if (level < 1 || static_cast<std::size_t>(level) > startBalls.size()) return std::nullopt;
    const std::optional<std::string> text = engine::Resources::LoadText("mapdata" + std::to_string(level));
    if (!text) return std::nullopt;
    const std::vector<std::string_view> parts = Split(*text, '.');
    std::size_t cells = 0;
    for (const std::string_view piece : Split(parts[0], ',')) cells += LevelReader::ParseCell(piece) ? 1 : 0;
    return cells;
}

GameControll::GameControll() = default;
GameControll::~GameControll() = default;

// ---- creation step -----------------------------------------------------------

void GameControll::Awake() {
    // The desktop window keeps its size; there is no display mode to force here.
    if (!instane) instane = this;
    // The sound setting is static and outlives the scene, so it is applied again to the sound
    // object found here.
    if (ControlSound* sound = ControlSound::instance.get()) {
        if (SettingPause::sound) {
            sound->OnSound();
        } else {
            sound->OffSound();
        }
    }
    // Written only when absent, so progress already saved is never set back.
    if (!Preferences::HasKey(DataString::levelUnlock)) Preferences::SetInt(DataString::levelUnlock, 1);
    if (!Preferences::HasKey("1")) Preferences::SetInt("1", 0);
}

void GameControll::OnDestroy() {
    // A level left for the menu or closed with the game is kept too, as left.
    if (instane.get() == this) ReplayRecorder::LevelEnded(ReplayEnd::Left);
    // A watch ends with the scene it plays in: the player's preferences are in use again.
    if (instane.get() == this) WatchReplay::End();
    // Cleared last, because the two steps above run only while this object is still the registered
    // one. A second GameControll that never registered ends neither the recording nor the watch
    // when it is destroyed.
    if (instane.get() == this) instane = nullptr;
}

void GameControll::Start() { RunStartUp(StartKind::SceneStart); }

// A restart reuses the ball counts, `vectorUnit` and the board object found at scene start;
// RunStartUp does not load them again.
void GameControll::StartPlay() { RunStartUp(StartKind::Restart); }

// ---- the level start ---------------------------------------------------------

void GameControll::RunStartUp(StartKind kind) {
    boardMoving_ = false;
    lifting_ = false;
    // The loaders below report bad level data by throwing LevelDataError from any depth, and the
    // one handler at the end turns it into the message on the board. Any other exception passes
    // through.
    try {
        if (AdManager* ads = AdManager::instance.get()) ads->ShowBanner();
        slMoveNext = 0;
        if (imgRunStar != nullptr) imgRunStar->SetFillAmount(0.0f);
        shotBall = false;
        if (kind == StartKind::SceneStart) {
            vectorUnit = {0.0f, Yspace + 0.99f};
            // Has to come before the level is chosen: FirstUnwonLevel limits its answer by the
            // number of ball counts, and StartNewLevel takes the volley's size from them.
            LoadStartBalls();
            ObjectPooling = engine::SceneManager::Find("ObjectPooling");
        }
        if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundStart();
        if (kind == StartKind::Restart) {
            SetActive(dangreous, false);
            if (dangreous != nullptr) SetActive(dangreous->parent(), true);
            SetActive(groupBallComeBack, false);
            SetActive(groupShootBall, true);
        }

        const std::int32_t unlocked = DataString::LevelUnlocked();
        const std::int32_t playing = Preferences::GetInt(DataString::playing);
        const std::int32_t savedLevel = Preferences::GetInt(DataString::levelSave);
        bool resume = false;
        if (kind == StartKind::SceneStart && levelPlaying == 0) {
            // Both objects are looked up when the two seconds are over, not now, and the call
            // captures nothing from this object, so it does not depend on this scene still being
            // there.
            engine::Tweens::DelayedCall(2.0f, [] {
                RemoteSettingsHandler* remote = RemoteSettingsHandler::remoteSettingsHandler.get();
                MoreAppController* moreApps = MoreAppController::instance.get();
                if (remote != nullptr && remote->display_home_ads && moreApps != nullptr) {
                    moreApps->ShowSmartMoreApp();
                    BackDeviceGame::status = 1;
                }
            });
        }
        // 0 means no level has been picked. A game marked as in play is then resumed, with
        // `levelPlaying` still 0 when LoadGame is called; otherwise the first unwon level is
        // chosen.
        if (levelPlaying == 0) {
            resume = playing != 0;
            if (!resume) levelPlaying = FirstUnwonLevel();
        } else if (kind == StartKind::SceneStart) {
            // A picked level resumes only if it is the highest open one, a game is in play and the
            // saved level is not below it. With level 12 open and saved, picking 12 resumes while
            // picking 5 starts afresh. A restart with a level already set skips this branch, so it
            // starts the level anew.
            resume = levelPlaying == unlocked && playing != 0 && savedLevel >= levelPlaying;
        }

        if (resume) {
            LoadGame();
        } else {
            ShowStartEffect();
            StartNewLevel();
        }
        FinishLevelStart(kind);
    } catch (const LevelDataError& error) {
        // The level does not start; the player reads why on the board, the maintainer in the log.
        levelError_ = error.what();
        // The exception skipped FinishLevelStart, so nothing was saved or marked as in play for
        // this start. After a restart the flag could still be true from the level before, hence
        // the explicit reset.
        endTurn = false;
        engine::log::Error(levelError_);
        if (txtLevelError != nullptr) txtLevelError->text = levelError_;
        SetActive(panelLevelError, true);
    }
}

// The effect is decoration: without a pool the level starts without it. It is placed before being
// switched on, since a pooled object may still stand where it was last used.
void GameControll::ShowStartEffect() {
    ObjectPoolerManager* pools = ObjectPoolerManager::Instance();
    if (pools == nullptr || pools->effectStartPooler == nullptr) return;
    engine::GameObject& effect = pools->effectStartPooler->GetPooledObject();
    effect.transform().SetPosition({0.0f, 0.0f, 0.0f});
    effect.SetActive(true);
}

// Draws from `BallControll::posEnd` and `totalBall`, so both must be set before the call.
void GameControll::ShowBallAtLaunch() {
    if (ballImageStart != nullptr) ballImageStart->transform().SetPosition(BallControll::posEnd);
    if (txtSllBallStart != nullptr) {
        txtSllBallStart->text = "x" + std::to_string(totalBall);
        txtSllBallStart->gameObject().SetActive(true);
    }
    SetActive(ballImageStart, true);
    SetActive(ballImageEnd, false);
}

// The order matters. The level number is checked before it indexes the ball counts, the launch
// point is set before the ball is drawn there, and both the cell lists and the grid positions must
// exist before SpawnItemFirst reads them.
void GameControll::StartNewLevel() {
    ReplayRecorder::LevelStarting(levelPlaying);
    // The test for values below 1 comes first, so a negative number never reaches the cast to an
    // unsigned size.
    if (levelPlaying < 1 || static_cast<std::size_t>(levelPlaying) > startBalls.size()) {
        throw LevelDataError("level " + std::to_string(levelPlaying) + " has no ball count: " +
                             engine::Resources::PathOf("ball_starting").string() + " holds " +
                             std::to_string(startBalls.size()) + " levels");
    }
    // Levels count from 1 and the list from 0: level 1 takes entry 0.
    totalBall = startBalls[static_cast<std::size_t>(levelPlaying - 1)];
    if (txtStage != nullptr) txtStage->text = "Level " + std::to_string(levelPlaying);
    posBallFirst = kNewLevelLaunchPoint;
    BallControll::posEnd = kNewLevelLaunchPoint;
    ShowBallAtLaunch();
    score = 0;
    star = 0;
    // Routines still running on this component from the level before must not go on working on the
    // new board.
    StopAllRoutines();
    LoadDataMap();
    GetPositionSpawnItem();
    SpawnItemFirst();
    CalculateMaxScore();
    SetStar();
    CheckGameEndFail::checkWatchedVideos = 0;
}

// Shared by resumed and new levels, and reached only if neither path threw.
void GameControll::FinishLevelStart(StartKind kind) {
    if (levelPlaying == 1) {
        CheckGameEndFail::checkWatchedVideos = 0;
        SetActive(tutorial, true);
    }
    // A replay being watched asks the player nothing.
    const bool replaying = ReplayRecorder::mode() == ReplayRecorder::Mode::Playing;
    if (!replaying && kind == StartKind::SceneStart && levelPlaying > 7 && TQ_AdManager2::IsInternetConnection() &&
        Preferences::GetInt("hasreviewedd") != 1) {
        // The flag is stored only once the window has really been opened; if there is none in the
        // scene, the question stays open for a later start.
        if (ReviewClickWindow* review = ReviewClickWindow::instance.get()) {
            review->Open();
            Preferences::SetInt("hasreviewedd", 1);
        }
    }
    endTurn = true;
    // Summed in 64 bits so that a large count plus a bonus cannot overflow before the clamp brings
    // it back into range.
    std::int64_t balls = totalBall;
    std::int32_t remoteBonus = 0;
    if (RemoteSettingsHandler* remote = RemoteSettingsHandler::remoteSettingsHandler.get()) remoteBonus = remote->ball_bonus;
    balls += ReplayRecorder::BallBonus(remoteBonus);
    // A volley of no balls could never end; a count past any sense stops at the most a save may carry.
    totalBall = static_cast<std::int32_t>(std::clamp<std::int64_t>(balls, 1, kMostSavedBalls));
    // This mark is what lets a later scene start choose to resume. The save follows the clamp, so
    // it sees the final ball count.
    Preferences::SetInt(DataString::playing, 1);
    SaveGame();
    engine::Analytics::CustomEvent("game_play");
    engine::Analytics::CustomEvent("game_play_level", {{"level_number", levelPlaying}});
    SetAdsAfterOrBefore();
}

// ---- level texts ---------------------------------------------------------------

void GameControll::LoadStartBalls() {
    const BallCountVerdict verdict = LevelReader::ReadBallCounts();
    // Thrown before the assignment, so counts loaded earlier stay as they were when the text is
    // bad.
    if (!verdict.ok()) throw LevelDataError(verdict.ErrorText());
    startBalls = verdict.counts;
}

void GameControll::LoadDataMap() {
    // The same verdict as `brickvolley levels check`: a level with an error does not start.
    const LevelTextVerdict verdict = LevelReader::ReadLevel(levelPlaying);
    // Nothing of the level before has been replaced at this point. Findings that leave the verdict
    // ok are only logged, and the level still starts.
    if (!verdict.ok()) throw LevelDataError(verdict.ErrorText());
    for (const LevelFinding& finding : verdict.findings) engine::log::Warn(finding.Text());
    const std::vector<std::string_view> parts = Split(verdict.text, '.');
    // Copied into strings because the pieces are views into `verdict.text`, which goes away with
    // this function. Reading the second part relies on the ok verdict above.
    valueData = {std::string(parts[0]), std::string(parts[1])};
    GetDataKeys();
    GetDataValues();
}

// Appends to `cells` and adds to `nonZero` without clearing either, so callers reset them first.
// "5,0,3" gives 3, 0, 5: cell 0 is the last number of the text, and two cells count as non-zero.
void GameControll::ReadCells(const std::string& part, std::vector<std::int32_t>& cells, std::int32_t* nonZero) {
    const std::vector<std::string_view> pieces = Split(part, ',');
    // Cells are numbered from the end of the text.
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        const std::optional<std::int32_t> cell = LevelReader::ParseCell(*piece);
        // A piece that does not parse takes no index; the next one that does gets the number it
        // would have had.
        if (!cell) continue;
        if (nonZero != nullptr && *cell != 0) ++*nonZero;
        cells.push_back(*cell);
    }
}

void GameControll::GetDataKeys() {
    keys->clear();
    keysDim->clear();
    // Counts every cell with a code other than 0, pieces that are not bricks included.
    totalBricks = 0;
    ReadCells(valueData[0], *keys, &totalBricks);
    keysDim = keys;
}

void GameControll::GetDataValues() {
    values->clear();
    valuesDim->clear();
    // No counter here: only the codes decide what is counted.
    ReadCells(valueData[1], *values, nullptr);
    valuesDim = values;
}

// ---- the board -----------------------------------------------------------------

void GameControll::GetPositionSpawnItem() {
    // Cell 9 * row + column gets its place here, with x falling as the column grows and y rising
    // with the row. Cell 0 stands at (Xstart, Ystart); cell 10 is one step along both ways, at
    // Xstart - (Xspace + 1), Ystart + (Yspace + 1). Cells 72 to 80 form the top row.
    posSpawnItem.clear();
    posSpawnItem.reserve(81);
    for (int row = 0; row < 9; ++row) {
        for (int column = 0; column < 9; ++column) {
            posSpawnItem.push_back({Xstart - (Xspace + 1.0f) * static_cast<float>(column),
                                    Ystart + (Yspace + 1.0f) * static_cast<float>(row)});
        }
    }
}

void GameControll::SpawnItemFirst() {
    const std::int32_t cells = static_cast<std::int32_t>(keys->size());
    // `loaded` is also the index of the first cell still to come. A level of 100 cells fills the
    // 81 places and leaves 19 waiting, which ComingRows draws starting from this index; one of 60
    // cells is on the board whole.
    loaded = cells >= 81 ? 81 : cells;
    for (std::int32_t index = 0; index < loaded; ++index) {
        SpawnCell(index, posSpawnItem[static_cast<std::size_t>(index)]);
    }
}

void GameControll::SpawnCell(std::int32_t index, engine::Vec2 position) {
    const std::size_t cell = static_cast<std::size_t>(index);
    if (index < 0 || cell >= keys->size()) return;
    const std::int32_t code = (*keys)[cell];
    ObjectPooler* pool = PoolForCode(code);
    // A code without a pool leaves a gap on the board, but the cell keeps its index.
    if (pool == nullptr) return;
    engine::GameObject& piece = pool->GetPooledObject();
    piece.transform().SetPosition({position.x, position.y, 0.0f});
    // A saved game is outside input: a missing number reads 0 rather than past the list.
    SetUpPiece(piece, code, cell < values->size() ? (*values)[cell] : 0, index);
    // Switched on last, so whatever runs on enabling finds this cell's position and numbers and
    // not those of the piece's previous use.
    piece.SetActive(true);
}

// Only codes 1 to 10 use `number`. The other pieces are told apart by the component they carry and
// get just their cell index.
void GameControll::SetUpPiece(engine::GameObject& piece, std::int32_t code, std::int32_t number,
                              std::int32_t index) {
    if (code >= 1 && code <= 10) {
        if (auto* item = piece.GetComponent<Item>()) {
            // Doubled in 64 bits: a number past half the range stays the largest, not a negative one.
            const std::int64_t doubled = 2 * std::int64_t{number};
            // Code 2 with number 20 gives 40; with 1,500,000,000 the doubled 3,000,000,000 is held
            // at 2,147,483,647.
            item->value = code == 2 ? static_cast<std::int32_t>(std::clamp<std::int64_t>(
                                          doubled, std::numeric_limits<std::int32_t>::min(),
                                          std::numeric_limits<std::int32_t>::max()))
                                    : number;
            item->stt = index;
        }
    } else if (auto* laser = piece.GetComponent<ItemLaser>()) {
        laser->stt = index;
    } else if (auto* plusBall = piece.GetComponent<ItemPlusBall>()) {
        plusBall->stt = index;
    } else if (auto* xoay = piece.GetComponent<ItemXoay>()) {
        xoay->stt = index;
    }
}

// Reads as the origin while there is no board object.
engine::Vec2 GameControll::boardPosition() const {
    const engine::GameObject* board = ObjectPooling.get();
    return board != nullptr ? board->transform().position().xy() : engine::Vec2{};
}

// Does nothing without a board object, and puts the board's z back to 0 on each call.
void GameControll::SetBoardPosition(engine::Vec2 position) {
    if (engine::GameObject* board = ObjectPooling.get()) board->transform().SetPosition({position.x, position.y, 0.0f});
}

}  // namespace brickvolley

// The saved game in progress: written after every board step, restored when
// the play scene starts again; a quit with a clear board records the win.
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/gfx/text_mesh.h"
#include "engine/store/preferences.h"
#include "engine/ui/text.h"
#include "flow/control_endgame.h"
#include "game/ball_controll.h"
#include "game/data_string.h"
#include "game/game_controll.h"
#include "game/saved_game.h"

namespace brickvolley {

using engine::Preferences;

void GameControll::SaveGame() {
    Preferences::SetInt(DataString::totalBallPlaying, totalBall);
    Preferences::SetInt(DataString::levelPlaying, levelPlaying);
    Preferences::SetInt(DataString::scorePlaying, score);
    // LoadGame does not read this back: it works the three-star score out again with
    // CalculateMaxScore.
    Preferences::SetInt(DataString::maxScorePlaying, maxScore);
    Preferences::SetFloat(DataString::posXFirstBall, posBallFirst.x);
    Preferences::SetFloat(DataString::posYFirstBall, posBallFirst.y);
    Preferences::SetInt(DataString::levelSave, levelPlaying);

    strKey.clear();
    strValue.clear();
    // Cells below this index are left out, nine for each count of slMoveNext. Cells are written
    // from the highest index down, so the text runs in reverse: 27 cells with slMoveNext at 1 give
    // cells 26 to 9, 18 entries.
    const std::int32_t low = 9 * slMoveNext;
    const std::vector<std::int32_t>& codes = *keysDim;
    const std::vector<std::int32_t>& numbers = *valuesDim;
    for (std::int32_t k = static_cast<std::int32_t>(codes.size()) - 1; k >= low; --k) {
        // Reached when slMoveNext is negative: at -1 nine zeros follow cell 0. Each brings its own
        // comma, which is why cell 0 writes none after itself.
        if (k < 0) {
            strKey += ",0";
            strValue += ",0";
            continue;
        }
        const std::size_t cell = static_cast<std::size_t>(k);
        // A cell without a number is written as 0, which keeps both texts at the same number of
        // entries.
        const std::int32_t number = cell < numbers.size() ? numbers[cell] : 0;
        strKey += std::to_string(codes[cell]);
        strValue += std::to_string(number);
        if (k != low && k != 0) {
            strKey += ",";
            strValue += ",";
        }
    }
    Preferences::SetString(DataString::key, strKey);
    Preferences::SetString(DataString::value, strValue);
}

void GameControll::LoadDataMapPlaying() {
    // Slot 0 holds the codes and slot 1 the numbers; both are filled before the two readers run,
    // as these take no arguments.
    valueData[0] = Preferences::GetString(DataString::key);
    valueData[1] = Preferences::GetString(DataString::value);
    GetDataKeys();
    GetDataValues();
}

SavedGameVerdict GameControll::ReadSavedGameFromStore() const {
    SavedGameKeys keys;
    keys.level = Preferences::GetInt(DataString::levelPlaying);
    keys.levelSave = Preferences::GetInt(DataString::levelSave);
    keys.score = Preferences::GetInt(DataString::scorePlaying);
    keys.balls = Preferences::GetInt(DataString::totalBallPlaying);
    keys.launchX = Preferences::GetFloat(DataString::posXFirstBall);
    keys.launchY = Preferences::GetFloat(DataString::posYFirstBall);
    keys.codes = Preferences::GetString(DataString::key);
    keys.numbers = Preferences::GetString(DataString::value);

    SavedGameRules rules;
    // startBalls has to be loaded by now, as its size is the number of levels. Levels count from
    // 1, so level 1 reads entry 0, and startBallsOf must be asked only about levels within that
    // range.
    rules.levels = static_cast<std::int32_t>(startBalls.size());
    rules.cellsOfLevel = [](std::int32_t level) { return LevelCellCount(level); };
    rules.startBallsOf = [](std::int32_t level) { return startBalls[static_cast<std::size_t>(level - 1)]; };
    rules.launchY = kNewLevelLaunchPoint.y;
    rules.launchHalfWidth = launchHalfWidth;
    return ReadSavedGame(keys, rules);
}

void GameControll::LoadGame() {
    const SavedGameVerdict verdict = ReadSavedGameFromStore();
    if (!verdict.game) {
        // A save that does not read is not resumed: the level starts anew.
        const std::int32_t saved = Preferences::GetInt(DataString::levelPlaying);
        const bool savedLevelExists = LevelCellCount(saved).has_value();
        // A level that was already chosen is kept. With levelPlaying at 0, the saved level is used
        // if it exists, otherwise the highest unlocked one.
        if (levelPlaying == 0) levelPlaying = savedLevelExists ? saved : FirstUnwonLevel();
        engine::log::Warn("saved game not resumed: " + verdict.rejected + "; starting level " +
                          std::to_string(levelPlaying) + " anew");
        ShowStartEffect();
        StartNewLevel();
        return;
    }
    // Repairs do not stop the game from being resumed; they are only logged.
    for (const std::string& repair : verdict.repaired) engine::log::Warn("saved game: " + repair);
    const SavedGame& saved = *verdict.game;

    ShowStartEffect();
    levelPlaying = saved.level;
    totalBall = saved.balls;
    if (txtStage != nullptr) txtStage->text = "Level " + std::to_string(levelPlaying);
    posBallFirst = saved.launch;
    BallControll::posEnd = posBallFirst;
    ShowBallAtLaunch();
    score = saved.score;
    // Stars are not saved. Starting from 0 lets SetStar award them again from the score: in level
    // 3, with a maximum of 270, a score of 200 brings back two.
    star = 0;
    // Comes before SetStar, which starts the routine that fills the star bar; stopping routines
    // after it would end that one as well.
    StopAllRoutines();
    LoadDataMapPlaying();
    GetPositionSpawnItem();
    SpawnItemFirst();
    // Must precede SetStar, which divides the score by maxScore. From level 6 on the result
    // depends on totalBricks, so the board is read first.
    CalculateMaxScore();
    SetStar();
}

void GameControll::OnApplicationQuit() {
    // With bricks on the board or still to come, quitting changes nothing here and the last save
    // stays as it was.
    if (TestBoard() != BoardState::Clear) return;
    RecordWin();
    ControlEndgame::win = true;
    ControlEndgame::SetEndGame();
}

}  // namespace brickvolley

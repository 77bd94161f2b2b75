// The controller of the play scene: the level in play and its board, aiming
// and releasing the volley, the turn cycle that steps the board down, score
// and stars, and the saved game in progress. Everything else reaches it
// through `instane`.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/physics/physics2d.h"

namespace engine {
class BoxCollider2D;
class GameObject;
class Image;
class LineRenderer;
class Slider;
class Text;
class TextMesh;
}  // namespace engine

namespace brickvolley {

class EffectStar;
struct SavedGameVerdict;

/// A level resource that is missing or malformed; the level cannot start.
struct LevelDataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A list of cells shared between the controller and the pieces.
using CellList = std::shared_ptr<std::vector<std::int32_t>>;

class GameControll : public engine::Component {
public:
    enum PlacementIntersAds : std::int32_t { BEFORE = 0, AFTER = 1 };
    /// Where the balls wait at the start of a level; every ball lands on this line.
    static constexpr engine::Vec2 kNewLevelLaunchPoint{0.0f, -5.445f};

    // ---- static fields ---------------------------------------------------
    static inline engine::Event<> eventBallComeBack;
    static inline engine::Event<> eventX2;
    static inline engine::Handle<GameControll> instane;
    static inline std::int32_t totalBall = 0;
    static inline std::int32_t levelPlaying = 0;
    static inline std::vector<std::int32_t> startBalls;
    /// Tile codes by cell index. After reading, the same list object as the controller's `keys`;
    /// shared ownership keeps it alive after the controller's scene is gone.
    static inline CellList keysDim = std::make_shared<std::vector<std::int32_t>>();
    /// Numbers by cell index. After reading, the same list object as the controller's `values`.
    static inline CellList valuesDim = std::make_shared<std::vector<std::int32_t>>();
    static inline bool finishAdsVideo = false;

    // ---- instance fields (scene references are set by the scene builder) --
    PlacementIntersAds placementIntersAds = BEFORE;
    engine::GameObject* tutorial = nullptr;
    engine::GameObject* panelContinue = nullptr;
    engine::GameObject* ballDim = nullptr;
    engine::GameObject* x2 = nullptr;
    engine::GameObject* dangreous = nullptr;
    engine::Text* txtScore = nullptr;
    std::shared_ptr<engine::PhysicsMaterial2D> phyMaterial;
    EffectStar* effectStar1 = nullptr;
    EffectStar* effectStar2 = nullptr;
    EffectStar* effectStar3 = nullptr;
    engine::Image* imgRunStar = nullptr;
    engine::GameObject* panelEndgame = nullptr;
    engine::BoxCollider2D* boxCheckAll = nullptr;
    engine::Text* txtStage = nullptr;
    engine::GameObject* groupShootBall = nullptr;
    engine::GameObject* groupBallComeBack = nullptr;
    engine::GameObject* panelPause = nullptr;
    float Xspace = 0.0f;
    float Yspace = 0.0f;
    float Xstart = 0.0f;
    float Ystart = 0.0f;
    engine::LineRenderer* aimLine1 = nullptr;
    engine::LineRenderer* aimLine2 = nullptr;
    std::uint32_t layerWall = 0;
    engine::GameObject* ballImageStart = nullptr;
    engine::GameObject* ballImageEnd = nullptr;
    engine::TextMesh* txtSllBallStart = nullptr;
    engine::TextMesh* txtSllBallEnd = nullptr;
    engine::Vec2 posBallFirst{};
    std::int32_t totalBallNow = 0;
    bool endTurn = false;
    engine::Slider* slider = nullptr;
    std::array<std::string, 2> valueData{};
    CellList keys = std::make_shared<std::vector<std::int32_t>>();
    CellList values = std::make_shared<std::vector<std::int32_t>>();
    std::vector<engine::Vec2> posSpawnItem;
    engine::Vec2 direction{};
    engine::Vec2 vectorUnit{};
    bool down = false;
    std::int32_t loaded = 0;
    bool shootBySlider = false;
    engine::Vec2 posSpawnBall{};
    /// The board container: the pool registry's object.
    engine::Handle<engine::GameObject> ObjectPooling;
    std::int32_t baseScore = 10;
    std::int32_t score = 0;
    std::int32_t maxScore = 0;
    std::int32_t totalBricks = 0;
    std::int32_t star = 0;
    float ratioScore = 0.0f;
    bool ballEnd = false;
    bool shotBall = false;
    std::int32_t ballShooted = 0;
    float previousTime = 0.0f;
    engine::RaycastHit2D pointDim{};
    std::vector<engine::Collider2D*> hits;
    bool checkKey = false;
    std::int32_t slMoveNext = 0;
    std::string strKey;
    std::string strValue;
    float setFillAmountOneStar = 0.0f;
    /// How far to each side of the middle the launch point can lie (the walls less a ball).
    float launchHalfWidth = 4.5f;

    GameControll();
    ~GameControll() override;

    // ---- engine hooks ----------------------------------------------------
    void Awake() override;           // the creation step
    void Start() override;           // the start-up
    void OnDestroy() override;
    void OnApplicationQuit() override;

    // ---- level data and board (game_controll.cpp) -------------------------
    void LoadDataMap();
    void GetDataKeys();
    void GetDataValues();
    void GetPositionSpawnItem();
    void SpawnItemFirst();
    void StartPlay();
    /// Places cell `index` at `position` (bricks and items from their pools).
    void SpawnCell(std::int32_t index, engine::Vec2 position);
    /// Gives a placed piece its cell index and, for a brick, its number (doubled for code 2).
    static void SetUpPiece(engine::GameObject& piece, std::int32_t code, std::int32_t number, std::int32_t index);
    /// Reads "ball_starting" into startBalls.
    void LoadStartBalls();

    // ---- aiming and shooting (game_controll_aim.cpp) ----------------------
    void PointerDown();
    void PointerDrag();
    void PointerUp();
    void PointerExit();
    /// Drops an aim in progress, by touch or by the slider: no ball leaves until the next press.
    void CancelAim();
    void OnPointerDown();
    void ShootBallBySlider();
    void OnPointerUp();
    engine::Routine ShootBall();
    engine::Routine Duplicated(float time);
    engine::Routine DuplicatedReally(float time);
    engine::Routine Duplicated2(float time);
    void SetPosBallFirst(engine::Vec2 pos);
    void SetTextBall();
    /// Slider aim direction for a slider value (not of unit length).
    static engine::Vec2 SliderDirection(float value);

    // ---- turn cycle (game_controll_turn.cpp) ------------------------------
    void EndTurn();
    engine::Routine EndTurnWait();
    engine::Routine MoveNext();
    engine::Routine ObjectMoveUp();
    void CheckKeys();
    void ButtonBallComeBack();
    void ButtonPause();
    void FinishAds();
    void SkipAds();
    void SetAdsAfterOrBefore();
    /// Board-clear test outcome.
    enum class BoardState { BricksOnBoard, BricksToCome, Clear };
    BoardState TestBoard();
    /// Raises "b" when this level is the highest reached, clears "j".
    void RecordWin();

    // ---- score and stars (game_controll_score.cpp) ------------------------
    void CalculateMaxScore();
    void CalculateScore();
    void SetStar();
    engine::Routine RunLineStar();

    // ---- saved game (game_controll_save.cpp) ------------------------------
    void SaveGame();
    void LoadGame();
    void LoadDataMapPlaying();
    /// The saved game checked against the levels that exist.
    SavedGameVerdict ReadSavedGameFromStore() const;
    /// Cells of a level's text, or nothing when the level has no ball count or no text.
    static std::optional<std::size_t> LevelCellCount(std::int32_t level);
    /// The level the start-up plays when no saved game is resumed: the highest unlocked one that exists.
    static std::int32_t FirstUnwonLevel();

    /// Set when a level resource is missing or malformed; the level did not start.
    const std::string& levelError() const { return levelError_; }
    /// Shown with the reason when a level cannot start.
    engine::GameObject* panelLevelError = nullptr;
    engine::Text* txtLevelError = nullptr;

private:
    enum class StartKind { SceneStart, Restart };
    void RunStartUp(StartKind kind);
    void ShowStartEffect();
    void StartNewLevel();
    void FinishLevelStart(StartKind kind);
    void ShootVolley();
    void DrawAim(engine::Vec2 aimDirection, float reboundLength, bool showGhost);
    engine::Routine ShowWin();
    engine::Vec2 boardPosition() const;
    void SetBoardPosition(engine::Vec2 position);
    engine::RaycastHit2D CastAimRay(engine::Vec2 aimDirection) const;
    void ShowBallAtLaunch();
    void ShowBallAtLaunchForAim();
    static void ReadCells(const std::string& part, std::vector<std::int32_t>& cells, std::int32_t* nonZero);

    std::string levelError_;
    // A board step or a lift is under way; a lift waits for a step to come to rest first.
    bool boardMoving_ = false;
    // A continue's lift is on its way; the player aims again once it has arrived.
    bool lifting_ = false;
};

}  // namespace brickvolley

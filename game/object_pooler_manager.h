// The pool registry: creates the game's 28 pools when it starts, lives across
// scene changes, and frees every pooled copy at once when a level is left.
// Every pool hangs under the registry's object, so moving that object moves
// the whole board.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/template.h"
#include "game/object_pooler.h"

namespace brickvolley {

class ObjectPoolerManager : public engine::Component {
public:
    /// The registry in use.
    static ObjectPoolerManager* Instance() { return instance_.get(); }
    static void SetInstance(ObjectPoolerManager* registry) { instance_ = registry; }

    // The pools, in the order the registry creates them.
    ObjectPooler* effectTouchTgtrPooler = nullptr;
    ObjectPooler* effectTouchTgtlPlooer = nullptr;
    ObjectPooler* effectTouchTgbrPooler = nullptr;
    ObjectPooler* effectTouchTgblPlooer = nullptr;
    ObjectPooler* effectTouchSquarePooler = nullptr;
    ObjectPooler* effectStartPooler = nullptr;
    ObjectPooler* effectPlusBallPooler = nullptr;
    ObjectPooler* brokenPooler = nullptr;
    ObjectPooler* effectLazerVerticalPooler = nullptr;
    ObjectPooler* effectLazerHorizontalPooler = nullptr;
    ObjectPooler* effectBoomSquarePooler = nullptr;
    ObjectPooler* effectBoomVerticalPooler = nullptr;
    ObjectPooler* effectBoomHorizontalPooler = nullptr;
    ObjectPooler* xoayPooler = nullptr;
    ObjectPooler* plusBallPooler = nullptr;
    ObjectPooler* laserCrossPooler = nullptr;
    ObjectPooler* laserVerticalPooler = nullptr;
    ObjectPooler* laserHorizontalPooler = nullptr;
    ObjectPooler* squarePooler = nullptr;
    ObjectPooler* ballPooler = nullptr;
    ObjectPooler* triangleBottomLeftPooler = nullptr;
    ObjectPooler* triagleBottomRightPooler = nullptr;
    ObjectPooler* triagleTopLeftPooler = nullptr;
    ObjectPooler* triagleTopRightPooler = nullptr;
    ObjectPooler* squareHorizontalBomPooler = nullptr;
    ObjectPooler* squareVerticalBomPooler = nullptr;
    ObjectPooler* squareCrossBomPooler = nullptr;
    ObjectPooler* squareSquareBomPooler = nullptr;

    // The template each pool clones, set by the scene.
    engine::Template effectTouchTgtr;
    engine::Template effectTouchTgtl;
    engine::Template effectTouchTgbr;
    engine::Template effectTouchTgbl;
    engine::Template effectTouchSquare;
    engine::Template effectStart;
    engine::Template effectPlusBall;
    engine::Template broken;
    engine::Template effectLazerVertical;
    engine::Template effectLazerHorizontal;
    engine::Template effectBoomSquare;
    engine::Template effectBoomVertical;
    engine::Template effectBoomHorizontal;
    engine::Template xoay;
    engine::Template plusBall;
    engine::Template laserCross;
    engine::Template laserVertical;
    engine::Template laserHorizontal;
    engine::Template square;
    engine::Template ball;
    engine::Template triangleBottomLeft;
    engine::Template triagleBottomRight;
    engine::Template triagleTopLeft;
    engine::Template triagleTopRight;
    engine::Template squareHorizontalBom;
    engine::Template squareVerticalBom;
    engine::Template squareCrossBom;
    engine::Template squareSquareBom;

    /// One row of the pool table.
    struct PoolEntry {
        std::string_view field;       ///< the pool's field name
        std::string_view objectName;  ///< the name of the pool's scene object
        ObjectPooler* ObjectPoolerManager::*pool;
        engine::Template ObjectPoolerManager::*pooledTemplate;
        bool boardPiece;              ///< filled from level cells
    };
    static constexpr std::size_t kPoolCount = 28;
    static const std::array<PoolEntry, kPoolCount>& PoolTable();

    /// Registers itself (or destroys its object when another registry is in use) and creates the pools.
    void Awake() override;
    void OnDestroy() override;
    /// Frees every copy of every pool.
    void OffAllObject();

    /// The pool a level cell of this tile code takes its piece from, or nullptr for a code that places nothing.
    ObjectPooler* PoolForTileCode(std::int32_t code) const;

    /// The field name of the pool that holds `copy`, or empty.
    std::string_view PoolFieldOf(const engine::GameObject& copy) const;

private:
    static inline engine::Handle<ObjectPoolerManager> instance_;
};

}  // namespace brickvolley

/*
 * Builds a pool for each table row that has none yet, then uses the pool pointers to tell which
 * pool a tile code draws from and which pool a copy belongs to. Those pointers start out null, so
 * both lookups depend on Awake having run. The scene's templates have to be set before Awake too,
 * because the pools are filled there. Freeing the copies takes another path: it walks the children
 * of the registry's object instead of the table.
 */
#include "game/object_pooler_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace brickvolley {

// Each row holds member pointers to a pool and its template, so one loop can serve every pool. A
// new pool needs both fields, a row here and a larger kPoolCount. Raising the count without adding
// the row still compiles, but leaves a last entry with null member pointers, which Awake must not
// follow.
const std::array<ObjectPoolerManager::PoolEntry, ObjectPoolerManager::kPoolCount>& ObjectPoolerManager::PoolTable() {
    using M = ObjectPoolerManager;
    static const std::array<PoolEntry, kPoolCount> table{{
        {"effectTouchTgtrPooler", "effectTouchTgtrPooler", &M::effectTouchTgtrPooler, &M::effectTouchTgtr, false},
        {"effectTouchTgtlPlooer", "effectTouchTgtlPlooer", &M::effectTouchTgtlPlooer, &M::effectTouchTgtl, false},
        // The third pool's object has always been named differently from its field.
        {"effectTouchTgbrPooler", "effectTouchTgbtPooler", &M::effectTouchTgbrPooler, &M::effectTouchTgbr, false},
        {"effectTouchTgblPlooer", "effectTouchTgblPlooer", &M::effectTouchTgblPlooer, &M::effectTouchTgbl, false},
        {"effectTouchSquarePooler", "effectTouchSquarePooler", &M::effectTouchSquarePooler, &M::effectTouchSquare,
         false},
        {"effectStartPooler", "effectStartPooler", &M::effectStartPooler, &M::effectStart, false},
        {"effectPlusBallPooler", "effectPlusBallPooler", &M::effectPlusBallPooler, &M::effectPlusBall, false},
        {"brokenPooler", "brokenPooler", &M::brokenPooler, &M::broken, false},
        {"effectLazerVerticalPooler", "effectLazerVerticalPooler", &M::effectLazerVerticalPooler,
         &M::effectLazerVertical, false},
        {"effectLazerHorizontalPooler", "effectLazerHorizontalPooler", &M::effectLazerHorizontalPooler,
         &M::effectLazerHorizontal, false},
        {"effectBoomSquarePooler", "effectBoomSquarePooler", &M::effectBoomSquarePooler, &M::effectBoomSquare, false},
        {"effectBoomVerticalPooler", "effectBoomVerticalPooler", &M::effectBoomVerticalPooler, &M::effectBoomVertical,
         false},
        {"effectBoomHorizontalPooler", "effectBoomHorizontalPooler", &M::effectBoomHorizontalPooler,
         &M::effectBoomHorizontal, false},
        {"xoayPooler", "xoayPooler", &M::xoayPooler, &M::xoay, true},
        {"plusBallPooler", "plusBallPooler", &M::plusBallPooler, &M::plusBall, true},
        {"laserCrossPooler", "laserCrossPooler", &M::laserCrossPooler, &M::laserCross, true},
        {"laserVerticalPooler", "laserVerticalPooler", &M::laserVerticalPooler, &M::laserVertical, true},
        {"laserHorizontalPooler", "laserHorizontalPooler", &M::laserHorizontalPooler, &M::laserHorizontal, true},
        {"squarePooler", "squarePooler", &M::squarePooler, &M::square, true},
        {"ballPooler", "ballPooler", &M::ballPooler, &M::ball, false},
        {"triangleBottomLeftPooler", "triangleBottomLeftPooler", &M::triangleBottomLeftPooler, &M::triangleBottomLeft,
         true},
        {"triagleBottomRightPooler", "triagleBottomRightPooler", &M::triagleBottomRightPooler, &M::triagleBottomRight,
         true},
        {"triagleTopLeftPooler", "triagleTopLeftPooler", &M::triagleTopLeftPooler, &M::triagleTopLeft, true},
        {"triagleTopRightPooler", "triagleTopRightPooler", &M::triagleTopRightPooler, &M::triagleTopRight, true},
        {"squareHorizontalBomPooler", "squareHorizontalBomPooler", &M::squareHorizontalBomPooler,
         &M::squareHorizontalBom, true},
        {"squareVerticalBomPooler", "squareVerticalBomPooler", &M::squareVerticalBomPooler, &M::squareVerticalBom,
         true},
        {"squareCrossBomPooler", "squareCrossBomPooler", &M::squareCrossBomPooler, &M::squareCrossBom, true},
        {"squareSquareBomPooler", "squareSquareBomPooler", &M::squareSquareBomPooler, &M::squareSquareBom, true},
    }};
    return table;
}

void ObjectPoolerManager::Awake() {
    if (Instance() == nullptr) {
        SetInstance(this);
    } else if (Instance() != this) {
        engine::Destroy(gameObject());
    }
    engine::DontDestroyOnLoad(gameObject());

    for (const PoolEntry& entry : PoolTable()) {
        // A pool that is already assigned keeps its own template, length and copies.
        if (this->*entry.pool != nullptr) continue;
        engine::GameObject& poolObject = engine::GameObject::Create(std::string(entry.objectName));
        auto& pool = poolObject.AddComponent<ObjectPooler>();
        pool.PoolLength = 10;
        this->*entry.pool = &pool;
        pool.PooledObject = this->*entry.pooledTemplate;
        poolObject.SetParent(&gameObject(), true);
        // Comes last because Initialize reads PoolLength and PooledObject: without the template,
        // the ten copies would be bare named objects. With no pool assigned beforehand, the loop
        // makes 28 × 10 = 280 copies.
        pool.Initialize();
    }
}

void ObjectPoolerManager::OnDestroy() {
    // A registry that is not the registered one must leave the entry alone when it goes, or the
    // one in use would be lost.
    if (Instance() == this) SetInstance(nullptr);
}

void ObjectPoolerManager::OffAllObject() {
    for (engine::GameObject* child : gameObject().children()) {
        // Children without an ObjectPooler are passed over. A pool is reached only while its
        // object is a direct child of the registry, which is why Awake parents each one here.
        if (auto* pool = child->GetComponent<ObjectPooler>()) pool->DisableAllObject();
    }
}

// Codes 1 and 2 share the square pool, so the pool alone does not tell them apart. Codes between
// the cases, such as 0, 11 or 22, give nullptr, which callers have to expect. The cases match the
// codes listed for LevelReader::PlacesPiece, so a new piece concerns both.
ObjectPooler* ObjectPoolerManager::PoolForTileCode(std::int32_t code) const {
    switch (code) {
        case 1:
        case 2: return squarePooler;
        case 3: return triangleBottomLeftPooler;
        case 4: return triagleBottomRightPooler;
        case 5: return triagleTopRightPooler;  // 5 and 6 are crossed: 5 is top-right
        case 6: return triagleTopLeftPooler;
        case 7: return squareHorizontalBomPooler;
        case 8: return squareVerticalBomPooler;
        case 9: return squareCrossBomPooler;
        case 10: return squareSquareBomPooler;
        case 18: return laserHorizontalPooler;
        case 19: return laserVerticalPooler;
        case 20: return laserCrossPooler;
        case 21: return plusBallPooler;
        case 24: return xoayPooler;
        default: return nullptr;
    }
}

// Goes by the copy's direct parent, so a copy moved under another object, or created while its
// pool's Parent pointed elsewhere, is not recognised. The result is the field name, not the object
// name: a copy from the third pool gives "effectTouchTgbrPooler". The view points at a string
// literal and stays valid after the call.
std::string_view ObjectPoolerManager::PoolFieldOf(const engine::GameObject& copy) const {
    const engine::GameObject* poolObject = copy.parent();
    if (poolObject == nullptr) return {};
    for (const PoolEntry& entry : PoolTable()) {
        const ObjectPooler* pool = this->*entry.pool;
        if (pool != nullptr && &pool->gameObject() == poolObject) return entry.field;
    }
    return {};
}

}  // namespace brickvolley

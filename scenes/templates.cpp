/*
 * Turns each kind of board piece and effect into a function that builds a fresh, inactive object.
 * AssignTemplates stores these functions in the registry and builds nothing itself; a builder runs
 * when its entry is called, and gives the new object its layer, components and child sprites.
 * Square bricks, triangles and bombs start from BrickBase and then set their own flags, while
 * laser beams and line blasts come from Strip. Copies share the ball material and the fixed
 * triangle outlines. Sizes read as parts of a brick's side, because a brick's collider is 1 by 1.
 */
#include "scenes/templates.h"

#include "engine/core/game_object.h"
#include "engine/gfx/animator.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/gfx/text_mesh.h"
#include "engine/physics/physics2d.h"
#include "game/ball_controll.h"
#include "game/broken_control.h"
#include "game/effect_start.h"
#include "game/effect_touch.h"
#include "game/game_layers.h"
#include "game/inside_item_xoay.h"
#include "game/item.h"
#include "game/item_laser.h"
#include "game/item_plus_ball.h"
#include "game/item_xoay.h"
#include "flow/self_hider.h"
#include "game/object_pooler_manager.h"
#include "scenes/board_layout.h"
#include "scenes/scene_kit.h"

namespace brickvolley::templates {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Shape;
using engine::Vec2;
namespace palette = kit::palette;

// Blasts and laser beams switch themselves off this many game seconds after they appear: long enough for a
// blast chain to pass on from step to step, short enough that their trigger areas reach only what stands in
// their line when they go off, not a row that enters the board after the turn (0.6 s after the turn ends).
constexpr float kBlastSeconds = 0.3f;

// Drawing order: board pieces, then their numbers, then effects over them.
constexpr int kOrderPiece = 10;
// Frames, arrows and rims lie one step above the body at 10 and one below the number at 12, so a
// bomb's mark cannot cover its number.
constexpr int kOrderPieceDetail = 11;
constexpr int kOrderNumber = 12;
constexpr int kOrderBall = 20;
// The "GO!" text, the strip cores and the ring of the square blast use this value plus one, so 31
// is taken as well.
constexpr int kOrderEffect = 30;

// The tutorial slides repeat these five values in constants of their own. A change here has to be
// made there too, or the pictures stop matching the board.
constexpr Color kBombBase = Color::Rgb(0x2b2d42);
constexpr Color kBombMark = Color::Rgb(0xff6b35);
constexpr Color kLaserColor = Color::Rgb(0x4cc9f0);
constexpr Color kPlusColor = Color::Rgb(0x80ed99);
constexpr Color kRotatorColor = Color::Rgb(0xc77dff);

// Fills the colours an Item can take. BrickBase has to call this before it reads item.blue for the
// sprite's first colour.
void SetBrickColors(Item& item) {
    item.red = Color::Rgb(0xe63946);
    item.blue = Color::Rgb(0x3a86ff);
    item.green = Color::Rgb(0x2a9d8f);
    item.purple = Color::Rgb(0x8338ec);
    item.orange = Color::Rgb(0xfb8500);
    item.pink = Color::Rgb(0xff006e);
    item.lightYellow = Color::Rgb(0xd4a373);
    item.yellow = Color::Rgb(0xe9b10b);
}

// The aim ray stops at a copy of the piece's shape on its own layer.
void AddAimStop(GameObject& piece, const std::vector<Vec2>* triangle) {
    // The stop is a child of the piece, so it moves, hides and goes away together with it.
    GameObject& stop = kit::Object("AimStop", &piece);
    stop.SetLayer(layers::kAimStop);
    if (triangle != nullptr) {
        stop.AddComponent<engine::PolygonCollider2D>().points = *triangle;
    } else {
        stop.AddComponent<engine::BoxCollider2D>().size = {1.0f, 1.0f};
    }
}

// Builds what squares, triangles and bombs have in common and returns the Item, so that the caller
// can set its flags. A null `triangle` means a full 1 by 1 box; otherwise the points give the
// outline for both the brick and its aim stop.
Item& BrickBase(GameObject& brick, Shape shape, const std::vector<Vec2>* triangle, Vec2 numberAt, float numberSize,
                float numberWidth) {
    brick.SetLayer(layers::kBrick);
    if (triangle != nullptr) {
        brick.AddComponent<engine::PolygonCollider2D>().points = *triangle;
    } else {
        brick.AddComponent<engine::BoxCollider2D>().size = {1.0f, 1.0f};
    }
    auto& item = brick.AddComponent<Item>();
    SetBrickColors(item);
    // The sprite is 0.97 wide and the collider 1.0. Bricks one unit apart therefore show a thin
    // seam, while their colliders meet and leave a ball no gap to slip into.
    item.sprite = &kit::AddSprite(brick, shape, item.blue, {0.97f, 0.97f}, kOrderPiece);
    item.sprite->sprite.cornerRadius = 0.14f;
    // Item keeps plain pointers to this text and to the sprite above. Both belong to the brick's
    // own objects and must not be removed while the Item is in use.
    item.text = &kit::TextChild(brick, "Number", "0", numberSize, palette::kText, numberAt, kOrderNumber);
    // Boss levels carry numbers in the thousands and more: they shrink to stay inside the brick.
    item.text->maxWidth = numberWidth;
    // Passing the same outline on makes the aim ray stop where a ball would really hit, also along
    // the slanted side of a triangle.
    AddAimStop(brick, triangle);
    return item;
}

// An ordinary brick: `none` is set and the four blast flags are left alone, the reverse of what
// BombBrick does.
GameObject& SquareBrick() {
    GameObject& brick = kit::Object("square", nullptr, {}, false);
    Item& item = BrickBase(brick, Shape::RoundedSquare, nullptr, {}, 0.42f, 0.82f);
    item.none = true;
    item.effectSquare = true;
    return brick;
}

// The corner that holds the right angle. The slanted side faces the opposite corner.
enum class Corner { BottomLeft, BottomRight, TopLeft, TopRight };

// Picks outline, drawn shape and number position together for one corner. The three have to agree,
// or balls would bounce off a side that is not where the player sees it.
GameObject& TriangleBrick(const char* name, Corner corner) {
    // The outlines are built once and reused by later copies. Each lists its points
    // counter-clockwise; keep that direction when editing them.
    static const std::vector<Vec2> bottomLeft{{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}};
    static const std::vector<Vec2> bottomRight{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}};
    static const std::vector<Vec2> topLeft{{-0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    static const std::vector<Vec2> topRight{{0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    // These starting values are already the bottom-left ones, which is why that case below only
    // breaks.
    const std::vector<Vec2>* points = &bottomLeft;
    Shape shape = Shape::TriangleBottomLeft;
    // The slanted side runs through the brick's centre, so a number at {0, 0} would sit half
    // outside. Each case moves it 0.2 both ways towards the right angle.
    Vec2 numberAt{-0.2f, -0.2f};
    switch (corner) {
        case Corner::BottomLeft: break;
        case Corner::BottomRight:
            points = &bottomRight;
            shape = Shape::TriangleBottomRight;
            numberAt = {0.2f, -0.2f};
            break;
        case Corner::TopLeft:
            points = &topLeft;
            shape = Shape::TriangleTopLeft;
            numberAt = {-0.2f, 0.2f};
            break;
        case Corner::TopRight:
            points = &topRight;
            shape = Shape::TriangleTopRight;
            numberAt = {0.2f, 0.2f};
            break;
    }
    GameObject& brick = kit::Object(name, nullptr, {}, false);
    // Number and width are smaller than on a square. At y = -0.2 the bottom-left triangle reaches
    // from x = -0.5 to 0.2, and a number 0.46 wide around x = -0.2 covers -0.43 to 0.03, which
    // fits.
    Item& item = BrickBase(brick, shape, points, numberAt, 0.32f, 0.46f);
    item.none = true;
    // Exactly one of these four comes out true. They stand in place of the effectSquare flag that
    // square bricks and bombs set.
    item.effectTgbl = corner == Corner::BottomLeft;
    item.effectTgbr = corner == Corner::BottomRight;
    item.effectTgtl = corner == Corner::TopLeft;
    item.effectTgtr = corner == Corner::TopRight;
    return brick;
}

enum class BombKind { Horizontal, Vertical, Cross, Square };

// A double-headed arrow through the brick along its blast: a row (angle 0) or a column (90).
void BlastArrow(GameObject& brick, const char* name, float degrees) {
    // Shaft and heads hang under this one object, so turning it once turns the whole arrow. The
    // heads are placed as if the arrow lay flat.
    GameObject& arrow = kit::Object(name, &brick);
    arrow.transform().SetLocalEulerAngles({0.0f, 0.0f, degrees});
    kit::SpriteChild(arrow, "Shaft", Shape::Square, kBombMark, {0.62f, 0.1f}, {}, kOrderPieceDetail);
    for (const float side : {-1.0f, 1.0f}) {
        // The play icon points right; turned half round it points left.
        engine::SpriteRenderer& head = kit::SpriteChild(arrow, "Head", Shape::IconPlay, kBombMark, {0.3f, 0.3f},
                                                        {side * 0.3f, 0.0f}, kOrderPieceDetail);
        head.gameObject().transform().SetLocalEulerAngles({0.0f, 0.0f, side > 0.0f ? 0.0f : 180.0f});
    }
}

// A square brick with one blast flag set and a mark that shows the same blast. `kind` drives both,
// so a new kind needs a flag here and a case in the switch.
GameObject& BombBrick(const char* name, BombKind kind) {
    GameObject& brick = kit::Object(name, nullptr, {}, false);
    Item& item = BrickBase(brick, Shape::RoundedSquare, nullptr, {}, 0.34f, 0.76f);
    // BrickBase has painted the sprite blue by now, so this has to come after it.
    item.sprite->color = kBombBase;
    item.effectSquare = true;
    item.horizontal = kind == BombKind::Horizontal;
    item.vertical = kind == BombKind::Vertical;
    item.cross = kind == BombKind::Cross;
    item.square = kind == BombKind::Square;
    kit::SpriteChild(brick, "Frame", Shape::RoundedFrame, kBombMark, {0.97f, 0.97f}, {}, kOrderPieceDetail).sprite.thickness = 0.07f;
    // The mark shows what the blast takes: its row, its column, both, or the eight cells around it.
    switch (kind) {
        case BombKind::Horizontal: BlastArrow(brick, "Row", 0.0f); break;
        case BombKind::Vertical: BlastArrow(brick, "Column", 90.0f); break;
        case BombKind::Cross:
            BlastArrow(brick, "Row", 0.0f);
            BlastArrow(brick, "Column", 90.0f);
            break;
        case BombKind::Square:
            for (int row = -1; row <= 1; ++row) {
                for (int column = -1; column <= 1; ++column) {
                    // The middle cell stays empty for the number. The other eight marks reach 0.29
                    // + 0.08 = 0.37 from the centre, inside the frame.
                    if (row == 0 && column == 0) continue;
                    kit::SpriteChild(brick, "Cell", Shape::RoundedSquare, kBombMark, {0.16f, 0.16f},
                                     {0.29f * static_cast<float>(column), 0.29f * static_cast<float>(row)},
                                     kOrderPieceDetail);
                }
            }
            break;
    }
    return brick;
}

enum class LaserKind { Horizontal, Vertical, Cross };

// Builds the pickup that fires, not the beams it sends out; those come from Strip under the
// effectLazer entries.
GameObject& Laser(const char* name, LaserKind kind) {
    GameObject& laser = kit::Object(name, nullptr, {}, false);
    laser.SetLayer(layers::kItem);
    auto& area = laser.AddComponent<engine::CircleCollider2D>();
    area.SetRadius(0.3f);
    // As a trigger the area notices a ball without turning it aside, so the ball flies on along
    // its path.
    area.SetIsTrigger(true);
    auto& item = laser.AddComponent<ItemLaser>();
    item.horizontal = kind == LaserKind::Horizontal;
    item.vertical = kind == LaserKind::Vertical;
    item.cross = kind == LaserKind::Cross;
    // Testing for the kind that lacks a beam lets Cross pass both this test and the next one, and
    // so get both beams.
    if (kind != LaserKind::Vertical) {
        kit::SpriteChild(laser, "Beam", Shape::Square, kLaserColor.WithAlpha(0.35f), {0.9f, 0.08f}, {}, kOrderPiece);
    }
    if (kind != LaserKind::Horizontal) {
        kit::SpriteChild(laser, "BeamUp", Shape::Square, kLaserColor.WithAlpha(0.35f), {0.08f, 0.9f}, {}, kOrderPiece);
    }
    // The firing flash looks this child up by its name, so the two strings must stay equal. Rim
    // and bolt hang under it and swell with it, while the faint beams keep their size.
    GameObject& body = kit::Object("Body", &laser);
    kit::AddSprite(body, Shape::Circle, Color::Rgb(0x0b3d5c), {0.62f, 0.62f}, kOrderPiece);
    kit::SpriteChild(body, "Rim", Shape::Ring, kLaserColor, {0.62f, 0.62f}, {}, kOrderPieceDetail).sprite.thickness = 0.16f;
    kit::SpriteChild(body, "Bolt", Shape::IconBolt, kLaserColor, {0.36f, 0.36f}, {}, kOrderNumber);
    // The firing flash: the body swells and settles back.
    auto& animator = laser.AddComponent<engine::Animator>();
    engine::AnimationClip fire;
    fire.length = 0.25f;
    fire.apply = [](GameObject& target, float at) {
        GameObject* swelling = target.FindChild("Body");
        if (swelling == nullptr) return;
        // Turns seconds into 0 to 1. The 0.25 repeats fire.length; if only one of them changes,
        // the swelling is cut short or ends early.
        const float t = engine::Clamp01(at / 0.25f);
        // The last factor rises from 0 to 1 over the first fifth, and (1 - t) lets the swelling
        // die away. At t = 0 the scale is 1, at t = 0.2 it peaks at 1 + 0.35 * 0.8 = 1.28, and at
        // t = 1 it is back to 1.
        const float scale = 1.0f + 0.35f * (1.0f - t) * (t < 0.2f ? t / 0.2f : 1.0f);
        swelling->transform().SetLocalScale({scale, scale, 1.0f});
    };
    // All three laser kinds store their clip under this one key. The clip is moved, so `fire` must
    // not be used after this line.
    animator.clips["lazerCross"] = std::move(fire);
    item.anim = &animator;
    return laser;
}

GameObject& PlusBall() {
    GameObject& pickup = kit::Object("plusBall", nullptr, {}, false);
    pickup.SetLayer(layers::kItem);
    auto& area = pickup.AddComponent<engine::CircleCollider2D>();
    area.SetRadius(0.3f);
    area.SetIsTrigger(true);
    pickup.AddComponent<ItemPlusBall>();
    kit::SpriteChild(pickup, "Ring", Shape::Ring, kPlusColor, {0.6f, 0.6f}, {}, kOrderPiece).sprite.thickness = 0.14f;
    kit::SpriteChild(pickup, "Ball", Shape::Circle, palette::kBall, {0.26f, 0.26f}, {}, kOrderPieceDetail);
    kit::SpriteChild(pickup, "Plus", Shape::IconPlus, kPlusColor, {0.2f, 0.2f}, {0.22f, 0.22f}, kOrderNumber);
    return pickup;
}

GameObject& Rotator() {
    GameObject& rotator = kit::Object("xoay", nullptr, {}, false);
    rotator.SetLayer(layers::kRotator);
    auto& area = rotator.AddComponent<engine::CircleCollider2D>();
    // A little less than the disc's drawn radius of 0.35, so a ball has to enter the disc slightly
    // before it counts.
    area.SetRadius(0.32f);
    area.SetIsTrigger(true);
    rotator.AddComponent<ItemXoay>();
    kit::SpriteChild(rotator, "Disc", Shape::Circle, kRotatorColor.WithAlpha(0.25f), {0.7f, 0.7f}, {}, kOrderPiece);
    engine::SpriteRenderer& inner =
        kit::SpriteChild(rotator, "Inside", Shape::IconSpiral, kRotatorColor, {0.6f, 0.6f}, {}, kOrderPieceDetail);
    // This component sits on the spiral's own object, apart from ItemXoay, which shares the root
    // with the trigger.
    inner.gameObject().AddComponent<InsideItemXoay>();
    return rotator;
}

GameObject& Ball() {
    GameObject& ball = kit::Object("ball", nullptr, {}, false);
    ball.SetLayer(layers::kBall);
    ball.SetTag(layers::kTagBall);
    auto& body = ball.AddComponent<engine::Rigidbody2D>();
    body.SetBodyType(engine::BodyType::Dynamic);
    body.bullet = true;
    // Balls never meet one another: the engine's swept path moves them.
    body.SetFastMover(true);
    // Without gravity a ball flies in straight lines between bounces, which a straight aim line
    // depends on.
    body.SetGravityScale(0.0f);
    body.fixedRotation = true;
    auto& circle = ball.AddComponent<engine::CircleCollider2D>();
    circle.SetRadius(layout::kBallRadius);
    // All balls point to one material object, so a change to it reaches every ball at once,
    // including those already built.
    circle.sharedMaterial = BallMaterial();
    // The size is the diameter, so the drawn ball matches its collider. Both follow when
    // kBallRadius changes.
    kit::AddSprite(ball, Shape::Circle, palette::kBall, {layout::kBallRadius * 2.0f, layout::kBallRadius * 2.0f},
                   kOrderBall);
    auto& control = ball.AddComponent<BallControll>();
    control.rgb = &body;
    control.circleBox = &circle;
    control.force = 15.0f;
    // The limits are the inner faces of the walls and the top of the floor. They come from the
    // layout constants, so moving a wall there moves them too.
    control.fieldMin = {-layout::kWallInner, layout::kFloorTop};
    control.fieldMax = {layout::kWallInner, layout::kTopWallInner};
    return ball;
}

// ---- effects -------------------------------------------------------------------------

GameObject& TouchEffect(const char* name, Shape shape) {
    GameObject& effect = kit::Object(name, nullptr, {}, false);
    effect.SetLayer(layers::kEffect);
    auto& touch = effect.AddComponent<EffectTouch>();
    // White, with the size and corner rounding BrickBase gives its sprite, so the flash covers the
    // brick exactly. Change both places together.
    touch.flashSprite = &kit::AddSprite(effect, shape, {1.0f, 1.0f, 1.0f, 1.0f}, {0.97f, 0.97f}, kOrderEffect);
    touch.flashSprite->sprite.cornerRadius = 0.14f;
    touch.timeDuration = 0.35f;
    return effect;
}

GameObject& Broken() {
    GameObject& effect = kit::Object("broken", nullptr, {}, false);
    effect.SetLayer(layers::kEffect);
    kit::SpriteChild(effect, "Burst", Shape::SoftCircle, Color::Rgb(0xfff1c1), {1.2f, 1.2f}, {}, kOrderEffect);
    for (int shard = 0; shard < 4; ++shard) {
        // Shard 0 goes bottom left, 1 bottom right, 2 top left and 3 top right: x follows odd or
        // even, y the first or second pair.
        const float x = (shard % 2 == 0 ? -0.28f : 0.28f);
        const float y = (shard < 2 ? -0.28f : 0.28f);
        kit::SpriteChild(effect, "Shard", Shape::Square, palette::kText, {0.2f, 0.2f}, {x, y}, kOrderEffect);
    }
    kit::AddFadeAnimation(effect, "break", 0.45f, 0.8f, 1.6f);
    effect.AddComponent<BrokenControl>();
    return effect;
}

GameObject& StartEffect() {
    GameObject& effect = kit::Object("effectStart", nullptr, {}, false);
    effect.SetLayer(layers::kEffect);
    kit::SpriteChild(effect, "Ring", Shape::Ring, palette::kAccent, {3.0f, 3.0f}, {}, kOrderEffect).sprite.thickness = 0.08f;
    kit::TextChild(effect, "Go", "GO!", 1.2f, palette::kText, {}, kOrderEffect + 1);
    kit::AddFadeAnimation(effect, "start", 1.6f, 0.6f, 1.4f);
    auto& start = effect.AddComponent<EffectStart>();
    // AddFadeAnimation has to run first, because nothing else here gives the object an Animator to
    // find.
    start.skeletonAnimation = effect.GetComponent<engine::Animator>();
    // Must equal the clip name given to AddFadeAnimation above.
    start.anim = "start";
    return effect;
}

GameObject& PlusBallEffect() {
    GameObject& effect = kit::Object("effectPlusBall", nullptr, {}, false);
    effect.SetLayer(layers::kEffect);
    kit::TextChild(effect, "PlusOne", "+1", 0.5f, kPlusColor, {0.0f, 0.3f}, kOrderEffect);
    kit::SpriteChild(effect, "Glow", Shape::SoftCircle, kPlusColor.WithAlpha(0.6f), {1.0f, 1.0f}, {}, kOrderEffect);
    kit::AddFadeAnimation(effect, "collect", 0.6f, 1.0f, 1.5f);
    // The same component as on `broken`, although nothing breaks here.
    effect.AddComponent<BrokenControl>();
    return effect;
}

// The laser's sound comes from the laser itself (once per firing, not once per beam), so the beam keeps quiet.
void HideSoon(GameObject& effect) {
    auto& hider = effect.AddComponent<SelfHider>();
    // The flag goes with the time below. HideSoon uses the same 0.3 s as the fade clips of its
    // callers, so an effect goes off just as its fade ends.
    hider.offTime = true;
    hider.timeOff = kBlastSeconds;
}

// A trigger strip on `layer` with a fading glow: blasts and laser beams.
GameObject& Strip(const char* name, int layer, Vec2 area, Vec2 look, Color color) {
    // `area` is what the strip hits and `look` what the player sees. They are separate so that a
    // thin beam can still have a broader trigger: the laser beams hit 0.5 across and draw a core
    // of 0.12.
    GameObject& effect = kit::Object(name, nullptr, {}, false);
    effect.SetLayer(layer);
    auto& trigger = effect.AddComponent<engine::BoxCollider2D>();
    trigger.size = area;
    trigger.SetIsTrigger(true);
    kit::SpriteChild(effect, "Glow", Shape::Square, color.WithAlpha(0.35f), {look.x * 1.0f, look.y * 1.8f}, {}, kOrderEffect);
    kit::SpriteChild(effect, "Core", Shape::Square, color, look, {}, kOrderEffect + 1);
    kit::AddFadeAnimation(effect, "flash", kBlastSeconds, 1.0f, 1.0f);
    HideSoon(effect);
    return effect;
}

GameObject& BoomSquare() {
    GameObject& effect = kit::Object("effectBoomSquare", nullptr, {}, false);
    effect.SetLayer(layers::kBlast);
    auto& trigger = effect.AddComponent<engine::BoxCollider2D>();
    // Reaches 1.45 each way from the middle. With bricks one unit apart that takes in the eight
    // neighbours, whose far edges lie at 1.5, and stops short of the bricks beyond them.
    trigger.size = {2.9f, 2.9f};
    trigger.SetIsTrigger(true);
    kit::SpriteChild(effect, "Blast", Shape::SoftCircle, kBombMark, {3.2f, 3.2f}, {}, kOrderEffect);
    kit::SpriteChild(effect, "Ring", Shape::Ring, Color::Rgb(0xffd166), {2.6f, 2.6f}, {}, kOrderEffect + 1).sprite.thickness = 0.1f;
    kit::AddFadeAnimation(effect, "flash", kBlastSeconds, 0.6f, 1.1f);
    HideSoon(effect);
    return effect;
}

}  // namespace

// The first call creates the material and later calls return the same object. A caller that
// changes it changes it for everyone.
std::shared_ptr<engine::PhysicsMaterial2D> BallMaterial() {
    static auto material = [] {
        auto created = std::make_shared<engine::PhysicsMaterial2D>();
        created->bounciness = 1.0f;
        created->friction = 0.0f;
        return created;
    }();
    return material;
}

// Only stores functions, so it is cheap to call and the order of the entries does not matter. The
// registry has to be filled before anything asks it for a piece.
void AssignTemplates(ObjectPoolerManager& registry) {
    // The written return type matters in every entry: without it a lambda returns by value and
    // would try to copy the new object.
    registry.effectTouchTgtr = []() -> GameObject& { return TouchEffect("effectTouchTgtr", Shape::TriangleTopRight); };
    registry.effectTouchTgtl = []() -> GameObject& { return TouchEffect("effectTouchTgtl", Shape::TriangleTopLeft); };
    registry.effectTouchTgbr = []() -> GameObject& { return TouchEffect("effectTouchTgbr", Shape::TriangleBottomRight); };
    registry.effectTouchTgbl = []() -> GameObject& { return TouchEffect("effectTouchTgbl", Shape::TriangleBottomLeft); };
    registry.effectTouchSquare = []() -> GameObject& { return TouchEffect("effectTouchSquare", Shape::RoundedSquare); };
    registry.effectStart = []() -> GameObject& { return StartEffect(); };
    registry.effectPlusBall = []() -> GameObject& { return PlusBallEffect(); };
    registry.broken = []() -> GameObject& { return Broken(); };
    const float boardHeight = 20.0f;
    // boardHeight is captured by copy, because these functions run after AssignTemplates has
    // returned and its local variables are gone.
    registry.effectLazerVertical = [=]() -> GameObject& {
        return Strip("effectLazerVertical", layers::kLaserBeam, {0.5f, boardHeight}, {0.12f, boardHeight}, kLaserColor);
    };
    registry.effectLazerHorizontal = []() -> GameObject& {
        return Strip("effectLazerHorizontal", layers::kLaserBeam, {9.6f, 0.5f}, {9.6f, 0.12f}, kLaserColor);
    };
    registry.effectBoomSquare = []() -> GameObject& { return BoomSquare(); };
    registry.effectBoomVertical = [=]() -> GameObject& {
        // The trigger reaches 0.4 to each side, so in a grid of unit cells it stays within its own
        // column, whose edge is at 0.5.
        return Strip("effectBoomVertical", layers::kBlast, {0.8f, boardHeight}, {0.5f, boardHeight}, kBombMark);
    };
    registry.effectBoomHorizontal = []() -> GameObject& {
        return Strip("effectBoomHorizontal", layers::kBlast, {9.6f, 0.8f}, {9.6f, 0.5f}, kBombMark);
    };
    registry.xoay = []() -> GameObject& { return Rotator(); };
    registry.plusBall = []() -> GameObject& { return PlusBall(); };
    registry.laserCross = []() -> GameObject& { return Laser("laserCross", LaserKind::Cross); };
    registry.laserVertical = []() -> GameObject& { return Laser("laserVertical", LaserKind::Vertical); };
    registry.laserHorizontal = []() -> GameObject& { return Laser("laserHorizontal", LaserKind::Horizontal); };
    registry.square = []() -> GameObject& { return SquareBrick(); };
    registry.ball = []() -> GameObject& { return Ball(); };
    registry.triangleBottomLeft = []() -> GameObject& { return TriangleBrick("triangleBottomLeft", Corner::BottomLeft); };
    registry.triagleBottomRight = []() -> GameObject& { return TriangleBrick("triagleBottomRight", Corner::BottomRight); };
    registry.triagleTopLeft = []() -> GameObject& { return TriangleBrick("triagleTopLeft", Corner::TopLeft); };
    registry.triagleTopRight = []() -> GameObject& { return TriangleBrick("triagleTopRight", Corner::TopRight); };
    registry.squareHorizontalBom = []() -> GameObject& { return BombBrick("squareHorizontalBom", BombKind::Horizontal); };
    registry.squareVerticalBom = []() -> GameObject& { return BombBrick("squareVerticalBom", BombKind::Vertical); };
    registry.squareCrossBom = []() -> GameObject& { return BombBrick("squareCrossBom", BombKind::Cross); };
    registry.squareSquareBom = []() -> GameObject& { return BombBrick("squareSquareBom", BombKind::Square); };
}

}  // namespace brickvolley::templates

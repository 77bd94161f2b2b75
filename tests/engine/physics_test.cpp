/*
 * Runs small scenes through the Box2D-backed physics and checks what game code would see: contact
 * callbacks, velocities, positions, raycasts and box overlaps. A test places objects with Ball and
 * Box, calls Step, which simulates and then delivers the contacts found, and reads the result back
 * through an object's ContactLog or its body. Callbacks hung on a ContactLog let a test switch
 * objects off in the middle of that delivery. Scene and world are static state, so Fresh clears
 * both around each test and again between cases that need a new scene.
 */
#include "engine/physics/physics2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

// Step counts in the tests follow from this: a ball at speed 5 covers 0.1 units per step.
constexpr float kStep = 0.02f;
constexpr std::uint32_t kAllLayers = ~0u;

// Records what the physics told an object, and can react like game code does.
class ContactLog : public Component {
public:
    void OnCollisionEnter2D(const Collision2D& collision) override {
        // The record is stored before the callback runs, so a hit still counts when the callback
        // deactivates this object.
        collisions.push_back(collision);
        if (onCollision) onCollision(collision);
    }
    void OnTriggerEnter2D(Collider2D& other) override {
        triggers.push_back(&other);
        if (onTrigger) onTrigger();
    }

    std::vector<Collision2D> collisions;
    std::vector<Collider2D*> triggers;
    std::function<void(const Collision2D&)> onCollision;
    std::function<void()> onTrigger;
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    void TearDown() override { Fresh(); }

    static void Fresh() {
        SceneManager::Reset();
        Physics2D::Reset();
    }

    static void Step(int steps = 1) {
        for (int index = 0; index < steps; ++index) {
            // Contacts are handed out after the simulation step has finished, so callbacks may
            // deactivate objects, and all contacts of one step share a dispatch.
            Physics2D::Step(kStep);
            Physics2D::DispatchContacts();
        }
    }

    static std::shared_ptr<PhysicsMaterial2D> Bouncy() {
        // Bounciness 1 returns a ball with its full speed. Each call makes a new material, so a
        // test that edits one affects only the balls it gave it to.
        return std::make_shared<PhysicsMaterial2D>(PhysicsMaterial2D{1.0f, 0.0f});
    }

    // Fields are set after AddComponent, the way game code spawns things.
    static GameObject& Ball(const std::string& name, Vec2 position, Vec2 velocity, int layer = 0,
                            std::shared_ptr<PhysicsMaterial2D> material = Bouncy()) {
        GameObject& ball = GameObject::Create(name);
        ball.SetLayer(layer);
        ball.transform().SetPosition(position);
        auto& body = ball.AddComponent<Rigidbody2D>();
        body.bullet = true;
        // Without gravity a ball flies straight, and the step of an impact can be worked out from
        // distance and speed.
        body.SetGravityScale(0.0f);
        auto& circle = ball.AddComponent<CircleCollider2D>();
        circle.SetRadius(0.15f);
        circle.sharedMaterial = std::move(material);
        body.SetVelocity(velocity);
        ball.AddComponent<ContactLog>();
        return ball;
    }

    static GameObject& Box(const std::string& name, Vec2 position, Vec2 size, int layer = 0, bool trigger = false,
                           GameObject* parent = nullptr) {
        GameObject& box = GameObject::Create(name, parent);
        box.SetLayer(layer);
        // The position is local, so with a parent it is relative to that parent. There is no
        // Rigidbody2D, which makes the box a fixed obstacle for the balls.
        box.transform().SetLocalPosition(position);
        auto& collider = box.AddComponent<BoxCollider2D>();
        collider.size = size;
        collider.SetIsTrigger(trigger);
        box.AddComponent<ContactLog>();
        return box;
    }

    // The component is dereferenced unchecked, so pass only objects made by Ball or Box; Body
    // needs one made by Ball.
    static ContactLog& Log(GameObject& object) { return *object.GetComponent<ContactLog>(); }
    static Rigidbody2D& Body(GameObject& object) { return *object.GetComponent<Rigidbody2D>(); }
    static Vec2 Position(GameObject& object) { return object.transform().position().xy(); }
};

TEST_F(PhysicsTest, BallBouncesOffWallWithItsSpeedAndBothSidesHearItOnce) {
    // The slow one is below Box2D's default restitution threshold.
    for (const float speed : {5.0f, 0.5f}) {
        SCOPED_TRACE(speed);
        Fresh();
        GameObject& ball = Ball("ball", {1.5f, 0.0f}, {speed, 0.0f});
        GameObject& wall = Box("wall", {2.0f, 0.0f}, {0.2f, 4.0f});

        // The wall's face is at 1.9 and the radius is 0.15, so contact comes at x = 1.75. Speed 5
        // moves 0.1 per step, which gives 7.5 steps, rounded up to 8.
        Step(static_cast<int>(std::ceil(0.75f / (speed * kStep))));  // 0.25 to the wall, then 0.5 back

        EXPECT_NEAR(Body(ball).velocity().x, -speed, speed * 1e-3f);
        EXPECT_NEAR(Body(ball).velocity().y, 0.0f, 1e-4f);
        EXPECT_LT(Position(ball).x, 1.6f);
        ASSERT_EQ(Log(ball).collisions.size(), 1u);
        ASSERT_EQ(Log(wall).collisions.size(), 1u);

        const Collision2D& seenByBall = Log(ball).collisions.front();
        EXPECT_EQ(seenByBall.gameObject, &wall);
        EXPECT_EQ(seenByBall.collider, wall.GetComponent<BoxCollider2D>());
        EXPECT_EQ(seenByBall.otherCollider, ball.GetComponent<CircleCollider2D>());
        // Each side gets the normal that points from the other object towards itself: -x for the
        // ball, +x for the wall.
        EXPECT_NEAR(seenByBall.normal.x, -1.0f, 1e-4f);
        EXPECT_NEAR(seenByBall.point.x, 1.9f, 0.02f);

        const Collision2D& seenByWall = Log(wall).collisions.front();
        EXPECT_EQ(seenByWall.gameObject, &ball);
        EXPECT_EQ(seenByWall.collider, ball.GetComponent<CircleCollider2D>());
        EXPECT_NEAR(seenByWall.normal.x, 1.0f, 1e-4f);
    }
}

TEST_F(PhysicsTest, SharedMaterialChangedAtRunTimeAppliesToContactsThatAlreadyExist) {
    auto material = std::make_shared<PhysicsMaterial2D>(PhysicsMaterial2D{0.0f, 0.0f});
    // The gap is 1.9 - 1.75 = 0.15 and one step covers 0.04, so the ball has not touched the wall
    // when the material changes.
    GameObject& ball = Ball("ball", {1.6f, 0.0f}, {2.0f, 0.0f}, 0, material);
    Box("wall", {2.0f, 0.0f}, {0.2f, 4.0f});
    Step();  // the ball is near enough for Box2D to hold a contact with the old mix

    // The ball shares this object, so the edit reaches it without a setter. With the old value of
    // 0 the ball would stop at the wall instead of turning back.
    material->bounciness = 1.0f;
    Step(20);

    EXPECT_NEAR(Body(ball).velocity().x, -2.0f, 1e-3f);
}

TEST_F(PhysicsTest, LayerMatrixDecidesWhetherBallsMeet) {
    struct Case {
        const char* name;
        int layerA;
        int layerB;
        int layerBAfterFirstStep;
        bool meet;
    };
    // Layers above 15 do not fit Box2D's 16 category bits.
    const Case cases[] = {
        {"layers that meet", 20, 21, 21, true},
        {"ignored pair", 20, 22, 22, false},
        {"moved onto an ignored layer", 20, 21, 22, false},
        {"moved off an ignored layer", 20, 22, 21, true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Fresh();
        Physics2D::IgnoreLayerCollision(20, 22);
        ASSERT_TRUE(Physics2D::GetIgnoreLayerCollision(22, 20));
        ASSERT_FALSE(Physics2D::GetIgnoreLayerCollision(20, 21));
        // Close enough that Box2D already holds a (not yet touching) contact for the pair.
        GameObject& left = Ball("left", {-0.3f, 0.0f}, {1.0f, 0.0f}, testCase.layerA);
        GameObject& right = Ball("right", {0.3f, 0.0f}, {-1.0f, 0.0f}, testCase.layerB);
        Step();
        // The layer changes while the contact is already held, so the filter decision made for it
        // has to be taken again.
        right.SetLayer(testCase.layerBAfterFirstStep);
        Step(40);

        EXPECT_EQ(Log(left).collisions.size(), testCase.meet ? 1u : 0u);
        EXPECT_EQ(Log(right).collisions.size(), testCase.meet ? 1u : 0u);
        // Balls that meet swap velocities and stay on their own side. Balls that pass travel 41
        // steps of 0.02, so left ends near 0.52 and right near -0.52.
        EXPECT_EQ(Position(left).x < Position(right).x, testCase.meet);
        EXPECT_NEAR(Body(left).velocity().x, testCase.meet ? -1.0f : 1.0f, 1e-4f);
    }
}

TEST_F(PhysicsTest, TriggerWithoutRigidbodyOverStaticBoxEntersBothAfterOneStep) {
    GameObject& brick = Box("brick", {3.0f, 1.0f}, {1.0f, 1.0f});
    // Already in the world elsewhere, then moved onto the brick, like an area riding the board.
    GameObject& blast = Box("blast", {0.0f, 0.0f}, {1.5f, 1.5f}, 0, true);
    Step();
    ASSERT_TRUE(Log(blast).triggers.empty());

    blast.transform().SetPosition({3.0f, 1.0f, 0.0f});
    Step();

    ASSERT_EQ(Log(blast).triggers.size(), 1u);
    EXPECT_EQ(Log(blast).triggers.front(), brick.GetComponent<BoxCollider2D>());
    ASSERT_EQ(Log(brick).triggers.size(), 1u);
    EXPECT_EQ(Log(brick).triggers.front(), blast.GetComponent<BoxCollider2D>());
    EXPECT_TRUE(Log(brick).collisions.empty());

    Step(5);  // staying inside is no new entry
    EXPECT_EQ(Log(blast).triggers.size(), 1u);
}

TEST_F(PhysicsTest, MovingParentMovesChildColliderFromNextStep) {
    GameObject& board = GameObject::Create("board");
    Box("brick", {1.0f, 0.0f}, {1.0f, 1.0f}, 0, false, &board);
    const auto hitsAt = [](float x) {
        return static_cast<bool>(Physics2D::Raycast({x, -5.0f}, {0.0f, 1.0f}, 10.0f, kAllLayers));
    };
    Step();
    ASSERT_TRUE(hitsAt(1.0f));

    board.transform().SetPosition({0.0f, 3.0f, 0.0f});
    board.transform().SetLocalScale({2.0f, 1.0f, 1.0f});  // a shape keeps the scale it was enabled with
    Step();

    // The brick's local x of 1 is doubled by the board's scale, so its centre is at (2, 3). It
    // stays 1 wide and spans 1.5 to 2.5, which is why the ray at 2.6 misses; the underside is at y
    // = 2.5.
    const RaycastHit2D hit = Physics2D::Raycast({2.0f, -5.0f}, {0.0f, 1.0f}, 10.0f, kAllLayers);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-4f);
    EXPECT_FALSE(hitsAt(1.0f));
    EXPECT_FALSE(hitsAt(2.6f));
}

TEST_F(PhysicsTest, ColliderFieldsChangedLaterApplyFromNextStep) {
    GameObject& brick = Box("brick", {0.0f, 2.0f}, {1.0f, 1.0f});
    const auto hitsAt = [](float x) {
        return static_cast<bool>(Physics2D::Raycast({x, 0.0f}, {0.0f, 1.0f}, 5.0f, kAllLayers));
    };
    Step();
    ASSERT_FALSE(hitsAt(0.8f));

    // Width 1 reaches x = 0.5 and width 2 reaches 1, so the ray at 0.8 tells the two apart. The
    // field is written directly and the next Step picks it up.
    brick.GetComponent<BoxCollider2D>()->size = {2.0f, 1.0f};
    Step();
    EXPECT_TRUE(hitsAt(0.8f));
}

TEST_F(PhysicsTest, FastBallDoesNotTunnelThroughThinBoxAndKeepsItsSpeed) {
    for (const float speed : {60.0f, 200.0f}) {
        SCOPED_TRACE(speed);
        Fresh();
        GameObject& ball = Ball("ball", {0.0f, 0.0f}, {speed, 0.0f});
        // At speed 200 the ball moves 4 units per step against a wall 0.1 thick, so testing only
        // the end position of each step could miss it.
        GameObject& wall = Box("wall", {10.0f, 0.0f}, {0.1f, 4.0f});

        Step(static_cast<int>(std::ceil(12.0f / (speed * kStep))));  // past the wall, had it tunnelled

        // The face at 9.95 less the radius of 0.15 is 9.8, where the centre is at the moment of
        // contact.
        EXPECT_LT(Position(ball).x, 9.8f);
        EXPECT_NEAR(Body(ball).velocity().x, -speed, speed * 1e-4f);
        EXPECT_EQ(Log(ball).collisions.size(), 1u);
        EXPECT_EQ(Log(wall).collisions.size(), 1u);
    }
}

TEST_F(PhysicsTest, DeactivatedObjectLosesItsColliderUntilReactivated) {
    GameObject& brick = Box("brick", {0.0f, 2.0f}, {1.0f, 1.0f});
    const auto hits = [] { return static_cast<bool>(Physics2D::Raycast({0.0f, 0.0f}, {0.0f, 1.0f}, 5.0f, kAllLayers)); };
    // No Step has run yet: enabling a collider puts it in the world at once.
    ASSERT_TRUE(hits());
    EXPECT_EQ(Physics2D::BodyCount(), 1);

    brick.SetActive(false);
    EXPECT_FALSE(hits());
    EXPECT_EQ(Physics2D::BodyCount(), 0);
    // The body goes away with the deactivation, so the pointer is cleared and not left dangling.
    EXPECT_EQ(brick.GetComponent<BoxCollider2D>()->fixture, nullptr);

    brick.SetActive(true);
    EXPECT_TRUE(hits());
    EXPECT_EQ(Physics2D::BodyCount(), 1);
}

TEST_F(PhysicsTest, CallbackThatDeactivatesBrickMakesLaterContactsWithItSkip) {
    GameObject& upper = Ball("upper", {0.0f, 0.4f}, {5.0f, 0.0f});
    GameObject& lower = Ball("lower", {0.0f, -0.4f}, {5.0f, 0.0f});
    GameObject& brick = Box("brick", {1.0f, 0.0f}, {0.4f, 2.0f});
    Log(brick).onCollision = [&brick](const Collision2D&) { brick.SetActive(false); };

    // The brick's face is at 0.8, so a centre touches at 0.65. Six steps of 0.1 bring it to 0.6,
    // and the next one carries both balls into contact together.
    Step(6);  // both balls reach the brick in the seventh step
    ASSERT_TRUE(Log(brick).collisions.empty());
    Step();

    EXPECT_EQ(Log(brick).collisions.size(), 1u);
    // Whichever side Box2D put first: the ball of the skipped record hears nothing.
    EXPECT_LE(Log(upper).collisions.size() + Log(lower).collisions.size(), 1u);
    // Both did bounce, physically.
    EXPECT_LT(Body(upper).velocity().x, 0.0f);
    EXPECT_LT(Body(lower).velocity().x, 0.0f);
}

TEST_F(PhysicsTest, BallSwitchedOffByItsFirstHitIsNotReportedToTheSecondBrick) {
    GameObject& ball = Ball("ball", {0.0f, 0.0f}, {5.0f, 0.0f});
    // Two bricks stacked so that the ball meets their seam, both in one step.
    GameObject& upper = Box("upper", {1.0f, 0.3f}, {0.4f, 0.6f});
    GameObject& lower = Box("lower", {1.0f, -0.3f}, {0.4f, 0.6f});
    Log(ball).onCollision = [&ball](const Collision2D&) { ball.SetActive(false); };

    Step(10);

    EXPECT_EQ(Log(ball).collisions.size(), 1u);
    // Zero or one, depending on who is told first: if the ball hears first it goes off and the
    // brick stays uninformed.
    EXPECT_LE(Log(upper).collisions.size() + Log(lower).collisions.size(), 1u);
}

TEST_F(PhysicsTest, SideThatSwitchesItselfOffFirstSilencesTheOtherSide) {
    for (const bool trigger : {false, true}) {
        SCOPED_TRACE(trigger ? "trigger" : "collision");
        Fresh();
        GameObject& ball = Ball("ball", {0.0f, 0.0f}, {5.0f, 0.0f});
        GameObject& brick = Box("brick", {0.5f, 0.0f}, {0.4f, 2.0f}, 0, trigger);
        for (GameObject* object : {&ball, &brick}) {
            Log(*object).onCollision = [object](const Collision2D&) { object->SetActive(false); };
            Log(*object).onTrigger = [object] { object->SetActive(false); };
        }

        Step(10);

        const auto heard = [](GameObject& object) { return Log(object).collisions.size() + Log(object).triggers.size(); };
        // Both sides would switch themselves off on either kind of contact, so whichever is told
        // first must be the only one to hear it: the sum is 1.
        EXPECT_EQ(heard(ball) + heard(brick), 1u);
    }
}

TEST_F(PhysicsTest, EdgeWallStopsBallsFromEitherSide) {
    for (const float side : {-1.0f, 1.0f}) {
        SCOPED_TRACE(side);
        Fresh();
        GameObject& wall = GameObject::Create("wall");
        wall.AddComponent<EdgeCollider2D>().points = {{0.0f, -2.0f}, {0.0f, 0.0f}, {0.0f, 2.0f}};
        // At height 0.5 the ball meets the inside of the upper segment, away from the vertex at 0
        // that the two segments share.
        GameObject& ball = Ball("ball", {side, 0.5f}, {-5.0f * side, 0.0f});

        Step(20);

        // Multiplying by side folds both directions into one check: positive means still on the
        // side it started from.
        EXPECT_GT(Position(ball).x * side, 0.0f);
        EXPECT_NEAR(Body(ball).velocity().x, 5.0f * side, 1e-3f);
        EXPECT_EQ(Log(ball).collisions.size(), 1u);
    }
}

TEST_F(PhysicsTest, RaycastFindsClosestHitOnMaskedLayers) {
    Box("near trigger", {2.0f, 0.0f}, {1.0f, 1.0f}, 1, true);
    Box("far", {4.0f, 0.0f}, {1.0f, 1.0f}, 2);

    struct Case {
        const char* name;
        Vec2 direction;
        float distance;
        std::uint32_t mask;
        const char* expected;  // nullptr: no hit
        float pointX;
    };
    const Case cases[] = {
        {"closest, direction not unit", {3.0f, 0.0f}, 10.0f, kAllLayers, "near trigger", 1.5f},
        {"mask skips the near one", {1.0f, 0.0f}, 10.0f, LayerBit(2), "far", 3.5f},
        {"too short", {1.0f, 0.0f}, 1.4f, kAllLayers, nullptr, 0.0f},
        {"mask without their layers", {1.0f, 0.0f}, 10.0f, LayerBit(0), nullptr, 0.0f},
        {"zero direction", {0.0f, 0.0f}, 10.0f, kAllLayers, nullptr, 0.0f},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Distance is in world units whatever the length of the direction: {3, 0} with 10 still
        // hits at 1.5, which is a fraction of 0.15.
        const RaycastHit2D hit = Physics2D::Raycast({0.0f, 0.0f}, testCase.direction, testCase.distance, testCase.mask);
        if (testCase.expected == nullptr) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.collider->gameObject().name(), testCase.expected);
        EXPECT_NEAR(hit.point.x, testCase.pointX, 1e-4f);
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
        EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
        EXPECT_NEAR(hit.distance, testCase.pointX, 1e-4f);
        EXPECT_NEAR(hit.fraction, testCase.pointX / testCase.distance, 1e-5f);
    }
}

TEST_F(PhysicsTest, OverlapBoxAllFindsOverlappingCollidersByMask) {
    Box("center", {0.0f, 0.0f}, {1.0f, 1.0f}, 1);
    // Its right side lies exactly on the query's left side at -0.5. Sharing a border is no
    // overlap, and the edge at y = 0.5 is left out for the same reason.
    Box("touching left", {-1.0f, 0.0f}, {1.0f, 1.0f}, 1);
    Box("overlapping right", {0.9f, 0.0f}, {1.0f, 1.0f}, 2);
    Box("on the diagonal", {0.65f, 0.0f}, {0.2f, 0.2f}, 4);
    GameObject& coin = GameObject::Create("other layer");
    coin.SetLayer(3);
    coin.AddComponent<CircleCollider2D>().SetRadius(0.2f);
    GameObject& edge = GameObject::Create("touching edge");
    edge.SetLayer(1);
    edge.AddComponent<EdgeCollider2D>().points = {{-1.0f, 0.5f}, {1.0f, 0.5f}};

    const auto names = [](Vec2 size, float angle, std::uint32_t mask) {
        std::vector<std::string> found;
        for (Collider2D* collider : Physics2D::OverlapBoxAll({0.0f, 0.0f}, size, angle, mask)) {
            found.push_back(collider->gameObject().name());
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names({1.0f, 1.0f}, 0.0f, LayerBit(1) | LayerBit(2)), (Names{"center", "overlapping right"}));
    EXPECT_EQ(names({1.0f, 1.0f}, 0.0f, LayerBit(3)), (Names{"other layer"}));
    // Turned by 45 degrees its corner reaches 0.707 along x, into the small box.
    EXPECT_EQ(names({1.0f, 1.0f}, 0.0f, LayerBit(4)), Names{});
    EXPECT_EQ(names({1.0f, 1.0f}, 45.0f, LayerBit(4)), (Names{"on the diagonal"}));
}

TEST_F(PhysicsTest, SleepStopsBallAndSetVelocityWakesIt) {
    GameObject& ball = Ball("ball", {0.0f, 0.0f}, {2.0f, 0.0f});
    Step();
    Body(ball).Sleep();
    EXPECT_TRUE(Body(ball).IsSleeping());
    EXPECT_EQ(Body(ball).velocity().Length(), 0.0f);
    const Vec2 resting = Position(ball);
    Step(5);
    EXPECT_EQ(Position(ball), resting);

    Body(ball).SetVelocity({0.0f, 1.0f});
    EXPECT_FALSE(Body(ball).IsSleeping());
    Step();
    EXPECT_NEAR(Position(ball).y, resting.y + 0.02f, 1e-5f);
}

TEST_F(PhysicsTest, TeleportByGameCodeMovesDynamicBodyAndKeepsItsVelocity) {
    GameObject& ball = Ball("ball", {0.0f, 0.0f}, {1.0f, 0.0f});
    Step();
    // z belongs to game code: the step writes back x and y and leaves the 2 alone. One step at
    // speed 1 then adds 0.02 to x.
    ball.transform().SetPosition({5.0f, 5.0f, 2.0f});
    Step();
    EXPECT_NEAR(Position(ball).x, 5.02f, 1e-5f);
    EXPECT_NEAR(Position(ball).y, 5.0f, 1e-5f);
    EXPECT_EQ(ball.transform().position().z, 2.0f);
    EXPECT_NEAR(Body(ball).velocity().x, 1.0f, 1e-5f);
}

TEST_F(PhysicsTest, ResetForgetsBodiesAndLaterEnabledColliderJoinsNewWorld) {
    GameObject& brick = Box("brick", {0.0f, 2.0f}, {1.0f, 1.0f});
    auto& collider = *brick.GetComponent<BoxCollider2D>();
    Step();
    ASSERT_NE(collider.fixture, nullptr);

    Physics2D::Reset();
    EXPECT_EQ(Physics2D::BodyCount(), 0);
    EXPECT_EQ(collider.fixture, nullptr);

    // Reset leaves the living collider out of the new world. Going off and on again is what gives
    // it a body there.
    collider.SetEnabled(false);
    collider.SetEnabled(true);
    EXPECT_EQ(Physics2D::BodyCount(), 1);
    EXPECT_TRUE(Physics2D::Raycast({0.0f, 0.0f}, {0.0f, 1.0f}, 5.0f, kAllLayers));
}

TEST_F(PhysicsTest, BallBouncingBetweenWallsKeepsItsSpeedOverThousandBounces) {
    GameObject& ball = Ball("ball", {0.0f, 0.0f}, {17.0f, 11.0f});
    Box("left", {-2.1f, 0.0f}, {0.2f, 6.0f});
    Box("right", {2.1f, 0.0f}, {0.2f, 6.0f});
    Box("bottom", {0.0f, -3.1f}, {6.0f, 0.2f});
    Box("top", {0.0f, 3.1f}, {6.0f, 0.2f});
    const float startSpeed = Body(ball).velocity().Length();

    int steps = 0;
    // The step limit ends the loop if the ball ever stops bouncing or escapes, so the test fails
    // at the check below and does not hang.
    while (Log(ball).collisions.size() < 1000 && steps < 100000) {
        Step();
        ++steps;
    }

    ASSERT_GE(Log(ball).collisions.size(), 1000u);
    const float drift = std::abs(Body(ball).velocity().Length() - startSpeed) / startSpeed;
    RecordProperty("speed_drift", (::testing::Message() << drift).GetString());
    EXPECT_LT(drift, 0.01f);
    // The inner faces are at x = 2 and y = 3, so a centre beyond them would mean the ball got
    // through a wall.
    EXPECT_LT(std::abs(Position(ball).x), 2.0f);
    EXPECT_LT(std::abs(Position(ball).y), 3.0f);
}

}  // namespace
}  // namespace engine

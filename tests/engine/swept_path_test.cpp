// Fast movers on the swept path and on plain Box2D, side by side, on scenes
// whose outcome is exact: one bounce off each kind of collider, a corner, the
// faces of a triangle, a moving collider, a trigger crossed. Then what only the
// swept path promises: every trigger on the way, the speed kept exactly, the
// events of a step in the order they happened, and fast movers never meeting.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics2d.h"

namespace engine {
namespace {

constexpr float kStep = 0.02f;
constexpr float kRadius = 0.15f;
constexpr float kSqrtHalf = 0.70710678f;

// Every contact an object hears, with the order it heard it in, across all objects.
class ContactLog : public Component {
public:
    struct Heard {
        int order = 0;
        Collider2D* other = nullptr;
        bool trigger = false;
        Vec2 point{};
        Vec2 normal{};
    };
    void OnCollisionEnter2D(const Collision2D& collision) override {
        heard.push_back({++counter, collision.collider, false, collision.point, collision.normal});
    }
    void OnTriggerEnter2D(Collider2D& other) override { heard.push_back({++counter, &other, true, {}, {}}); }

    int Count(bool trigger) const {
        int count = 0;
        for (const Heard& entry : heard) count += entry.trigger == trigger ? 1 : 0;
        return count;
    }
    std::vector<Heard> heard;
    static inline int counter = 0;
};

std::shared_ptr<PhysicsMaterial2D> Bouncy() {
    return std::make_shared<PhysicsMaterial2D>(PhysicsMaterial2D{1.0f, 0.0f});
}

GameObject& Ball(Vec2 position, Vec2 velocity, const std::string& name = "ball") {
    GameObject& ball = GameObject::Create(name);
    ball.transform().SetPosition(position);
    auto& body = ball.AddComponent<Rigidbody2D>();
    body.bullet = true;
    body.fastMover = true;
    body.gravityScale = 0.0f;
    auto& circle = ball.AddComponent<CircleCollider2D>();
    circle.radius = kRadius;
    circle.sharedMaterial = Bouncy();
    body.SetVelocity(velocity);
    ball.AddComponent<ContactLog>();
    return ball;
}

template <typename Shape>
Shape& Piece(const std::string& name, Vec2 position, bool trigger = false) {
    GameObject& piece = GameObject::Create(name);
    piece.transform().SetPosition(position);
    auto& shape = piece.AddComponent<Shape>();
    shape.isTrigger = trigger;
    piece.AddComponent<ContactLog>();
    return shape;
}

Collider2D& Box(Vec2 position, Vec2 size, bool trigger = false) {
    auto& box = Piece<BoxCollider2D>("box", position, trigger);
    box.size = size;
    return box;
}

ContactLog& Log(GameObject& object) { return *object.GetComponent<ContactLog>(); }
Rigidbody2D& Body(GameObject& object) { return *object.GetComponent<Rigidbody2D>(); }
Vec2 Position(const GameObject& object) { return object.transform().position().xy(); }

void Step(int steps = 1) {
    for (int index = 0; index < steps; ++index) {
        Physics2D::Step(kStep);
        Physics2D::DispatchContacts();
    }
}

void Fresh(FastMoverPath path) {
    SceneManager::Reset();
    Physics2D::Reset();
    Physics2D::SetFastMoverPath(path);
    ContactLog::counter = 0;
}

const char* PathName(FastMoverPath path) { return path == FastMoverPath::Swept ? "swept" : "box2d"; }

// How close each path must come to the exact answer: the swept path meets the
// exact shapes; Box2D rounds polygons with a skin of 0.01 and corrects positions.
struct Tolerance {
    float velocity;
    float direction;
    float point;
    float position;
};
Tolerance ToleranceOf(FastMoverPath path) {
    return path == FastMoverPath::Swept ? Tolerance{1e-4f, 1e-4f, 1e-4f, 1e-4f} : Tolerance{2e-3f, 2e-3f, 0.02f, 0.03f};
}

class BothPaths : public ::testing::TestWithParam<FastMoverPath> {
protected:
    void SetUp() override { Fresh(GetParam()); }
    void TearDown() override { Fresh(FastMoverPath::Swept); }
};

INSTANTIATE_TEST_SUITE_P(Paths, BothPaths, ::testing::Values(FastMoverPath::Swept, FastMoverPath::Box2D),
                         [](const auto& info) { return std::string(PathName(info.param)); });

TEST_P(BothPaths, OneBounceOffEachKindOfColliderIsExact) {
    struct Case {
        const char* name;
        std::function<Collider2D&()> build;
        Vec2 start;
        Vec2 velocity;
        Vec2 centreAtImpact;  // where the ball's centre is when it touches
        Vec2 point;           // the touching point
        Vec2 normal;          // from the collider toward the ball
        Vec2 after;           // the velocity after the bounce
    };
    const Case cases[] = {
        {"box face, head on", [] () -> Collider2D& { return Box({2.0f, 0.0f}, {0.2f, 4.0f}); },
         {0.0f, 0.0f}, {5.0f, 0.0f}, {1.75f, 0.0f}, {1.9f, 0.0f}, {-1.0f, 0.0f}, {-5.0f, 0.0f}},
        {"box face, at an angle", [] () -> Collider2D& { return Box({2.0f, 0.0f}, {0.2f, 8.0f}); },
         {0.0f, 0.0f}, {3.0f, 4.0f}, {1.75f, 7.0f / 3.0f}, {1.9f, 7.0f / 3.0f}, {-1.0f, 0.0f}, {-3.0f, 4.0f}},
        {"box corner, along the diagonal", [] () -> Collider2D& { return Box({0.0f, 0.0f}, {2.0f, 2.0f}); },
         {3.0f, 3.0f}, {-4.0f, -4.0f}, {1.0f + kRadius * kSqrtHalf, 1.0f + kRadius * kSqrtHalf}, {1.0f, 1.0f},
         {kSqrtHalf, kSqrtHalf}, {4.0f, 4.0f}},
        {"triangle's sloped face turns a level flight upward",
         [] () -> Collider2D& {
             auto& triangle = Piece<PolygonCollider2D>("triangle", {0.0f, 0.0f});
             triangle.points = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}};
             return triangle;
         },
         {2.0f, 0.0f}, {-5.0f, 0.0f}, {kRadius * 2.0f * kSqrtHalf, 0.0f},
         {kRadius * 2.0f * kSqrtHalf - kRadius * kSqrtHalf, -kRadius * kSqrtHalf}, {kSqrtHalf, kSqrtHalf}, {0.0f, 5.0f}},
        {"triangle's level face",
         [] () -> Collider2D& {
             auto& triangle = Piece<PolygonCollider2D>("triangle", {0.0f, 0.0f});
             triangle.points = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}};
             return triangle;
         },
         {0.0f, -2.0f}, {0.0f, 5.0f}, {0.0f, -0.5f - kRadius}, {0.0f, -0.5f}, {0.0f, -1.0f}, {0.0f, -5.0f}},
        {"circle",
         [] () -> Collider2D& {
             auto& circle = Piece<CircleCollider2D>("circle", {2.0f, 0.0f});
             circle.radius = 0.5f;
             return circle;
         },
         {0.0f, 0.0f}, {5.0f, 0.0f}, {1.5f - kRadius, 0.0f}, {1.5f, 0.0f}, {-1.0f, 0.0f}, {-5.0f, 0.0f}},
        {"edge, from the left",
         [] () -> Collider2D& {
             auto& edge = Piece<EdgeCollider2D>("edge", {0.0f, 0.0f});
             edge.points = {{1.0f, -2.0f}, {1.0f, 2.0f}};
             return edge;
         },
         {0.0f, 0.5f}, {5.0f, 0.0f}, {1.0f - kRadius, 0.5f}, {1.0f, 0.5f}, {-1.0f, 0.0f}, {-5.0f, 0.0f}},
        {"edge, from the right",
         [] () -> Collider2D& {
             auto& edge = Piece<EdgeCollider2D>("edge", {0.0f, 0.0f});
             edge.points = {{1.0f, -2.0f}, {1.0f, 2.0f}};
             return edge;
         },
         {2.0f, 0.5f}, {-5.0f, 0.0f}, {1.0f + kRadius, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.0f}, {5.0f, 0.0f}},
    };
    const Tolerance tolerance = ToleranceOf(GetParam());
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Fresh(GetParam());
        Collider2D& collider = testCase.build();
        collider.sharedMaterial = Bouncy();
        GameObject& ball = Ball(testCase.start, testCase.velocity);
        constexpr int kSteps = 40;
        Step(kSteps);

        const float speed = testCase.velocity.Length();
        const Vec2 velocity = Body(ball).velocity();
        EXPECT_NEAR(velocity.x, testCase.after.x, tolerance.velocity * speed);
        EXPECT_NEAR(velocity.y, testCase.after.y, tolerance.velocity * speed);
        // The rest of the time is travelled from the touching point with the new velocity.
        const float impactTime = (testCase.centreAtImpact - testCase.start).Length() / speed;
        const Vec2 expected = testCase.centreAtImpact + testCase.after * (kSteps * kStep - impactTime);
        EXPECT_NEAR(Position(ball).x, expected.x, tolerance.position);
        EXPECT_NEAR(Position(ball).y, expected.y, tolerance.position);

        ASSERT_EQ(Log(ball).heard.size(), 1u);
        const ContactLog::Heard& heard = Log(ball).heard.front();
        EXPECT_FALSE(heard.trigger);
        EXPECT_EQ(heard.other, &collider);
        EXPECT_NEAR(heard.normal.x, testCase.normal.x, tolerance.direction);
        EXPECT_NEAR(heard.normal.y, testCase.normal.y, tolerance.direction);
        EXPECT_NEAR(heard.point.x, testCase.point.x, tolerance.point);
        EXPECT_NEAR(heard.point.y, testCase.point.y, tolerance.point);
        // The collider hears it too, and first: Box2D puts a polygon or an edge first in a pair with a circle.
        const ContactLog& other = Log(collider.gameObject());
        ASSERT_EQ(other.heard.size(), 1u);
        EXPECT_EQ(other.heard.front().other, ball.GetComponent<CircleCollider2D>());
        EXPECT_NEAR(other.heard.front().normal.x, -testCase.normal.x, tolerance.direction);
        EXPECT_NEAR(other.heard.front().normal.y, -testCase.normal.y, tolerance.direction);
        if (dynamic_cast<CircleCollider2D*>(&collider) == nullptr) {
            EXPECT_LT(other.heard.front().order, heard.order);
        }
    }
}

TEST_P(BothPaths, AKinematicColliderThrowsABallAtRestAwayAtTwiceItsSpeed) {
    GameObject& paddle = GameObject::Create("paddle");
    paddle.transform().SetPosition({-1.0f, 0.0f});
    auto& body = paddle.AddComponent<Rigidbody2D>();
    body.bodyType = BodyType::Kinematic;
    paddle.AddComponent<BoxCollider2D>().size = {0.2f, 2.0f};
    body.SetVelocity({4.0f, 0.0f});
    GameObject& ball = Ball({0.0f, 0.0f}, {0.0f, 0.0f});

    Step(25);  // the paddle's face reaches the ball after 0.2125 s

    EXPECT_NEAR(Body(ball).velocity().x, 8.0f, 8.0f * ToleranceOf(GetParam()).velocity);
    EXPECT_NEAR(Body(ball).velocity().y, 0.0f, 1e-3f);
    EXPECT_EQ(Log(ball).Count(false), 1);
    EXPECT_GT(Position(ball).x, Position(paddle).x + 0.1f + kRadius);
}

TEST_P(BothPaths, ATriggerIsEnteredOnceOnEachCrossingAndDoesNotTurnTheBall) {
    Collider2D& area = Box({2.0f, 0.0f}, {0.5f, 2.0f}, true);
    GameObject& ball = Ball({0.0f, 0.0f}, {5.0f, 0.0f});

    Step(40);  // through it and out on the other side
    EXPECT_EQ(Log(ball).Count(true), 1);
    EXPECT_EQ(Log(area.gameObject()).Count(true), 1);
    EXPECT_EQ(Log(ball).Count(false), 0);
    EXPECT_NEAR(Body(ball).velocity().x, 5.0f, 1e-4f);

    ball.transform().SetPosition({0.0f, 0.0f});  // back where it started: a second crossing
    Step(40);
    EXPECT_EQ(Log(ball).Count(true), 2);
    EXPECT_EQ(Log(area.gameObject()).Count(true), 2);
    ASSERT_FALSE(Log(area.gameObject()).heard.empty());
    EXPECT_EQ(Log(area.gameObject()).heard.back().other, ball.GetComponent<CircleCollider2D>());
}

TEST_P(BothPaths, ABallAtRestPlacedIntoATriggerAreaEntersIt) {
    // An area without a Rigidbody2D has a body that never sleeps: it meets a resting ball too.
    Collider2D& area = Box({3.0f, 0.0f}, {1.0f, 1.0f}, true);
    GameObject& ball = Ball({0.0f, 0.0f}, {0.0f, 0.0f});
    Step();
    Body(ball).Sleep();
    Step();
    ASSERT_EQ(Log(ball).heard.size(), 0u);

    ball.transform().SetPosition({3.0f, 0.2f});
    Step(2);

    EXPECT_EQ(Log(area.gameObject()).Count(true), 1);
    EXPECT_EQ(Log(ball).Count(true), 1);
    EXPECT_TRUE(Body(ball).IsSleeping());
}

TEST_P(BothPaths, SwitchingPathsKeepsPlaceVelocityAndSleep) {
    GameObject& flying = Ball({0.0f, 0.0f}, {3.0f, 1.0f}, "flying");
    GameObject& resting = Ball({0.0f, 2.0f}, {1.0f, 0.0f}, "resting");
    Step(5);
    Body(resting).Sleep();
    const Vec2 before = Position(flying);

    const FastMoverPath other = GetParam() == FastMoverPath::Swept ? FastMoverPath::Box2D : FastMoverPath::Swept;
    Physics2D::SetFastMoverPath(other);
    Step();

    EXPECT_NEAR(Position(flying).x, before.x + 3.0f * kStep, 1e-4f);
    EXPECT_NEAR(Position(flying).y, before.y + 1.0f * kStep, 1e-4f);
    EXPECT_NEAR(Body(flying).velocity().x, 3.0f, 1e-5f);
    EXPECT_TRUE(Body(resting).IsSleeping());
    EXPECT_EQ(Physics2D::BodyCount(), 2);
}

TEST_P(BothPaths, QueriesFindFastMovers) {
    GameObject& ball = Ball({2.0f, 0.0f}, {0.0f, 0.0f});
    ball.SetLayer(3);
    Step();

    const RaycastHit2D hit = Physics2D::Raycast({0.0f, 0.0f}, {1.0f, 0.0f}, 5.0f, LayerBit(3));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, ball.GetComponent<CircleCollider2D>());
    EXPECT_NEAR(hit.point.x, 2.0f - kRadius, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
    EXPECT_FALSE(Physics2D::Raycast({0.0f, 0.0f}, {1.0f, 0.0f}, 5.0f, LayerBit(4)));

    EXPECT_EQ(Physics2D::OverlapBoxAll({2.2f, 0.0f}, {0.2f, 0.2f}, 0.0f, LayerBit(3)).size(), 1u);
    EXPECT_TRUE(Physics2D::OverlapBoxAll({2.4f, 0.0f}, {0.2f, 0.2f}, 0.0f, LayerBit(3)).empty());
}

// ---- what only the swept path promises ------------------------------------------

class SweptPathTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(FastMoverPath::Swept); }
    void TearDown() override { Fresh(FastMoverPath::Swept); }
};

TEST_F(SweptPathTest, ATriggerCrossedWithinOneStepIsEntered) {
    // 2 units a step: the ball is on neither side of the area at the end of a step.
    auto& area = Piece<CircleCollider2D>("area", {1.0f, 0.0f}, true);
    area.radius = 0.1f;
    GameObject& ball = Ball({0.0f, 0.0f}, {100.0f, 0.0f});
    Step();
    EXPECT_GT(Position(ball).x, 1.5f);
    EXPECT_EQ(Log(ball).Count(true), 1);
    EXPECT_EQ(Log(area.gameObject()).Count(true), 1);
}

TEST_F(SweptPathTest, TheEventsOfAStepComeInTheOrderTheyHappened) {
    // One step of 1.2 units for each ball. An area whose overlap holds centres
    // from x = 0.10 to 0.50, and a wall whose face a centre meets at x = 0.65.
    Collider2D& wall = Box({0.9f, 0.0f}, {0.2f, 4.0f});
    Collider2D& area = Box({0.3f, 0.0f}, {0.1f, 4.0f}, true);
    // Made first, so it is moved first: into the area at 0.3 units, the wall at
    // 0.85, back through the area (the same pair: not again).
    GameObject& late = Ball({-0.2f, 1.0f}, {60.0f, 0.0f}, "late");
    // The wall at 0.1 units (1/12 of the step), then back into the area at 0.25 units.
    GameObject& early = Ball({0.55f, -1.0f}, {60.0f, 0.0f}, "early");
    Step();

    ASSERT_EQ(Log(early).heard.size(), 2u);
    ASSERT_EQ(Log(late).heard.size(), 2u);
    EXPECT_EQ(Log(early).heard[0].other, &wall);
    EXPECT_EQ(Log(early).heard[1].other, &area);
    EXPECT_EQ(Log(late).heard[0].other, &area);
    EXPECT_EQ(Log(late).heard[1].other, &wall);
    // Across balls too: the early ball's second event comes before the late ball's first.
    EXPECT_LT(Log(early).heard[1].order, Log(late).heard[0].order);
    const ContactLog& areaLog = Log(area.gameObject());
    ASSERT_EQ(areaLog.heard.size(), 2u);
    EXPECT_EQ(areaLog.heard[0].other, early.GetComponent<CircleCollider2D>());
    // The rest of the step after the bounce is travelled: 1.2 - 0.85 back from the wall.
    EXPECT_NEAR(Position(late).x, 0.65f - (1.2f - 0.85f), 1e-4f);
    EXPECT_LT(Body(late).velocity().x, 0.0f);
}

TEST_F(SweptPathTest, PerfectBouncesKeepTheSpeedExactly) {
    // A box with triangles in it: walls, faces at 45 degrees and corners.
    for (const Vec2 centre : {Vec2{-2.0f, 0.0f}, Vec2{2.0f, 0.0f}, Vec2{0.0f, 2.0f}}) Box(centre, {0.2f, 0.2f});
    Box({-3.1f, 0.0f}, {0.2f, 6.4f});
    Box({3.1f, 0.0f}, {0.2f, 6.4f});
    Box({0.0f, -3.1f}, {6.4f, 0.2f});
    Box({0.0f, 3.1f}, {6.4f, 0.2f});
    for (const Vec2 centre : {Vec2{-1.0f, -1.5f}, Vec2{1.2f, 1.3f}}) {
        auto& triangle = Piece<PolygonCollider2D>("triangle", centre);
        triangle.points = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}};
    }
    GameObject& ball = Ball({0.3f, -0.4f}, {17.0f, 11.0f});
    const double speed = std::hypot(17.0, 11.0);

    double largest = 0.0;
    int steps = 0;
    while (Log(ball).heard.size() < 10000 && steps < 200000) {
        Step();
        ++steps;
        const Vec2 velocity = Body(ball).velocity();
        largest = std::max(largest, std::abs(std::hypot(double{velocity.x}, double{velocity.y}) - speed) / speed);
    }
    ASSERT_GE(Log(ball).heard.size(), 10000u);
    EXPECT_LT(largest, 1e-6);
    EXPECT_LT(std::abs(Position(ball).x), 3.0f);
    EXPECT_LT(std::abs(Position(ball).y), 3.0f);
}

TEST_F(SweptPathTest, FastMoversPassThroughEachOtherEvenOnLayersThatMeet) {
    GameObject& left = Ball({-1.0f, 0.0f}, {5.0f, 0.0f}, "left");
    GameObject& right = Ball({1.0f, 0.0f}, {-5.0f, 0.0f}, "right");
    ASSERT_FALSE(Physics2D::GetIgnoreLayerCollision(0, 0));
    Step(30);
    EXPECT_TRUE(Log(left).heard.empty());
    EXPECT_TRUE(Log(right).heard.empty());
    EXPECT_GT(Position(left).x, Position(right).x);
}

TEST_F(SweptPathTest, TheLayerMatrixDecidesWhatAFastMoverMeets) {
    Physics2D::IgnoreLayerCollision(9, 10);
    GameObject& ball = Ball({0.0f, 0.0f}, {5.0f, 0.0f});
    ball.SetLayer(9);
    Collider2D& ignored = Box({1.0f, 0.0f}, {0.2f, 4.0f});
    ignored.gameObject().SetLayer(10);
    Collider2D& wall = Box({2.0f, 0.0f}, {0.2f, 4.0f});
    Step(20);
    ASSERT_EQ(Log(ball).heard.size(), 1u);
    EXPECT_EQ(Log(ball).heard.front().other, &wall);
    EXPECT_TRUE(Log(ignored.gameObject()).heard.empty());
}

TEST_F(SweptPathTest, AColliderOnlyANewcomerMeetsStopsItInOpenSpace) {
    // The first ball does not meet layer 10: its steps in open space learn nothing of the box there.
    Physics2D::IgnoreLayerCollision(9, 10);
    GameObject& first = Ball({0.0f, 10.0f}, {5.0f, 0.0f}, "first");
    first.SetLayer(9);
    Collider2D& box = Box({3.0f, 0.0f}, {0.2f, 4.0f});
    box.gameObject().SetLayer(10);
    Box({-5.0f, 0.0f}, {0.2f, 40.0f});
    Box({20.0f, 0.0f}, {0.2f, 40.0f});
    Step(10);
    // A ball on a layer that meets it, far from it at first and then closing in step by step.
    GameObject& newcomer = Ball({0.0f, 0.0f}, {5.0f, 0.0f}, "newcomer");
    newcomer.SetLayer(11);
    Step(40);
    ASSERT_EQ(Log(newcomer).heard.size(), 1u);
    EXPECT_EQ(Log(newcomer).heard.front().other, &box);
    EXPECT_LT(Position(newcomer).x, 2.9f);
    EXPECT_TRUE(Log(first).heard.empty());
}

TEST_F(SweptPathTest, ABallMeetsWhatItsStepReachesFromAnywhereInOpenSpace) {
    // A small board: a row of bricks, two walls and a floor. A ball heads for a face from a
    // distance that its steps of 0.1 end just short of, just past or far from, starting at
    // several places across the face: it meets the face exactly where it is and never goes in.
    struct Approach {
        Vec2 direction;  // toward the face
        float face;      // the face's coordinate along the direction's axis
    };
    const Approach approaches[] = {{{1.0f, 0.0f}, 2.9f}, {{-1.0f, 0.0f}, -2.9f}, {{0.0f, 1.0f}, 2.52f}, {{0.0f, -1.0f}, -2.9f}};
    const float gaps[] = {1e-4f, 0.03f, 0.0999f, 0.1f, 0.1001f, 0.2f, 0.26f, 0.5f, 1.37f};
    const float across[] = {-1.2f, 0.01f, 0.13f, 0.26f, 0.97f};
    for (const Approach& approach : approaches) {
        for (const float gap : gaps) {
            for (const float side : across) {
                Fresh(FastMoverPath::Swept);
                for (int column = -2; column <= 2; ++column) Box({static_cast<float>(column), 3.0f}, {0.96f, 0.96f});
                Box({-3.0f, 0.0f}, {0.2f, 8.0f});
                Box({3.0f, 0.0f}, {0.2f, 8.0f});
                Box({0.0f, -3.0f}, {6.2f, 0.2f});
                const bool alongX = approach.direction.x != 0.0f;
                const float sign = alongX ? approach.direction.x : approach.direction.y;
                const float start = approach.face - sign * (kRadius + gap);
                GameObject& ball = Ball(alongX ? Vec2{start, side} : Vec2{side, start}, approach.direction * 5.0f);
                float deepest = -1.0f;  // how far the ball's edge went past the face
                for (int step = 0; step < 30 && Log(ball).heard.empty(); ++step) {
                    Step();
                    const Vec2 at = Position(ball);
                    deepest = std::max(deepest, sign * ((alongX ? at.x : at.y) - approach.face) + kRadius);
                }
                SCOPED_TRACE(testing::Message() << "towards " << approach.direction.x << "," << approach.direction.y
                                                << " from " << gap << " away, " << side << " across");
                ASSERT_EQ(Log(ball).heard.size(), 1u);
                const Vec2 point = Log(ball).heard.front().point;
                EXPECT_NEAR(alongX ? point.x : point.y, approach.face, 1e-4f);
                EXPECT_LT(deepest, 1e-4f);
            }
        }
    }
}

TEST_F(SweptPathTest, APlaceOrVelocityThatIsNotANumberMovesNothingAndMeetsNothing) {
    Box({1.0f, 0.0f}, {0.2f, 4.0f});
    GameObject& lost = Ball({0.0f, 0.0f}, {std::nanf(""), 5.0f}, "lost");
    GameObject& far = Ball({std::numeric_limits<float>::infinity(), 0.0f}, {5.0f, 0.0f}, "far");
    GameObject& fine = Ball({0.0f, 1.0f}, {5.0f, 0.0f}, "fine");
    Step(20);
    EXPECT_TRUE(Log(lost).heard.empty());
    EXPECT_TRUE(Log(far).heard.empty());
    EXPECT_EQ(Log(fine).heard.size(), 1u);
    EXPECT_EQ(Position(lost).x, 0.0f);
}

TEST_F(SweptPathTest, ResetForgetsAFastMoverWhichJoinsTheNewWorldWhenEnabledAgain) {
    GameObject& ball = Ball({0.0f, 0.0f}, {2.0f, 0.0f});
    Step();
    ASSERT_EQ(Physics2D::BodyCount(), 1);
    Physics2D::Reset();
    EXPECT_EQ(Physics2D::BodyCount(), 0);
    EXPECT_EQ(Body(ball).velocity().x, 0.0f);  // no body: nothing of the old one is read
    ball.SetActive(false);
    ball.SetActive(true);
    Body(ball).SetVelocity({3.0f, 0.0f});
    Step();
    EXPECT_EQ(Physics2D::BodyCount(), 1);
    EXPECT_NEAR(Body(ball).velocity().x, 3.0f, 1e-6f);
}

TEST_F(SweptPathTest, ABodyThatNoLongerFitsGoesToBox2DAndBack) {
    GameObject& ball = Ball({0.0f, 0.0f}, {2.0f, 0.0f});
    Step();
    Physics2D::SetGravity({0.0f, -10.0f});
    Body(ball).gravityScale = 1.0f;  // a pull the swept path does not follow
    Step(10);
    EXPECT_LT(Body(ball).velocity().y, -1.0f);
    Body(ball).gravityScale = 0.0f;
    const Vec2 velocity = Body(ball).velocity();
    Step();
    EXPECT_NEAR(Body(ball).velocity().y, velocity.y, 1e-5f);
    EXPECT_EQ(Physics2D::BodyCount(), 1);
}

}  // namespace
}  // namespace engine

// Drawing between physics steps. The physics steps at 50 Hz; a window draws at
// 60 Hz, 144 Hz or anything else, so a body is drawn between its poses of the
// last two steps: a steady ball moves the same distance every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/frame_loop.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/draw_list.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/physics/physics2d.h"

namespace engine {
namespace {

constexpr float kSpeed = 3.0f;

class InterpolationTest : public ::testing::TestWithParam<FastMoverPath> {
protected:
    void SetUp() override {
        FrameLoop::ResetAll();
        Physics2D::SetFastMoverPath(GetParam());
        GameObject::Create("Camera").AddComponent<Camera>();
    }
    void TearDown() override { FrameLoop::ResetAll(); }

    static GameObject& Ball(Vec2 velocity, GameObject* parent = nullptr) {
        GameObject& ball = GameObject::Create("ball", parent);
        ball.transform().SetPosition({-4.0f, 0.0f, 0.0f});
        auto& body = ball.AddComponent<Rigidbody2D>();
        body.SetFastMover(true);
        body.SetGravityScale(0.0f);
        ball.AddComponent<CircleCollider2D>().SetRadius(0.15f);
        auto& sprite = ball.AddComponent<SpriteRenderer>();
        sprite.sprite.shape = Shape::Circle;
        sprite.size = {0.3f, 0.3f};
        body.SetVelocity(velocity);
        return ball;
    }

    // Where the frame draws the ball (pixels, the frame's x).
    static float DrawnX() {
        const DrawList list = CollectDrawList();
        for (const DrawItem& item : list.items) {
            if (const auto* shape = std::get_if<ShapeItem>(&item); shape != nullptr && shape->shape == Shape::Circle) {
                return shape->center.x;
            }
        }
        ADD_FAILURE() << "the ball was not drawn";
        return 0.0f;
    }
};

INSTANTIATE_TEST_SUITE_P(Paths, InterpolationTest, ::testing::Values(FastMoverPath::Swept, FastMoverPath::Box2D),
                         [](const auto& info) { return std::string(info.param == FastMoverPath::Swept ? "swept" : "box2d"); });

TEST_P(InterpolationTest, ASteadyBallMovesTheSameDistanceEveryFrameAtAnyRate) {
    // At the top of the scene, and under a turned, scaled parent (as pooled balls are).
    for (const auto& [hertz, parented] : {std::pair{60, false}, std::pair{144, false}, std::pair{60, true}}) {
        SCOPED_TRACE(::testing::Message() << hertz << " Hz" << (parented ? ", under a parent" : ""));
        SetUp();
        GameObject* parent = nullptr;
        if (parented) {
            parent = &GameObject::Create("pool");
            parent->transform().SetPosition({0.5f, -1.0f, 0.0f});
            parent->transform().SetRotationZ(30.0f);
            parent->transform().SetLocalScale({2.0f, 0.5f, 1.0f});
        }
        GameObject& ball = Ball({kSpeed, 0.0f}, parent);
        const float frame = 1.0f / static_cast<float>(hertz);
        // The body is built in the first step and moves from there on.
        for (int index = 0; index < hertz / 10; ++index) FrameLoop::RunFrame(frame);

        std::vector<float> drawnSteps;
        int framesStandingStill = 0;  // in the physics' own pose
        float drawn = DrawnX();
        float simulated = ball.transform().position().x;
        for (int index = 0; index < hertz; ++index) {
            FrameLoop::RunFrame(frame);
            const float nowDrawn = DrawnX();
            const float nowSimulated = ball.transform().position().x;
            drawnSteps.push_back(nowDrawn - drawn);
            framesStandingStill += nowSimulated == simulated ? 1 : 0;
            drawn = nowDrawn;
            simulated = nowSimulated;
        }

        const float pixelsPerUnit = Camera::kFrameHeight / (2.0f * Camera::main()->orthographicSize);
        const float expected = kSpeed * frame * pixelsPerUnit;
        for (const float step : drawnSteps) EXPECT_NEAR(step, expected, expected * 1e-3f);
        // Without the in-between poses the ball would stand still in some frames
        // (one in six at 60 Hz) and jump in others.
        EXPECT_GT(framesStandingStill, 0);
    }
}

TEST_P(InterpolationTest, DrawingLeavesEveryTransformAsItWasAndShowsAMovedBallWhereItWasPut) {
    GameObject& ball = Ball({kSpeed, 0.0f});
    FrameLoop::RunFrame(1.0f / 60.0f);
    FrameLoop::RunFrame(1.0f / 60.0f);
    const Vec3 before = ball.transform().localPosition();
    CollectDrawList();
    EXPECT_EQ(ball.transform().localPosition().x, before.x);
    EXPECT_EQ(ball.transform().localPosition().y, before.y);

    // Game code placed it: drawn there, not somewhere on its way.
    ball.transform().SetPosition({1.0f, 2.0f, 0.0f});
    const Vec2 expected = WorldToFramePixel(*Camera::main(), {1.0f, 2.0f});
    EXPECT_FLOAT_EQ(DrawnX(), expected.x);
}

// Bodies drawn between their steps are placed one after another; a body placed may be the
// parent of the next ones, which then stand where their moved parent puts them.
TEST_P(InterpolationTest, BodiesUnderAMovingBodyAreDrawnWithItsMove) {
    const auto body = [](GameObject& object) {
        auto& rigidbody = object.AddComponent<Rigidbody2D>();
        rigidbody.SetGravityScale(0.0f);
        object.AddComponent<CircleCollider2D>().SetRadius(0.1f);
        auto& sprite = object.AddComponent<SpriteRenderer>();
        sprite.sprite.shape = Shape::Square;
        sprite.size = {0.2f, 0.2f};
        rigidbody.SetVelocity({kSpeed, 0.0f});
    };
    GameObject& carrier = GameObject::Create("carrier");
    GameObject& first = GameObject::Create("first", &carrier);
    first.transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    body(first);  // registered before its parent
    body(carrier);
    GameObject& last = GameObject::Create("last", &carrier);
    last.transform().SetLocalPosition({0.0f, -1.0f, 0.0f});
    body(last);  // and after it
    // Seven frames at 60 Hz are five steps at 50 Hz and a sixth of a step more.
    for (int frame = 0; frame < 7; ++frame) FrameLoop::RunFrame(1.0f / 60.0f);

    // All three move together: drawn, they keep their places about each other.
    std::vector<Vec2> drawn;
    for (const DrawItem& item : CollectDrawList().items) {
        if (const auto* shape = std::get_if<ShapeItem>(&item); shape != nullptr && shape->shape == Shape::Square) {
            drawn.push_back(shape->center);
        }
    }
    ASSERT_EQ(drawn.size(), 3u);  // in creation order: carrier, first, last
    const float pixelsPerUnit = Camera::kFrameHeight / (2.0f * Camera::main()->orthographicSize);
    for (const std::size_t child : {1u, 2u}) {
        SCOPED_TRACE(child == 1u ? "first" : "last");
        const Vec3 offset = (child == 1u ? first : last).transform().position() - carrier.transform().position();
        EXPECT_NEAR(drawn[child].x - drawn[0].x, offset.x * pixelsPerUnit, 0.01f);
        EXPECT_NEAR(drawn[child].y - drawn[0].y, -offset.y * pixelsPerUnit, 0.01f);
    }
}

}  // namespace
}  // namespace engine

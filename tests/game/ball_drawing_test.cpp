// A volley glides: the ball of the game is drawn a little further every frame,
// at 60 Hz and at 144 Hz alike, although the physics steps at 50 Hz.
#include "game_fixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/physics2d.h"

namespace {

using brickvolley::BallControll;
using testing_support::GameTest;
using testing_support::Rows;

// Where a frame draws the object: its place while the drawing poses stand.
engine::Vec2 Drawn(const engine::GameObject& object) {
    const engine::Physics2D::DrawingPoses poses;
    return object.transform().position().xy();
}

TEST_F(GameTest, ABallInFlightIsDrawnFurtherEveryFrameAt60And144Hertz) {
    for (const int hertz : {60, 144}) {
        SCOPED_TRACE(hertz);
        SetUp();
        levels.Level(1, Rows(9), Rows(9));
        levels.Write("ball_starting", "1\n");
        Run("start 1\npress 2 3\nrelease\n");
        engine::GameObject* ball = nullptr;
        ASSERT_TRUE(FramesUntil([&] {
            for (engine::GameObject* copy : Pools().ballPooler->pooledObjects()) {
                if (copy->activeInHierarchy()) ball = copy;
            }
            return ball != nullptr;
        }));
        const float frame = 1.0f / static_cast<float>(hertz);
        for (int index = 0; index < hertz / 10; ++index) engine::FrameLoop::RunFrame(frame);

        // Half a second of flight, well before the ball comes down.
        const auto& control = *ball->GetComponent<BallControll>();
        const float expected = control.force * frame;
        std::vector<float> distances;
        engine::Vec2 last = Drawn(*ball);
        for (int index = 0; index < hertz / 2 && ball->activeInHierarchy() && !control.travelling(); ++index) {
            engine::FrameLoop::RunFrame(frame);
            const engine::Vec2 now = Drawn(*ball);
            distances.push_back((now - last).Length());
            last = now;
        }
        ASSERT_GE(distances.size(), static_cast<std::size_t>(hertz / 2));
        // A frame over a bounce draws the chord of the corner it turns: shorter, never still.
        EXPECT_GT(*std::min_element(distances.begin(), distances.end()), 0.5f * expected);
        EXPECT_LT(*std::max_element(distances.begin(), distances.end()), expected * 1.001f);
        std::sort(distances.begin(), distances.end());
        EXPECT_NEAR(distances[distances.size() / 2], expected, expected * 1e-3f);
    }
}

}  // namespace

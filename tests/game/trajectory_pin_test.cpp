// Pins the balls' paths on a real board: four turns of a seeded 60-ball
// volley among bricks that break, triangles, bombs, lasers, an extra-ball ring
// and rotators. Every frame folds the bits of each ball's position and
// velocity and the board's numbers into one digest, so a change of a single
// rounding anywhere in a ball's path, or of the order in which hits land,
// shows. The recorded figures come from the swept path as it first landed;
// work on its speed must leave them exactly as they are. A change to the
// game's pieces or rules changes them as well: record them again then, from
// the path as it was before the change (the test prints what it found).
#include "game_fixture.h"

#include <bit>
#include <cstdint>
#include <cstdio>

#include "engine/physics/physics2d.h"

namespace {

using brickvolley::GameControll;
using testing_support::GameTest;

class Digest {
public:
    void Add(std::uint32_t word) {
        for (int byte = 0; byte < 4; ++byte) {
            value_ ^= (word >> (8 * byte)) & 0xffu;
            value_ *= 0x100000001b3ull;  // FNV-1a
        }
    }
    void Add(float number) { Add(std::bit_cast<std::uint32_t>(number)); }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

struct Turn {
    const char* aim;               // the press of the turn, as the script writes it
    long frames;                   // frames until the turn was over
    std::uint64_t digest;          // of every frame of the turn
};

std::string Hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(value));
    return text;
}

TEST_F(GameTest, ASeededVolleyOnARealBoardFollowsTheRecordedPathsBitForBit) {
    levels.Write("ball_starting", "60\n");
    // Top row first; 1/2 bricks, 3-6 triangles, 7-10 bombs, 18-20 lasers, 21 an extra ball, 24 a rotator.
    levels.Level(1,
                 {"1,2,1,2,1,2,1,2,1", "3,0,7,0,24,0,8,0,4", "0,1,0,18,0,19,0,1,0", "6,0,2,0,21,0,2,0,5",
                  "0,24,0,9,0,10,0,24,0", "1,0,20,0,1,0,3,0,2", "0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0",
                  "0,0,0,0,0,0,0,0,0"},
                 {"40,30,40,30,40,30,40,30,40", "20,0,25,0,0,0,25,0,20", "0,30,0,0,0,0,0,30,0",
                  "20,0,35,0,0,0,35,0,20", "0,0,0,30,0,30,0,0,0", "25,0,0,0,45,0,20,0,25",
                  "0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0"});
    Run("start 1\n");
    GameControll& game = Game();
    ASSERT_EQ(engine::Physics2D::fastMoverPath(), engine::FastMoverPath::Swept);
    const auto total = [] {
        long sum = 0;
        for (const int value : *GameControll::valuesDim) sum += value;
        return sum;
    };
    const long before = total();

    // Recorded from the swept path as it first landed, on the game as it stands.
    const Turn turns[] = {
        {"press 1 3", 411, 0xe62bc87b11aa42daull},
        {"press -1 2", 452, 0x850254b0973386abull},
        {"press 0.2 4", 391, 0x95da117b6ae13f89ull},
        {"press -0.4 1", 391, 0xd8656892c349c779ull},
    };
    for (const Turn& turn : turns) {
        SCOPED_TRACE(turn.aim);
        ASSERT_TRUE(FramesUntil([&] { return game.endTurn; }, 60 * 10)) << "the board is ready for a volley";
        Run(std::string(turn.aim) + "\nrelease\n");
        Digest digest;
        long frames = 0;
        const bool over = FramesUntil(
            [&] {
                ++frames;
                for (const engine::GameObject* ball : Pools().ballPooler->pooledObjects()) {
                    if (!ball->activeInHierarchy()) continue;
                    const engine::Vec3 position = ball->transform().position();
                    const engine::Vec2 velocity = ball->GetComponent<engine::Rigidbody2D>()->velocity();
                    digest.Add(position.x);
                    digest.Add(position.y);
                    digest.Add(velocity.x);
                    digest.Add(velocity.y);
                }
                for (const int value : *GameControll::valuesDim) digest.Add(static_cast<std::uint32_t>(value));
                return game.ballEnd;
            },
            60 * 60);
        ASSERT_TRUE(over) << "the volley came home within a minute";
        // What to paste above when the paths change on purpose.
        std::printf("{\"%s\", %ld, %sull},\n", turn.aim, frames, Hex(digest.value()).c_str());
        EXPECT_EQ(frames, turn.frames);
        EXPECT_EQ(Hex(digest.value()), Hex(turn.digest));
    }
    EXPECT_LT(total(), before) << "the volleys broke into the bricks";
}

}  // namespace

// The frame cap of a window whose vsync does not hold the frame rate.
#include "engine/gfx/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

constexpr double kRefresh = 1.0 / 60.0;

// Frames that each take `work` seconds to make, presented one after another
// (after the wait the pacer asked for); the waits it asked for.
std::vector<double> PresentFrames(FramePacer& pacer, double work, int frames) {
    std::vector<double> waits;
    double now = 0.0;
    for (int frame = 0; frame < frames; ++frame) {
        now += work;
        const double wait = pacer.Presented(now);
        waits.push_back(wait);
        now += wait;
    }
    return waits;
}

TEST(FramePacerTest, HoldsFramesToTheRefreshRateOnlyWhenVsyncDoesNot) {
    struct Case {
        const char* name;
        bool vsync;
        double work;            // seconds a frame takes, its present included
        bool capsAtTheEnd;
        int framesBeforeWaits;  // frames that run unheld before the first wait
    };
    const Case cases[] = {
        {"vsync holding: presents a refresh apart", true, kRefresh, false, -1},
        {"no vsync: capped from the first frame", false, 0.001, true, 1},
        {"vsync claimed but ignored: capped once it shows", true, 0.001, true, FramePacer::kTooFastFrames},
        {"frames slower than a refresh are never held", false, 2.0 * kRefresh, true, -1},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        FramePacer pacer(kRefresh, testCase.vsync);
        const std::vector<double> waits = PresentFrames(pacer, testCase.work, 100);
        EXPECT_EQ(pacer.capping(), testCase.capsAtTheEnd);
        int firstWait = -1;
        for (std::size_t frame = 0; frame < waits.size(); ++frame) {
            if (waits[frame] > 0.0 && firstWait < 0) firstWait = static_cast<int>(frame);
        }
        EXPECT_EQ(firstWait, testCase.framesBeforeWaits);
        // Once held, every frame starts a refresh after the one before.
        if (firstWait >= 0) {
            for (std::size_t frame = static_cast<std::size_t>(firstWait); frame < waits.size(); ++frame) {
                EXPECT_NEAR(waits[frame] + testCase.work, kRefresh, 1e-9);
            }
        }
    }
}

TEST(FramePacerTest, AnUnknownRefreshRateCountsAsSixtyHertzAndAPacerTurnedOffNeverWaits) {
    FramePacer pacer(0.0, false);
    EXPECT_NEAR(pacer.refreshSeconds(), 1.0 / 60.0, 1e-12);
    FramePacer off(1.0 / 60.0, false, false);
    for (const double wait : PresentFrames(off, 0.001, 50)) EXPECT_EQ(wait, 0.0);
    EXPECT_FALSE(off.capping());
}

}  // namespace
}  // namespace engine

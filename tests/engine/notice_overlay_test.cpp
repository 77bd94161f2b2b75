/*
 * Runs the notice queue through whole frames of the frame loop and looks at it from three sides:
 * timing, queueing and drawing. Show only queues a text; the next frame brings it up, and later
 * frames fade it and replace it with the one waiting behind it. The state is shared by the whole
 * process, so the fixture resets the engine around each test and takes the echo away.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "engine/core/time.h"
#include "engine/frame_loop.h"
#include "engine/gfx/draw_list.h"
#include "engine/ui/notice_overlay.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class NoticeOverlayTest : public ::testing::Test {
protected:
    void SetUp() override { FrameLoop::ResetAll(); }
    void TearDown() override {
        // An echo set by a test captures that test's local vector by reference, and the vector is
        // gone by now.
        NoticeOverlay::SetEcho(nullptr);
        FrameLoop::ResetAll();
    }
    static void Frames(int count) {
        for (int frame = 0; frame < count; ++frame) FrameLoop::RunFrame(kFrame);
    }
    // Adding a half rounds to the nearest frame: 0.2 s is 12 frames, even if the division comes
    // out just under 12.
    static int FramesOf(float seconds) { return static_cast<int>(seconds / kFrame + 0.5f); }
};

TEST_F(NoticeOverlayTest, ShowsEachInTurnForItsTimeEvenWhileTheGameIsPaused) {
    Time::SetTimeScale(0.0f);
    NoticeOverlay::Show("first");
    NoticeOverlay::Show("second");
    EXPECT_FALSE(NoticeOverlay::Current());

    Frames(1);
    EXPECT_EQ(NoticeOverlay::Current(), "first");
    // The notice being shown no longer counts as waiting.
    EXPECT_EQ(NoticeOverlay::WaitingCount(), 1u);
    // It fades in, stays fully shown, and fades out again before the next one.
    EXPECT_LT(NoticeOverlay::CurrentOpacity(), 0.2f);
    Frames(FramesOf(NoticeOverlay::kSeconds / 2.0f));
    EXPECT_EQ(NoticeOverlay::CurrentOpacity(), 1.0f);
    // With the first frame and the half before, this stops about 0.1 s short of the end, inside
    // the fade-out.
    Frames(FramesOf(NoticeOverlay::kSeconds / 2.0f - 0.1f));
    EXPECT_EQ(NoticeOverlay::Current(), "first");
    EXPECT_LT(NoticeOverlay::CurrentOpacity(), 0.6f);

    // Twelve frames carry the clock past the end of the first notice and into the second.
    Frames(FramesOf(0.2f));
    EXPECT_EQ(NoticeOverlay::Current(), "second");
    EXPECT_EQ(NoticeOverlay::WaitingCount(), 0u);
    Frames(FramesOf(NoticeOverlay::kSeconds) + 1);
    EXPECT_FALSE(NoticeOverlay::Current());
    EXPECT_EQ(NoticeOverlay::CurrentOpacity(), 0.0f);
}

TEST_F(NoticeOverlayTest, EchoesEachAsItIsQueuedAndDropsTheOldestOfAFlood) {
    std::vector<std::string> echoed;
    NoticeOverlay::SetEcho([&echoed](const std::string& text) { echoed.push_back(text); });
    // The same text twice is shown twice: two rewards are two notices.
    NoticeOverlay::Show("You received 5 diamonds. Enjoy!");
    NoticeOverlay::Show("You received 5 diamonds. Enjoy!");
    EXPECT_EQ(echoed.size(), 2u);

    for (int index = 0; index < 20; ++index) NoticeOverlay::Show("notice " + std::to_string(index));
    // No frame runs between the calls, so nothing leaves the queue by being shown: 22 were queued
    // and echoed, and only the newest kMaxWaiting remain.
    EXPECT_EQ(NoticeOverlay::WaitingCount(), NoticeOverlay::kMaxWaiting);
    EXPECT_EQ(echoed.size(), 22u);
    Frames(1);
    EXPECT_EQ(NoticeOverlay::Current(), "notice " + std::to_string(20 - NoticeOverlay::kMaxWaiting));
}

TEST_F(NoticeOverlayTest, IsDrawnAboveEverythingWhileItShows) {
    const auto lastTexts = [] {
        std::vector<std::string> texts;
        for (const DrawItem& item : CollectDrawList().items) {
            if (const auto* text = std::get_if<TextItem>(&item)) texts.push_back(text->text);
        }
        return texts;
    };
    // The scene draws nothing of its own, so the two items found later both come from the notice.
    EXPECT_TRUE(CollectDrawList().items.empty());
    NoticeOverlay::Show("Progress cannot be saved: disk full");
    Frames(FramesOf(1.0f));
    const DrawList list = CollectDrawList();
    ASSERT_EQ(list.items.size(), 2u);
    const auto* band = std::get_if<ShapeItem>(&list.items[0]);
    const auto* text = std::get_if<TextItem>(&list.items[1]);
    ASSERT_NE(band, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Progress cannot be saved: disk full");
    // The band holds the text and stays inside the frame.
    EXPECT_GE(band->size.x, text->box.width);
    EXPECT_GT(band->center.x - band->size.x / 2.0f, 0.0f);
    EXPECT_LT(band->center.x + band->size.x / 2.0f, 720.0f);
    EXPECT_EQ(lastTexts(), std::vector<std::string>{"Progress cannot be saved: disk full"});
    Frames(FramesOf(NoticeOverlay::kSeconds) + 1);
    EXPECT_TRUE(lastTexts().empty());
}

}  // namespace
}  // namespace engine

// The recycling scroll list and what it stands on: masks, drags that take a
// press over from a button, the wheel, the late update.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "engine/frame_loop.h"
#include "engine/gfx/draw_list.h"
#include "engine/gfx/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

constexpr float kRowHeight = 100.0f;
constexpr float kViewHeight = 400.0f;  // the view spans canvas y 400 .. 800
constexpr int kRows = 50;

// A row that shows its index and counts its refills.
class IndexRow : public RecyclingRow {
public:
    explicit IndexRow(int& fills) : fills_(fills) {}
    void FillRow(int index) override {
        shown = index;
        ++fills_;
        if (Text* label = gameObject().GetComponentInChildren<Text>()) label->text = std::to_string(index);
    }
    int shown = -1;

private:
    int& fills_;
};

class RecyclingListTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameLoop::ResetAll();
        Screen::Reset();
        GameObject& canvas = GameObject::Create("Canvas");
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<RectTransform>().Stretch();
        GameObject& viewport = GameObject::Create("Viewport", &canvas);
        viewport.AddComponent<RectTransform>().Stretch(0.0f, 400.0f, 0.0f, 1280.0f - 800.0f);
        viewport.AddComponent<Image>().color = {0.0f, 0.0f, 0.0f, 0.0f};
        viewport.AddComponent<RectMask>();
        GameObject& content = GameObject::Create("Content", &viewport);
        content.AddComponent<RectTransform>();
        list = &viewport.AddComponent<RecyclingList>();
        list->content = &content;
        list->rowCount = kRows;
        list->rowHeight = kRowHeight;
        list->rowTemplate = [this](GameObject& parent) -> GameObject& {
            GameObject& row = GameObject::Create("Row", &parent);
            row.SetActive(false);
            row.AddComponent<RectTransform>();
            row.AddComponent<IndexRow>(fills);
            // A button across the row, as a level list has.
            GameObject& press = GameObject::Create("Button", &row);
            auto& layout = press.AddComponent<RectTransform>();
            layout.Stretch(10.0f, 10.0f, 10.0f, 10.0f);
            press.AddComponent<Image>();
            press.AddComponent<Button>().onClick.Add([this] { ++clicks; });
            GameObject& label = GameObject::Create("Label", &press);
            label.AddComponent<RectTransform>().Stretch();
            label.AddComponent<Text>();
            return row;
        };
        Frames(1);
    }
    void TearDown() override { FrameLoop::ResetAll(); }

    static void Frames(int count) {
        for (int frame = 0; frame < count; ++frame) FrameLoop::RunFrame(1.0f / 60.0f);
    }
    std::vector<int> ShownRows() const {
        std::vector<int> shown;
        for (GameObject* row : list->rowObjects()) {
            if (row->activeInHierarchy()) shown.push_back(row->GetComponent<IndexRow>()->shown);
        }
        std::sort(shown.begin(), shown.end());
        return shown;
    }
    // Drags from `from` up by `pixels` over a few frames, then lets go.
    void Drag(Vec2 from, float pixels, int steps = 4) {
        EventSystem::QueuePointerDown(from);
        Frames(1);
        for (int step = 1; step <= steps; ++step) {
            EventSystem::QueuePointerMove({from.x, from.y + pixels * static_cast<float>(step) / steps});
            Frames(1);
        }
        EventSystem::QueuePointerUp({from.x, from.y + pixels});
        Frames(1);
    }

    RecyclingList* list = nullptr;
    int fills = 0;
    int clicks = 0;
};

TEST_F(RecyclingListTest, KeepsOnlyTheRowsThatFillTheViewAndWrapsThemAcrossTheWholeList) {
    const std::size_t objects = list->rowObjects().size();
    EXPECT_EQ(objects, 4u + 1u + 2u) << "four rows fill the view, one more for a part row, two spares";
    EXPECT_EQ(ShownRows(), (std::vector<int>{0, 1, 2, 3, 4, 5})) << "the spare above row 0 stays hidden";

    std::set<int> seen;
    for (int step = 0; step < 2 * kRows; ++step) {
        list->ScrollBy(kRowHeight * 0.5f);
        for (int shown : ShownRows()) seen.insert(shown);
        for (int shown : ShownRows()) EXPECT_TRUE(shown >= 0 && shown < kRows);
        Frames(1);
    }
    EXPECT_EQ(list->rowObjects().size(), objects) << "scrolling never makes new rows";
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kRows)) << "every row was shown on the way";
    EXPECT_FLOAT_EQ(list->scrollPosition(), list->maxScrollPosition());
    EXPECT_EQ(ShownRows().back(), kRows - 1);

    // Only a row that wraps is filled again: a small move inside one row refills nothing.
    list->SetScrollPosition(1000.0f);
    const int before = fills;
    list->SetScrollPosition(1040.0f);
    EXPECT_EQ(fills, before);
}

TEST_F(RecyclingListTest, ADragScrollsAndSwallowsTheClickOfTheButtonItStartedOn) {
    // On the second row's button; the content follows the finger, so it lets go over that same button.
    const Vec2 onRow{360.0f, 650.0f};
    Drag(onRow, 100.0f);
    EXPECT_EQ(clicks, 0) << "a drag is not a tap";
    EXPECT_GE(list->scrollPosition(), 100.0f);
    EXPECT_GT(list->velocity(), 0.0f) << "the finger was still moving when it let go";

    // The fling runs on after the release and comes to rest.
    const float released = list->scrollPosition();
    Frames(10);
    EXPECT_GT(list->scrollPosition(), released + 5.0f);
    Frames(240);
    EXPECT_FLOAT_EQ(list->velocity(), 0.0f);
    const float rested = list->scrollPosition();
    Frames(30);
    EXPECT_FLOAT_EQ(list->scrollPosition(), rested);

    // A tap that hardly moves is still a click.
    EventSystem::QueuePointerDown(onRow);
    EventSystem::QueuePointerMove({onRow.x, onRow.y + 4.0f});
    EventSystem::QueuePointerUp({onRow.x, onRow.y + 4.0f});
    Frames(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(RecyclingListTest, PulledPastAnEndItSpringsBack) {
    Drag({360.0f, 600.0f}, -300.0f);
    EXPECT_LT(list->scrollPosition(), 0.0f);
    EXPECT_GT(list->scrollPosition(), -300.0f) << "the pull past the top gives less than the finger moved";
    Frames(90);
    EXPECT_NEAR(list->scrollPosition(), 0.0f, 0.5f);

    // So does a position that code sets past an end.
    list->SetScrollPosition(-kRowHeight);
    Frames(90);
    EXPECT_NEAR(list->scrollPosition(), 0.0f, 0.5f);

    // A tween that moves the content is followed, row by row, and never pulled back.
    const float start = list->scrollPosition();
    auto* content = list->content->GetComponent<RectTransform>();
    Tweens::Float(list->content, start, start - 10000.0f, 0.1f, [content](float y) { content->anchoredPosition.y = y; });
    Frames(10);
    EXPECT_FLOAT_EQ(list->scrollPosition(), start - 10000.0f);
    EXPECT_TRUE(ShownRows().empty()) << "no row of the list lies up there";
    Frames(30);
    EXPECT_FLOAT_EQ(list->scrollPosition(), start - 10000.0f);
}

TEST_F(RecyclingListTest, TheWheelScrollsTheListUnderThePointer) {
    EventSystem::QueueWheel({360.0f, 600.0f}, -2.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 2.0f * list->wheelStep);
    EventSystem::QueueWheel({360.0f, 600.0f}, 10.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 0.0f) << "the wheel stops at the ends";
    EventSystem::QueueWheel({360.0f, 100.0f}, -1.0f);  // below the view
    Frames(1);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 0.0f);
}

TEST_F(RecyclingListTest, TheMaskHidesAndShieldsWhatLiesOutsideTheView) {
    list->SetScrollPosition(50.0f);  // row 0 half above the view's top edge at 800
    Frames(1);
    // Row 0's button reaches above the view: a press there is not its.
    EventSystem::QueuePointerDown({360.0f, 830.0f});
    EventSystem::QueuePointerUp({360.0f, 830.0f});
    Frames(1);
    EXPECT_EQ(clicks, 0);
    EventSystem::QueuePointerDown({360.0f, 790.0f});
    EventSystem::QueuePointerUp({360.0f, 790.0f});
    Frames(1);
    EXPECT_EQ(clicks, 1);

    // Drawn items inside the list are clipped to the view; rows wholly outside are not drawn at all.
    bool sawRowZero = false;
    for (const DrawItem& item : CollectDrawList().items) {
        if (const auto* text = std::get_if<TextItem>(&item)) {
            ASSERT_TRUE(text->clipped);
            EXPECT_FLOAT_EQ(text->clip.y, 1280.0f - 800.0f);
            EXPECT_FLOAT_EQ(text->clip.height, kViewHeight);
            EXPECT_NE(text->text, "6") << "row 6 lies below the view";
            sawRowZero = sawRowZero || text->text == "0";
        }
    }
    EXPECT_TRUE(sawRowZero);
}

TEST_F(RecyclingListTest, ATallerViewGetsMoreRows) {
    const std::size_t before = list->rowObjects().size();
    list->gameObject().GetComponent<RectTransform>()->Stretch(0.0f, 0.0f, 0.0f, 0.0f);
    Frames(1);
    EXPECT_EQ(list->rowObjects().size(), 13u + 1u + 2u);
    EXPECT_GT(list->rowObjects().size(), before);
    EXPECT_EQ(ShownRows(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

}  // namespace
}  // namespace engine

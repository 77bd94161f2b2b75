// How the screens are laid out where a player would notice a fault: icons
// beside their labels, never under them; stars that read on every button
// colour; the level list's path drawn under its buttons.
#include "tests/flow/flow_fixture.h"

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/scene.h"
#include "engine/gfx/draw_list.h"
#include "engine/gfx/glyph_cache.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "flow/select_level.h"

namespace {

using testing_support::FlowTest;
using LayoutTest = FlowTest;

// Relative luminance, as contrast ratios use it.
float Luminance(engine::Color color) {
    const auto linear = [](float channel) {
        return channel <= 0.03928f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(color.r) + 0.7152f * linear(color.g) + 0.0722f * linear(color.b);
}

float Contrast(engine::Color a, engine::Color b) {
    const float light = std::max(Luminance(a), Luminance(b));
    const float dark = std::min(Luminance(a), Luminance(b));
    return (light + 0.05f) / (dark + 0.05f);
}

// Every button of the loaded scenes, shown or not, with an icon and a label: the label's ink must start
// right of the icon and end inside the button.
void ExpectIconsBesideTheirLabels(const engine::GlyphCache& glyphs, int& checked) {
    engine::SceneManager::ForEachObject([&](engine::GameObject& object) {
        if (object.GetComponent<engine::Button>() == nullptr) return;
        engine::GameObject* icon = object.FindChild("Icon");
        engine::GameObject* label = object.FindChild("Label");
        if (icon == nullptr || label == nullptr || !icon->activeSelf() || !label->activeSelf()) return;
        const engine::Text& text = *label->GetComponent<engine::Text>();
        SCOPED_TRACE(object.name() + " \"" + text.text + "\"");
        const engine::Rect button = object.GetComponent<engine::RectTransform>()->LayoutRect();
        const engine::Rect iconRect = icon->GetComponent<engine::RectTransform>()->LayoutRect();
        const engine::Rect box = label->GetComponent<engine::RectTransform>()->LayoutRect();
        engine::TextItem item;
        item.text = text.text;
        item.box = {box.x, 0.0f, box.width, box.height};
        item.lineHeight = text.fontSize;
        item.bold = text.bold;
        item.maxWidth = text.wrap ? 0.0f : box.width;  // as the draw list fits a line to its box
        const float width = glyphs.LineWidth(text.text, text.bold, glyphs.FittedLineHeight(item));
        ASSERT_EQ(text.align, engine::TextAlign::Center);
        const float inkLeft = box.x + (box.width - width) * 0.5f;
        EXPECT_GT(inkLeft, iconRect.x + iconRect.width) << "the label runs under its icon";
        EXPECT_LT(inkLeft + width, button.x + button.width) << "the label runs past the button";
        ++checked;
    });
}

TEST_F(LayoutTest, IconsNeverOverlapTheirLabels) {
    const engine::GlyphCache glyphs;
    ASSERT_TRUE(glyphs.available());
    int checked = 0;
    Run("start 2\n");
    ExpectIconsBesideTheirLabels(glyphs, checked);
    Run("click level:1\nframes 3\n");
    ASSERT_EQ(engine::SceneManager::ActiveScene().buildIndex(), 1);
    ExpectIconsBesideTheirLabels(glyphs, checked);
    EXPECT_GE(checked, 8) << "Play, Next, Replay, Watch video, Pay, Restart, Recall and the shop's buttons at least";
}

// The shapes drawn now, with their place in the drawing order.
struct Drawn {
    std::size_t order;
    engine::ShapeItem shape;
};

std::vector<Drawn> Shapes() {
    std::vector<Drawn> shapes;
    const engine::DrawList list = engine::CollectDrawList();
    for (std::size_t index = 0; index < list.items.size(); ++index) {
        if (const auto* shape = std::get_if<engine::ShapeItem>(&list.items[index])) shapes.push_back({index, *shape});
    }
    return shapes;
}

bool Overlap(const engine::ShapeItem& a, const engine::ShapeItem& b) {
    return std::abs(a.center.x - b.center.x) * 2.0f < a.size.x + b.size.x &&
           std::abs(a.center.y - b.center.y) * 2.0f < a.size.y + b.size.y;
}

// Earned and unearned stars on every row colour of the list: each sits on a dark rim drawn before it that
// stands out from the button's face, so gold on yellow and orange still reads.
TEST_F(LayoutTest, StarsOnEveryButtonColourSitOnADarkRim) {
    WriteLevels(40);
    std::string script = "prefs set b 40\n";
    for (int level = 1; level <= 40; level += 2) script += "prefs set " + std::to_string(level) + " 2\n";
    Run(script + "start 2\nwait 1\n");
    int checked = 0;
    for (int scroll = 0; scroll < 8; ++scroll) {
        const std::vector<Drawn> shapes = Shapes();
        for (const Drawn& star : shapes) {
            if (star.shape.shape != engine::Shape::Star && star.shape.shape != engine::Shape::StarOutline) continue;
            if (star.shape.size.x > 40.0f || star.shape.color.r < 0.9f) continue;  // the list's small gold stars
            // The button face under it: the largest rounded square holding it.
            const Drawn* face = nullptr;
            const Drawn* rim = nullptr;
            for (const Drawn& other : shapes) {
                if (other.order >= star.order || !Overlap(other.shape, star.shape)) continue;
                if (other.shape.shape == engine::Shape::RoundedSquare && other.shape.size.x > 100.0f) face = &other;
                if (other.shape.shape == engine::Shape::Star && other.shape.size.x > star.shape.size.x &&
                    std::abs(other.shape.center.x - star.shape.center.x) < 2.0f) {
                    rim = &other;
                }
            }
            if (face == nullptr) continue;  // a star scrolled under the header's shade
            ASSERT_NE(rim, nullptr) << "a star at " << star.shape.center.x << "," << star.shape.center.y;
            EXPECT_GT(rim->order, face->order) << "the rim is drawn over the face, under the star";
            EXPECT_GT(Contrast(rim->shape.color, face->shape.color), 2.5f);
            EXPECT_GT(Contrast(rim->shape.color, star.shape.color), 4.5f);
            ++checked;
        }
        Run("scroll 1\nframes 2\n");
    }
    EXPECT_GT(checked, 100);
}

// The path between the buttons is drawn before every button it touches, wherever the rows have
// been recycled to, all the way down the list.
TEST_F(LayoutTest, TheListsPathIsDrawnUnderItsButtons) {
    std::string balls;
    for (int level = 0; level < 150; ++level) balls += "3\n";
    levels.Write("ball_starting", balls);
    Run("prefs set b 150\nstart 2\nscroll -40\nwait 1\n");
    int bends = 0;
    for (int scroll = 0; scroll < 30; ++scroll) {
        const std::vector<Drawn> shapes = Shapes();
        for (const Drawn& path : shapes) {
            // The path's bars and bends: thin squares.
            const float thickness = std::min(path.shape.size.x, path.shape.size.y);
            if (path.shape.shape != engine::Shape::Square || thickness < 5.0f || thickness > 12.0f) continue;
            if (path.shape.size.y > path.shape.size.x) ++bends;
            for (const Drawn& face : shapes) {
                if (face.shape.shape != engine::Shape::RoundedSquare || face.shape.size.x < 100.0f) continue;
                if (!Overlap(path.shape, face.shape)) continue;
                EXPECT_LT(path.order, face.order) << "a path piece at " << path.shape.center.x << ","
                                                  << path.shape.center.y << " over a button at " << face.shape.center.x
                                                  << "," << face.shape.center.y << ", scrolled " << scroll;
            }
        }
        Run("scroll 1\nframes 2\n");
    }
    EXPECT_GT(bends, 30);
}

}  // namespace

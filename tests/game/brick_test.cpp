// Bricks: numbers, colours, breaking, blasts and the cell data they keep.
#include "game_fixture.h"

#include <set>

#include "engine/gfx/camera.h"
#include "engine/gfx/draw_list.h"
#include "engine/gfx/glyph_cache.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/gfx/text_mesh.h"
#include "game/effect_touch.h"
#include "game/item.h"

namespace {

using brickvolley::GameControll;
using brickvolley::Item;
using testing_support::GameTest;
using testing_support::Rows;

// Finds the piece of a cell by walking all objects, and returns null when none is active. Broken
// bricks are switched off rather than removed, so the active check is what lets the tests read
// null as "this brick is gone".
Item* BrickAt(int stt) {
    Item* found = nullptr;
    engine::SceneManager::ForEachObject([&](engine::GameObject& object) {
        auto* item = object.GetComponent<Item>();
        if (found == nullptr && item != nullptr && object.activeInHierarchy() && item->stt == stt) found = item;
    });
    return found;
}

// Alpha is left out on purpose of the comparison: only the hue has to match.
bool SameColor(engine::Color a, engine::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST_F(GameTest, APlainBrickTakesItsColourFromItsNumber) {
    // The level text lists cells from the highest index down, so the last entry of the last row is
    // cell 0.
    levels.Level(1, {"0,0,0,0,0,0,0,0,1"}, {"0,0,0,0,0,0,0,0,9"});
    Run("start 1\n");
    Item* brick = BrickAt(0);
    ASSERT_NE(brick, nullptr);
    struct Step {
        // A pointer to member lets the table name a colour field and read it from the brick under
        // test, so no colour values are repeated here.
        int value;
        engine::Color Item::*color;
    };
    // 9 mod 8 = 1 is blue; every hit moves it on.
    const std::vector<Step> steps{{9, &Item::blue}, {8, &Item::red}, {7, &Item::yellow}, {6, &Item::lightYellow},
                                  {5, &Item::pink}, {4, &Item::orange}, {3, &Item::purple}, {2, &Item::green}};
    // Each step checks first and hits afterwards. The eight hits take the brick from 9 to 1, so it
    // is still standing when the loop ends.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.value);
        EXPECT_EQ(brick->value, step.value);
        EXPECT_EQ(brick->text->text, std::to_string(step.value));
        EXPECT_TRUE(SameColor(brick->sprite->color, brick->*step.color));
        // The cell data must follow every hit, not just the break.
        EXPECT_EQ((*GameControll::valuesDim)[0], step.value);
        brick->TakeDamage();
    }
}

TEST_F(GameTest, ABrickOfNumberOneBreaksAtTheFirstHit) {
    levels.Level(1, {"0,0,0,0,0,0,0,0,1"}, {"0,0,0,0,0,0,0,0,1"});
    Run("start 1\n");
    Item* brick = BrickAt(0);
    // Taken before the hit, because the hit switches the brick off and the effect has to appear at
    // the place it had.
    const engine::Vec3 where = brick->transform().position();
    brick->TakeDamage();
    EXPECT_FALSE(brick->gameObject().activeSelf());
    EXPECT_EQ((*GameControll::keysDim)[0], 0);
    // The brick earns the base of 10, and breaking it raises the base to 20 for the next one.
    EXPECT_EQ(Game().score, 10) << "scored once";
    EXPECT_EQ(Game().baseScore, 20);
    const auto& broken = Pools().brokenPooler->pooledObjects();
    // One brick broke, so the first active copy in the pool is its effect.
    const auto shown = std::find_if(broken.begin(), broken.end(), [](auto* copy) { return copy->activeSelf(); });
    ASSERT_NE(shown, broken.end());
    EXPECT_TRUE((*shown)->transform().position() == where);
    Run("wait 1.05\n");
    EXPECT_FALSE((*shown)->activeSelf()) << "the breaking effect switches itself off after a second";
}

// Code 2 doubles the number in the level text, 5 becoming 10. The first hit must rewrite code and
// number together: code 1 with 9 describes the brick as it stands, whereas code 2 beside 9 would
// ask for another doubling.
TEST_F(GameTest, ADoubledBrickBecomesAPlainOneAtItsFirstHit) {
    levels.Level(1, {"0,0,0,0,0,0,0,0,2"}, {"0,0,0,0,0,0,0,0,5"});
    Run("start 1\n");
    Item* brick = BrickAt(0);
    EXPECT_EQ(brick->value, 10);
    EXPECT_EQ((*GameControll::keysDim)[0], 2);
    brick->TakeDamage();
    EXPECT_EQ((*GameControll::keysDim)[0], 1);
    EXPECT_EQ((*GameControll::valuesDim)[0], 9);
}

// Cell 4 is the horizontal bomb and cell 8 the vertical one at the end of the same row. The first
// blast must set off the second, which then reaches cells 17 and 26 in its own column; cell 9
// shares neither the row nor that column.
TEST_F(GameTest, AHorizontalBombClearsItsRowOnceEachAndChainsIntoOtherBombs) {
    // Row 0: big bricks either side of a horizontal bomb of 1, with a vertical bomb in the row;
    // above the vertical bomb a column of big bricks; a big brick in another column stays.
    levels.Level(1,
                 {"0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0",
                  "0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0", "1,0,0,0,0,0,0,0,0", "1,0,0,0,0,0,0,0,1",
                  "8,1,1,1,7,1,1,1,1"},
                 {"0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0",
                  "0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0", "900,0,0,0,0,0,0,0,0", "900,0,0,0,0,0,0,0,900",
                  "900,900,900,900,1,900,900,900,900"});
    Run("start 1\n");
    int scored = 0;
    const int before = Game().score;
    Item* bomb = BrickAt(4);
    ASSERT_NE(bomb, nullptr);
    ASSERT_TRUE(bomb->horizontal);
    // Hit directly rather than by a ball, so nothing but the blasts can touch the other bricks.
    bomb->TakeDamage();
    Run("frames 3\n");
    // The row's nine bricks and, one step later, the two above the vertical bomb.
    std::vector<int> codes(GameControll::keysDim->begin(), GameControll::keysDim->begin() + 27);
    for (int cell = 0; cell < 9; ++cell) EXPECT_EQ(codes[static_cast<std::size_t>(cell)], 0) << cell;
    EXPECT_EQ(codes[17], 0);
    EXPECT_EQ(codes[26], 0);
    EXPECT_EQ(codes[9], 1) << "the brick in the other column stands";
    EXPECT_NE(BrickAt(9), nullptr);
    // Nine bricks of the row plus two above the vertical bomb. Each break is worth 10 more than
    // the last, so the total is 10 * 11 * 12 / 2 = 660; a brick scored twice would overshoot it.
    scored = 11;
    // 10 + 20 + ... + 110: one score call per brick destroyed.
    EXPECT_EQ(Game().score - before, 10 * scored * (scored + 1) / 2);
    // An empty cell is therefore recognised by its code being 0; its number may be left over from
    // the brick that stood there.
    EXPECT_EQ((*GameControll::valuesDim)[0], 900) << "a blast leaves the number in place";
}

// The cleared set leaves out the bomb's own cell, which the test adds when it counts the broken
// bricks.
struct BombCase {
    const char* name;
    int code;
    std::set<int> cleared;
};

// GoogleTest finds this by argument lookup and prints the case's name in failures instead of its
// raw bytes, so it has to stay in the namespace of the struct.
void PrintTo(const BombCase& entry, std::ostream* out) { *out << entry.name; }

class Bombs : public GameTest, public ::testing::WithParamInterface<BombCase> {};

// Row 2, column 4 holds a bomb of 1 straight above the launch point; bricks of 900 stand around it.
// Column 0 is the right-most column, so cell 9 * row + column.
constexpr int kBombCell = 22;
// Each kind of bomb spares at least two of these, so a blast that reaches too far fails as surely
// as one that falls short. The cells below the bomb stay empty to keep the ball's path clear.
const std::set<int> kAroundTheBomb{
    18, 26,  // its row, at both walls
    21, 23,  // its row, beside it
    31,      // its column, just above
    67,      // its column, near the top
    30,      // diagonally beside it
    55,      // in neither its row nor its column nor next to it
};

TEST_P(Bombs, ABallBreakingABombClearsWhatItsBlastReaches) {
    const BombCase& entry = GetParam();
    // A single ball, so no later one can fly through the gap and hit the bricks that should be
    // untouched.
    levels.Write("ball_starting", "1\n");
    std::vector<int> codes(81, 0);
    std::vector<int> numbers(81, 0);
    for (int cell : kAroundTheBomb) {
        codes[static_cast<std::size_t>(cell)] = 1;
        numbers[static_cast<std::size_t>(cell)] = 900;
    }
    codes[kBombCell] = entry.code;
    numbers[kBombCell] = 1;
    // The level text lists the cells from the highest index down.
    const auto text = [](const std::vector<int>& cells) {
        std::string joined;
        // Walks backwards to match that order; the empty check keeps a comma from leading the
        // text.
        for (auto cell = cells.rbegin(); cell != cells.rend(); ++cell) joined += (joined.empty() ? "" : ",") + std::to_string(*cell);
        return joined;
    };
    // Codes come first, then the numbers, with a full stop between the two lists.
    levels.Write("mapdata1", text(codes) + "." + text(numbers));
    // Fired straight up, the ball meets the bomb first and bounces straight back down.
    Run("start 1\npress 0 3\nrelease\n");
    ASSERT_TRUE(FramesUntil([] { return (*GameControll::keysDim)[kBombCell] == 0; }, 60 * 3)) << "the bomb never broke";
    // The bomb's cell empties as soon as it breaks; the pause gives the blast time to reach the
    // others before they are checked.
    Run("wait 0.5\n");
    for (int cell : kAroundTheBomb) {
        SCOPED_TRACE(cell);
        const bool cleared = entry.cleared.count(cell) > 0;
        EXPECT_EQ((*GameControll::keysDim)[static_cast<std::size_t>(cell)], cleared ? 0 : 1);
        // The cell data and the object on the field are separate records, so both have to agree.
        EXPECT_EQ(BrickAt(cell) == nullptr, cleared);
        if (!cleared) {
            // A single stray hit would show here as 899.
            EXPECT_EQ((*GameControll::valuesDim)[static_cast<std::size_t>(cell)], 900) << "untouched";
        }
    }
    // The extra one is the bomb. For the horizontal kind that makes 4 + 1 = 5 bricks and a score
    // of 10 * 5 * 6 / 2 = 150.
    const int broken = static_cast<int>(entry.cleared.size()) + 1;
    EXPECT_EQ(Game().score, 10 * broken * (broken + 1) / 2) << "every brick destroyed scores once";
}

// The last argument turns each name into part of a test name, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Kinds, Bombs,
                         ::testing::Values(BombCase{"horizontal", 7, {18, 26, 21, 23}},
                                           BombCase{"vertical", 8, {31, 67}},
                                           BombCase{"cross", 9, {18, 26, 21, 23, 31, 67}},
                                           BombCase{"square", 10, {21, 23, 31, 30}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameTest, TheRemoverTakesAPieceWithoutScoringOrTouchingItsCell) {
    levels.Level(1, {"0,0,0,0,0,0,0,0,1"}, {"0,0,0,0,0,0,0,0,4"});
    Run("start 1\n");
    Item* brick = BrickAt(0);
    engine::GameObject* remover = engine::SceneManager::Find("Remover");
    ASSERT_NE(remover, nullptr);
    // The brick is put on the remover directly, so the test need not play turns until one gets
    // there.
    brick->transform().SetPosition(remover->transform().position());
    Run("frames 2\n");
    EXPECT_FALSE(brick->gameObject().activeSelf());
    // Unlike a break, which sets the code to 0, removal leaves both code and number as they were.
    EXPECT_EQ((*GameControll::keysDim)[0], 1);
    EXPECT_EQ((*GameControll::valuesDim)[0], 4);
    EXPECT_EQ(Game().score, 0);
}

// The brick's number is 2, so it takes two hits from the volley, and the score of 10 shows that
// the first one earns nothing. Column 4 is the middle one, straight above the launch point.
TEST_F(GameTest, ABallBreaksABrickByHittingIt) {
    levels.Level(1, {"0,0,0,0,1,0,0,0,0"}, {"0,0,0,0,2,0,0,0,0"});
    Run("start 1\npress 0 0\nrelease\n");
    ASSERT_TRUE(FramesUntil([] { return (*GameControll::keysDim)[4] == 0; }, 60 * 10));
    EXPECT_EQ(Game().score, 10);
}

// Boss levels use numbers in the thousands and beyond: every number stays inside its brick,
// whatever the brick's family and however many digits it has.
TEST_F(GameTest, NumbersOfAnyLengthStayInsideTheirBrick) {
    // Every code from 1 to 10 appears, with lengths from one digit to ten. The largest int sits on
    // a plain brick; the doubled one gets 1000000000, whose double still fits in an int. All the
    // resulting numbers differ, which the search by text below relies on.
    levels.Level(1, {"1,1,1,3,4,5,6,7,8", "9,10,2,0,0,0,0,0,0"},
                 {"7,1234,2147483647,99999,123456,1000,1999999999,54321,7777777",
                  "1000000,123456789,1000000000,0,0,0,0,0,0"});
    Run("start 1\n");
    const engine::GlyphCache glyphs;
    ASSERT_TRUE(glyphs.available());
    const engine::Camera& camera = *engine::Camera::main();
    // The orthographic size covers half the view's height, hence the doubling.
    const float pixelsPerUnit = engine::Camera::FrameHeight() / (camera.orthographicSize * 2.0f);
    const engine::DrawList list = engine::CollectDrawList();
    int checked = 0;
    engine::SceneManager::ForEachObject([&](engine::GameObject& object) {
        const auto* item = object.GetComponent<Item>();
        if (item == nullptr || !object.activeInHierarchy()) return;
        SCOPED_TRACE(item->value);
        const std::string number = std::to_string(item->value);
        const engine::TextItem* drawn = nullptr;
        // Draw items are matched to their brick only by the number they show.
        for (const engine::DrawItem& entry : list.items) {
            if (const auto* text = std::get_if<engine::TextItem>(&entry); text != nullptr && text->text == number) {
                drawn = text;
            }
        }
        ASSERT_NE(drawn, nullptr);
        std::vector<SDL_Vertex> vertices;
        // The glyph corners themselves are measured, in the same frame pixels as the brick's
        // centre, so any scaling of long numbers is included.
        glyphs.AppendText(*drawn, vertices);
        ASSERT_FALSE(vertices.empty());
        const engine::Vec2 center = engine::WorldToFramePixel(camera, object.transform().position().xy());
        const float half = 0.485f * pixelsPerUnit;  // the brick's drawn square
        for (const SDL_Vertex& vertex : vertices) {
            EXPECT_GE(vertex.position.x, center.x - half);
            EXPECT_LE(vertex.position.x, center.x + half);
            EXPECT_GE(vertex.position.y, center.y - half);
            EXPECT_LE(vertex.position.y, center.y + half);
        }
        ++checked;
    });
    // A failed assertion inside the lambda leaves only the lambda, and pieces without a match are
    // skipped quietly. The count makes sure all twelve were really measured.
    EXPECT_EQ(checked, 12);
}

}  // namespace

namespace {

// The result follows the pool's order, not the order of the hits, so callers tell flashes apart by
// address or position.
std::vector<engine::GameObject*> FlashesShowing() {
    std::vector<engine::GameObject*> showing;
    for (const engine::GameObject* copy : brickvolley::ObjectPoolerManager::Instance()->effectTouchSquarePooler->pooledObjects()) {
        if (copy->activeInHierarchy()) showing.push_back(const_cast<engine::GameObject*>(copy));
    }
    return showing;
}

}  // namespace

TEST_F(GameTest, ABrickShowsOneTouchFlashThatEveryHitStartsOver) {
    // Numbers of 50 keep both bricks standing through all the hits.
    levels.Level(1, {"0,0,0,0,0,0,0,1,1"}, {"0,0,0,0,0,0,0,50,50"});
    Run("start 1\n");
    Item* first = BrickAt(0);
    Item* second = BrickAt(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const auto flashOf = [](const engine::GameObject& flash) {
        return flash.GetComponent<brickvolley::EffectTouch>()->flashSprite->color.a;
    };

    first->TakeDamage();
    Frames(12);  // 0.2 s: the flash has grown and faded some way
    ASSERT_EQ(FlashesShowing().size(), 1u);
    // The reference is to the pooled object, not to the temporary list, so it stays valid for the
    // comparisons below.
    engine::GameObject& flash = *FlashesShowing()[0];
    // Shows that the fade is under way; without this, the full alpha after the second hit would
    // prove nothing about a restart.
    EXPECT_LT(flashOf(flash), 0.9f);
    first->TakeDamage();
    ASSERT_EQ(FlashesShowing().size(), 1u) << "the second hit starts the brick's flash over";
    EXPECT_EQ(FlashesShowing()[0], &flash);
    EXPECT_EQ(flashOf(flash), 1.0f);
    EXPECT_EQ(flash.transform().localScale().x, 1.0f);

    second->TakeDamage();
    EXPECT_EQ(FlashesShowing().size(), 2u) << "another brick has a flash of its own";

    // Once a flash is over its copy may serve another brick: the first brick's next hit takes a new one.
    Frames(60);
    ASSERT_TRUE(FlashesShowing().empty());
    // The second brick is hit first so that it can pick up the copy the first brick used before.
    // If the first brick still held on to that copy, its hit would take over the other's flash and
    // only one would show.
    second->TakeDamage();
    first->TakeDamage();
    const std::vector<engine::GameObject*> showing = FlashesShowing();
    ASSERT_EQ(showing.size(), 2u);
    // Cells 0 and 1 lie side by side in one row, so different x positions mean one flash on each
    // brick.
    EXPECT_NE(showing[0]->transform().position().x, showing[1]->transform().position().x);
}

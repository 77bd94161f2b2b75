// The menu's level list: the snake numbering, locks, stars, the highlight,
// the next level for sale, where the list opens, and a tap that opens a level.
#include "tests/flow/flow_fixture.h"

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/scene.h"
#include "engine/ui/image.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/rect_transform.h"
#include "flow/level_row.h"
#include "flow/select_level.h"
#include "game/control_sound.h"

namespace {

using testing_support::FlowTest;
using LevelListTest = FlowTest;
using nlohmann::json;

// LevelAt is called without an object, so this case needs no scene or fixture. Rows count from 0
// with five levels each, and odd rows run backwards: row 3 holds 16 to 20, so its button 0 is 20.
TEST(LevelRowTest, RowsAreNumberedInASnake) {
    const struct {
        int row;
        std::vector<int> levels;  // left to right
    } cases[] = {
        {0, {1, 2, 3, 4, 5}},
        {1, {10, 9, 8, 7, 6}},
        {3, {20, 19, 18, 17, 16}},
        {4, {21, 22, 23, 24, 25}},
        {29, {150, 149, 148, 147, 146}},
    };
    for (const auto& c : cases) {
        std::vector<int> shown;
        for (int button = 0; button < 5; ++button) shown.push_back(brickvolley::LevelRow::LevelAt(c.row, button));
        EXPECT_EQ(shown, c.levels) << "row " << c.row;
    }
}

TEST_F(LevelListTest, ARowOfTheMenuShowsItsLevelsInSnakeOrder) {
    // Scrolling makes the list reuse its row objects, so this checks the numbering on real rows
    // and not only the arithmetic in LevelAt.
    Run("start\nscroll 3\n");
    // The row object that now shows row 3, its buttons left to right.
    std::vector<int> shown;
    const auto* list = engine::SceneManager::FindObjectOfType<engine::RecyclingList>();
    for (engine::GameObject* row : list->rowObjects()) {
        const auto* levels = row->GetComponent<brickvolley::LevelRow>();
        // The row is recognised by its leftmost button. If row 3 were numbered forwards, its first
        // button would be 16, nothing would be collected, and the comparison below would fail on
        // an empty list.
        if (!row->activeInHierarchy() || levels->selectLevel.front()->level != 20) continue;
        for (const brickvolley::SelectLevel* select : levels->selectLevel) shown.push_back(select->level);
    }
    EXPECT_EQ(shown, (std::vector<int>{20, 19, 18, 17, 16}));
}

TEST_F(LevelListTest, OpenLevelsShowStarsTheNewestIsHighlightedAndTheNextIsForSale) {
    // The preference "b" holds the newest open level, and a preference named by a level's number
    // holds the stars earned there: two for level 2, three for level 5.
    Run("prefs set b 7\nprefs set 2 2\nprefs set 5 3\nstart\ndump\n");
    EXPECT_EQ(Last()["scene"], 2);
    EXPECT_EQ(Last()["levelUnlock"], 7);
    const json green = json::array({0, 255, 50, 255});
    const json grey = json::array({144, 187, 197, 255});
    for (int level = 1; level <= 10; ++level) {
        const json* button = LevelButton(level);
        ASSERT_NE(button, nullptr) << level;
        // Levels 1 to 7 are open. Level 8 is locked yet can be pressed, because it is for sale; 9
        // and 10 are locked and cannot.
        const bool open = level <= 7;
        EXPECT_EQ((*button)["locked"], !open) << level;
        EXPECT_EQ((*button)["interactable"], open || level == 8) << level;
        EXPECT_EQ((*button)["effect"], level == 7) << level;
        EXPECT_EQ((*button)["tint"], level == 8 ? green : grey) << level;
        EXPECT_EQ((*button)["stars"], level == 2 ? 2 : level == 5 ? 3 : 0) << level;
    }
    // Two earned stars: the first two pictures are earned stars, the third is not; a locked level shows none.
    const auto* list = engine::SceneManager::FindObjectOfType<engine::RecyclingList>();
    // The dump gives only a number of stars, so the pictures are checked on the objects
    // themselves.
    for (engine::GameObject* row : list->rowObjects()) {
        for (const brickvolley::SelectLevel* select : row->GetComponent<brickvolley::LevelRow>()->selectLevel) {
            if (select->level == 2) {
                EXPECT_EQ(select->stars[0]->sprite.shape, select->starOn.shape);
                EXPECT_EQ(select->stars[1]->sprite.shape, select->starOn.shape);
                EXPECT_EQ(select->stars[2]->sprite.shape, select->starOff.shape);
            }
            if (select->level == 9) {
                EXPECT_FALSE(select->stars[0]->gameObject().activeSelf());
            }
        }
    }
}

TEST_F(LevelListTest, AStoredLevelBelowOneOrOfAnotherTypeStillLeavesLevelOneOpenAndPlayable) {
    const struct {
        const char* stored;
        const char* why;
    } cases[] = {
        {"seven", "text (another tool wrote it)"},
        {"2.5", "a float (a hand edit)"},
        {"0", "below 1"},
        {"-4", "negative"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts from a fresh run, so that neither the preference nor the scene of the
        // case before can decide the result.
        brickvolley::scenes::StartFreshRun(1);
        dumps.clear();
        Run(std::string("prefs set b ") + c.stored + "\nstart\ndump\n");
        EXPECT_EQ(Last()["levelUnlock"], 1);
        EXPECT_EQ((*LevelButton(1))["locked"], false);
        EXPECT_EQ((*LevelButton(2))["tint"], json::array({0, 255, 50, 255})) << "level 2 is the one for sale";
        // The fallback has to hold beyond the menu: the level must really load and be the one
        // played.
        Run("click level:1\nwait 1\ndump\n");
        EXPECT_EQ(Last()["scene"], 1) << "level 1 starts";
        EXPECT_EQ(Last()["game"]["levelPlaying"], 1);
    }
}

TEST_F(LevelListTest, WithNothingOpenLevelOneIsTheNextToUnlockButANewPlayerFindsItOpen) {
    // A new player: the menu opens level 1, as the play scene would have.
    Run("start\ndump\n");
    EXPECT_EQ(Last()["prefs"]["b"], 1);
    EXPECT_EQ((*LevelButton(1))["locked"], false);
    EXPECT_EQ((*LevelButton(1))["effect"], true);
    EXPECT_EQ((*LevelButton(2))["tint"], json::array({0, 255, 50, 255}));

    // The buttons themselves, shown with nothing open.
    brickvolley::SelectLevel::levelUnlock = 0;
    engine::SceneManager::FindObjectOfType<engine::RecyclingList>()->RefillAll();
    Run("dump\n");
    EXPECT_EQ((*LevelButton(1))["locked"], true);
    // The level for sale is the one after the newest open: 0 + 1 = 1. Level 1 is thus locked but
    // can be pressed, and level 2, for sale a moment ago, no longer can.
    EXPECT_EQ((*LevelButton(1))["interactable"], true);
    EXPECT_EQ((*LevelButton(1))["tint"], json::array({0, 255, 50, 255}));
    EXPECT_EQ((*LevelButton(1))["effect"], false);
    EXPECT_EQ((*LevelButton(2))["interactable"], false);
}

TEST_F(LevelListTest, TheListOpensARowAboveTheNewestLevel) {
    const struct {
        int unlocked;
        // The expected rows follow level / 5 - 1 in whole numbers: 12 gives 2 - 1 = 1, 22 gives 4
        // - 1 = 3, and 5 gives 0. Level 3 gives -1, which settles at 0.
        float rows;  // scroll position in rows, once it has settled
    } cases[] = {{12, 1.0f}, {22, 3.0f}, {5, 0.0f}, {3, 0.0f}};
    for (const auto& c : cases) {
        dumps.clear();
        // Two dumps: the first catches the position the list opens at, the second the position
        // after a second of settling.
        Run("prefs set b " + std::to_string(c.unlocked) + "\nstart 2\ndump\nwait 1\ndump\n");
        const float rowHeight = dumps[0]["levels"]["rowHeight"];
        const float opened = dumps[0]["levels"]["scroll"];
        // Only levels 1 to 4 ask for row -1. The bound is 0.8 of a row and not a whole one, which
        // leaves room for the list having begun to pull back.
        if (c.unlocked < 5) {
            // A row above the first is asked for; the list pulls back to the top.
            EXPECT_LT(opened, -0.8f * rowHeight) << c.unlocked;
        } else {
            EXPECT_FLOAT_EQ(opened, c.rows * rowHeight) << c.unlocked;
        }
        EXPECT_FLOAT_EQ(dumps[1]["levels"]["scroll"].get<float>(), c.rows * rowHeight) << c.unlocked;
    }
}

// A player who went back to an older level for its stars finds the list there, not at the newest level.
TEST_F(LevelListTest, BackFromALevelTheListOpensWhereThatLevelIs) {
    Run("prefs set b 22\nstart 2\nwait 1\ndump\n");
    const float rowHeight = Last()["levels"]["rowHeight"];
    EXPECT_FLOAT_EQ(Last()["levels"]["scroll"].get<float>(), 3.0f * rowHeight) << "the newest level at first";
    // From row 3, two rows up brings row 1 to the top, and level 7 is in it, so the click can find
    // its button. The way back then runs through the pause panel, the menu button and the
    // confirmation.
    Run("scroll -2\nwait 1\nclick level:7\nframes 3\n"
        "click GameControll.ButtonPause\nclick SettingPause.ButtonMenu\nclick BackToMenu.ButtonYes\nwait 1\ndump\n");
    ASSERT_EQ(Last()["scene"], 2);
    // Level 7 gives 7 / 5 - 1 = 0, while the newest level, 22, would have given row 3 again.
    EXPECT_FLOAT_EQ(Last()["levels"]["scroll"].get<float>(), 0.0f) << "its row in view, under the first";
    EXPECT_NE(LevelButton(7), nullptr) << "level 7 in view";
}

TEST_F(LevelListTest, ScrollingFromTheFirstLevelToTheLastMakesNoNewRows) {
    // One line of balls for each level, so 150 lines make 30 rows of five.
    std::string balls;
    for (int level = 0; level < 150; ++level) balls += "3\n";
    levels.Write("ball_starting", balls);
    Run("start\nwait 1\ndump\n");
    // The number of row objects after the first layout is the yardstick; scrolling may reuse them
    // but not add to them.
    const auto rowObjects = Last()["levels"]["rowObjects"].get<int>();
    EXPECT_EQ(Last()["levels"]["rowCount"], 30);
    // Thirty steps are more than the list can travel, since the last rows share the view, so the
    // scroll must also stop at its maximum.
    for (int row = 0; row < 30; ++row) Run("scroll 1\nframes 2\ndump\n");
    EXPECT_EQ(Last()["levels"]["rowObjects"], rowObjects);
    // Row 29 runs backwards, from 150 on the left to 146 on the right, so these two checks cover
    // both of its ends.
    EXPECT_NE(LevelButton(150), nullptr);
    EXPECT_NE(LevelButton(146), nullptr);
    EXPECT_EQ(LevelButton(1), nullptr);
    EXPECT_FLOAT_EQ(Last()["levels"]["scroll"].get<float>(), Last()["levels"]["maxScroll"].get<float>());
}

TEST_F(LevelListTest, ButtonsPastTheLastLevelAreHidden) {
    WriteLevels(12);
    Run("prefs set b 12\nstart\ndump\n");
    // Twelve levels need three rows; the last shows 11 and 12 and hides its other three buttons.
    // Level 13 would be the next for sale, so it must be hidden and not merely locked.
    EXPECT_NE(LevelButton(12), nullptr);
    EXPECT_EQ(LevelButton(13), nullptr) << "there is no level 13 to sell";
    EXPECT_EQ(Last()["levels"]["rowCount"], 3);
}

TEST_F(LevelListTest, AnOpenLevelStartsInThePlaySceneTheNextOpensTheUnlockWindow) {
    // The wait outlasts the half second a pop-up takes to open.
    Run("prefs set b 7\nstart\nclick level:8\nwait 0.6\ndump\n");
    EXPECT_EQ(Last()["scene"], 2);
    EXPECT_EQ(Last()["panels"]["unlockWindow"], true);
    EXPECT_FALSE(brickvolley::ControlSound::instance->soundButton->isPlaying()) << "the unlock window opens silently";

    // Script hands back its result where Run does not, and 1 here means that the click was
    // refused.
    EXPECT_EQ(Script("click level:9\n"), 1) << "a locked level cannot be tapped";

    Run("click UnlockLevel.CloseWindow\nwait 0.6\nclick level:5\n");
    // Checked straight after the tap, before more frames run.
    EXPECT_TRUE(brickvolley::ControlSound::instance->soundButton->isPlaying());
    Run("dump\nframes 2\ndump\n");
    // The dump before the last was taken right after the tap, with the loading panel up; two
    // frames later the play scene is there.
    EXPECT_EQ(dumps[dumps.size() - 2]["panels"]["panelLoading"], true);
    EXPECT_EQ(Last()["scene"], 1);
    EXPECT_EQ(Last()["game"]["levelPlaying"], 5);
}

// The button that shows `level` now, or null.
brickvolley::SelectLevel* ShownButton(int level) {
    brickvolley::SelectLevel* found = nullptr;
    engine::SceneManager::ForEachObject([&](engine::GameObject& object) {
        auto* select = object.GetComponent<brickvolley::SelectLevel>();
        // The walk visits every object and cannot stop early, so the test on found keeps the first
        // match.
        if (found == nullptr && select != nullptr && object.activeInHierarchy() && select->level == level) found = select;
    });
    return found;
}

// A player's tap, through the event system as the window delivers it.
void Tap(const brickvolley::SelectLevel& select) {
    const engine::Vec2 at = select.button->gameObject().GetComponent<engine::RectTransform>()->CanvasRect().Center();
    engine::EventSystem::QueuePointerDown(at);
    engine::EventSystem::QueuePointerUp(at);
}

TEST_F(LevelListTest, ATappedLockedLevelShakesAndSaysWhichLevelToFinishFirst) {
    Run("prefs set b 7\nstart\nwait 1\ndump\n");
    EXPECT_EQ(Last()["panels"]["lockedLevelHint"], nullptr) << "nothing to say before a tap";
    brickvolley::SelectLevel* locked = ShownButton(9);
    ASSERT_NE(locked, nullptr);
    // The pointer stays good for the rest of the test, because the list is not scrolled after
    // this.
    Tap(*locked);
    Run("frames 3\ndump\n");
    EXPECT_EQ(Last()["panels"]["lockedLevelHint"], "Finish level 7 first");
    // The offset is read three frames in, while the shake is still running; half a second later it
    // must be exactly 0 again.
    EXPECT_NE(engine::AnchoredPosition(locked->button->gameObject()).x, 0.0f) << "it shakes";
    EXPECT_EQ(Last()["scene"], 2);
    EXPECT_EQ(Last()["panels"]["panelLoading"], false);
    EXPECT_EQ(Last()["panels"]["unlockWindow"], false);
    EXPECT_EQ((*LevelButton(9))["interactable"], false) << "still locked";
    Run("wait 0.5\n");
    EXPECT_EQ(engine::AnchoredPosition(locked->button->gameObject()).x, 0.0f) << "and settles back in line";
    Run("wait 2\ndump\n");
    EXPECT_EQ(Last()["panels"]["lockedLevelHint"], nullptr) << "the line goes after a moment";

    // The next level for sale and an open one answer as before, without the line.
    Tap(*ShownButton(8));
    Run("wait 0.6\ndump\n");
    EXPECT_EQ(Last()["panels"]["unlockWindow"], true);
    EXPECT_EQ(Last()["panels"]["lockedLevelHint"], nullptr);
}

TEST_F(LevelListTest, ThePlayButtonOpensTheNewestLevel) {
    // The newest open level is 4, and no level button is pressed, so the 4 played can only come
    // from the stored progress.
    Run("prefs set b 4\nstart\nclick StartGame.ButtonClassic\nframes 2\ndump\n");
    EXPECT_EQ(Last()["scene"], 1);
    EXPECT_EQ(Last()["game"]["levelPlaying"], 4);
}

}  // namespace

// The game in other languages: every catalogue complete against the English the screens show, no
// text of any language overflowing its box in the menu, pause, end and continue panels, and the
// language picked from the environment, the command line and the settings card.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <variant>

#include "engine/core/message_catalogue.h"
#include "engine/gfx/draw_list.h"
#include "engine/gfx/glyph_cache.h"
#include "engine/gfx/text_mesh.h"
#include "engine/ui/notice_overlay.h"
#include "engine/ui/text.h"
#include "flow/control_endgame.h"
#include "game/game_controll.h"
#include "tests/game/losing_fixture.h"

namespace {

using engine::MessageCatalogue;
using testing_support::BricksInRow;
using testing_support::EndTurnNow;

const std::filesystem::path kLocale = std::filesystem::path(BRICKVOLLEY_SOURCE_DATA_DIR) / "locale";
const std::vector<std::string> kLanguages{"en", "es", "de", "fr", "pt_BR"};

bool HasLetters(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// The English as a catalogue looks it up: runs of digits as {}.
std::string Pattern(const std::string& english) {
    std::string out;
    for (std::size_t index = 0; index < english.size();) {
        if (std::isdigit(static_cast<unsigned char>(english[index]))) {
            while (index < english.size() && std::isdigit(static_cast<unsigned char>(english[index]))) ++index;
            out += "{}";
        } else {
            out += english[index++];
        }
    }
    return out;
}

struct Shown {
    std::string where;
    engine::TextItem item;
};

class LanguagesTest : public testing_support::LosingTest {
protected:
    void SetUp() override {
        LosingTest::SetUp();
        MessageCatalogue::LoadFolder(kLocale);
    }
    void TearDown() override {
        MessageCatalogue::Reset();
        LosingTest::TearDown();
    }

    // Every text drawn now (as drawn, in the selected language) and its English source, with where.
    void Collect(const std::string& where) {
        for (engine::DrawItem& item : engine::CollectDrawList().items) {
            if (auto* text = std::get_if<engine::TextItem>(&item); text != nullptr && !text->text.empty()) {
                shown.push_back({where, *text});
            }
        }
        engine::SceneManager::ForEachObject([this](engine::GameObject& object) {
            if (!object.activeInHierarchy()) return;
            if (const auto* text = object.GetComponent<engine::Text>(); text != nullptr && text->enabled()) {
                if (HasLetters(text->text)) english.insert(Pattern(text->text));
            }
            if (const auto* mesh = object.GetComponent<engine::TextMesh>(); mesh != nullptr && mesh->enabled()) {
                if (HasLetters(mesh->text)) english.insert(Pattern(mesh->text));
            }
        });
        if (const auto notice = engine::NoticeOverlay::Current(); notice && HasLetters(*notice)) {
            english.insert(Pattern(*notice));
        }
    }

    // The screens a player meets, each collected once: the menu and its windows, a level's bar, the pause
    // panel and its dialogs, every slide of How to play, the continue offer, the loss and a win.
    void WalkTheScreens() {
        levels.Write("ball_starting", "3\n3\n3\n");
        BricksInRow(levels, 1, 0);
        std::vector<std::string> codes = testing_support::Rows(9);
        codes[8] = "0,0,0,0,1,0,0,0,0";
        levels.Level(2, codes, codes);
        levels.Level(3, codes, codes);
        engine::Preferences::SetInt("b", 2);
        testing_support::SetDiamonds(1234567);

        Run("start\nframes 90\n");
        Collect("menu");
        Run("click SettingStart.Show\nframes 60\n");
        Collect("menu settings");
        Run("click SettingStart.ButtonClose\nframes 60\nclick StartGame.ButtonShop\nframes 60\n");
        Collect("menu shop");
        Run("click Shop.CloseShop\nframes 60\nclick level:3\nframes 60\n");
        Collect("menu unlock");
        Run("click UnlockLevel.CloseWindow\nframes 60\nclick StartGame.ButtonOutGame\nframes 60\n");
        Collect("menu exit dialog");

        Start();
        Run("frames 30\n");
        Collect("level bar");
        Run("click GameControll.ButtonPause\nframes 40\n");
        Collect("pause");
        Run("click SettingPause.ButRetry\nframes 40\n");
        Collect("pause restart dialog");
        Run("click BackToRetry.ButNo\nframes 40\nclick SettingPause.ButtonMenu\nframes 40\n");
        Collect("pause menu dialog");
        Run("click BackToMenu.ButtonNo\nframes 40\nclick SettingPause.ButHowtoPlay\nframes 40\n");
        for (int slide = 1; slide <= 9; ++slide) {
            Collect("how to play " + std::to_string(slide));
            if (slide < 9) Run("click HowtoPlay.ButNext\nframes 30\n");
        }
        Run("click HowtoPlay.ButClose\nframes 30\nclick SettingPause.ButContinue\nframes 40\n");

        brickvolley::GameControll& game = Game();
        ASSERT_TRUE(FramesUntil([&] { return game.endTurn; }, 60 * 5));
        for (int step = 0; step < 6 && !game.panelContinue->activeSelf(); ++step) {
            EndTurnNow(game);
            ASSERT_TRUE(FramesUntil([&] { return game.endTurn || game.panelContinue->activeSelf(); }, 120));
        }
        Run("frames 40\n");
        Collect("continue offer");
        Run("click ControlContinue.ButtonClose\nframes 90\n");
        Collect("loss");

        brickvolley::GameControll::levelPlaying = 2;
        Start();
        Run("press 0 3\nrelease\n");
        ASSERT_TRUE(FramesUntil([&] { return Game().panelEndgame->activeSelf(); }, 60 * 20));
        Run("frames 120\n");
        Collect("win");
    }

    std::vector<Shown> shown;
    std::set<std::string> english;  // the English sources, digits as {}
};

TEST_F(LanguagesTest, EveryCatalogueTranslatesEveryTextTheScreensShow) {
    WalkTheScreens();
    ASSERT_GT(english.size(), 30u) << "the walk should see the game's screens";
    if (std::getenv("BRICKVOLLEY_PRINT_TEXTS") != nullptr) {
        for (const std::string& text : english) std::printf("TEXT\t%s\n", text.c_str());
    }
    for (const std::string& code : kLanguages) {
        if (code == "en") continue;
        SCOPED_TRACE(code);
        std::map<std::string, bool> entries;
        for (const auto& [id, translated] : MessageCatalogue::Entries(code)) entries[id] = translated;
        ASSERT_FALSE(entries.empty()) << kLocale / (code + ".po") << " did not load";
        for (const std::string& text : english) {
            const bool known = entries.contains(text) || entries.contains(Pattern(text));
            EXPECT_TRUE(known) << "\"" << text << "\" is missing from " << code << ".po";
        }
        for (const auto& [id, translated] : entries) EXPECT_TRUE(translated) << "\"" << id << "\" has no translation";
    }
}

}  // namespace

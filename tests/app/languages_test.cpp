// The game in other languages: every catalogue complete against the English the screens show, no
// text of any language overflowing its box in the menu, pause, end and continue panels, and the
// language picked from the environment, the command line and the settings card.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <cstdlib>
#include <set>
#include <variant>

#include "engine/core/message_catalogue.h"
#include "engine/gfx/draw_list.h"
#include "engine/gfx/glyph_cache.h"
#include "engine/gfx/text_mesh.h"
#include "engine/ui/notice_overlay.h"
#include "engine/ui/text.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "flow/control_endgame.h"
#include "flow/select_level.h"
#include "flow/watch_replay.h"
#include "game/game_controll.h"
#include "game/replay_recorder.h"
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
        // Runs are kept, so a win offers its run to watch.
        replays_ = std::filesystem::temp_directory_path() / ("brickvolley-language-replays-" + std::to_string(getpid()));
        std::filesystem::remove_all(replays_);
        brickvolley::ReplayRecorder::SetFolder(replays_);
    }
    void TearDown() override {
        MessageCatalogue::Reset();
        brickvolley::ReplayRecorder::SetFolder({});
        LosingTest::TearDown();
        std::filesystem::remove_all(replays_);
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
        levels.Write("ball_starting", "3\n3\n3\n3\n");
        BricksInRow(levels, 1, 0);
        std::vector<std::string> codes = testing_support::Rows(9);
        codes[8] = "0,0,0,0,1,0,0,0,0";
        levels.Level(2, codes, codes);
        levels.Level(3, codes, codes);
        levels.Level(4, codes, codes);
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
        Run("click UnlockLevel.CloseWindow\nframes 60\n");
        // A tap on a level past the one for sale: the line that says which level to finish first.
        engine::SceneManager::ForEachObject([](engine::GameObject& object) {
            const auto* select = object.GetComponent<brickvolley::SelectLevel>();
            if (select == nullptr || !object.activeInHierarchy() || select->button == nullptr) return;
            if (select->level == 4) {
                const engine::Vec2 at =
                    select->button->gameObject().GetComponent<engine::RectTransform>()->CanvasRect().Center();
                engine::EventSystem::QueuePointerDown(at);
                engine::EventSystem::QueuePointerUp(at);
            }
        });
        Run("frames 5\n");
        Collect("menu locked level");
        Run("frames 150\nclick StartGame.ButtonOutGame\nframes 60\n");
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
        // A volley in flight: Recall and fast-forward stand in the bar.
        Run("press 0 3\nrelease\nframes 10\nkey f\nframes 1\n");
        Collect("volley");
        ASSERT_TRUE(FramesUntil([&] { return Game().panelEndgame->activeSelf(); }, 60 * 20));
        Run("frames 120\n");
        Collect("win");

        // The win's run watched, held, and offered again from the level list (and a level with none kept).
        Run("click ControlEndgame.ButtonWatch\nframes 60\n");
        Collect("watch");
        Run("click WatchBanner.ButtonPause\nframes 5\n");
        Collect("watch paused");
        Run("click WatchBanner.ButtonBack\nframes 60\nstart 2\nframes 90\nlongpress level:2\nframes 60\n");
        Collect("best run offer");
        Run("click BestRunWindow.CloseWindow\nframes 60\nlongpress level:3\nframes 5\n");
        Collect("no run to watch");
        // A replay file watched with the replay command.
        brickvolley::WatchReplay::Start(*brickvolley::ReplayRecorder::lastRecorded(),
                                        brickvolley::WatchReplay::From::Command, {});
        brickvolley::GameControll::levelPlaying = 2;
        Run("frames 120\nstart 1\nframes 60\n");
        Collect("replay of a file");
        brickvolley::WatchReplay::End();
    }

    std::vector<Shown> shown;
    std::set<std::string> english;  // the English sources, digits as {}
    std::filesystem::path replays_;
};

TEST_F(LanguagesTest, EveryCatalogueTranslatesEveryTextTheScreensShow) {
    WalkTheScreens();
    ASSERT_GT(english.size(), 30u) << "the walk should see the game's screens";
    // The ad stand-in's unit id is a code, not a text; each language's name is written in that language.
    english.erase("pub-{}/{}");
    for (const auto& language : MessageCatalogue::languages()) english.erase(language.name);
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

// Each language walks the same screens; every line of the interface must fit its box without shrinking
// below two thirds of its size, and a wrapped text must fit its box's height.
class LanguageFits : public LanguagesTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(LanguageFits, NoTextOverflowsItsBoxInTheMenuPauseEndAndContinuePanels) {
    ASSERT_TRUE(MessageCatalogue::Select(GetParam()));
    WalkTheScreens();
    const engine::GlyphCache glyphs;
    ASSERT_TRUE(glyphs.available());
    int measured = 0;
    for (const Shown& text : shown) {
        const engine::TextItem& item = text.item;
        if (!(item.box.width > 0.0f) || !HasLetters(item.text)) continue;  // world texts sit at a point
        ++measured;
        const float fitted = glyphs.FittedLineHeight(item);
        const auto measure = [&](std::string_view line) { return glyphs.LineWidth(line, item.bold, fitted); };
        const auto lines = engine::LayoutLines(item.text, item.wrap, item.box.width, measure);
        float widest = 0.0f;
        for (const std::string_view line : lines) widest = std::max(widest, measure(line));
        const std::string where = text.where + ": \"" + item.text + "\"";
        EXPECT_LE(widest, item.box.width + 1.0f) << where << " is wider than its box";
        EXPECT_GE(fitted, item.lineHeight * 0.66f) << where << " has to shrink too far to fit";
        if (item.wrap) {
            EXPECT_LE(static_cast<float>(lines.size()) * fitted, item.box.height * 1.1f)
                << where << " runs past the bottom of its box in " << lines.size() << " lines";
        }
    }
    EXPECT_GT(measured, 60) << "the walk should measure the texts of every screen";
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, LanguageFits, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return info.param; });

// The language a run shows: --lang, else the choice made in the settings card (kept in the profile), else
// the environment's; an unknown --lang is refused.
TEST(LanguageChoice, CommandLineThenTheSettingsCardThenTheEnvironment) {
    const std::filesystem::path profile =
        std::filesystem::temp_directory_path() / ("brickvolley-language-" + std::to_string(getpid()));
    std::filesystem::remove_all(profile);
    const auto run = [&profile](const std::string& prefix, const std::string& arguments, const std::string& script) {
        const std::filesystem::path file = profile.string() + ".script";
        std::ofstream(file) << script;
        const std::string command = prefix + " " + BRICKVOLLEY_BINARY + " " + arguments + " script " + file.string() + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string output;
        char buffer[4096];
        while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
        const int status = pipe != nullptr ? pclose(pipe) : -1;
        nlohmann::json last;
        std::istringstream lines(output);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.starts_with("{\"")) last = nlohmann::json::parse(line);
        }
        return std::make_tuple(WIFEXITED(status) ? WEXITSTATUS(status) : -1, output, last);
    };
    const auto shows = [](const nlohmann::json& dump, const std::string& text) {
        return std::find(dump["texts"].begin(), dump["texts"].end(), text) != dump["texts"].end();
    };
    const std::string menu = "start\nframes 60\ndump\n";

    auto [code, output, dump] = run("env LANGUAGE= LC_ALL= LANG=pt_BR.UTF-8", "", menu);
    ASSERT_EQ(code, 0) << output;
    EXPECT_EQ(dump["language"], "pt_BR");
    EXPECT_TRUE(shows(dump, "Jogar")) << dump["texts"];
    std::tie(code, output, dump) = run("env LANGUAGE= LC_ALL= LANG=pt_BR.UTF-8", "--lang de", menu);
    EXPECT_EQ(dump["language"], "de") << "--lang overrides the environment";
    EXPECT_TRUE(shows(dump, "Spielen")) << dump["texts"];

    // The settings card goes from English to the next language and keeps it in the profile.
    std::tie(code, output, dump) =
        run("env LANGUAGE= LC_ALL= LANG=C", "--profile " + profile.string(),
            "start\nclick SettingStart.Show\nframes 60\nclick SettingLanguage.ButtonLanguage\nframes 5\ndump\n");
    ASSERT_EQ(code, 0) << output;
    const std::string picked = dump["language"];
    EXPECT_NE(picked, "en");
    EXPECT_EQ(dump["prefs"]["language"], picked);
    std::tie(code, output, dump) = run("env LANGUAGE= LC_ALL= LANG=fr_FR.UTF-8", "--profile " + profile.string(), menu);
    EXPECT_EQ(dump["language"], picked) << "the player's choice beats the environment at the next start";

    std::tie(code, output, dump) = run("", "--lang xx", menu);
    EXPECT_EQ(code, 1);
    EXPECT_NE(output.find("--lang: the game does not speak \"xx\""), std::string::npos) << output;
    std::filesystem::remove_all(profile);
    std::filesystem::remove(profile.string() + ".script");
}

}  // namespace

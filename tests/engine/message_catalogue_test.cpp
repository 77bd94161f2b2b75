// Texts in other languages: reading catalogues, matching a language, and looking a text up with its
// numbers put back and grouped.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/message_catalogue.h"

namespace {

using engine::MessageCatalogue;

// Parsed as it stands, since a raw literal leaves `\n` and `\"` as escapes for the catalogue
// reader. The entry with the empty msgid is the header and carries the digit grouping. Strings on
// successive lines are joined with nothing between them, so the space ending "A long text " is
// part of the key.
const char* kGerman = R"(# a comment
msgid ""
msgstr ""
"Language: de\n"
"X-Native-Name: Deutsch\n"
"X-Digit-Group: .\n"
"X-Digit-Group-From: 5\n"

msgid "Play"
msgstr "Spielen"

#, python-brace-format
msgid "Pay {}"
msgstr "{} zahlen"

msgid ""
"A long text "
"on two lines"
msgstr "Ein langer \"Text\"\n"
"auf zwei Zeilen"

#, fuzzy
msgid "Shop"
msgstr "Laden"

msgid "Score {}"
msgstr "Punkte {}"

msgid "Untranslated"
msgstr ""
)";

// Gives its separator as the word `space`, which the test expects as U+202F, and sets no
// `X-Digit-Group-From`. The two placeholders are filled in order: "3 of 12345" finds "{} of {}".
const char* kFrench = R"(msgid ""
msgstr "X-Native-Name: Français\n"
"X-Digit-Group: space\n"

msgid "Score {}"
msgstr "Score {}"

msgid "{} of {}"
msgstr "{} sur {}"
)";

// The catalogues are static state shared by the whole process, so they are reset on both sides of
// each test. `AddCatalogue` returns an empty string on success and the problem otherwise.
class Catalogue : public ::testing::Test {
protected:
    void SetUp() override {
        MessageCatalogue::Reset();
        ASSERT_EQ(MessageCatalogue::AddCatalogue("de", kGerman), "");
        ASSERT_EQ(MessageCatalogue::AddCatalogue("fr", kFrench), "");
        // Only a header, so the language can be selected but has no text to show.
        ASSERT_EQ(MessageCatalogue::AddCatalogue("pt_BR", "msgid \"\"\nmsgstr \"X-Native-Name: Português\\n\"\n"), "");
    }
    void TearDown() override {
        MessageCatalogue::Reset();
        // The environment outlives a test, and a language left here would reach whatever runs next
        // in this process.
        for (const char* variable : {"LANGUAGE", "LC_ALL", "LANG"}) unsetenv(variable);
    }
};

TEST_F(Catalogue, TranslatesByTheEnglishWithItsNumbersPutBackAndGrouped) {
    struct Case {
        const char* language;
        const char* english;
        const char* shown;
        const char* why;
    };
    // "Score 1234567" is looked up as "Score {}", gives "Punkte {}", and takes its number back as
    // 1.234.567. With four digits it stays 1234, below the German minimum of five. "en" can be
    // selected although no catalogue was added for it.
    const Case cases[] = {
        {"de", "Play", "Spielen", "a plain entry"},
        {"de", "Pay 15", "15 zahlen", "the number goes where the translation puts it"},
        {"de", "A long text on two lines", "Ein langer \"Text\"\nauf zwei Zeilen", "continued strings and escapes"},
        {"de", "Shop", "Shop", "a fuzzy entry is nobody's checked word: the English shows"},
        {"de", "Untranslated", "Untranslated", "an empty translation shows the English"},
        {"de", "Not in the catalogue", "Not in the catalogue", "an unknown text shows as it is"},
        {"de", "Score 1234", "Punkte 1234", "German groups from five digits"},
        {"de", "Score 1234567", "Punkte 1.234.567", "grouped in threes"},
        {"de", "pub-1234567/89012", "pub-1234567/89012", "the digits of a code are never grouped"},
        {"de", "x12345", "x12345", "nor a number glued to a word"},
        {"fr", "3 of 12345", "3 sur 12\u202F345", "French groups with a narrow space"},
        {"en", "Score 1234", "Score 1,234", "English groups from four digits"},
        {"en", "Level 12", "Level 12", "short numbers stay as they are"},
        {"pt_BR", "Play", "Play", "a catalogue without the text shows the English"},
    };
    for (const Case& test : cases) {
        // Must stop the test on failure, or the row would be checked in the language of the row
        // before.
        ASSERT_TRUE(MessageCatalogue::Select(test.language));
        EXPECT_EQ(MessageCatalogue::Translate(test.english), test.shown) << test.why;
    }
    // The loop ends in pt_BR, so German is selected again. Passing false turns off the grouping
    // alone; the text is still translated.
    ASSERT_TRUE(MessageCatalogue::Select("de"));
    EXPECT_EQ(MessageCatalogue::Translate("Score 1234567", false), "Punkte 1234567") << "world texts are not grouped";
}

TEST_F(Catalogue, ABrokenCatalogueIsRefusedWithItsLine) {
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"msgid \"\"\nmsgstr \"\"\n\nmsgstr \"alone\"\n", "line 4: msgstr without a msgid"},
        {"msgid \"\"\nmsgstr \"\"\n\nmsgid \"open\n", "line 4: a string that is not quoted properly"},
        {"msgid \"\"\nmsgstr \"\"\n\nmsgid \"a\"\nmsgstr \"b\\q\"\n", "line 5: a string that is not quoted properly"},
        {"msgid \"\"\nmsgstr \"\"\nhello\n", "line 3: not a line of a catalogue: hello"},
        {"msgid \"Play\"\nmsgstr \"Spielen\"\n", "no header entry (msgid \"\")"},
    };
    for (const Case& test : cases) EXPECT_EQ(MessageCatalogue::AddCatalogue("xx", test.text), test.problem) << test.text;
    EXPECT_TRUE(MessageCatalogue::Match("xx").empty()) << "a refused catalogue is not a language";
}

TEST_F(Catalogue, MatchesLanguagesAsTheSystemNamesThem) {
    // Encoding, modifier, case and the kind of dash don't matter. A region without its own
    // catalogue falls back to the same language, so pt_PT gets pt_BR. An empty result means no
    // match.
    const std::pair<const char*, const char*> cases[] = {
        {"de", "de"},       {"de_DE.UTF-8", "de"}, {"de_AT", "de"},       {"pt", "pt_BR"}, {"pt-br", "pt_BR"},
        {"pt_PT.UTF-8", "pt_BR"}, {"fr_CA@euro", "fr"}, {"en_GB", "en"}, {"C", ""},       {"POSIX", ""},
        {"C.UTF-8", ""},    {"xx", ""},            {"", ""},
    };
    for (const auto& [wanted, code] : cases) EXPECT_EQ(MessageCatalogue::Match(wanted), code) << wanted;
    const auto languages = MessageCatalogue::languages();
    // English plus the three from `SetUp`; the assertion also guards the indexing below.
    ASSERT_EQ(languages.size(), 4u);
    EXPECT_EQ(languages[0].code, "en");
    EXPECT_EQ(languages[1].name, "Deutsch");
}

TEST_F(Catalogue, TheEnvironmentAsksInTheOrderTheCLibraryReadsIt) {
    struct Case {
        const char* language;
        const char* all;
        const char* lang;
        const char* picked;
    };
    // A null leaves the variable unset. LANGUAGE is a list tried from the left: "xx:pt_BR:de"
    // skips the unknown xx and picks pt_BR, and if nothing in it matches, LC_ALL is asked. "C" in
    // LC_ALL settles on English without going on to LANG.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, "fr_FR.UTF-8", "fr"},
        {nullptr, "de_DE.UTF-8", "fr_FR.UTF-8", "de"},
        {"xx:pt_BR:de", "fr_FR.UTF-8", nullptr, "pt_BR"},
        {"xx", "de_DE.UTF-8", nullptr, "de"},
        {nullptr, "C", "fr_FR.UTF-8", "en"},
        {nullptr, nullptr, "ja_JP.UTF-8", "en"},
    };
    for (const Case& test : cases) {
        const std::pair<const char*, const char*> variables[] = {{"LANGUAGE", test.language}, {"LC_ALL", test.all},
                                                                 {"LANG", test.lang}};
        // All three are set or cleared for every row, so nothing stays from the row before or from
        // the shell that started the test.
        for (const auto& [name, value] : variables) {
            if (value != nullptr) setenv(name, value, 1);
            else unsetenv(name);
        }
        // The dash stands in for an unset variable, because a null `const char*` must not be
        // streamed.
        EXPECT_EQ(MessageCatalogue::FromEnvironment(), test.picked)
            << (test.language ? test.language : "-") << " " << (test.all ? test.all : "-") << " "
            << (test.lang ? test.lang : "-");
    }
}

}  // namespace

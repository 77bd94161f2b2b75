// The texts on screen in the player's language, from gettext catalogues (<code>.po files).
//
// Texts are written in English in the code and looked up by that English text when they are
// drawn, so the game's own fields and dumps keep the English. A text with numbers in it
// ("Level 12", "You have 75") is looked up with each run of digits as {} ("Level {}") and the
// numbers put back, in order, into the translation; numbers of several digits are grouped as the
// language writes them. English is built in; every other language is one catalogue.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class MessageCatalogue {
public:
    struct Language {
        std::string code;  ///< "en", "de", "pt_BR"
        std::string name;  ///< in the language itself: "Deutsch"
    };

    /// Reads every <code>.po in `folder` (English stays built in). A catalogue that cannot be read
    /// is logged and left out. Keeps the selected language when it is still there.
    static void LoadFolder(const std::filesystem::path& folder);
    /// Reads one catalogue's text; the problem (with its line) when it is not a catalogue.
    static std::string AddCatalogue(std::string_view code, std::string_view text);
    /// English first, then the loaded ones in order of their codes.
    static std::vector<Language> languages();
    /// The code as the catalogues name it ("de_DE.UTF-8" -> "de", "pt-br" -> "pt_BR"), or "" when
    /// no loaded language matches.
    static std::string Match(std::string_view wanted);
    /// The language the environment asks for: LANGUAGE (a list), then LC_ALL, then LANG; English
    /// when none of them names a loaded language.
    static std::string FromEnvironment();
    /// Switches the language; false (and no change) when no loaded language matches.
    static bool Select(std::string_view code);
    static const std::string& language();

    /// The text as the selected language shows it: a translation, or the English as it is.
    static std::string Translate(std::string_view english, bool groupDigits = true);
    /// The English text of every entry of the catalogue `code`, with whether it has
    /// a translation (for tests and tools).
    static std::vector<std::pair<std::string, bool>> Entries(std::string_view code);

    /// Back to English only, nothing loaded.
    static void Reset();
};

}  // namespace engine

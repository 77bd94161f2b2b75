/*
 * Keeps one process-wide set of gettext catalogues and turns English text into the selected
 * language. AddCatalogue parses PO text line by line into a map from English to translation, and
 * LoadFolder feeds it the .po files of a folder. Select resolves a wanted code through Match, and
 * Translate answers from a memo or works the text out with TranslateUncached: first the exact
 * text, then the text with its digit runs as {}. The shared state has no lock, so calls must not
 * overlap between threads. Whatever changes the catalogues or the selection must also clear both
 * memos, or old texts would stay on screen.
 */
#include "engine/core/message_catalogue.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "engine/core/log.h"

namespace engine {
namespace {

// A catalogue is a few kilobytes; anything far larger is not one of ours.
constexpr std::uintmax_t kMaxCatalogueBytes = 1 << 20;
// Drawn texts are few, but a counter that changes every frame would grow the memo without end.
constexpr std::size_t kMaxMemo = 4096;

// The defaults group digits as English does and stay in force when a catalogue's header does not
// set its own. An empty translation marks an entry that is known but must be shown in English,
// which Entries reports as untranslated.
struct Catalogue {
    std::string name;
    std::string groupSeparator = ",";
    std::size_t groupFrom = 4;  // digits a number needs before it is grouped
    std::map<std::string, std::string, std::less<>> translations;  // English -> translation ("" when none)
};

struct State {
    // The transparent comparison (std::less<>) lets a string_view be looked up without building a
    // string first.
    std::map<std::string, Catalogue, std::less<>> catalogues;  // by code, English not among them
    std::string selected = "en";
    std::unordered_map<std::string, std::string> memo;         // for the selected language
    // Kept apart from memo because the same English text gives two results: "Score 12345" may come
    // out as "Score 12,345" or with its digits untouched.
    std::unordered_map<std::string, std::string> memoUngrouped;
};

// Being local to the function, the state is built on first use, so it is ready even for a call
// made while other globals are still being initialized.
State& Shared() {
    static State state;
    return state;
}

Catalogue& English() {
    static Catalogue english{"English", ",", 4, {}};
    return english;
}

// Falls back to English when the selected code has no catalogue, which is also the normal path for
// "en". The reference points into the map, so it must not be kept across a call that loads or
// clears catalogues.
const Catalogue& Selected() {
    const State& state = Shared();
    const auto found = state.catalogues.find(state.selected);
    return found != state.catalogues.end() ? found->second : English();
}

// The text of a quoted PO string ("a \"b\"\n"), or nothing when it is not one.
std::optional<std::string> Unquote(std::string_view quoted) {
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
    std::string out;
    // The loop stops short of the closing quote, so any bare quote it meets lies inside the string
    // and makes it malformed.
    for (std::size_t index = 1; index + 1 < quoted.size(); ++index) {
        char character = quoted[index];
        if (character == '"') return std::nullopt;
        if (character == '\\') {
            // A backslash directly before the last quote would escape that quote and leave the
            // string open, so "a\" is refused rather than read past its end.
            if (index + 2 >= quoted.size()) return std::nullopt;
            switch (quoted[++index]) {
                case 'n': character = '\n'; break;
                case 't': character = '\t'; break;
                case '"': character = '"'; break;
                case '\\': character = '\\'; break;
                default: return std::nullopt;
            }
        }
        out += character;
    }
    return out;
}

// The result is a view into the caller's text and lives no longer than that. Trimming also drops
// the carriage return that getline leaves on lines ending in CR LF.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// "Key: value" of the header entry.
std::string HeaderField(const std::string& header, std::string_view key) {
    std::istringstream lines(header);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string_view view = line;
        // The colon must follow the key directly. Otherwise a search for "X-Digit-Group" would
        // also accept the "X-Digit-Group-From" line.
        if (view.size() > key.size() && view.substr(0, key.size()) == key && view[key.size()] == ':') {
            return std::string(Trim(view.substr(key.size() + 1)));
        }
    }
    return {};
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& character : out) character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    return out;
}

std::string Grouped(std::string_view digits, const Catalogue& catalogue) {
    if (digits.size() < catalogue.groupFrom || catalogue.groupSeparator.empty()) return std::string(digits);
    std::string out;
    for (std::size_t index = 0; index < digits.size(); ++index) {
        // A separator goes wherever the digits still to come are a multiple of three. For "12345"
        // that is at index 2, with three left, giving "12,345"; the index > 0 test keeps "123456"
        // from starting with a separator.
        if (index > 0 && (digits.size() - index) % 3 == 0) out += catalogue.groupSeparator;
        out += digits[index];
    }
    return out;
}

std::string TranslateUncached(std::string_view english, bool groupDigits) {
    const Catalogue& catalogue = Selected();
    const auto exact = catalogue.translations.find(english);
    // An exact entry is returned as written, without grouping, so digits the translator typed stay
    // as they are. An empty one falls through and may still match as a template.
    if (exact != catalogue.translations.end() && !exact->second.empty()) return exact->second;

    // Each run of digits becomes {}, so "Level 12" finds "Level {}".
    std::string pattern;
    // These views point into `english`, which outlives them here. standsAlone runs parallel to it,
    // one flag for each number.
    std::vector<std::string_view> numbers;
    std::vector<bool> standsAlone;
    for (std::size_t index = 0; index < english.size();) {
        if (std::isdigit(static_cast<unsigned char>(english[index]))) {
            const std::size_t start = index;
            while (index < english.size() && std::isdigit(static_cast<unsigned char>(english[index]))) ++index;
            numbers.push_back(english.substr(start, index - start));
            // Only a number standing as a word of its own is grouped ("Score 12345"), never the digits
            // of a name or a code ("x12", "pub-1234/5678").
            const bool spaceBefore = start == 0 || english[start - 1] == ' ';
            // Only the character directly after the run counts. In "12%" the number is not
            // grouped, while in "12345!" it is.
            const bool spaceAfter = index == english.size() || std::string_view(" .,!?:;)").find(english[index]) !=
                                                                   std::string_view::npos;
            standsAlone.push_back(spaceBefore && spaceAfter);
            pattern += "{}";
        } else {
            pattern += english[index++];
        }
    }
    // Without a usable template the pattern itself is filled in again. That gives back the English
    // text, but with its numbers grouped, and it is how English gets its grouping too.
    std::string_view translated = pattern;
    const auto templated = catalogue.translations.find(pattern);
    if (templated != catalogue.translations.end() && !templated->second.empty()) translated = templated->second;

    std::string out;
    std::size_t next = 0;
    for (std::size_t index = 0; index < translated.size();) {
        // Numbers go back strictly in order, so a translation cannot swap them. A {} beyond the
        // last number stays as text, and numbers left without a {} are dropped.
        if (translated.compare(index, 2, "{}") == 0 && next < numbers.size()) {
            const bool alone = standsAlone[next];
            out += groupDigits && alone ? Grouped(numbers[next], catalogue) : std::string(numbers[next]);
            ++next;
            index += 2;
        } else {
            out += translated[index++];
        }
    }
    return out;
}

}  // namespace

std::string MessageCatalogue::AddCatalogue(std::string_view code, std::string_view text) {
    Catalogue catalogue;
    std::optional<std::string>* open = nullptr;  // the string that continuation lines add to
    std::optional<std::string> id, context, translation;
    bool fuzzy = false;
    bool sawHeader = false;
    std::string problem;
    int lineNumber = 0;

    // Stores the entry gathered so far and clears the slate for the next. An incomplete entry is
    // dropped silently, a repeated msgid overwrites the earlier one, and entries with a context
    // are skipped because Translate has no context to look them up by.
    const auto finish = [&]() {
        if (id && translation) {
            if (id->empty()) {
                sawHeader = true;
                catalogue.name = HeaderField(*translation, "X-Native-Name");
                if (const std::string group = HeaderField(*translation, "X-Digit-Group"); !group.empty()) {
                    // The header spells out "space" because HeaderField trims its values, so a
                    // literal blank would arrive empty. It becomes a narrow no-break space.
                    catalogue.groupSeparator = group == "space" ? "\u202F" : group;
                }
                if (const std::string from = HeaderField(*translation, "X-Digit-Group-From"); !from.empty()) {
                    // atoi gives 0 for text that is not a number, and max raises that to 1. Values
                    // below 4 all act alike, since shorter numbers have no place for a separator.
                    catalogue.groupFrom = static_cast<std::size_t>(std::max(1, std::atoi(from.c_str())));
                }
            } else if (!context) {
                // A fuzzy entry is a guess nobody checked: show the English instead.
                catalogue.translations[*id] = fuzzy ? std::string() : *translation;
            }
        }
        id.reset();
        context.reset();
        translation.reset();
        fuzzy = false;
        // With no string open, a quoted line after a blank line is reported as a problem instead
        // of being added to a finished entry.
        open = nullptr;
    };

    std::istringstream lines{std::string(text)};
    std::string raw;
    while (problem.empty() && std::getline(lines, raw)) {
        ++lineNumber;
        const std::string_view line = Trim(raw);
        if (line.empty()) {
            finish();
            continue;
        }
        if (line.front() == '#') {
            if (line.substr(0, 2) == "#," && line.find("fuzzy") != std::string_view::npos) fuzzy = true;
            continue;
        }
        const auto keyword = [&line](std::string_view word) {
            // Requiring a blank after the word keeps "msgid_plural" from passing as "msgid".
            // Plural entries therefore end in the "not a line of a catalogue" problem.
            return line.size() > word.size() && line.substr(0, word.size()) == word && line[word.size()] == ' ';
        };
        std::optional<std::string>* target = nullptr;
        std::string_view rest;
        if (keyword("msgctxt")) {
            if (id || translation) finish();
            target = &context;
            rest = line.substr(7);
        } else if (keyword("msgid")) {
            // A msgid starts a new entry only once a translation has been read. After a msgctxt it
            // belongs to the same entry, so the context must survive.
            if (translation) finish();
            target = &id;
            rest = line.substr(5);
        } else if (keyword("msgstr")) {
            if (!id) problem = "msgstr without a msgid";
            target = &translation;
            rest = line.substr(6);
        } else if (line.front() == '"' && open != nullptr) {
            const std::optional<std::string> more = Unquote(line);
            if (!more) problem = "a string that is not quoted properly";
            else **open += *more;
            continue;
        } else {
            problem = "not a line of a catalogue: " + std::string(line.substr(0, 40));
        }
        if (!problem.empty()) break;
        const std::optional<std::string> value = Unquote(Trim(rest));
        if (!value) {
            problem = "a string that is not quoted properly";
            break;
        }
        *target = *value;
        open = target;
    }
    // The last entry may end with the text, with no blank line to finish it.
    if (problem.empty()) finish();
    if (!problem.empty()) return "line " + std::to_string(lineNumber) + ": " + problem;
    if (!sawHeader) return "no header entry (msgid \"\")";
    if (catalogue.name.empty()) catalogue.name = std::string(code);

    State& state = Shared();
    // Shared state is first touched here, after every check, so a rejected text leaves an already
    // loaded catalogue of the same code in place.
    state.catalogues[std::string(code)] = std::move(catalogue);
    state.memo.clear();
    state.memoUngrouped.clear();
    return {};
}

void MessageCatalogue::LoadFolder(const std::filesystem::path& folder) {
    State& state = Shared();
    const std::string keep = state.selected;
    state.catalogues.clear();
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".po" && entry.is_regular_file(error)) files.push_back(entry.path());
    }
    if (error) log::Warn("languages: cannot list " + folder.string() + ": " + error.message());
    // Directory order is unspecified; sorting makes the load order and the log the same on every
    // run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        if (error || size > kMaxCatalogueBytes) {
            log::Error("languages: " + file.string() + " is not a catalogue of a size we read");
            continue;
        }
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (const std::string problem = AddCatalogue(file.stem().string(), text.str()); !problem.empty()) {
            log::Error("languages: " + file.string() + ": " + problem);
        }
    }
    // The selection is settled only after loading, because the old language may have come back
    // with the new files.
    state.selected = state.catalogues.contains(keep) ? keep : "en";
    // AddCatalogue clears the memos only when it succeeds, so a folder without a usable catalogue
    // would otherwise leave old translations in them.
    state.memo.clear();
    state.memoUngrouped.clear();
}

std::vector<MessageCatalogue::Language> MessageCatalogue::languages() {
    std::vector<Language> out{{"en", English().name}};
    for (const auto& [code, catalogue] : Shared().catalogues) out.push_back({code, catalogue.name});
    return out;
}

std::string MessageCatalogue::Match(std::string_view wanted) {
    // "de_DE.UTF-8@euro" -> "de_de"; "pt-BR" -> "pt_br".
    std::string name = Lower(wanted.substr(0, wanted.find_first_of(".@")));
    std::replace(name.begin(), name.end(), '-', '_');
    if (name.empty() || name == "c" || name == "posix") return {};
    const std::string languageOnly = name.substr(0, name.find('_'));
    std::string sameLanguage;
    // An exact match wins even after a looser one was noted. With pt_BR and pt_PT loaded, "pt_PT"
    // finds itself, while plain "pt" gets pt_BR, the first in code order.
    for (const Language& language : languages()) {
        const std::string code = Lower(language.code);
        if (code == name) return language.code;
        // "pt" finds "pt_BR", "de_AT" finds "de": the same language in another country.
        if (sameLanguage.empty() && code.substr(0, code.find('_')) == languageOnly) sameLanguage = language.code;
    }
    return sameLanguage;
}

std::string MessageCatalogue::FromEnvironment() {
    if (const char* list = std::getenv("LANGUAGE"); list != nullptr) {
        std::string_view rest = list;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            // Entries that match nothing are passed over: "fr:de" with only German loaded gives
            // "de".
            if (std::string code = Match(rest.substr(0, colon)); !code.empty()) return code;
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    for (const char* variable : {"LC_ALL", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset, so the search moves on to the next one.
        if (value != nullptr && *value != '\0') {
            // The first of them that is set decides, as for the C library; C or POSIX means English.
            const std::string code = Match(value);
            return code.empty() ? "en" : code;
        }
    }
    return "en";
}

bool MessageCatalogue::Select(std::string_view code) {
    const std::string matched = Match(code);
    if (matched.empty()) return false;
    State& state = Shared();
    // Compares the resolved code, not the wanted one: asking for "de_AT" while "de" already serves
    // it keeps the memos.
    if (state.selected != matched) {
        state.selected = matched;
        state.memo.clear();
        state.memoUngrouped.clear();
    }
    return true;
}

const std::string& MessageCatalogue::language() { return Shared().selected; }

std::string MessageCatalogue::Translate(std::string_view english, bool groupDigits) {
    if (english.empty()) return {};
    State& state = Shared();
    auto& memo = groupDigits ? state.memo : state.memoUngrouped;
    const std::string key(english);
    if (const auto found = memo.find(key); found != memo.end()) return found->second;
    // A full memo is emptied as a whole rather than entry by entry; texts still in use are simply
    // worked out again.
    if (memo.size() >= kMaxMemo) memo.clear();
    return memo.emplace(key, TranslateUncached(english, groupDigits)).first->second;
}

std::vector<std::pair<std::string, bool>> MessageCatalogue::Entries(std::string_view code) {
    std::vector<std::pair<std::string, bool>> out;
    // A code that is not loaded gives an empty list. The code must be spelled as loaded, since
    // Match is not applied here.
    const auto found = Shared().catalogues.find(code);
    if (found == Shared().catalogues.end()) return out;
    for (const auto& [english, translation] : found->second.translations) out.emplace_back(english, !translation.empty());
    return out;
}

void MessageCatalogue::Reset() {
    State& state = Shared();
    state.catalogues.clear();
    state.selected = "en";
    state.memo.clear();
    state.memoUngrouped.clear();
}

}  // namespace engine

/*
 * Matches the words of a script line against the shapes that a command's forms are written in.
 * FormFor first sees whether the first argument claims a form by its leading word, then returns
 * the first candidate that FitsForm accepts. FitsForm compares word by word, and within a word
 * choice by choice. Only the shape is judged; whether a value makes sense is left to the handler.
 */
#include "app/script_command.h"

#include <algorithm>
#include <cctype>

namespace app {
namespace {

// Empty parts are dropped, so an empty form has no words and fits only a line without arguments.
// The parts are views into `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (!text.empty()) {
        const auto end = text.find(separator);
        if (end != 0) parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return parts;
}

// A value the handler reads: a word with capitals and no small letters (SECONDS, X, CLASS.OPERATION, HH:MM:SS).
bool IsPlaceholder(std::string_view word) {
    const auto has = [word](auto test) {
        return std::any_of(word.begin(), word.end(), [test](unsigned char c) { return test(c) != 0; });
    };
    return has([](unsigned char c) { return std::isupper(c); }) &&
           !has([](unsigned char c) { return std::islower(c); });
}

bool FitsWord(std::string_view pattern, const std::string& word) {
    for (const std::string_view choice : Split(pattern, '|')) {
        if (IsPlaceholder(choice) || choice == word) return true;
    }
    return false;
}

// The literal word a form starts with ("wait" in "wait", "fill" in "fill on|off"), or empty.
std::string_view LeadingWord(std::string_view form) {
    const std::vector<std::string_view> words = Split(form, ' ');
    if (words.empty() || words.front().starts_with('[') || words.front().find('|') != std::string_view::npos ||
        IsPlaceholder(words.front())) {
        return {};
    }
    return words.front();
}

}  // namespace

bool FitsForm(std::string_view form, ScriptArguments arguments) {
    const std::vector<std::string_view> words = Split(form, ' ');
    std::size_t needed = words.size();
    // An optional last word lowers only the minimum: `[SCENE]` takes zero or one argument.
    if (!words.empty() && words.back().starts_with('[')) --needed;
    if (arguments.size() < needed || arguments.size() > words.size()) return false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        std::string_view pattern = words[index];
        if (pattern.starts_with('[') && pattern.ends_with(']')) pattern = pattern.substr(1, pattern.size() - 2);
        if (!FitsWord(pattern, arguments[index])) return false;
    }
    return true;
}

const ScriptForm* ScriptCommand::FormFor(ScriptArguments arguments) const {
    // The emptiness test has to come first, as front() on an empty span is undefined.
    const bool claimed = !arguments.empty() && std::any_of(forms.begin(), forms.end(), [&](const ScriptForm& form) {
        return LeadingWord(form.arguments) == arguments.front();
    });
    for (const ScriptForm& form : forms) {
        if (claimed && LeadingWord(form.arguments) != arguments.front()) continue;
        if (FitsForm(form.arguments, arguments)) return &form;
    }
    return nullptr;
}

}  // namespace app

// One command of the input script: its name, the shapes of arguments it takes, written the way the README's
// table writes them, and what runs for each. The runner keeps a table of these in place of a chain of ifs.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class ScriptRunner;

/// The words of a line after the command's name.
using ScriptArguments = std::span<const std::string>;
/// Runs one form of a command; false stops the script (the message is set with `ScriptRunner::Fail`).
using ScriptHandler = bool (*)(ScriptRunner& runner, ScriptArguments arguments);

/// One shape of arguments and its handler. The shape is a row of words:
///   `wait`         that word itself            `on|off`          one of these words
///   `SECONDS`      any one word (upper case: a value the handler reads and checks)
///   `down|up|VALUE` one of the words, or any word where a value is among them
///   `[SCENE]`      as above, or nothing (only last)
struct ScriptForm {
    std::string_view arguments;
    ScriptHandler run;
};

struct ScriptCommand {
    std::string_view name;
    std::vector<ScriptForm> forms;
    /// What the line is told when none of the forms fits.
    std::string_view usage;

    ScriptCommand(std::string_view commandName, std::initializer_list<ScriptForm> commandForms,
                  std::string_view commandUsage)
        : name(commandName), forms(commandForms), usage(commandUsage) {}
    ScriptCommand(std::string_view commandName, std::string_view arguments, ScriptHandler run,
                  std::string_view commandUsage)
        : ScriptCommand(commandName, {ScriptForm{arguments, run}}, commandUsage) {}

    /// The form the arguments fit, or null. Forms are tried in order, but a line whose first argument is the
    /// leading word of some form is that form's or none ("remote wait 5" is no "remote KEY VALUE").
    const ScriptForm* FormFor(ScriptArguments arguments) const;
};

/// Whether `arguments` fit the shape `form` (the words of `ScriptForm::arguments`).
bool FitsForm(std::string_view form, ScriptArguments arguments);

}  // namespace app

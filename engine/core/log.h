// The debug log: every line goes to spdlog (stderr and, when opened, a file)
// and is also kept in memory so that scripts and tests can read it back.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

/// Sends a line to the debug log at the given level. Control characters in it (outside text often
/// rides along: an address, a file name) are written as \n, \r, \t or \xNN, so one call is one line.
void Info(std::string_view line);
void Warn(std::string_view line);
void Error(std::string_view line);

/// `text` as it is logged: control characters and DEL escaped.
std::string OneLine(std::string_view text);

/// Also writes the log to this file (created with its folders). Failure is reported on stderr only.
void OpenFile(const std::filesystem::path& file);

/// Writes out what the sinks hold back.
void Flush();

/// Silences stderr output (tests and scripts still read Lines()).
void SetQuiet(bool quiet);

/// Every line logged since start or the last Clear(), oldest first.
const std::vector<std::string>& Lines();
void Clear();

}  // namespace engine::log

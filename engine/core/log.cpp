/*
 * Escapes each message into a single line, stores it in memory, then passes it to one spdlog
 * logger. That logger starts with a stderr sink, and OpenFile adds a file sink beside it. The
 * shared state is built on first use, so logging needs no setup call.
 */
#include "engine/core/log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace engine::log {
namespace {

struct LogState {
    std::vector<std::string> lines;
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> console;
};

LogState& State() {
    static LogState state = [] {
        LogState s;
        s.console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        s.logger = std::make_shared<spdlog::logger>("brickvolley", s.console);
        s.logger->set_pattern("[%l] %v");
        s.logger->set_level(spdlog::level::info);
        return s;
    }();
    return state;
}

void Write(spdlog::level::level_enum level, std::string_view text) {
    LogState& state = State();
    // Stored before it is logged, so Lines() has it whatever the sinks let through. The reference
    // holds only until the list next grows or is cleared.
    const std::string& line = state.lines.emplace_back(OneLine(text));
    // The line is text, never a format: braces in it (a web address, a JSON answer) print as they are.
    state.logger->log(level, "{}", line);
}

}  // namespace

std::string OneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (const char character : text) {
        // Where char is signed, a UTF-8 byte such as 0xc3 would be negative and get escaped;
        // unsigned, it passes unchanged.
        const auto byte = static_cast<unsigned char>(character);
        if (byte >= 0x20 && byte != 0x7f) {
            line += character;
        } else if (character == '\n') {
            line += "\\n";
        } else if (character == '\r') {
            line += "\\r";
        } else if (character == '\t') {
            line += "\\t";
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            line += "\\x";
            // High half first: byte 0x1b gives 1, then b.
            line += kHex[byte >> 4];
            line += kHex[byte & 0xf];
        }
    }
    return line;
}

void Info(std::string_view line) { Write(spdlog::level::info, line); }
void Warn(std::string_view line) { Write(spdlog::level::warn, line); }
void Error(std::string_view line) { Write(spdlog::level::err, line); }

void OpenFile(const std::filesystem::path& file) {
    try {
        std::filesystem::create_directories(file.parent_path());
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string());
        // The pattern set in State() reached only the sinks present then, so this one needs its
        // own.
        sink->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
        State().logger->sinks().push_back(sink);
    } catch (const std::exception& error) {
        fmt::print(stderr, "cannot open log file {}: {}\n", file.string(), error.what());
    }
}

void Flush() { State().logger->flush(); }

// Changes the console sink alone, so an opened file still receives every line.
void SetQuiet(bool quiet) { State().console->set_level(quiet ? spdlog::level::off : spdlog::level::trace); }

const std::vector<std::string>& Lines() { return State().lines; }
void Clear() { State().lines.clear(); }

}  // namespace engine::log

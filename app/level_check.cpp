/*
 * Lists or checks a folder of level texts, either as a table or as findings with an exit code.
 * Both entry points first set the engine's global data folder, because the level reader takes only
 * a level number and finds its files through that setting. They then read the ball counts, scan
 * the file names and walk the level numbers from 1 up to the larger of the two extents, so a hole
 * on either side shows up. Levels that read without errors are condensed into a summary row whose
 * layout both commands share.
 */
#include "app/level_check.h"

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/resources.h"
#include "game/level_reader.h"

namespace app {
namespace {

using brickvolley::LevelFinding;
using brickvolley::LevelReader;

struct LevelFiles {
    std::set<int> levels;                ///< N of every mapdata<N>.txt the game can read
    std::vector<LevelFinding> findings;  ///< names the game never reads
};

LevelFiles ScanFolder(const std::filesystem::path& folder) {
    LevelFiles files;
    // The whole name has to match, so a copy such as mapdata12.txt.bak is passed over without a
    // finding.
    static const std::regex kLevelName(R"(mapdata([0-9]+)\.txt)");
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        std::smatch match;
        if (!std::regex_match(name, match, kLevelName)) continue;
        const std::string digits = match[1].str();
        if (digits.size() > 1 && digits.front() == '0') {
            files.findings.push_back({entry.path().string(), 0, false,
                                      "the game reads level names without leading zeros; this file is never read"});
        } else if (digits.size() > 9) {
            files.findings.push_back({entry.path().string(), 0, true, "a level number this large cannot be played"});
        } else {
            // At most nine digits get here, so the value is no more than 999999999 and std::stoi
            // cannot run out of range. A plain "0" is accepted too, but the walks over the whole
            // folder start at 1.
            files.levels.insert(std::stoi(digits));
        }
    }
    return files;
}

// Shared by the header and the rows, which must use the same widths in the same order to line up.
// A width set with std::setw holds for the next item only, hence one before each column.
constexpr int kWidth = 9;

void PrintHeader(std::ostream& out) {
    out << std::setw(6) << "level" << std::setw(kWidth) << "rows" << std::setw(kWidth) << "bricks"
        << std::setw(kWidth) << "specials" << std::setw(kWidth) << "balls" << std::setw(12) << "highest" << '\n';
}

void PrintRow(std::ostream& out, const LevelSummary& summary) {
    out << std::setw(6) << summary.level << std::setw(kWidth) << summary.rows << std::setw(kWidth) << summary.bricks
        << std::setw(kWidth) << summary.specials << std::setw(kWidth)
        << (summary.balls ? std::to_string(*summary.balls) : std::string("-")) << std::setw(12) << summary.highest
        << '\n';
}

// Line N of the ball file belongs to level N, so level 1 reads counts[0]. A level outside the
// lines gives no value, which the table shows as "-"; a mere warning on the line does not hide its
// count.
std::optional<std::int32_t> BallsOf(const brickvolley::BallCountVerdict& balls, int level) {
    if (level < 1 || static_cast<std::size_t>(level) > balls.counts.size()) return std::nullopt;
    // A line with a fault of its own has no count to show.
    for (const LevelFinding& finding : balls.findings) {
        if (finding.error && finding.line == level) return std::nullopt;
    }
    return balls.counts[static_cast<std::size_t>(level - 1)];
}

}  // namespace

LevelSummary Summarize(int level, const brickvolley::LevelTextVerdict& verdict, std::optional<std::int32_t> balls) {
    LevelSummary summary;
    summary.level = level;
    // Rounds up to whole rows of nine: 20 cells give 28 / 9 = 3 rows, the top one holding two.
    summary.rows = static_cast<int>((verdict.codes.size() + 8) / 9);
    summary.balls = balls;
    for (std::size_t index = 0; index < verdict.codes.size(); ++index) {
        const std::int32_t code = verdict.codes[index];
        if (LevelReader::IsBrick(code)) {
            ++summary.bricks;
            const std::int64_t number = index < verdict.numbers.size() ? verdict.numbers[index] : 0;
            // Doubled in 64 bits: a code 2 brick with the number 2000000000 counts as 4000000000,
            // which 32 bits could not hold.
            summary.highest = std::max(summary.highest, code == 2 ? 2 * number : number);
        } else if (LevelReader::PlacesPiece(code)) {
            ++summary.specials;
        }
    }
    return summary;
}

int ListLevels(const std::filesystem::path& folder, std::ostream& out) {
    if (!std::filesystem::is_directory(folder)) {
        out << folder.string() << ": not a folder\n";
        return 1;
    }
    engine::Resources::SetDataFolder(folder);
    const brickvolley::BallCountVerdict balls = LevelReader::ReadBallCounts();
    const LevelFiles files = ScanFolder(folder);
    const int highestFile = files.levels.empty() ? 0 : *files.levels.rbegin();
    // With 50 ball lines and texts up to 48, the walk goes to 50 and lists 49 and 50 as missing.
    const int levelCount = std::max(static_cast<int>(balls.counts.size()), highestFile);
    PrintHeader(out);
    int broken = 0;
    for (int level = 1; level <= levelCount; ++level) {
        const brickvolley::LevelTextVerdict verdict = LevelReader::ReadLevel(level);
        if (!verdict.ok()) {
            ++broken;
            // The level number finishes either message: "levels check --level 7" for a text that
            // fails, "mapdata7.txt" for one that is not there.
            out << std::setw(6) << level << "  "
                << (files.levels.contains(level) ? "does not pass the check: see levels check --level "
                                                 : "missing: no text mapdata")
                << level << (files.levels.contains(level) ? "" : ".txt") << '\n';
            continue;
        }
        PrintRow(out, Summarize(level, verdict, BallsOf(balls, level)));
    }
    out << levelCount << " levels";
    if (broken > 0) out << ", " << broken << " that do not pass the check";
    out << '\n';
    return 0;
}

// Gathers the findings of the ball file, the file names and each level in one list, and prints and
// counts them only at the end. With onlyLevel set, findings about other levels are left out before
// the count, so they do not affect the result.
int CheckLevels(const std::filesystem::path& folder, std::ostream& out, std::optional<int> onlyLevel) {
    if (!std::filesystem::is_directory(folder)) {
        out << folder.string() << ": not a folder\n";
        return 1;
    }
    engine::Resources::SetDataFolder(folder);
    std::vector<LevelFinding> findings;
    const brickvolley::BallCountVerdict balls = LevelReader::ReadBallCounts();
    for (const LevelFinding& finding : balls.findings) {
        // For one level: the file's own faults and its line.
        if (!onlyLevel || finding.line == *onlyLevel || finding.line <= 0) findings.push_back(finding);
    }
    // Without this file every level would get its own "no ball count" error, so that check further
    // down runs only when the file exists.
    const bool ballsRead = std::filesystem::is_regular_file(engine::Resources::PathOf("ball_starting"));
    const std::string ballFile = engine::Resources::PathOf("ball_starting").string();
    LevelFiles files = ScanFolder(folder);
    if (!onlyLevel) findings.insert(findings.end(), files.findings.begin(), files.findings.end());

    const int ballLines = static_cast<int>(balls.counts.size());
    const int highestFile = files.levels.empty() ? 0 : *files.levels.rbegin();
    const int levelCount = std::max(ballLines, highestFile);
    std::optional<LevelSummary> summary;
    // For a single level both bounds are that level, so the loop runs once even when the number
    // lies beyond the folder's last level.
    for (int level = onlyLevel.value_or(1); level <= (onlyLevel ? *onlyLevel : levelCount); ++level) {
        const std::string name = "mapdata" + std::to_string(level);
        const std::string file = engine::Resources::PathOf(name).string();
        if (!files.levels.contains(level)) {
            // With 10 ball lines and texts 1 to 8 and 12, levels 9 and 10 are reported against
            // their ball lines and level 11 as a gap. The last branch is reached only for a single
            // level past both, such as 13. Level 12 has a text and fails later for want of a ball
            // count.
            if (level <= ballLines) {
                findings.push_back({ballFile, level, true,
                                    "level " + std::to_string(level) + " has a ball count but no level text " +
                                        name + ".txt"});
            } else if (level < highestFile) {
                findings.push_back({file, 0, true,
                                    "missing: the level numbers have a gap below level " +
                                        std::to_string(highestFile)});
            } else {
                findings.push_back({file, 0, true, "missing level resource"});
            }
            continue;
        }
        const brickvolley::LevelTextVerdict verdict = LevelReader::ReadLevel(level);
        findings.insert(findings.end(), verdict.findings.begin(), verdict.findings.end());
        if (ballsRead && level > ballLines) {
            findings.push_back({file, 0, true,
                                "no ball count: " + ballFile + " has " + std::to_string(ballLines) + " lines"});
        }
        // A level with errors leaves the summary empty, so its findings are printed without a
        // table row.
        if (onlyLevel && verdict.ok()) summary = Summarize(level, verdict, BallsOf(balls, level));
    }

    int errors = 0;
    int warnings = 0;
    for (const LevelFinding& finding : findings) {
        out << finding.Text() << '\n';
        (finding.error ? errors : warnings) += 1;
    }
    if (onlyLevel) {
        if (summary) {
            PrintHeader(out);
            PrintRow(out, *summary);
        }
        out << "level " << *onlyLevel << ", " << errors << " errors, " << warnings << " warnings\n";
    } else {
        out << levelCount << " levels, " << errors << " errors, " << warnings << " warnings\n";
    }
    return errors == 0 ? 0 : 1;
}

}  // namespace app

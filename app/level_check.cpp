/*
 * Checks a folder of level texts against the ball count file, prints each finding and then a
 * summary, and returns 0 only when there were no errors. ScanFolder takes the level numbers from
 * the file names; CheckLevels then walks from 1 to the highest number known from either source and
 * has LevelReader read each text that exists. The data folder has to be set first, because the
 * paths come from Resources.
 */
#include "app/level_check.h"

#include <algorithm>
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

// The set keeps the numbers sorted, so its last element is the highest level.
struct LevelFiles {
    std::set<int> levels;                ///< N of every mapdata<N>.txt the game can read
    std::vector<LevelFinding> findings;  ///< names the game never reads
};

// A folder that cannot be opened gives an empty result instead of an exception. The whole name
// must match, so mapdata12.txt.bak is ignored without a finding.
LevelFiles ScanFolder(const std::filesystem::path& folder) {
    LevelFiles files;
    static const std::regex kLevelName(R"(mapdata([0-9]+)\.txt)");
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        std::smatch match;
        if (!std::regex_match(name, match, kLevelName)) continue;
        const std::string digits = match[1].str();
        // "07" is caught here, while "0" and "10" pass.
        if (digits.size() > 1 && digits.front() == '0') {
            files.findings.push_back({entry.path().string(), 0, false,
                                      "the game reads level names without leading zeros; this file is never read"});
        } else if (digits.size() > 9) {
            files.findings.push_back({entry.path().string(), 0, true, "a level number this large cannot be played"});
        } else {
            // At most nine digits get this far, and 999999999 fits an int, so stoi cannot
            // overflow.
            files.levels.insert(std::stoi(digits));
        }
    }
    return files;
}

}  // namespace

int CheckLevels(const std::filesystem::path& folder, std::ostream& out) {
    if (!std::filesystem::is_directory(folder)) {
        out << folder.string() << ": not a folder\n";
        return 1;
    }
    engine::Resources::SetDataFolder(folder);
    std::vector<LevelFinding> findings;
    const brickvolley::BallCountVerdict balls = LevelReader::ReadBallCounts();
    findings.insert(findings.end(), balls.findings.begin(), balls.findings.end());
    // Without the file, the ball count test below is off, so one missing file is not reported
    // again for every level.
    const bool ballsRead = std::filesystem::is_regular_file(engine::Resources::PathOf("ball_starting"));
    const std::string ballFile = engine::Resources::PathOf("ball_starting").string();
    LevelFiles files = ScanFolder(folder);
    findings.insert(findings.end(), files.findings.begin(), files.findings.end());

    const int ballLines = static_cast<int>(balls.counts.size());
    const int highestFile = files.levels.empty() ? 0 : *files.levels.rbegin();
    // Taking the larger number finds holes on both sides. With 10 ball lines and texts 1 to 9 and
    // 12, the loop runs to 12: level 10 lacks its text, 11 is a gap, and 12 has no ball count.
    const int levelCount = std::max(ballLines, highestFile);
    for (int level = 1; level <= levelCount; ++level) {
        const std::string name = "mapdata" + std::to_string(level);
        const std::string file = engine::Resources::PathOf(name).string();
        if (!files.levels.contains(level)) {
            if (level <= ballLines) {
                findings.push_back({ballFile, level, true,
                                    "level " + std::to_string(level) + " has a ball count but no level text " +
                                        name + ".txt"});
            } else {
                findings.push_back({file, 0, true,
                                    "missing: the level numbers have a gap below level " +
                                        std::to_string(highestFile)});
            }
            continue;
        }
        const brickvolley::LevelTextVerdict verdict = LevelReader::ReadLevel(level);
        findings.insert(findings.end(), verdict.findings.begin(), verdict.findings.end());
        if (ballsRead && level > ballLines) {
            findings.push_back({file, 0, true,
                                "no ball count: " + ballFile + " has " + std::to_string(ballLines) + " lines"});
        }
    }

    int errors = 0;
    int warnings = 0;
    for (const LevelFinding& finding : findings) {
        out << finding.Text() << '\n';
        (finding.error ? errors : warnings) += 1;
    }
    out << levelCount << " levels, " << errors << " errors, " << warnings << " warnings\n";
    // Warnings are printed and counted but do not change the result.
    return errors == 0 ? 0 : 1;
}

}  // namespace app

/*
 * Turns the level texts and the ball-count list into checked values plus a list of findings, each
 * tied to a place in the text. ReadLevel and ReadBallCounts fetch a resource, rule out a missing
 * file or a folder, and hand the text to CheckLevelText or CheckBallCounts, which touch no disk. A
 * level text is two comma-separated parts; ReadPart cuts each into cells that remember their byte
 * offset, so a finding made after the lists are reversed still points at the right token. Codes
 * and numbers are paired by index, so an error met while cutting ends the check before any
 * pairing. No state is kept between calls.
 */
#include "game/level_reader.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <optional>

#include "engine/core/resources.h"

namespace brickvolley {
namespace {

// The set is fixed here, so the result does not follow the locale as std::isspace does. Having
// '\r' in it lets texts with CR LF line ends read the same as those with plain line feeds.
bool IsSpace(char character) {
    return character == ' ' || character == '\t' || character == '\n' || character == '\r' || character == '\v' ||
           character == '\f';
}

bool IsDigit(char character) { return character >= '0' && character <= '9'; }

// Where each line starts, so an offset into the text tells its line.
class LineIndex {
public:
    explicit LineIndex(std::string_view text) {
        starts_.push_back(0);
        for (std::size_t at = 0; at < text.size(); ++at) {
            // The line feed itself still belongs to the line it ends. "ab\ncd" gives the starts 0
            // and 3.
            if (text[at] == '\n') starts_.push_back(at + 1);
        }
    }
    int LineOf(std::size_t offset) const {
        return static_cast<int>(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin());
    }
    // Counted in bytes from 1, as editors that jump to "file:line:column" count them for ASCII text.
    int ColumnOf(std::size_t offset) const {
        return static_cast<int>(offset - starts_[static_cast<std::size_t>(LineOf(offset) - 1)]) + 1;
    }
    // A finding about the token that starts at `offset`.
    LevelFinding At(std::size_t offset, const std::string& file, bool error, std::string message) const {
        return {file, LineOf(offset), error, std::move(message), ColumnOf(offset)};
    }

private:
    std::vector<std::size_t> starts_;
};

// A token as the player of a text editor would recognise it: printable ASCII, the rest escaped, long ones cut.
std::string Shown(std::string_view token) {
    // The limit counts bytes of the token, not characters shown: an escaped byte takes four
    // characters of output.
    constexpr std::size_t kLongest = 24;
    std::string shown;
    for (std::size_t at = 0; at < token.size() && at < kLongest; ++at) {
        // Without the unsigned type a byte above 127 could be negative, and the shift below would
        // index kHex out of range. Byte 0xc3 comes out as \xc3.
        const auto character = static_cast<unsigned char>(token[at]);
        if (character >= 32 && character < 127) {
            shown += static_cast<char>(character);
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            shown += "\\x";
            shown += kHex[character >> 4];
            shown += kHex[character & 15];
        }
    }
    if (token.size() > kLongest) shown += "...";
    return "\"" + shown + "\"";
}

// A run of digits with at most one sign in front: an integer, though maybe too large for 32 bits.
bool LooksLikeInteger(std::string_view token) {
    // Only one sign is dropped, so "-5" passes while "+-5" and a lone "+" do not.
    if (!token.empty() && (token.front() == '+' || token.front() == '-')) token.remove_prefix(1);
    return !token.empty() && std::all_of(token.begin(), token.end(), IsDigit);
}

struct Cell {
    std::int32_t value = 0;
    std::size_t offset = 0;  // where its token starts in the text
};

// One part of a level text (codes or numbers): its cells in text order, faults reported as they are met.
std::vector<Cell> ReadPart(std::string_view text, std::size_t begin, std::size_t end, const LineIndex& lines,
                           const std::string& file, const char* what, std::vector<LevelFinding>& findings) {
    // The part is the half-open range from begin to end, where end is a full stop or the end of
    // the text.
    std::vector<Cell> cells;
    std::size_t start = begin;
    // The test is <= so that an empty part, or the piece after a trailing comma, still gets one
    // pass as an empty last piece.
    while (start <= end) {
        std::size_t comma = text.find(',', start);
        // The search runs over the whole text and may find a comma of the next part. In "1,2.3,4"
        // the second piece of the codes finds the comma at 5, which is cut back to the full stop
        // at 3.
        if (comma == std::string_view::npos || comma > end) comma = end;
        std::size_t first = start;
        std::size_t last = comma;
        while (first < last && IsSpace(text[first])) ++first;
        while (last > first && IsSpace(text[last - 1])) --last;
        const std::string_view token = text.substr(first, last - first);
        const bool lastPiece = comma == end;
        if (token.empty()) {
            // An empty cell takes no place, as the game reads it, and a trailing comma is harmless. Still, an
            // empty cell between two commas is worth a word: it is more often a cell forgotten than meant, and
            // it shifts every later cell of the part.
            if (!lastPiece) {
                // The empty cell has no character to point at, so the finding points at the comma
                // that closes it.
                findings.push_back(lines.At(comma, file, false,
                                            std::string("empty ") + what + " between two commas takes no place"));
            }
        } else if (const std::optional<std::int32_t> value = LevelReader::ParseCell(token)) {
            // The offset is that of the trimmed token, so columns point at its first character and
            // not at white space.
            cells.push_back({*value, first});
        } else if (LooksLikeInteger(token)) {
            // ParseCell has already refused the token, so a plain run of digits can only have
            // failed on its size, such as 2147483648. It holds nothing but digits and a sign and
            // needs no escaping.
            findings.push_back(lines.At(first, file, true,
                                        std::string(what) + " " + std::string(token) + " does not fit in 32 bits"));
        } else {
            // The game would skip it too, but then the two parts disagree from this cell on.
            findings.push_back(lines.At(first, file, true, Shown(token) + " is not an integer"));
        }
        if (lastPiece) break;
        start = comma + 1;
    }
    return cells;
}

std::string JoinErrors(const std::vector<LevelFinding>& findings, std::size_t limit) {
    std::string text;
    std::size_t shown = 0;
    std::size_t errors = 0;
    for (const LevelFinding& finding : findings) {
        if (!finding.error) continue;
        ++errors;
        // Past the limit the loop goes on only to count: seven errors with a limit of 5 give five
        // lines and "... and 2 more".
        if (shown == limit) continue;
        if (!text.empty()) text += '\n';
        text += finding.Text();
        ++shown;
    }
    if (errors > shown) text += "\n... and " + std::to_string(errors - shown) + " more";
    return text;
}

// Warnings do not count, and an empty list passes.
bool NoErrors(const std::vector<LevelFinding>& findings) {
    return std::none_of(findings.begin(), findings.end(), [](const LevelFinding& finding) { return finding.error; });
}

// A missing file, a folder or an unreadable file in place of a level text.
std::optional<LevelFinding> FileFault(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) return LevelFinding{path.string(), 0, true, "is a folder, not a text"};
    if (!std::filesystem::exists(status)) return LevelFinding{path.string(), 0, true, "missing level resource"};
    return std::nullopt;
}

}  // namespace

std::string LevelFinding::Text() const {
    std::string text = file;
    if (line > 0) text += ":" + std::to_string(line);
    if (line > 0 && column > 0) text += ":" + std::to_string(column);
    text += ": ";
    if (!error) text += "warning: ";
    return text + message;
}

bool LevelTextVerdict::ok() const { return NoErrors(findings); }
std::string LevelTextVerdict::ErrorText(std::size_t limit) const { return JoinErrors(findings, limit); }
bool BallCountVerdict::ok() const { return NoErrors(findings); }
std::string BallCountVerdict::ErrorText(std::size_t limit) const { return JoinErrors(findings, limit); }

// from_chars accepts neither white space nor '+', so both are stripped first. An empty piece,
// stray characters and a value outside 32 bits all give nullopt; callers that need to tell them
// apart use LooksLikeInteger.
std::optional<std::int32_t> LevelReader::ParseCell(std::string_view piece) {
    while (!piece.empty() && IsSpace(piece.front())) piece.remove_prefix(1);
    while (!piece.empty() && IsSpace(piece.back())) piece.remove_suffix(1);
    // One optional sign: from_chars takes '-' itself, so a '+' may stand alone in front of the digits.
    if (!piece.empty() && piece.front() == '+') {
        piece.remove_prefix(1);
        // Without this, "+-5" would lose its '+' and read as -5.
        if (piece.empty() || piece.front() == '-' || piece.front() == '+') return std::nullopt;
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // from_chars stops at the first character it cannot use, so "12x" reads 12 without an error;
    // requiring the end to be reached refuses it.
    if (error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    return value;
}

bool LevelReader::PlacesPiece(std::int32_t code) {
    return IsBrick(code) || (code >= 18 && code <= 21) || code == 24;
}

LevelTextVerdict LevelReader::CheckLevelText(std::string_view text, const std::string& file) {
    LevelTextVerdict verdict;
    // The verdict keeps its own copy, since the argument is only a view of text owned elsewhere.
    verdict.text = std::string(text);
    std::vector<LevelFinding>& findings = verdict.findings;
    const LineIndex lines(text);

    const std::size_t stop = text.find('.');
    if (stop == std::string_view::npos) {
        findings.push_back({file, 1, true, "no full stop between codes and numbers"});
        return verdict;
    }
    std::size_t secondStop = text.find('.', stop + 1);
    // A missing second full stop is treated as one standing at the end of the text, so the numbers
    // run to there.
    if (secondStop == std::string_view::npos) secondStop = text.size();
    if (secondStop < text.size()) {
        const std::string_view rest = text.substr(secondStop + 1);
        const auto ink = std::find_if_not(rest.begin(), rest.end(), IsSpace);
        if (ink != rest.end()) {
            findings.push_back(lines.At(secondStop + 1 + static_cast<std::size_t>(ink - rest.begin()), file, false,
                                        "text after the second full stop is ignored"));
        }
    }
    std::vector<Cell> codes = ReadPart(text, 0, stop, lines, file, "code", findings);
    std::vector<Cell> numbers = ReadPart(text, stop + 1, secondStop, lines, file, "number", findings);
    // Cells are numbered from the end of each part.
    std::reverse(codes.begin(), codes.end());
    // Both lists must be reversed alike, or codes would meet the wrong numbers. "1,2.30,40" gives
    // codes 2, 1 and numbers 40, 30, so cell 0 has code 2 and number 40.
    std::reverse(numbers.begin(), numbers.end());
    for (const Cell& cell : codes) verdict.codes.push_back(cell.value);
    for (const Cell& cell : numbers) verdict.numbers.push_back(cell.value);

    if (!NoErrors(findings)) return verdict;  // cells would be miscounted from the first bad one on
    // Two empty parts would agree in length and pass the next test.
    if (codes.empty()) {
        findings.push_back({file, 1, true, "no cells"});
        return verdict;
    }
    if (codes.size() != numbers.size()) {
        // Where the numbers begin: that is the part to count against the codes.
        const std::string_view after = text.substr(stop + 1);
        const auto ink = std::find_if_not(after.begin(), after.end(), IsSpace);
        const std::size_t numbersAt = ink != after.end() ? stop + 1 + static_cast<std::size_t>(ink - after.begin()) : stop;
        findings.push_back(lines.At(numbersAt, file, true,
                                    std::to_string(codes.size()) + " codes but " + std::to_string(numbers.size()) +
                                        " numbers"));
        return verdict;
    }
    if (codes.size() % 9 != 0) {
        // After the reversal the last entry is the first code in the text, which lies in the
        // unfilled top row: of 20 cells, 18 and 19 are left over in row 2.
        findings.push_back(lines.At(codes.back().offset, file, false,
                                    std::to_string(codes.size()) + " cells do not fill whole rows of 9"));
    }
    bool anyBrick = false;
    std::vector<std::size_t> lowestRowBricks;
    for (std::size_t index = 0; index < codes.size(); ++index) {
        const std::int32_t code = codes[index].value;
        const std::int32_t number = numbers[index].value;
        // Row 0 is the lowest row and the last in the text; cell 13 is row 1, column 4.
        const std::string cell = "cell " + std::to_string(index) + " (row " + std::to_string(index / 9) +
                                 ", column " + std::to_string(index % 9) + ")";
        if (!PlacesPiece(code) && code != 0) {
            findings.push_back(lines.At(codes[index].offset, file, false,
                                        cell + " has code " + std::to_string(code) + ", which places nothing"));
        }
        if (!IsBrick(code)) continue;
        anyBrick = true;
        // In row 0 the index equals the column, which is why the warning below can print these
        // indices as columns.
        if (index < 9) lowestRowBricks.push_back(index);
        // Half of the largest value is 1073741823, which doubles to 2147483646; one more would
        // pass the limit. The lower bound, -1073741824, doubles exactly to the smallest value.
        constexpr std::int32_t kLargestDoubled = std::numeric_limits<std::int32_t>::max() / 2;
        constexpr std::int32_t kSmallestDoubled = std::numeric_limits<std::int32_t>::min() / 2;
        if (code == 2 && (number > kLargestDoubled || number < kSmallestDoubled)) {
            findings.push_back(lines.At(numbers[index].offset, file, true,
                                        cell + ": code 2 doubles " + std::to_string(number) +
                                            ", which does not fit in 32 bits"));
        } else if (number < 1) {
            findings.push_back(lines.At(numbers[index].offset, file, false,
                                        "the brick of " + cell + " has number " + std::to_string(number) +
                                            " and breaks at the first hit"));
        }
    }
    if (!anyBrick) findings.push_back({file, 1, false, "no brick: the level is won at once"});
    if (!lowestRowBricks.empty()) {
        // The first board step takes the lowest row onto the danger line: the level is in danger before the
        // player has had a turn to change anything.
        const std::size_t first = lowestRowBricks.front();
        std::string columns;
        for (const std::size_t index : lowestRowBricks) columns += (columns.empty() ? "" : ", ") + std::to_string(index);
        // One warning covers the whole row and points at the brick with the lowest index.
        findings.push_back(lines.At(codes[first].offset, file, false,
                                    std::string(lowestRowBricks.size() == 1 ? "a brick stands" : "bricks stand") +
                                        " in the lowest row (" + (lowestRowBricks.size() == 1 ? "column " : "columns ") +
                                        columns + "): in danger at the first board step"));
    }
    return verdict;
}

BallCountVerdict LevelReader::CheckBallCounts(std::string_view text, const std::string& file) {
    BallCountVerdict verdict;
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // The <= gives a text ending in a line feed one empty last line, dropped below; an empty text
    // likewise gives one blank line and ends as "no ball counts".
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    const auto blank = [](std::string_view line) { return std::all_of(line.begin(), line.end(), IsSpace); };
    // A file that ends with a line feed (or a few) leaves empty last lines; they name no level.
    while (!lines.empty() && blank(lines.back())) lines.pop_back();
    if (lines.empty()) verdict.findings.push_back({file, 1, true, "no ball counts"});
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const int line = static_cast<int>(index + 1);
        const std::string level = "level " + std::to_string(line);
        std::string_view token = lines[index];
        int column = 1;
        while (!token.empty() && IsSpace(token.front())) {
            token.remove_prefix(1);
            ++column;
        }
        while (!token.empty() && IsSpace(token.back())) token.remove_suffix(1);
        const std::optional<std::int32_t> count = ParseCell(token);
        // Every line adds an entry, a bad one a 0, so that entry L−1 stays the count of level L
        // after a faulty line.
        verdict.counts.push_back(count.value_or(0));
        const auto fault = [&](std::string message) {
            verdict.findings.push_back({file, line, true, std::move(message), column});
        };
        if (token.empty()) {
            // Only blank lines between counts get here, as those at the end are gone. Having no
            // token, the finding leaves its column at 0.
            verdict.findings.push_back({file, line, true, "empty line: " + level + " has no ball count"});
        } else if (!count) {
            fault(Shown(token) + (LooksLikeInteger(token) ? " does not fit in 32 bits" : " is not a ball count"));
        } else if (*count < 1) {
            // Both bounds are inclusive: 1 and 1000 pass, 0 and 1001 are errors.
            fault(level + " fires " + std::to_string(*count) + " balls a turn; it needs at least 1");
        } else if (*count > kMaxBallCount) {
            fault(level + " fires " + std::to_string(*count) + " balls a turn; at most " +
                  std::to_string(kMaxBallCount) + " make sense");
        }
    }
    return verdict;
}

LevelTextVerdict LevelReader::ReadLevel(std::int32_t level) {
    const std::string name = "mapdata" + std::to_string(level);
    const std::filesystem::path path = engine::Resources::PathOf(name);
    // Asked before loading, so that a missing file and a folder get their own messages and "cannot
    // be read" is left for the rest.
    if (std::optional<LevelFinding> fault = FileFault(path)) {
        LevelTextVerdict verdict;
        verdict.findings.push_back(std::move(*fault));
        return verdict;
    }
    const std::optional<std::string> text = engine::Resources::LoadText(name);
    if (!text) {
        LevelTextVerdict verdict;
        verdict.findings.push_back({path.string(), 0, true, "cannot be read"});
        return verdict;
    }
    return CheckLevelText(*text, path.string());
}

BallCountVerdict LevelReader::ReadBallCounts() {
    const std::filesystem::path path = engine::Resources::PathOf("ball_starting");
    if (std::optional<LevelFinding> fault = FileFault(path)) {
        BallCountVerdict verdict;
        verdict.findings.push_back(std::move(*fault));
        return verdict;
    }
    const std::optional<std::string> text = engine::Resources::LoadText("ball_starting");
    if (!text) {
        BallCountVerdict verdict;
        verdict.findings.push_back({path.string(), 0, true, "cannot be read"});
        return verdict;
    }
    return CheckBallCounts(*text, path.string());
}

}  // namespace brickvolley

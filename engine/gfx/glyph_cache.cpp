/*
 * Renders the characters of a bold and a regular font into one atlas surface each, then turns text
 * items into textured triangles that sample them. Building the atlases needs no renderer, so it
 * can run on a worker: PrepareInBackground starts it and TakePrepared waits, joins and logs what
 * went wrong. CreateTextures then uploads the surfaces, which are kept so that textures can be
 * made again. For drawing, LayoutLines splits the text, LineWidth measures it and AppendText
 * places one quad per visible glyph. Measuring and drawing share GlyphFor and FaceFor, so they
 * agree on widths and on the font used.
 */
#include "engine/gfx/glyph_cache.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <thread>
#include <string>
#include <system_error>

#include "engine/core/log.h"
#include "engine/gfx/font_library.h"

namespace engine {
namespace {

// The width is fixed and only the height grows with the glyphs, so texture coordinates can be
// worked out only after every glyph is placed.
constexpr int kAtlasWidth = 1024;
// Transparent gaps keep linear filtering from bleeding neighbours into a glyph's edge.
constexpr int kAtlasPadding = 2;

// The share of a line's spare width that goes to its left: none, half or all of it.
float AlignFactor(TextAlign align) {
    switch (align) {
        case TextAlign::Left: return 0.0f;
        case TextAlign::Right: return 1.0f;
        case TextAlign::Center: break;
    }
    return 0.5f;
}

// Greedy wrapping at spaces. With one unit per character and a maxWidth of 5, "aa bb cc" gives "aa
// bb" (exactly 5 still fits) and "cc". Spaces at a line's ends are dropped, while those between
// its words are kept and measured.
void WrapParagraph(std::string_view paragraph, float maxWidth,
                   const std::function<float(std::string_view)>& measure, std::vector<std::string_view>& lines) {
    std::size_t lineStart = 0;
    std::size_t lineEnd = 0;
    bool lineHasWord = false;
    std::size_t position = 0;
    while (position < paragraph.size()) {
        const std::size_t wordStart = paragraph.find_first_not_of(' ', position);
        if (wordStart == std::string_view::npos) break;
        std::size_t wordEnd = paragraph.find(' ', wordStart);
        if (wordEnd == std::string_view::npos) wordEnd = paragraph.size();
        // The test needs a word already on the line, so a single word wider than maxWidth gets a
        // line to itself, uncut, and no empty line is put before it.
        if (lineHasWord && measure(paragraph.substr(lineStart, wordEnd - lineStart)) > maxWidth) {
            lines.push_back(paragraph.substr(lineStart, lineEnd - lineStart));
            lineHasWord = false;
        }
        if (!lineHasWord) lineStart = wordStart;
        lineHasWord = true;
        lineEnd = wordEnd;
        position = wordEnd;
    }
    // Pushes the line still being gathered. A paragraph that is empty or all spaces pushes an
    // empty one, so blank lines keep their height.
    lines.push_back(lineHasWord ? paragraph.substr(lineStart, lineEnd - lineStart) : std::string_view{});
}

}  // namespace

// Out-of-range channels are clamped before scaling, since the narrowing to Uint8 would otherwise
// wrap. 0.5 becomes 127.5 and rounds to 128.
SDL_Color ToSdlColor(Color color) {
    const auto channel = [](float value) {
        return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
    };
    return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

// The views point into `text`, which has to outlive them. There is at least one line even for
// empty text, and "a\n" gives two, the second empty. `maxWidth` and `measure` matter only when
// `wrap` is set.
std::vector<std::string_view> LayoutLines(std::string_view text, bool wrap, float maxWidth,
                                          const std::function<float(std::string_view)>& measure) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        const std::string_view paragraph =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (wrap) {
            WrapParagraph(paragraph, maxWidth, measure, lines);
        } else {
            lines.push_back(paragraph);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

GlyphCache::GlyphCache(const std::filesystem::path& boldFont, const std::filesystem::path& regularFont) {
    Build(boldFont, regularFont);
}

// onWorker_ is set before Build runs, so problems met while building are held back instead of
// logged from the worker.
GlyphCache::GlyphCache(OnWorker, const std::filesystem::path& boldFont, const std::filesystem::path& regularFont)
    : onWorker_(true) {
    Build(boldFont, regularFont);
}

namespace {

// The atlases being made on a worker thread, if any, and that thread.
struct Preparing {
    // valid() on this future doubles as the sign that a worker was started and its result not yet
    // taken.
    std::future<std::unique_ptr<GlyphCache>> atlases;
    std::thread worker;
};

// Shared by PrepareInBackground and TakePrepared without a lock, so both belong on the same
// thread.
Preparing& Prepared() {
    static Preparing prepared;
    return prepared;
}

}  // namespace

// A second call while a result is pending does nothing; replacing a thread that is still joinable
// would end the program. After TakePrepared the future is empty again and a new run can start.
void GlyphCache::PrepareInBackground() {
    Preparing& prepared = Prepared();
    if (prepared.atlases.valid()) return;
    // The font library is used by nothing else until TakePrepared has joined the worker.
    std::packaged_task<std::unique_ptr<GlyphCache>()> task(
        [] { return std::unique_ptr<GlyphCache>(new GlyphCache(OnWorker{}, kBoldFont, kRegularFont)); });
    // Taken before the task is moved into the thread, because the moved-from task no longer has a
    // state to give.
    std::future<std::unique_ptr<GlyphCache>> atlases = task.get_future();
    try {
        // A thread of our own rather than std::async: where no thread can start (the page), std::async's
        // state would wait for ever for a worker that never ran, while this one only throws.
        prepared.worker = std::thread(std::move(task));
    } catch (const std::system_error&) {
        // No thread to spare: TakePrepared makes them in place.
        return;
    }
    // Stored only once the thread exists. If starting it threw, the shared future stays invalid
    // and TakePrepared does not wait for a result that cannot come.
    prepared.atlases = std::move(atlases);
}

std::unique_ptr<GlyphCache> GlyphCache::TakePrepared() {
    Preparing& prepared = Prepared();
    if (!prepared.atlases.valid()) return std::make_unique<GlyphCache>();
    // Blocks until the worker has finished, and leaves the future invalid.
    std::unique_ptr<GlyphCache> glyphs = prepared.atlases.get();
    prepared.worker.join();
    // From here on the object belongs to the calling thread, so later reports go straight to the
    // log; those gathered on the worker are logged now, in the order they arose.
    glyphs->onWorker_ = false;
    for (const std::string& problem : glyphs->problems_) log::Error(problem);
    glyphs->problems_.clear();
    return glyphs;
}

void GlyphCache::Report(const std::string& problem) {
    if (onWorker_) {
        problems_.push_back(problem);
    } else {
        log::Error(problem);
    }
}

// A failure is reported, not thrown: the cache still exists, with faces that are not loaded, for
// which LineWidth gives 0 and AppendText adds nothing.
void GlyphCache::Build(const std::filesystem::path& boldFont, const std::filesystem::path& regularFont) {
    std::string error;
    ttf_ = FontLibrary::Get(error);
    if (ttf_ == nullptr) {
        Report("text: cannot load the font library: " + error);
        return;
    }
    if (ttf_->Init() != 0) {
        Report(std::string("text: cannot start the font library: ") + TTF_GetError());
        return;
    }
    // Set only after Init succeeded, so that the destructor's Quit is matched by a successful
    // start.
    ttfStarted_ = true;
    // The faces load independently; if one font fails, FaceFor lends the other to both styles.
    Load(bold_, boldFont);
    Load(regular_, regularFont);
}

GlyphCache::~GlyphCache() {
    DropTextures();
    if (ttfStarted_) ttf_->Quit();
}

// Works in two passes, because the atlas height is known only after the last glyph is placed: the
// first renders each glyph and gives it a place, the second copies them into the atlas. The font
// closes itself on return, since drawing needs only the atlas and the stored metrics.
void GlyphCache::Load(Face& face, const std::filesystem::path& file) {
    const auto close = [this](TTF_Font* opened) { ttf_->CloseFont(opened); };
    std::unique_ptr<TTF_Font, decltype(close)> font(ttf_->OpenFont(file.string().c_str(), kRenderSize), close);
    if (font == nullptr) {
        Report("text: cannot open font " + file.string() + ": " + TTF_GetError());
        return;
    }
    // At least 1, because drawing and measuring divide by it.
    face.lineHeight = static_cast<float>(std::max(ttf_->FontHeight(font.get()), 1));

    // Shelf packing: glyphs left to right in rows as tall as their tallest cell.
    struct Cell {
        SdlPtr<SDL_Surface> surface;
        SDL_Rect place{};
    };
    std::array<Cell, kGlyphCount> cells;
    int x = kAtlasPadding;
    int y = kAtlasPadding;
    int rowHeight = 0;
    for (int slot = 0; slot < kGlyphCount; ++slot) {
        const char32_t character = CharacterOfSlot(slot);
        Glyph& glyph = face.glyphs[static_cast<std::size_t>(slot)];
        Cell& cell = cells[static_cast<std::size_t>(slot)];
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        if (ttf_->GlyphMetrics32(font.get(), static_cast<Uint32>(character), &minX, &maxX, &minY, &maxY, &advance) != 0) {
            continue;
        }
        // Stored before the ink test, so that a space, which has nothing to draw, still moves the
        // pen.
        glyph.advance = static_cast<float>(advance);
        // The rendered cell starts left of the pen when the glyph overhangs (a 'j').
        glyph.offsetX = static_cast<float>(std::min(minX, 0));
        glyph.ink = maxX > minX && maxY > minY;
        if (!glyph.ink) continue;
        // Rendered in white so the vertex colour alone decides the text's colour; the glyph's
        // shape is in the alpha channel.
        cell.surface.reset(ttf_->RenderGlyph32_Blended(font.get(), static_cast<Uint32>(character), {255, 255, 255, 255}));
        if (cell.surface == nullptr) {
            glyph.ink = false;
            continue;
        }
        const int width = cell.surface->w;
        const int height = cell.surface->h;
        // Starts a new row when the cell and its right-hand gap do not fit. At x = 1000 a cell 30
        // wide would need 1032, so x goes back to 2, and with y = 2 and a row 60 tall, y becomes
        // 64.
        if (x + width + kAtlasPadding > kAtlasWidth) {
            x = kAtlasPadding;
            y += rowHeight + kAtlasPadding;
            rowHeight = 0;
        }
        cell.place = {x, y, width, height};
        x += width + kAtlasPadding;
        rowHeight = std::max(rowHeight, height);
        glyph.width = static_cast<float>(width);
        glyph.height = static_cast<float>(height);
    }
    const int atlasHeight = y + rowHeight + kAtlasPadding;

    face.atlas.reset(SDL_CreateRGBSurfaceWithFormat(0, kAtlasWidth, atlasHeight, 32, SDL_PIXELFORMAT_ARGB8888));
    if (face.atlas == nullptr) {
        Report(std::string("text: cannot create the glyph atlas: ") + SDL_GetError());
        return;
    }
    SDL_FillRect(face.atlas.get(), nullptr, 0);
    const float atlasWidthF = static_cast<float>(kAtlasWidth);
    const float atlasHeightF = static_cast<float>(atlasHeight);
    for (std::size_t index = 0; index < cells.size(); ++index) {
        Cell& cell = cells[index];
        Glyph& glyph = face.glyphs[index];
        if (cell.surface == nullptr) continue;
        // Copy the coverage as it is: blending onto the empty atlas would darken the edges.
        SDL_SetSurfaceBlendMode(cell.surface.get(), SDL_BLENDMODE_NONE);
        // A copy, because SDL_BlitSurface writes the clipped rectangle back into its target, and
        // cell.place is still needed for the coordinates below.
        SDL_Rect target = cell.place;
        if (SDL_BlitSurface(cell.surface.get(), nullptr, face.atlas.get(), &target) != 0) {
            glyph.ink = false;
            continue;
        }
        // Pixels become fractions of the atlas: a cell at x = 256 that is 64 wide gets u0 = 0.25
        // and u1 = 0.3125.
        glyph.u0 = static_cast<float>(cell.place.x) / atlasWidthF;
        glyph.v0 = static_cast<float>(cell.place.y) / atlasHeightF;
        glyph.u1 = static_cast<float>(cell.place.x + cell.place.w) / atlasWidthF;
        glyph.v1 = static_cast<float>(cell.place.y + cell.place.h) / atlasHeightF;
    }
    // Set last, so a face that failed on the way counts as not loaded, even though its line height
    // and some metrics are filled in.
    face.loaded = true;
}

// Can be called again for another renderer, as the atlas surfaces stay in memory. Old textures go
// first, and a null renderer just drops them.
void GlyphCache::CreateTextures(SDL_Renderer* renderer) {
    for (Face* face : {&bold_, &regular_}) {
        face->texture.reset();
        if (!face->loaded || renderer == nullptr) continue;
        face->texture.reset(SDL_CreateTextureFromSurface(renderer, face->atlas.get()));
        // The face stays loaded without its texture, so measuring goes on working while Texture
        // returns null for it.
        if (face->texture == nullptr) {
            log::Error(std::string("text: cannot upload the glyph atlas: ") + SDL_GetError());
            continue;
        }
        SDL_SetTextureBlendMode(face->texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(face->texture.get(), SDL_ScaleModeLinear);
    }
}

// Has to run before the renderer that made the textures is destroyed, because SDL frees a
// renderer's textures along with it.
void GlyphCache::DropTextures() {
    bold_.texture.reset();
    regular_.texture.reset();
}

// Falls back to the other face when the wanted one is missing. If neither is loaded the result is
// not loaded either, so callers that use metrics check `loaded`.
const GlyphCache::Face& GlyphCache::FaceFor(bool bold) const {
    const Face& wanted = bold ? bold_ : regular_;
    return wanted.loaded ? wanted : (bold ? regular_ : bold_);
}

// Goes through FaceFor like AppendText, so the same `bold` flag gives the atlas that the vertices'
// coordinates refer to.
SDL_Texture* GlyphCache::Texture(bool bold) const { return FaceFor(bold).texture.get(); }

// The inverse of SlotOf; the two have to change together, or glyphs are stored under one character
// and looked up as another. Slot 33 is character 65, 'A'.
char32_t GlyphCache::CharacterOfSlot(int slot) {
    if (slot < kAsciiCount) return static_cast<char32_t>(32 + slot);
    if (slot < kAsciiCount + kLatinCount) return static_cast<char32_t>(0xA0 + slot - kAsciiCount);
    return kMarks[static_cast<std::size_t>(slot - kAsciiCount - kLatinCount)];
}

// Returns -1 for a character without a slot. The slots run printable ASCII first, then U+00A0 to
// U+017F, then kMarks in its own order: U+00E9 lands on kAsciiCount + 73.
int GlyphCache::SlotOf(char32_t character) {
    if (character >= 32 && character <= 126) return static_cast<int>(character) - 32;
    if (character >= 0xA0 && character <= 0x17F) return kAsciiCount + static_cast<int>(character) - 0xA0;
    for (std::size_t mark = 0; mark < kMarks.size(); ++mark) {
        if (kMarks[mark] == character) return kAsciiCount + kLatinCount + static_cast<int>(mark);
    }
    return -1;
}

// `index` has to be inside `text` on entry and moves on by at least one byte, so the loops over a
// line always end.
const GlyphCache::Glyph& GlyphCache::GlyphFor(const Face& face, std::string_view text, std::size_t& index) {
    const auto lead = static_cast<unsigned char>(text[index]);
    ++index;
    // Decode one UTF-8 character; anything the atlas lacks, or a broken sequence, draws one '?'.
    char32_t character = lead;
    int following = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (lead >= 0x80 && following == 0) character = U'?';  // a stray continuation byte
    // Keeps the payload bits of the lead byte. For the bytes C3 A9, C3 & 1F gives 3, and the next
    // step makes 3 * 64 + 0x29 = 233, U+00E9.
    if (following > 0) character = lead & (0x3F >> following);
    for (; following > 0; --following) {
        // The byte that breaks a sequence is not consumed, so the next call decodes it as a
        // character of its own.
        if (index >= text.size() || (static_cast<unsigned char>(text[index]) & 0xC0) != 0x80) {
            character = U'?';
            break;
        }
        character = (character << 6) | (static_cast<unsigned char>(text[index]) & 0x3F);
        ++index;
    }
    const int slot = SlotOf(character);
    // '?' is printable ASCII and so has a slot, which keeps the array index from being negative.
    return face.glyphs[static_cast<std::size_t>(slot >= 0 ? slot : SlotOf(U'?'))];
}

// Adds up the same advances AppendText moves its pen by, then scales them from the rendered size.
// With a face line height of 64, advances summing to 320 measure 160 at a line height of 32.
float GlyphCache::LineWidth(std::string_view line, bool bold, float lineHeight) const {
    const Face& face = FaceFor(bold);
    if (!face.loaded) return 0.0f;
    float advance = 0.0f;
    for (std::size_t index = 0; index < line.size();) advance += GlyphFor(face, line, index).advance;
    return advance * lineHeight / face.lineHeight;
}

float GlyphCache::FittedLineHeight(const TextItem& item) const {
    // Written as negated comparisons so that a NaN also takes the early return.
    if (!(item.maxWidth > 0.0f) || !(item.lineHeight > 0.0f)) return item.lineHeight;
    const auto measure = [this, &item](std::string_view line) { return LineWidth(line, item.bold, item.lineHeight); };
    float widest = 0.0f;
    for (const std::string_view line : LayoutLines(item.text, item.wrap, item.box.width, measure)) {
        widest = std::max(widest, measure(line));
    }
    // Width grows in proportion to line height, so one division is enough: a widest line of 300
    // with a maxWidth of 200 turns a height of 30 into 20. Text that fits is never enlarged.
    return widest > item.maxWidth ? item.lineHeight * item.maxWidth / widest : item.lineHeight;
}

// Adds to `out` without clearing it, so several items can share one batch if they use the same
// texture. The item's clip rectangle is not consulted here.
void GlyphCache::AppendText(const TextItem& item, std::vector<SDL_Vertex>& out) const {
    const Face& face = FaceFor(item.bold);
    const float lineHeight = FittedLineHeight(item);
    if (!face.loaded || !(lineHeight > 0.0f)) return;
    const float scale = lineHeight / face.lineHeight;
    const SDL_Color color = ToSdlColor(item.color);
    const auto measure = [this, &item, lineHeight](std::string_view line) {
        return LineWidth(line, item.bold, lineHeight);
    };

    // Laid out at the fitted height, so the line breaks and the pen positions below rest on the
    // same measurements.
    const std::vector<std::string_view> lines = LayoutLines(item.text, item.wrap, item.box.width, measure);
    // Centres the block of lines: in a box at y = 100 that is 60 tall, two lines of 20 start at
    // 110 and 130. A block taller than the box sticks out equally above and below.
    const float top = item.box.y + (item.box.height - lineHeight * static_cast<float>(lines.size())) * 0.5f;
    const float alignFactor = AlignFactor(item.align);
    for (std::size_t lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
        const std::string_view line = lines[lineIndex];
        float pen = item.box.x + (item.box.width - measure(line)) * alignFactor;
        const float lineTop = top + lineHeight * static_cast<float>(lineIndex);
        for (std::size_t index = 0; index < line.size();) {
            const Glyph& glyph = GlyphFor(face, line, index);
            if (glyph.ink) {
                const float left = pen + glyph.offsetX * scale;
                const float right = left + glyph.width * scale;
                const float bottom = lineTop + glyph.height * scale;
                const SDL_Vertex topLeft{{left, lineTop}, color, {glyph.u0, glyph.v0}};
                const SDL_Vertex topRight{{right, lineTop}, color, {glyph.u1, glyph.v0}};
                const SDL_Vertex bottomRight{{right, bottom}, color, {glyph.u1, glyph.v1}};
                const SDL_Vertex bottomLeft{{left, bottom}, color, {glyph.u0, glyph.v1}};
                // Two triangles sharing the diagonal from top left to bottom right, six vertices
                // in all, so the list can be drawn without indices.
                out.insert(out.end(), {topLeft, topRight, bottomRight, topLeft, bottomRight, bottomLeft});
            }
            pen += glyph.advance * scale;
        }
    }
}

}  // namespace engine

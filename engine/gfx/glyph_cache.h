// Text through a glyph atlas: the printable ASCII and the Latin letters of the
// languages the game speaks (Latin-1 and Latin Extended-A, a few typographic marks)
// of the bold and the regular font are rendered once into one texture per font;
// text (UTF-8) becomes textured quads.
#pragma once

#include <SDL.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/draw_list.h"

namespace engine {

/// Lets unique_ptr own SDL objects.
struct SdlDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
template <typename T>
using SdlPtr = std::unique_ptr<T, SdlDeleter>;

struct FontLibrary;

/// A colour as SDL's bytes, channels clamped to 0..1 first.
SDL_Color ToSdlColor(Color color);

/// Splits text into the lines it draws as: one per '\n' and, with `wrap`, more
/// wherever the next word would pass `maxWidth` (a single long word keeps its own line).
std::vector<std::string_view> LayoutLines(std::string_view text, bool wrap, float maxWidth,
                                          const std::function<float(std::string_view)>& measure);

class GlyphCache {
public:
    static constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    static constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    /// Size the glyphs are rendered at; text scales down from it.
    static constexpr int kRenderSize = 64;

    /// Renders both fonts into atlas images. A font that cannot be opened is logged
    /// once; the other one stands in for it, and with neither no text is drawn.
    explicit GlyphCache(const std::filesystem::path& boldFont = kBoldFont,
                        const std::filesystem::path& regularFont = kRegularFont);

    /// Starts rendering the default fonts' atlases on a worker thread, so a window's
    /// first frame does not wait for all of it: the window opens meanwhile.
    static void PrepareInBackground();
    /// The atlases PrepareInBackground made (waiting for them if need be, and logging
    /// what went wrong there), or freshly made ones when none were prepared.
    static std::unique_ptr<GlyphCache> TakePrepared();
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    /// Whether any font loaded.
    bool available() const { return bold_.loaded || regular_.loaded; }

    /// Uploads the atlas images as textures of `renderer` (again after a device reset).
    void CreateTextures(SDL_Renderer* renderer);
    /// Forgets the textures (before their renderer goes, or when the device lost them).
    void DropTextures();
    /// The atlas texture the text of this weight draws with, or nullptr.
    SDL_Texture* Texture(bool bold) const;

    /// Width of one line in pixels when drawn `lineHeight` pixels tall.
    float LineWidth(std::string_view line, bool bold, float lineHeight) const;
    /// The line height a text item draws at: its own, or smaller so its widest line fits `maxWidth`.
    float FittedLineHeight(const TextItem& item) const;
    /// Adds the quads of a text item (six vertices per visible glyph), in the item's colour.
    void AppendText(const TextItem& item, std::vector<SDL_Vertex>& out) const;

private:
    struct Glyph {
        float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
        float width = 0.0f;    ///< of the rendered cell, in pixels at kRenderSize
        float height = 0.0f;
        float offsetX = 0.0f;  ///< of the cell's left edge from the pen
        float advance = 0.0f;
        bool ink = false;      ///< false for the space
    };
    /// The characters in the atlas: printable ASCII, then U+00A0 to U+017F, then a few marks.
    static constexpr int kAsciiCount = 126 - 32 + 1;
    static constexpr int kLatinCount = 0x17F - 0xA0 + 1;
    static constexpr std::array<char32_t, 8> kMarks = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2026, 0x202F};
    static constexpr int kGlyphCount = kAsciiCount + kLatinCount + static_cast<int>(kMarks.size());
    /// The character in atlas slot `slot`, and the slot of a character (-1 when it has none).
    static char32_t CharacterOfSlot(int slot);
    static int SlotOf(char32_t character);
    struct Face {
        bool loaded = false;
        float lineHeight = 1.0f;
        std::array<Glyph, kGlyphCount> glyphs{};
        SdlPtr<SDL_Surface> atlas;
        SdlPtr<SDL_Texture> texture;
    };

    struct OnWorker {};
    GlyphCache(OnWorker, const std::filesystem::path& boldFont, const std::filesystem::path& regularFont);
    void Build(const std::filesystem::path& boldFont, const std::filesystem::path& regularFont);
    /// Logs a problem, or keeps it for the main thread when built on a worker (the log is the main thread's).
    void Report(const std::string& problem);
    void Load(Face& face, const std::filesystem::path& file);
    const Face& FaceFor(bool bold) const;
    static const Glyph& GlyphFor(const Face& face, std::string_view text, std::size_t& index);

    Face bold_;
    Face regular_;
    const FontLibrary* ttf_ = nullptr;  // opened when the atlases are made
    bool ttfStarted_ = false;
    bool onWorker_ = false;
    std::vector<std::string> problems_;
};

}  // namespace engine

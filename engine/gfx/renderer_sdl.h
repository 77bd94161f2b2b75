// Draws a frame's draw list through SDL_RenderGeometry: consecutive items that
// share a texture go out as one batch. Circles and square rounded squares of
// moderate size (a volley's balls, the bricks, their flashes) are one quad
// each from a small texture of the shape, instead of a fan of some thirty
// triangles: a software rasteriser pays for every triangle. A long run of small
// discs of one size (a volley's balls) is composed on the CPU into one layer,
// whole pixel on whole pixel from an atlas of the disc at sub-pixel offsets,
// and drawn as one quad: a software rasteriser then sets up two triangles
// instead of two for each disc. Other shapes are meshes without a texture;
// text comes from the glyph atlases.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/gfx/draw_list.h"
#include "engine/gfx/glyph_cache.h"
#include "engine/gfx/shape_mesh.h"

namespace engine {

class RendererSdl {
public:
    /// Draws with `renderer`, which must outlive this object. Takes the fonts'
    /// atlases made in the background, or makes them (GlyphCache::TakePrepared).
    explicit RendererSdl(SDL_Renderer* renderer);
    ~RendererSdl();
    RendererSdl(const RendererSdl&) = delete;
    RendererSdl& operator=(const RendererSdl&) = delete;

    /// Collects the loaded scenes and draws them on the current render target,
    /// cleared with the background first. Presenting is the caller's.
    void DrawFrame();
    /// Clears with `background` and draws `list` on the current render target.
    void Draw(const DrawList& list, Color background);
    /// Uploads the glyph atlases and the disc again after the device lost its textures.
    void RecreateTextures();

    /// Shapes drawn up to this many logical pixels across come from a shape texture.
    static constexpr float kLargestTexturedShape = 128.0f;

    /// Circles up to this many target pixels across may be composed into a disc layer.
    static constexpr float kLargestLayeredDisc = 32.0f;
    /// Sub-pixel offsets of a composed disc along each axis (a disc lands within 1/32 pixel of its place).
    static constexpr int kDiscPhases = 16;
    /// A run of discs is composed when its layer has at most this many pixels a disc
    /// (under software GL a disc drawn as a quad costs about as much as 400 pixels of the layer).
    static constexpr int kLayerPixelsPerDisc = 400;

    /// The main camera's background, or the dark default when there is no camera.
    static Color BackgroundColor();

    const GlyphCache& glyphs() const { return *glyphs_; }

private:
    void Use(SDL_Texture* texture);
    /// Draws what follows inside `rect` only (or everywhere), flushing the batch when that changes.
    void Clip(bool clipped, const FrameRect& rect);
    void Flush();
    void Add(const ShapeItem& item);
    void Add(const TextItem& item);
    void Add(const LineItem& item);
    void Add(const PictureItem& item);
    SDL_Texture* Upload(const std::shared_ptr<const Texture>& texture);
    void AppendMesh(const ShapeMesh& mesh, Vec2 center, Vec2 size, float rotationDegrees, Color color);
    /// The item as one quad of its shape's texture; false for shapes that keep their mesh.
    bool AppendTexturedShape(const ShapeItem& item);
    /// The number of discs from `first` on that one layer can take (same size, small, unclipped).
    std::size_t LayerableDiscs(const DrawList& list, std::size_t first) const;
    /// Composes `count` discs from `first` on into the layer and draws it; false when
    /// they are better drawn one by one (spread too wide, no atlas, no layer texture).
    bool AppendDiscLayer(const DrawList& list, std::size_t first, std::size_t count);
    struct DiscAtlas;
    /// The atlas of discs `diameter` target pixels across drawn from the `texels` disc, or nullptr.
    const DiscAtlas* FindDiscAtlas(int texels, float diameter);
    /// The texture of a shape, made on first use; nullptr when it cannot be made.
    SDL_Texture* ShapeTexture(Shape shape, float cornerRadius, int texels);

    struct CachedShape {
        Shape shape = Shape::None;
        float cornerRadius = 0.0f;
        int texels = 0;
        SdlPtr<SDL_Texture> texture;
    };

    // Where a row of a disc's cell has any of the disc, [first, end) of its columns, and where
    // it covers the pixels fully, [fullFirst, fullEnd) (empty when it covers none fully).
    struct DiscRowSpan {
        Uint8 first = 0;
        Uint8 end = 0;
        Uint8 fullFirst = 0;
        Uint8 fullEnd = 0;
    };
    // kDiscPhases x kDiscPhases cells of `cell` x `cell` alphas, one after the other (by offset
    // down, then right): the disc with its centre that far right and down of a pixel corner,
    // as one quad of its texture drew it.
    struct DiscAtlas {
        int texels = 0;
        float diameter = 0.0f;
        int cell = 0;
        long lastFrame = 0;
        std::vector<Uint8> alpha;
        // The span of each row of each cell, in the order of the alphas.
        std::vector<DiscRowSpan> spans;
    };

    SDL_Renderer* renderer_;
    std::unique_ptr<GlyphCache> glyphs_;
    std::vector<CachedShape> shapeTextures_;
    std::vector<DiscAtlas> discAtlases_;
    // The disc layer: a streaming texture the size of the target, and its pixels in a box.
    SdlPtr<SDL_Texture> layer_;
    int layerWidth_ = 0;
    int layerHeight_ = 0;
    bool layerPremultiplied_ = false;  // drawn with premultiplied blending, else straightened first
    std::vector<Uint32> layerPixels_;
    // The discs of the run being composed and where they land.
    struct PlacedDisc {
        int x = 0;
        int y = 0;
        int phaseX = 0;
        int phaseY = 0;
        Uint32 opaque = 0;
        Uint32 alpha = 0;
    };
    std::vector<PlacedDisc> placedDiscs_;
    // The layer is composed band by band of rows, so the band stays in the cache: the discs that
    // reach into each band, in drawing order (band b's are bandDiscs_[bandEnds_[b - 1], bandEnds_[b])).
    std::vector<std::uint32_t> bandDiscs_;
    std::vector<std::uint32_t> bandEnds_;
    long frame_ = 0;
    // From frame pixels to the render target's pixels: scaled, then moved.
    Vec2 pixelScale_{1.0f, 1.0f};
    Vec2 pixelOffset_{};
    DrawList list_;
    std::vector<SDL_Vertex> batch_;
    SDL_Texture* batchTexture_ = nullptr;
    bool clipped_ = false;
    SDL_Rect clip_{};
    // Pictures on this renderer, by texture id; a picture nobody holds any more is dropped.
    struct UploadedPicture {
        std::weak_ptr<const Texture> source;
        SdlPtr<SDL_Texture> texture;
    };
    std::unordered_map<std::uint64_t, UploadedPicture> pictures_;
};

}  // namespace engine

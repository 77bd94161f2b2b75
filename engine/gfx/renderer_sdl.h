// Draws a frame's draw list through SDL_RenderGeometry: consecutive items that
// share a texture (none for shapes, an atlas for text) go out as one batch.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/gfx/draw_list.h"
#include "engine/gfx/glyph_cache.h"
#include "engine/gfx/shape_mesh.h"

namespace engine {

class RendererSdl {
public:
    /// Draws with `renderer`, which must outlive this object. Loads the fonts.
    explicit RendererSdl(SDL_Renderer* renderer);
    ~RendererSdl();
    RendererSdl(const RendererSdl&) = delete;
    RendererSdl& operator=(const RendererSdl&) = delete;

    /// Collects the loaded scenes and draws them on the current render target,
    /// cleared with the background first. Presenting is the caller's.
    void DrawFrame();
    /// Clears with `background` and draws `list` on the current render target.
    void Draw(const DrawList& list, Color background);
    /// Uploads the glyph atlases again after the device lost its textures.
    void RecreateTextures();

    /// The main camera's background, or the dark default when there is no camera.
    static Color BackgroundColor();

    const GlyphCache& glyphs() const { return glyphs_; }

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

    SDL_Renderer* renderer_;
    GlyphCache glyphs_;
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

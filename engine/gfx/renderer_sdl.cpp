#include "engine/gfx/renderer_sdl.h"

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include "engine/gfx/camera.h"
#include "engine/gfx/texture.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
// Matches the camera's own default so a scene without a camera does not flash another colour.
constexpr Color kDefaultBackground = Color::Rgb(0x1b1d2b);
// A runaway aim line should not cost a frame's worth of dots.
constexpr int kMaxDots = 2048;
// Shape textures kept at most (a few corner radii in a few sizes); past it, shapes keep their meshes.
constexpr std::size_t kMaxShapeTextures = 32;

Color Shaded(Color color, float shade) {
    if (shade > 0.0f) {
        return {color.r + (1.0f - color.r) * shade, color.g + (1.0f - color.g) * shade,
                color.b + (1.0f - color.b) * shade, color.a};
    }
    const float keep = 1.0f + std::max(shade, -1.0f);
    return {color.r * keep, color.g * keep, color.b * keep, color.a};
}

Sprite SpriteOf(const ShapeItem& item) {
    Sprite sprite;
    sprite.shape = item.shape;
    sprite.cornerRadius = item.cornerRadius;
    sprite.thickness = item.thickness;
    return sprite;
}

}  // namespace

RendererSdl::RendererSdl(SDL_Renderer* renderer) : renderer_(renderer), glyphs_(GlyphCache::TakePrepared()) {
    glyphs_->CreateTextures(renderer_);
}

RendererSdl::~RendererSdl() {
    pictures_.clear();
    shapeTextures_.clear();
    glyphs_->DropTextures();
}

SDL_Texture* RendererSdl::ShapeTexture(Shape shape, float cornerRadius, int texels) {
    for (const CachedShape& cached : shapeTextures_) {
        if (cached.shape == shape && cached.cornerRadius == cornerRadius && cached.texels == texels) {
            return cached.texture.get();
        }
    }
    if (shapeTextures_.size() >= kMaxShapeTextures) return nullptr;
    // White, with how much of each texel the shape covers as its alpha (from the
    // distance to its edge, a texel of smoothing): tinted by the vertex colour, scaled smoothly.
    const float corner = std::clamp(cornerRadius, 0.0f, 0.5f) * static_cast<float>(texels);
    const float half = 0.5f * static_cast<float>(texels);
    const auto distanceOutside = [shape, corner, half](float x, float y) {  // texels from the centre
        if (shape == Shape::Circle) return std::sqrt(x * x + y * y) - half;
        // A rounded box: the distance to the square shrunk by the corner radius, less that radius.
        const float dx = std::fabs(x) - (half - corner);
        const float dy = std::fabs(y) - (half - corner);
        const float outside = std::sqrt(std::max(dx, 0.0f) * std::max(dx, 0.0f) + std::max(dy, 0.0f) * std::max(dy, 0.0f));
        return outside + std::min(std::max(dx, dy), 0.0f) - corner;
    };
    std::vector<Uint32> pixels(static_cast<std::size_t>(texels * texels));
    for (int y = 0; y < texels; ++y) {
        for (int x = 0; x < texels; ++x) {
            const float distance = distanceOutside(static_cast<float>(x) + 0.5f - half, static_cast<float>(y) + 0.5f - half);
            const float coverage = std::clamp(0.5f - distance, 0.0f, 1.0f);
            const auto alpha = static_cast<Uint32>(std::lround(255.0f * coverage));
            pixels[static_cast<std::size_t>(y * texels + x)] = (alpha << 24) | 0x00ffffffu;
        }
    }
    SdlPtr<SDL_Texture> texture(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, texels, texels));
    if (texture == nullptr) return nullptr;  // the shape keeps its mesh
    SDL_UpdateTexture(texture.get(), nullptr, pixels.data(), texels * static_cast<int>(sizeof(Uint32)));
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    shapeTextures_.push_back({shape, cornerRadius, texels, std::move(texture)});
    return shapeTextures_.back().texture.get();
}

bool RendererSdl::AppendTexturedShape(const ShapeItem& item) {
    const float width = std::fabs(item.size.x);
    const float height = std::fabs(item.size.y);
    const float larger = std::max(width, height);
    if (larger > kLargestTexturedShape || !(std::min(width, height) > 0.0f)) return false;
    const bool circle = item.shape == Shape::Circle;
    // A rounded square keeps its corners round when stretched: only a square one is a scaled texture.
    const bool square = item.shape == Shape::RoundedSquare && std::fabs(width - height) <= 0.01f * larger;
    if (!circle && !square) return false;
    // The smallest texture at least as large as the drawn shape: scaled down a little at most.
    const int texels = larger <= 32.0f ? 32 : (larger <= 64.0f ? 64 : 128);
    SDL_Texture* texture = ShapeTexture(item.shape, circle ? 0.0f : item.cornerRadius, texels);
    if (texture == nullptr) return false;
    Use(texture);
    const SDL_Color color = ToSdlColor(item.color);
    const float radians = circle ? 0.0f : item.rotation * kPi / 180.0f;
    const float cosine = radians == 0.0f ? 1.0f : std::cos(radians);
    const float sine = radians == 0.0f ? 0.0f : std::sin(radians);
    const auto corner = [&](float x, float y, float u, float v) {
        // Local corners are y up, turned counterclockwise; the frame is y down.
        const float localX = x * width * 0.5f;
        const float localY = y * height * 0.5f;
        return SDL_Vertex{{item.center.x + localX * cosine - localY * sine, item.center.y - (localX * sine + localY * cosine)},
                          color,
                          {u, v}};
    };
    const SDL_Vertex topLeft = corner(-1.0f, 1.0f, 0.0f, 0.0f);
    const SDL_Vertex topRight = corner(1.0f, 1.0f, 1.0f, 0.0f);
    const SDL_Vertex bottomRight = corner(1.0f, -1.0f, 1.0f, 1.0f);
    const SDL_Vertex bottomLeft = corner(-1.0f, -1.0f, 0.0f, 1.0f);
    batch_.insert(batch_.end(), {topLeft, topRight, bottomRight, topLeft, bottomRight, bottomLeft});
    return true;
}

Color RendererSdl::BackgroundColor() {
    const Camera* camera = Camera::main();
    return camera != nullptr ? camera->backgroundColor : kDefaultBackground;
}

void RendererSdl::DrawFrame() {
    CollectDrawList(list_);
    Draw(list_, BackgroundColor());
}

void RendererSdl::RecreateTextures() {
    pictures_.clear();  // uploaded again as they are drawn
    shapeTextures_.clear();  // made again on their next use
    glyphs_->DropTextures();
    glyphs_->CreateTextures(renderer_);
}

void RendererSdl::Draw(const DrawList& list, Color background) {
    const SDL_Color clear = ToSdlColor(background.WithAlpha(1.0f));
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
    batch_.clear();
    batchTexture_ = nullptr;
    clipped_ = false;
    SDL_RenderSetClipRect(renderer_, nullptr);
    for (const DrawItem& item : list.items) {
        std::visit([this](const auto& concrete) { Add(concrete); }, item);
    }
    Flush();
    std::erase_if(pictures_, [](const auto& entry) { return entry.second.source.expired(); });
    if (clipped_) SDL_RenderSetClipRect(renderer_, nullptr);
    clipped_ = false;
}

void RendererSdl::Clip(bool clipped, const FrameRect& rect) {
    if (!clipped && !clipped_) return;
    const SDL_Rect wanted{static_cast<int>(std::floor(rect.x)), static_cast<int>(std::floor(rect.y)),
                          static_cast<int>(std::ceil(rect.x + rect.width) - std::floor(rect.x)),
                          static_cast<int>(std::ceil(rect.y + rect.height) - std::floor(rect.y))};
    if (clipped && clipped_ && wanted.x == clip_.x && wanted.y == clip_.y && wanted.w == clip_.w &&
        wanted.h == clip_.h) {
        return;
    }
    Flush();
    clipped_ = clipped;
    clip_ = wanted;
    SDL_RenderSetClipRect(renderer_, clipped ? &clip_ : nullptr);
}

void RendererSdl::Use(SDL_Texture* texture) {
    if (texture == batchTexture_) return;
    Flush();
    batchTexture_ = texture;
}

void RendererSdl::Flush() {
    if (batch_.empty()) return;
    SDL_RenderGeometry(renderer_, batchTexture_, batch_.data(), static_cast<int>(batch_.size()), nullptr, 0);
    batch_.clear();
}

void RendererSdl::AppendMesh(const ShapeMesh& mesh, Vec2 center, Vec2 size, float rotationDegrees, Color color) {
    if (mesh.vertices.empty()) return;
    Use(nullptr);
    const float radians = rotationDegrees * kPi / 180.0f;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    float lastShade = 0.0f;
    SDL_Color vertexColor = ToSdlColor(color);
    const Uint8 baseAlpha = vertexColor.a;
    for (const ShapeVertex& vertex : mesh.vertices) {
        const float localX = vertex.position.x * size.x;
        const float localY = vertex.position.y * size.y;
        const float turnedX = localX * cosine - localY * sine;
        const float turnedY = localX * sine + localY * cosine;
        if (vertex.shade != lastShade) {
            lastShade = vertex.shade;
            vertexColor = ToSdlColor(Shaded(color, vertex.shade));
        }
        SDL_Color corner = vertexColor;
        corner.a = vertex.alpha >= 1.0f ? baseAlpha
                                        : static_cast<Uint8>(std::lround(baseAlpha * std::max(vertex.alpha, 0.0f)));
        // Meshes are y up; the frame is y down.
        batch_.push_back({{center.x + turnedX, center.y - turnedY}, corner, {0.0f, 0.0f}});
    }
}

void RendererSdl::Add(const ShapeItem& item) {
    Clip(item.clipped, item.clip);
    const float fill = item.fill == FillMethod::None ? 1.0f : Clamp01(item.fillAmount);
    if (fill <= 0.0f) return;
    const Sprite sprite = SpriteOf(item);
    Vec2 size = item.size;
    Vec2 center = item.center;
    const auto aspectOf = [](Vec2 extent) {
        return extent.y != 0.0f ? std::fabs(extent.x) / std::fabs(extent.y) : 1.0f;
    };

    if (fill >= 1.0f) {
        if (AppendTexturedShape(item)) return;
        AppendMesh(UnitShapeMesh(sprite, aspectOf(size)), center, size, item.rotation, item.color);
        return;
    }
    const bool horizontal = item.fill == FillMethod::Horizontal;
    if (item.shape == Shape::Square || item.shape == Shape::RoundedSquare) {
        // A shorter bar keeps its rounded end instead of being cut flat.
        Vec2 shift;
        if (horizontal) {
            shift.x = -size.x * (1.0f - fill) * 0.5f;
            size.x *= fill;
        } else {
            shift.y = -size.y * (1.0f - fill) * 0.5f;
            size.y *= fill;
        }
        const float radians = item.rotation * kPi / 180.0f;
        const float turnedX = shift.x * std::cos(radians) - shift.y * std::sin(radians);
        const float turnedY = shift.x * std::sin(radians) + shift.y * std::cos(radians);
        center = {center.x + turnedX, center.y - turnedY};
        AppendMesh(UnitShapeMesh(sprite, aspectOf(size)), center, size, item.rotation, item.color);
        return;
    }
    const ShapeMesh clipped =
        ClipMesh(UnitShapeMesh(sprite, aspectOf(size)), horizontal ? ClipAxis::X : ClipAxis::Y, fill - 0.5f);
    AppendMesh(clipped, center, size, item.rotation, item.color);
}

void RendererSdl::Add(const TextItem& item) {
    Clip(item.clipped, item.clip);
    SDL_Texture* atlas = glyphs_->Texture(item.bold);
    if (atlas == nullptr) return;
    Use(atlas);
    glyphs_->AppendText(item, batch_);
}

void RendererSdl::Add(const LineItem& item) {
    Clip(false, {});
    const Vec2 along = item.to - item.from;
    const float length = along.Length();
    if (length <= 1e-3f || item.width <= 0.0f) return;
    const Vec2 direction = along / length;
    if (item.dotted && item.dashSpacing > 0.0f) {
        Sprite dot;
        dot.shape = Shape::Circle;
        const ShapeMesh& mesh = UnitShapeMesh(dot);
        const int count = std::min(static_cast<int>(length / item.dashSpacing) + 1, kMaxDots);
        for (int index = 0; index < count; ++index) {
            const Vec2 center = item.from + direction * (item.dashSpacing * static_cast<float>(index));
            AppendMesh(mesh, center, {item.width, item.width}, 0.0f, item.color);
        }
        return;
    }
    Use(nullptr);
    const Vec2 side = Vec2{-direction.y, direction.x} * (item.width * 0.5f);
    const SDL_Color color = ToSdlColor(item.color);
    const auto corner = [color](Vec2 point) { return SDL_Vertex{{point.x, point.y}, color, {0.0f, 0.0f}}; };
    const SDL_Vertex a = corner(item.from - side);
    const SDL_Vertex b = corner(item.to - side);
    const SDL_Vertex c = corner(item.to + side);
    const SDL_Vertex d = corner(item.from + side);
    batch_.insert(batch_.end(), {a, b, c, a, c, d});
}

SDL_Texture* RendererSdl::Upload(const std::shared_ptr<const Texture>& texture) {
    if (const auto found = pictures_.find(texture->id()); found != pictures_.end()) return found->second.texture.get();
    SdlPtr<SDL_Texture> uploaded(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                                   texture->width(), texture->height()));
    if (uploaded == nullptr) return nullptr;
    SDL_UpdateTexture(uploaded.get(), nullptr, texture->pixels().data(), texture->width() * 4);
    SDL_SetTextureBlendMode(uploaded.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(uploaded.get(), SDL_ScaleModeLinear);
    SDL_Texture* raw = uploaded.get();
    pictures_[texture->id()] = {texture, std::move(uploaded)};
    return raw;
}

void RendererSdl::Add(const PictureItem& item) {
    Clip(item.clipped, item.clip);
    if (!item.texture || item.box.width <= 0.0f || item.box.height <= 0.0f) return;
    SDL_Texture* texture = Upload(item.texture);
    if (texture == nullptr) return;
    Use(texture);
    const SDL_Color color = ToSdlColor(item.color);
    const float left = item.box.x;
    const float right = item.box.x + item.box.width;
    const float top = item.box.y;
    const float bottom = item.box.y + item.box.height;
    const SDL_Vertex topLeft{{left, top}, color, {0.0f, 0.0f}};
    const SDL_Vertex topRight{{right, top}, color, {1.0f, 0.0f}};
    const SDL_Vertex bottomRight{{right, bottom}, color, {1.0f, 1.0f}};
    const SDL_Vertex bottomLeft{{left, bottom}, color, {0.0f, 1.0f}};
    batch_.insert(batch_.end(), {topLeft, topRight, bottomRight, topLeft, bottomRight, bottomLeft});
}

}  // namespace engine

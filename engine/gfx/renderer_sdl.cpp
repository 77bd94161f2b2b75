#include "engine/gfx/renderer_sdl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <variant>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// Disc atlases kept at most; one unused this many frames gives its place to a new size.
constexpr std::size_t kMaxDiscAtlases = 4;
constexpr long kDiscAtlasIdleFrames = 120;
// Rows of the disc layer composed at a time (at least a disc's cell, so a disc reaches into two bands at most).
constexpr int kDiscLayerBandRows = 48;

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
    layer_.reset();
    glyphs_->DropTextures();
}

namespace {

// White, with how much of each texel the shape covers as its alpha (from the
// distance to its edge, a texel of smoothing): tinted by the vertex colour, scaled smoothly.
std::vector<Uint32> ShapePixels(Shape shape, float cornerRadius, int texels) {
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
    return pixels;
}

// The alpha (0..255) a pixel got from a disc drawn as one linearly filtered quad
// of its `texels`-texel texture `radius` pixels either side of its centre, the
// pixel's centre being (dx, dy) pixels from the disc's: none outside the quad,
// else the four nearest texels weighed, clamped at the texture's edge.
float QuadDiscAlpha(const std::vector<Uint32>& disc, int texels, float radius, float dx, float dy) {
    if (!(dx >= -radius && dx < radius && dy >= -radius && dy < radius)) return 0.0f;
    const auto alpha = [&disc, texels](int x, int y) {
        x = std::clamp(x, 0, texels - 1);
        y = std::clamp(y, 0, texels - 1);
        return static_cast<float>(disc[static_cast<std::size_t>(y * texels + x)] >> 24);
    };
    const float u = (dx + radius) / (2.0f * radius) * static_cast<float>(texels) - 0.5f;
    const float v = (dy + radius) / (2.0f * radius) * static_cast<float>(texels) - 0.5f;
    const float left = std::floor(u);
    const float top = std::floor(v);
    const float across = u - left;
    const float down = v - top;
    const int x = static_cast<int>(left);
    const int y = static_cast<int>(top);
    const float upper = alpha(x, y) * (1.0f - across) + alpha(x + 1, y) * across;
    const float lower = alpha(x, y + 1) * (1.0f - across) + alpha(x + 1, y + 1) * across;
    return upper * (1.0f - down) + lower * down;
}

// The texels of a shape's texture for a shape drawn `larger` frame pixels across.
int TexelsFor(float larger) { return larger <= 32.0f ? 32 : (larger <= 64.0f ? 64 : 128); }

// The side of a disc's cell in the atlas and the layer: the disc `diameter` target pixels across
// with a pixel of margin on each side, which takes it at any offset within its cell.
int DiscCell(float diameter) { return 2 * (static_cast<int>(std::ceil(diameter * 0.5f)) + 1); }

// `value` times `weight` / 255, rounded.
Uint32 Times(Uint32 value, Uint32 weight) { return (value * weight + 127u) / 255u; }

// Each of the four channels of `pixel` times `weight` / 255, rounded (two channels a multiply).
Uint32 ChannelsTimes(Uint32 pixel, Uint32 weight) {
    const auto pair = [weight](Uint32 channels) {
        const Uint32 scaled = channels * weight + 0x00800080u;
        return ((scaled + ((scaled >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    };
    return pair(pixel & 0x00ff00ffu) | (pair((pixel >> 8) & 0x00ff00ffu) << 8);
}

#if defined(__SSE2__)
// Each 16-bit lane / 255, rounded as ChannelsTimes rounds.
inline __m128i Over255(__m128i products) {
    const __m128i scaled = _mm_add_epi16(products, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(scaled, _mm_srli_epi16(scaled, 8)), 8);
}

// Four pixels blended at once, a channel in each 16-bit lane (255 x 255 + 255 still fits):
// `colour` is the disc's colour spread over four lanes, `weights` the pixels' four weights in the low lanes.
// For opaque white (kWhite) the colour's share is the weight itself: 255 x w / 255 is w.
template <bool kWhite = false>
inline __m128i BlendFour(__m128i pixels, __m128i colour, __m128i weights) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    weights = _mm_unpacklo_epi16(weights, weights);  // each weight twice, then four times a pixel
    const auto blend = [&](__m128i under, __m128i weight) {
        const __m128i share = kWhite ? weight : Over255(_mm_mullo_epi16(colour, weight));
        return _mm_add_epi16(share, Over255(_mm_mullo_epi16(under, _mm_sub_epi16(full, weight))));
    };
    const __m128i front = blend(_mm_unpacklo_epi8(pixels, zero), _mm_unpacklo_epi32(weights, weights));
    const __m128i back = blend(_mm_unpackhi_epi8(pixels, zero), _mm_unpackhi_epi32(weights, weights));
    return _mm_packus_epi16(front, back);
}

// The four coverages from `covered` on, one in each low 16-bit lane.
inline __m128i FourWeights(const Uint8* covered) {
    int four = 0;
    std::memcpy(&four, covered, sizeof four);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), _mm_setzero_si128());
}

inline __m128i Load(const Uint32* pixels) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)); }
inline void Store(Uint32* pixels, __m128i four) { _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), four); }
#endif

// Lays `count` pixels of a disc over `target`, back to front in premultiplied colour:
// each pixel takes `opaque` (the colour at full alpha) by the weight w = covered x `alpha` / 255
// and keeps itself by 255 - w, channel by channel, rounded as ChannelsTimes rounds. A pixel
// the disc misses (w = 0) stays as it is, one it covers fully takes the colour, as before.
void BlendDiscRow(Uint32* target, const Uint8* covered, int count, Uint32 opaque, Uint32 alpha) {
    int column = 0;
#if defined(__SSE2__)
    const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(opaque)), _mm_setzero_si128());
    const __m128i tint = _mm_set1_epi16(static_cast<short>(alpha));
    for (; column + 4 <= count; column += 4) {
        __m128i weights = FourWeights(covered + column);
        if (alpha != 255u) weights = Over255(_mm_mullo_epi16(weights, tint));
        Store(target + column, BlendFour(Load(target + column), colour, weights));
    }
#endif
    for (; column < count; ++column) {
        const Uint32 weight = alpha == 255u ? covered[column] : Times(covered[column], alpha);
        target[column] = ChannelsTimes(opaque, weight) + ChannelsTimes(target[column], 255u - weight);
    }
}

// BlendDiscRow for a disc of full alpha whose row covers [fullFrom, fullTo) of its pixels fully:
// there the blend gives the colour itself, so it is only stored. A row of eight pixels or more with
// at most four partly covered at each end is blended four at each end and stored in between.
template <bool kWhite>
void BlendOpaqueDiscRow(Uint32* target, const Uint8* covered, int count, int fullFrom, int fullTo, Uint32 opaque) {
#if defined(__SSE2__)
    if (count >= 8 && fullFrom <= 4 && fullTo >= count - 4) {
        const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(opaque)), _mm_setzero_si128());
        // Both ends blended from the pixels as they were, then stored after the run between them,
        // whose last four may reach into the right end.
        const __m128i head = BlendFour<kWhite>(Load(target), colour, FourWeights(covered));
        const __m128i tail = BlendFour<kWhite>(Load(target + count - 4), colour, FourWeights(covered + count - 4));
        const __m128i fill = _mm_set1_epi32(static_cast<int>(opaque));
        for (int column = 4; column < count - 4; column += 4) Store(target + column, fill);
        Store(target, head);
        Store(target + count - 4, tail);
        return;
    }
    BlendDiscRow(target, covered, count, opaque, 255u);
#else
    BlendDiscRow(target, covered, fullFrom, opaque, 255u);
    std::fill(target + fullFrom, target + fullTo, opaque);
    BlendDiscRow(target + fullTo, covered + fullTo, count - fullTo, opaque, 255u);
#endif
}

// For a renderer that blends only straight alpha: the colour of each pixel divided by its alpha
// (`straight`, from StraightOfPremultiplied, which keeps a pixel of full alpha or none as it is).
// Every pixel goes through the table: cheaper than telling the plain ones apart.
void StraightenPixels(Uint32* pixels, std::size_t count, const std::array<Uint8, 256 * 256>& straight) {
    for (std::size_t index = 0; index < count; ++index) {
        const Uint32 pixel = pixels[index];
        const Uint32 alpha = pixel >> 24;
        const Uint8* of = &straight[alpha * 256u];
        pixels[index] = (alpha << 24) | (Uint32{of[(pixel >> 16) & 0xffu]} << 16) |
                        (Uint32{of[(pixel >> 8) & 0xffu]} << 8) | of[pixel & 0xffu];
    }
}

// Straight colour from premultiplied: a channel times 255 over the pixel's alpha, rounded, for
// every alpha (row) and channel (column).
const std::array<Uint8, 256 * 256>& StraightOfPremultiplied() {
    static const std::array<Uint8, 256 * 256> table = [] {
        std::array<Uint8, 256 * 256> straight{};
        for (Uint32 channel = 0; channel < 256u; ++channel) {
            straight[channel] = static_cast<Uint8>(channel);  // no alpha: left as it is
            for (Uint32 alpha = 1; alpha < 256u; ++alpha) {
                straight[alpha * 256u + channel] = static_cast<Uint8>(std::min(255u, (channel * 255u + alpha / 2u) / alpha));
            }
        }
        return straight;
    }();
    return table;
}

}  // namespace

SDL_Texture* RendererSdl::ShapeTexture(Shape shape, float cornerRadius, int texels) {
    for (const CachedShape& cached : shapeTextures_) {
        if (cached.shape == shape && cached.cornerRadius == cornerRadius && cached.texels == texels) {
            return cached.texture.get();
        }
    }
    if (shapeTextures_.size() >= kMaxShapeTextures) return nullptr;
    const std::vector<Uint32> pixels = ShapePixels(shape, cornerRadius, texels);
    SdlPtr<SDL_Texture> texture(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, texels, texels));
    if (texture == nullptr) return nullptr;  // the shape keeps its mesh
    SDL_UpdateTexture(texture.get(), nullptr, pixels.data(), texels * static_cast<int>(sizeof(Uint32)));
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    shapeTextures_.push_back({shape, cornerRadius, texels, std::move(texture)});
    return shapeTextures_.back().texture.get();
}

std::size_t RendererSdl::LayerableDiscs(const DrawList& list, std::size_t first) const {
    if (std::fabs(pixelScale_.x - pixelScale_.y) > 1e-4f * pixelScale_.x) return 0;  // discs would not stay round
    const auto* disc = std::get_if<ShapeItem>(&list.items[first]);
    const auto layerable = [this](const ShapeItem& item) {
        const float width = std::fabs(item.size.x);
        return item.shape == Shape::Circle && !item.clipped &&
               (item.fill == FillMethod::None || item.fillAmount >= 1.0f) && width > 0.0f &&
               std::fabs(width - std::fabs(item.size.y)) <= 1e-4f * width &&
               width * pixelScale_.x <= kLargestLayeredDisc;
    };
    if (disc == nullptr || !layerable(*disc)) return 0;
    std::size_t count = 1;
    for (std::size_t index = first + 1; index < list.items.size(); ++index, ++count) {
        const auto* next = std::get_if<ShapeItem>(&list.items[index]);
        if (next == nullptr || !layerable(*next) || std::fabs(next->size.x) != std::fabs(disc->size.x)) break;
    }
    return count;
}

const RendererSdl::DiscAtlas* RendererSdl::FindDiscAtlas(int texels, float diameter) {
    for (DiscAtlas& atlas : discAtlases_) {
        if (atlas.texels == texels && atlas.diameter == diameter) {
            atlas.lastFrame = frame_;
            return &atlas;
        }
    }
    if (discAtlases_.size() >= kMaxDiscAtlases) {
        const auto oldest = std::min_element(discAtlases_.begin(), discAtlases_.end(),
                                             [](const DiscAtlas& a, const DiscAtlas& b) { return a.lastFrame < b.lastFrame; });
        if (frame_ - oldest->lastFrame < kDiscAtlasIdleFrames) return nullptr;
        discAtlases_.erase(oldest);
    }
    DiscAtlas atlas;
    atlas.texels = texels;
    atlas.diameter = diameter;
    atlas.lastFrame = frame_;
    atlas.cell = DiscCell(diameter);
    const int cell = atlas.cell;
    const auto area = static_cast<std::size_t>(cell * cell);
    const std::vector<Uint32> disc = ShapePixels(Shape::Circle, 0.0f, texels);
    atlas.alpha.resize(area * kDiscPhases * kDiscPhases);
    atlas.spans.resize(static_cast<std::size_t>(cell) * kDiscPhases * kDiscPhases);
    const float radius = diameter * 0.5f;
    const float middle = static_cast<float>(cell / 2);
    for (int phaseY = 0; phaseY < kDiscPhases; ++phaseY) {
        for (int phaseX = 0; phaseX < kDiscPhases; ++phaseX) {
            const float offsetX = static_cast<float>(phaseX) / kDiscPhases;
            const float offsetY = static_cast<float>(phaseY) / kDiscPhases;
            const auto index = static_cast<std::size_t>(phaseY * kDiscPhases + phaseX);
            Uint8* alphas = &atlas.alpha[index * area];
            for (int y = 0; y < cell; ++y, alphas += cell) {
                for (int x = 0; x < cell; ++x) {
                    const float dx = static_cast<float>(x) + 0.5f - middle - offsetX;
                    const float dy = static_cast<float>(y) + 0.5f - middle - offsetY;
                    alphas[x] = static_cast<Uint8>(std::lround(QuadDiscAlpha(disc, texels, radius, dx, dy)));
                }
                // The columns with any of the disc, and the run of full ones from the first on.
                int first = 0;
                int end = cell;
                while (first < end && alphas[first] == 0) ++first;
                while (end > first && alphas[end - 1] == 0) --end;
                int fullFirst = first;
                while (fullFirst < end && alphas[fullFirst] != 255) ++fullFirst;
                int fullEnd = fullFirst;
                while (fullEnd < end && alphas[fullEnd] == 255) ++fullEnd;
                atlas.spans[index * static_cast<std::size_t>(cell) + static_cast<std::size_t>(y)] = {
                    static_cast<Uint8>(first), static_cast<Uint8>(end), static_cast<Uint8>(fullFirst),
                    static_cast<Uint8>(fullEnd)};
            }
        }
    }
    discAtlases_.push_back(std::move(atlas));
    return &discAtlases_.back();
}

bool RendererSdl::AppendDiscLayer(const DrawList& list, std::size_t first, std::size_t count) {
    const auto& front = std::get<ShapeItem>(list.items[first]);
    const float diameter = std::fabs(front.size.x) * pixelScale_.x;
    // Where each disc lands: the whole pixel at the top left of its cell and the nearest sub-pixel offset.
    // Without a library call a disc: the floor is the truncation, one less for a fraction below zero,
    // and the sixteenths of the fraction (exact in float) are rounded half up, exactly in double.
    const auto place = [](float at, float scale, float offset, int& whole) {
        const float pixel = offset + at * scale;
        whole = static_cast<int>(pixel);
        if (static_cast<float>(whole) > pixel) --whole;
        const float fraction = pixel - static_cast<float>(whole);
        int phase = static_cast<int>(static_cast<double>(fraction * kDiscPhases) + 0.5);
        if (phase == kDiscPhases) {
            phase = 0;
            ++whole;
        }
        return phase;
    };
    const int cell = DiscCell(diameter);
    int width = 0;
    int height = 0;
    if (SDL_Texture* target = SDL_GetRenderTarget(renderer_); target != nullptr) {
        SDL_QueryTexture(target, nullptr, nullptr, &width, &height);
    } else if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) {
        return false;
    }
    // Each disc's cell: its top left pixel and sub-pixel offsets, found once.
    placedDiscs_.clear();
    int left = width;
    int top = height;
    int right = 0;
    int bottom = 0;
    Color lastColor = std::get<ShapeItem>(list.items[first]).color;
    SDL_Color color = ToSdlColor(lastColor);
    for (std::size_t index = first; index < first + count; ++index) {
        const auto& disc = std::get<ShapeItem>(list.items[index]);
        // A run's discs mostly share their colour: converted only when it changes.
        if (disc.color.r != lastColor.r || disc.color.g != lastColor.g || disc.color.b != lastColor.b ||
            disc.color.a != lastColor.a) {
            lastColor = disc.color;
            color = ToSdlColor(lastColor);
        }
        PlacedDisc placed;
        placed.phaseX = place(disc.center.x, pixelScale_.x, pixelOffset_.x, placed.x);
        placed.phaseY = place(disc.center.y, pixelScale_.y, pixelOffset_.y, placed.y);
        placed.x -= cell / 2;
        placed.y -= cell / 2;
        placed.opaque = (255u << 24) | (Uint32{color.r} << 16) | (Uint32{color.g} << 8) | color.b;
        placed.alpha = color.a;
        left = std::min(left, placed.x);
        top = std::min(top, placed.y);
        right = std::max(right, placed.x + cell);
        bottom = std::max(bottom, placed.y + cell);
        placedDiscs_.push_back(placed);
    }
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    if (right <= left || bottom <= top) return true;  // all of them off the target
    const int boxWidth = right - left;
    const int boxHeight = bottom - top;
    if (static_cast<double>(boxWidth) * boxHeight > static_cast<double>(kLayerPixelsPerDisc) * static_cast<double>(count)) {
        return false;
    }
    const float larger = std::fabs(front.size.x);
    const DiscAtlas* atlas = FindDiscAtlas(TexelsFor(larger), diameter);
    if (atlas == nullptr) return false;
    if (layer_ == nullptr || layerWidth_ != width || layerHeight_ != height) {
        layer_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height));
        if (layer_ == nullptr) return false;
        // The layer is composed with premultiplied colour and drawn as it is where the renderer can
        // blend that (GL can). SDL's software renderer cannot: there the layer is turned back into
        // straight colour first.
        const SDL_BlendMode premultiplied =
            SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                       SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
        layerPremultiplied_ = SDL_SetTextureBlendMode(layer_.get(), premultiplied) == 0;
        if (!layerPremultiplied_) SDL_SetTextureBlendMode(layer_.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(layer_.get(), SDL_ScaleModeNearest);
        layerWidth_ = width;
        layerHeight_ = height;
    }

    // Composed back to front with premultiplied colour, as blending them one by one would. Where an
    // opaque disc covers a pixel fully the blend gives its colour exactly: that run is only stored.
    // Band by band of rows, each cleared just before its discs are laid on it: a layer the size of
    // the target does not stay in the cache, a band does (a disc reaches into two bands at most).
    const int bands = (boxHeight + kDiscLayerBandRows - 1) / kDiscLayerBandRows;
    bandEnds_.assign(static_cast<std::size_t>(bands), 0u);
    const auto bandsOf = [&](const PlacedDisc& disc) {  // the first and last band the disc reaches into
        const int from = std::max(disc.y, top) - top;
        const int to = std::min(disc.y + cell, bottom) - top;
        return to <= from ? std::pair{1, 0} : std::pair{from / kDiscLayerBandRows, (to - 1) / kDiscLayerBandRows};
    };
    for (const PlacedDisc& disc : placedDiscs_) {
        const auto [firstBand, lastBand] = bandsOf(disc);
        for (int band = firstBand; band <= lastBand; ++band) ++bandEnds_[static_cast<std::size_t>(band)];
    }
    std::uint32_t total = 0;
    for (std::uint32_t& end : bandEnds_) end = total += end;  // each band's count, now where it ends
    bandDiscs_.resize(total);
    for (std::size_t index = placedDiscs_.size(); index-- > 0;) {  // from the back, so each band keeps the order
        const auto [firstBand, lastBand] = bandsOf(placedDiscs_[index]);
        for (int band = firstBand; band <= lastBand; ++band) {
            bandDiscs_[--bandEnds_[static_cast<std::size_t>(band)]] = static_cast<std::uint32_t>(index);
        }
    }
    // bandEnds_[b] is now where band b starts, so band b runs to bandEnds_[b + 1].
    layerPixels_.resize(static_cast<std::size_t>(boxWidth) * static_cast<std::size_t>(boxHeight));
    const auto area = static_cast<std::size_t>(cell * cell);
    for (int band = 0; band < bands; ++band) {
        const int bandTop = top + band * kDiscLayerBandRows;
        const int bandBottom = std::min(bandTop + kDiscLayerBandRows, bottom);
        std::fill(layerPixels_.data() + static_cast<std::size_t>((bandTop - top) * boxWidth),
                  layerPixels_.data() + static_cast<std::size_t>((bandBottom - top) * boxWidth), 0u);
        const std::uint32_t bandEnd = band + 1 < bands ? bandEnds_[static_cast<std::size_t>(band + 1)] : total;
        for (std::uint32_t slot = bandEnds_[static_cast<std::size_t>(band)]; slot < bandEnd; ++slot) {
            const PlacedDisc disc = placedDiscs_[bandDiscs_[slot]];  // a copy: the layer's stores cannot change it
            const auto phase = static_cast<std::size_t>(disc.phaseY * kDiscPhases + disc.phaseX);
            const Uint8* alphas = &atlas->alpha[phase * area];
            const DiscRowSpan* spans = &atlas->spans[phase * static_cast<std::size_t>(cell)];
            const int x = disc.x;
            const bool cut = x < left || x + cell > right;  // some columns off the target
            const bool opaque = disc.alpha == 255u;
            const bool white = opaque && disc.opaque == 0xffffffffu;
            for (int row = std::max(disc.y, bandTop); row < std::min(disc.y + cell, bandBottom); ++row) {
                const int line = row - disc.y;
                const DiscRowSpan span = spans[line];
                int from = x + span.first;
                int to = x + span.end;
                int fullFrom = x + span.fullFirst;
                int fullTo = x + span.fullEnd;
                if (cut) {
                    from = std::max(from, left);
                    to = std::min(to, right);
                    if (to <= from) continue;
                    fullFrom = std::clamp(fullFrom, from, to);
                    fullTo = std::clamp(fullTo, fullFrom, to);
                }
                const Uint8* covered = alphas + static_cast<std::size_t>(line * cell);  // by column from x
                Uint32* target = layerPixels_.data() + static_cast<std::size_t>((row - top) * boxWidth);  // from left
                if (white) {
                    BlendOpaqueDiscRow<true>(target + (from - left), covered + (from - x), to - from, fullFrom - from,
                                             fullTo - from, disc.opaque);
                } else if (opaque) {
                    BlendOpaqueDiscRow<false>(target + (from - left), covered + (from - x), to - from, fullFrom - from,
                                              fullTo - from, disc.opaque);
                } else {
                    BlendDiscRow(target + (from - left), covered + (from - x), to - from, disc.opaque, disc.alpha);
                }
            }
        }
    }
    if (!layerPremultiplied_) StraightenPixels(layerPixels_.data(), layerPixels_.size(), StraightOfPremultiplied());
    const SDL_Rect box{left, top, boxWidth, boxHeight};
    Flush();  // what came before is drawn first, an earlier layer of this frame too
    if (SDL_UpdateTexture(layer_.get(), &box, layerPixels_.data(), boxWidth * static_cast<int>(sizeof(Uint32))) != 0) {
        return false;
    }
    Use(layer_.get());
    const SDL_Color white{255, 255, 255, 255};
    const auto corner = [&](int px, int py) {  // target pixels back to frame pixels
        return SDL_Vertex{{(static_cast<float>(px) - pixelOffset_.x) / pixelScale_.x,
                           (static_cast<float>(py) - pixelOffset_.y) / pixelScale_.y},
                          white,
                          {static_cast<float>(px) / static_cast<float>(width), static_cast<float>(py) / static_cast<float>(height)}};
    };
    const SDL_Vertex topLeft = corner(left, top);
    const SDL_Vertex topRight = corner(right, top);
    const SDL_Vertex bottomRight = corner(right, bottom);
    const SDL_Vertex bottomLeft = corner(left, bottom);
    batch_.insert(batch_.end(), {topLeft, topRight, bottomRight, topLeft, bottomRight, bottomLeft});
    return true;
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
    const int texels = TexelsFor(larger);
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
    layer_.reset();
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
    ++frame_;
    SDL_RenderGetScale(renderer_, &pixelScale_.x, &pixelScale_.y);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer_, &viewport);
    pixelOffset_ = {static_cast<float>(viewport.x) * pixelScale_.x, static_cast<float>(viewport.y) * pixelScale_.y};
    std::size_t checkedUpTo = 0;  // items before it start no run long enough for a layer
    for (std::size_t index = 0; index < list.items.size(); ++index) {
        if (index >= checkedUpTo) {
            const std::size_t run = LayerableDiscs(list, index);
            if (run > 1 && AppendDiscLayer(list, index, run)) {
                index += run - 1;
                continue;
            }
            checkedUpTo = index + std::max<std::size_t>(run, 1);
        }
        std::visit([this](const auto& concrete) { Add(concrete); }, list.items[index]);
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

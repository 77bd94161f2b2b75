// A long run of small discs is composed into one layer: each disc still lands
// on its sub-pixel place with the edge it had as a quad, discs hanging off the
// target are cut, and what is drawn before and after the run stays under and over it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/gfx/draw_list.h"
#include "engine/gfx/glyph_cache.h"
#include "engine/gfx/renderer_sdl.h"

namespace engine {
namespace {

constexpr int kSide = 160;
// Frame pixels to target pixels, as a 450-pixel window shows a 720-pixel frame.
constexpr float kScale = 0.625f;
constexpr float kDiameter = 14.0f;  // target pixels
constexpr float kRadius = kDiameter * 0.5f;
constexpr float kPi = 3.14159265f;

class DiscLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888));
        ASSERT_NE(surface_, nullptr);
        renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
        ASSERT_NE(renderer_, nullptr);
        SDL_RenderSetScale(renderer_.get(), kScale, kScale);
        drawing_ = std::make_unique<RendererSdl>(renderer_.get());
    }

    static ShapeItem Disc(Vec2 targetCentre) {
        ShapeItem disc;
        disc.shape = Shape::Circle;
        disc.color = Color::Rgb(0xffffff);
        disc.center = targetCentre / kScale;
        disc.size = {kDiameter / kScale, kDiameter / kScale};
        return disc;
    }
    static ShapeItem Square(FrameRect targetBox, Color color) {
        ShapeItem square;
        square.shape = Shape::Square;
        square.color = color;
        square.center = Vec2{targetBox.x + targetBox.width * 0.5f, targetBox.y + targetBox.height * 0.5f} / kScale;
        square.size = Vec2{targetBox.width, targetBox.height} / kScale;
        return square;
    }

    void Draw(const DrawList& list) {
        drawing_->Draw(list, Color::Rgb(0x000000));
        SDL_RenderPresent(renderer_.get());
    }
    SDL_Color PixelAt(int x, int y) const {
        const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
        SDL_Color color{};
        SDL_GetRGBA(*reinterpret_cast<const Uint32*>(row + x * 4), surface_->format, &color.r, &color.g, &color.b,
                    &color.a);
        return color;
    }

    SdlPtr<SDL_Surface> surface_;
    SdlPtr<SDL_Renderer> renderer_;
    std::unique_ptr<RendererSdl> drawing_;
};

// An 8 x 8 grid of discs 16 target pixels apart, all moved by `shift`; its top left one hangs off the target.
std::vector<Vec2> GridCentres(Vec2 shift) {
    std::vector<Vec2> centres;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            centres.push_back(Vec2{-8.0f + 16.0f * static_cast<float>(column), -8.0f + 16.0f * static_cast<float>(row)} + shift);
        }
    }
    return centres;
}

TEST_F(DiscLayerTest, EachDiscLandsOnItsSubPixelPlaceWithItsSmoothEdge) {
    for (const Vec2 shift : {Vec2{10.0f, 10.0f}, Vec2{10.3f, 10.55f}, Vec2{10.5f, 10.9f}, Vec2{10.97f, 10.02f}}) {
        SCOPED_TRACE(testing::Message() << "shift " << shift.x << ", " << shift.y);
        DrawList list;
        const std::vector<Vec2> centres = GridCentres(shift);
        for (const Vec2 centre : centres) list.items.emplace_back(Disc(centre));
        Draw(list);

        for (const Vec2 centre : centres) {
            if (centre.x < kRadius + 1.0f || centre.y < kRadius + 1.0f) continue;  // cut by the target's edge
            double weight = 0.0;
            float worst = 0.0f;
            for (int py = static_cast<int>(centre.y) - 8; py <= static_cast<int>(centre.y) + 8; ++py) {
                for (int px = static_cast<int>(centre.x) - 8; px <= static_cast<int>(centre.x) + 8; ++px) {
                    const float alpha = PixelAt(px, py).r / 255.0f;
                    weight += alpha;
                    // The disc's texture ramps over one of its 32 texels, and its quad ends at the radius.
                    const float dx = static_cast<float>(px) + 0.5f - centre.x;
                    const float dy = static_cast<float>(py) + 0.5f - centre.y;
                    const float outside = std::sqrt(dx * dx + dy * dy) - kRadius;
                    const bool inQuad = std::fabs(dx) < kRadius && std::fabs(dy) < kRadius;
                    const float expected = inQuad ? std::clamp(0.5f - outside * 32.0f / kDiameter, 0.0f, 1.0f) : 0.0f;
                    // Within half a texel of the quad's edge the texture's edge texels are stretched
                    // out to it, and right on it a 32nd of a pixel decides whether a pixel is in.
                    const float nearEdge = 0.5f * kDiameter / 32.0f;
                    if (std::fabs(std::fabs(dx) - kRadius) < nearEdge || std::fabs(std::fabs(dy) - kRadius) < nearEdge) continue;
                    worst = std::max(worst, std::fabs(alpha - expected));
                }
            }
            EXPECT_NEAR(weight, kPi * kRadius * kRadius, 0.03 * kPi * kRadius * kRadius) << "disc at " << centre.x << ", " << centre.y;
            EXPECT_LT(worst, 0.2f) << "disc at " << centre.x << ", " << centre.y;
        }
    }
}

TEST_F(DiscLayerTest, WhatIsDrawnBeforeTheRunStaysUnderItAndWhatFollowsOverIt) {
    DrawList list;
    list.items.emplace_back(Square({0.0f, 0.0f, kSide, kSide}, Color::Rgb(0xff0000)));
    for (const Vec2 centre : GridCentres({10.0f, 10.0f})) list.items.emplace_back(Disc(centre));
    list.items.emplace_back(Square({64.0f, 64.0f, 32.0f, 32.0f}, Color::Rgb(0x00ff00)));
    Draw(list);

    const auto is = [](SDL_Color pixel, int r, int g, int b) {
        return std::abs(pixel.r - r) <= 2 && std::abs(pixel.g - g) <= 2 && std::abs(pixel.b - b) <= 2;
    };
    EXPECT_TRUE(is(PixelAt(50, 50), 255, 255, 255)) << "a disc's middle over the red square";
    EXPECT_TRUE(is(PixelAt(42, 42), 255, 0, 0)) << "between discs";
    EXPECT_TRUE(is(PixelAt(66, 66), 0, 255, 0)) << "a disc's middle under the green square";
    EXPECT_TRUE(is(PixelAt(2, 2), 255, 255, 255)) << "the disc hanging off the top left corner";
}

// Where the renderer blends premultiplied colour (GL), the layer is drawn as it is composed; SDL's
// software renderer gets it straightened. Translucent, coloured, overlapping discs over a coloured
// ground come out the same on both, to rounding. Run as its own test with the leak checker off
// (Mesa's GL driver trips it): see tests/CMakeLists.txt.
TEST_F(DiscLayerTest, DISABLED_TranslucentDiscsLookTheSameWhetherTheRendererBlendsPremultipliedOrStraight) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SdlPtr<SDL_Window> window(SDL_CreateWindow("", 0, 0, kSide, kSide, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL));
    SdlPtr<SDL_Renderer> gl(window ? SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED) : nullptr);
    SDL_RendererInfo info{};
    if (gl == nullptr || SDL_GetRendererInfo(gl.get(), &info) != 0 || std::string_view(info.name) != "opengl") {
        gl.reset();
        window.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GTEST_SKIP() << "no GL renderer here: " << SDL_GetError();
    }
    SDL_RenderSetScale(gl.get(), kScale, kScale);

    DrawList list;
    list.items.emplace_back(Square({0.0f, 0.0f, kSide, kSide / 2.0f}, Color::Rgb(0x3060c0)));
    list.items.emplace_back(Square({0.0f, kSide / 2.0f, kSide, kSide / 2.0f}, Color::Rgb(0xe0a020)));
    std::vector<Vec2> centres = GridCentres({10.3f, 10.55f});
    for (const Vec2 centre : GridCentres({18.0f, 14.0f})) centres.push_back(centre);  // overlapping the first grid
    for (std::size_t index = 0; index < centres.size(); ++index) {
        ShapeItem disc = Disc(centres[index]);
        disc.color = index % 2 == 0 ? Color{1.0f, 0.2f, 0.4f, 0.5f} : Color{0.1f, 0.9f, 0.3f, 0.8f};
        list.items.emplace_back(disc);
    }
    Draw(list);
    RendererSdl(gl.get()).Draw(list, Color::Rgb(0x000000));
    std::vector<Uint32> drawn(kSide * kSide);
    ASSERT_EQ(SDL_RenderReadPixels(gl.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, drawn.data(), kSide * 4), 0)
        << SDL_GetError();

    int worst = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const SDL_Color software = PixelAt(x, y);
            const Uint32 pixel = drawn[static_cast<std::size_t>(y * kSide + x)];
            worst = std::max({worst, std::abs(software.r - static_cast<int>((pixel >> 16) & 0xffu)),
                              std::abs(software.g - static_cast<int>((pixel >> 8) & 0xffu)),
                              std::abs(software.b - static_cast<int>(pixel & 0xffu))});
        }
    }
    EXPECT_LE(worst, 3);  // a straightened colour is rounded once more
    gl.reset();
    window.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace engine

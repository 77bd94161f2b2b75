/*
 * Checks the way from a scene to pixels in stages. Components placed in a scene are gathered by
 * CollectDrawList into items whose order, place and colour are compared without drawing anything;
 * shape meshes and text quads are then tested as plain geometry, and the screenshot tests render a
 * scene through Display, save it as PNG and read pixels back. The scene, the log, the screen size
 * and the sorting layers are global state, so the fixture resets the scene and tests that touch
 * the others put them back. The window tests at the end are disabled by default, as they need an X
 * server, and the one about the compose setting has to run before anything starts a thread.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/frame_loop.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/display.h"
#include "engine/gfx/gl_driver_warmup.h"
#include "engine/gfx/draw_list.h"
#include "engine/gfx/glyph_cache.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/screen.h"
#include "engine/gfx/line_renderer.h"
#include "engine/gfx/shape_mesh.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/gfx/text_mesh.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Half the height the camera sees, in world units, so a frame spans 17.4 units. At 1280 px high
// that makes about 73.56 px per unit, the scale behind the expected positions below.
constexpr float kOrthographicSize = 8.7f;
constexpr float kPixelsPerUnit = Camera::kFrameHeight / (2.0f * kOrthographicSize);

// Items are told apart by the red channel of their colour (tag / 100).
Color Tagged(int tag) { return {static_cast<float>(tag) / 100.0f, 0.0f, 0.0f, 1.0f}; }

std::string Describe(const DrawItem& item) {
    if (const auto* shape = std::get_if<ShapeItem>(&item)) {
        // Rounded rather than cut off, because a tag divided by 100 and multiplied back in floats
        // may land just under the whole number. Interface images are ShapeItems as well, so they
        // too are described as "sprite" with their tag.
        return "sprite" + std::to_string(std::lround(shape->color.r * 100.0f));
    }
    if (const auto* text = std::get_if<TextItem>(&item)) return "text:" + text->text;
    return "line";
}

std::vector<std::string> Describe(const DrawList& list) {
    std::vector<std::string> names;
    for (const DrawItem& item : list.items) names.push_back(Describe(item));
    return names;
}

// Gives each test an empty scene with one camera at the origin, and helpers that build tagged
// items. The pointers and references handed out belong to the scene and are of no use after
// FrameLoop::ResetAll.
class GfxFixture : public ::testing::Test {
protected:
    void SetUp() override {
        FrameLoop::ResetAll();
        cameraObject_ = &GameObject::Create("Camera");
        camera_ = &cameraObject_->AddComponent<Camera>();
        camera_->orthographicSize = kOrthographicSize;
    }
    void TearDown() override { FrameLoop::ResetAll(); }

    static SpriteRenderer& AddSprite(int tag, Vec3 position, int sortingOrder, GameObject* parent = nullptr) {
        GameObject& object = GameObject::Create("Sprite" + std::to_string(tag), parent);
        object.transform().SetPosition(position);
        auto& renderer = object.AddComponent<SpriteRenderer>();
        renderer.color = Tagged(tag);
        renderer.sortingOrder = sortingOrder;
        return renderer;
    }

    // An element with its bottom-left corner at `corner` of the parent's rectangle.
    static GameObject& AddElement(GameObject& parent, Vec2 corner, Vec2 size) {
        GameObject& object = GameObject::Create("Element", &parent);
        auto& layout = object.AddComponent<RectTransform>();
        // Both anchors and the pivot at the parent's bottom-left make anchoredPosition a plain
        // offset of corner from corner, and sizeDelta the size itself, whatever the parent
        // measures.
        layout.anchorMin = layout.anchorMax = layout.pivot = {0.0f, 0.0f};
        layout.anchoredPosition = corner;
        layout.sizeDelta = size;
        return object;
    }
    static Image& AddImage(GameObject& parent, int tag, Vec2 corner = {}, Vec2 size = {10.0f, 10.0f}) {
        auto& image = AddElement(parent, corner, size).AddComponent<Image>();
        image.color = Tagged(tag);
        return image;
    }
    static GameObject& AddCanvas(int sortingOrder) {
        GameObject& object = GameObject::Create("Canvas");
        object.AddComponent<Canvas>().sortingOrder = sortingOrder;
        return object;
    }

    GameObject* cameraObject_ = nullptr;
    Camera* camera_ = nullptr;
};

using DrawListTest = GfxFixture;

TEST_F(DrawListTest, WorldItemsSortByOrderAndKeepCreationOrderOnTies) {
    AddSprite(1, {}, 2);
    AddSprite(2, {}, 0);
    auto& text = GameObject::Create("Label").AddComponent<TextMesh>();
    text.text = "n";
    text.sortingOrder = 1;
    AddSprite(3, {}, 2);
    // Sprites 4, 5 and 6 are left out for three different reasons: an inactive object, a disabled
    // component and a fully transparent colour. Their order of -5 is the lowest, so one that
    // slipped through would show up first in the list.
    AddSprite(4, {}, -5).gameObject().SetActive(false);
    AddSprite(5, {}, -5).SetEnabled(false);
    AddSprite(6, {}, -5).color.a = 0.0f;
    auto& line = GameObject::Create("Aim").AddComponent<LineRenderer>();
    line.SetPosition(1, {0.0f, 3.0f});
    line.sortingOrder = 3;

    EXPECT_THAT(Describe(CollectDrawList()), ElementsAre("sprite2", "text:n", "sprite1", "sprite3", "line"));
}

TEST_F(DrawListTest, ManyItemsOverFewOrManyOrdersKeepTheSortedOrderWithTiesAsCreated) {
    // A few orders shared by many items, and more orders than a frame usually has.
    for (const int orders : {3, 5, 70, 200}) {
        SCOPED_TRACE(testing::Message() << orders << " orders");
        // The reset empties the scene of the round before, and the fixture's camera goes with it.
        // A new one is needed, since without a camera no world items are collected; camera_ must
        // not be used in this test after this.
        FrameLoop::ResetAll();
        GameObject::Create("Camera").AddComponent<Camera>().orthographicSize = kOrthographicSize;
        std::vector<std::pair<int, int>> expected;  // order, then the sprite's tag
        for (int tag = 0; tag < 300; ++tag) {
            // 37 shares no factor with any of the four counts, so the orders are all used and
            // neighbouring tags land far apart. Subtracting half the count brings in negative
            // orders: with 5 orders, tags 0, 1, 2 get -2, 0, 2. With 200 orders, 100 of them still
            // hold two sprites.
            const int order = (tag * 37) % orders - orders / 2;
            AddSprite(tag, {}, order);
            // Tags rise in creation order, so sorting the pairs by order and then by tag gives
            // just what a stable sort of the sprites should. Tags above 100 put red above 1, and
            // the names match only if the colour is not clamped on the way.
            expected.emplace_back(order, tag);
        }
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> names;
        for (const auto& [order, tag] : expected) names.push_back("sprite" + std::to_string(tag));
        EXPECT_EQ(Describe(CollectDrawList()), names);
    }
}

TEST_F(DrawListTest, SortingLayersComeBeforeOrdersAndUnknownLayersDrawAsDefault) {
    SortingLayers::Set({"Back", "Default", "Front"});
    // The orders work against the layers on purpose: "Back" has the highest order and still comes
    // first, "Front" has the lowest and still comes last. "Nowhere" is not in the list, so sprite
    // 4 is sorted among the Default sprites and its order 1 puts it before sprite 3 with 5.
    AddSprite(1, {}, 9).sortingLayerName = "Back";
    AddSprite(2, {}, 0).sortingLayerName = "Front";
    AddSprite(3, {}, 5);
    AddSprite(4, {}, 1).sortingLayerName = "Nowhere";
    EXPECT_THAT(Describe(CollectDrawList()), ElementsAre("sprite1", "sprite4", "sprite3", "sprite2"));
    // An empty list falls back to the one layer "Default", which also clears the names set above
    // for the tests that follow.
    SortingLayers::Set({});
    EXPECT_EQ(SortingLayers::Names(), std::vector<std::string>{"Default"});
}

TEST_F(DrawListTest, ATurnAboutTheVerticalAxisNarrowsAShapeAndAGreyedButtonIsDimmed) {
    SpriteRenderer& coin = AddSprite(1, {}, 0);
    coin.gameObject().transform().SetLocalEulerAngles({0.0f, 60.0f, 0.0f});
    GameObject& canvas = AddCanvas(0);
    Image& face = AddImage(canvas, 50, {}, {100.0f, 40.0f});
    auto& button = face.gameObject().AddComponent<Button>();
    button.targetGraphic = &face;
    button.interactable = false;
    button.disabledTint = {0.5f, 0.5f, 0.5f, 1.0f};

    const DrawList list = CollectDrawList();
    ASSERT_EQ(list.items.size(), 2u);
    const auto& drawnCoin = std::get<ShapeItem>(list.items[0]);
    EXPECT_NEAR(drawnCoin.size.x, 0.5f * kPixelsPerUnit, 1e-3f) << "cos 60 degrees of its width";
    EXPECT_NEAR(drawnCoin.size.y, kPixelsPerUnit, 1e-3f);
    // The tint multiplies the image's colour: tag 50 is a red of 0.5, and 0.5 * 0.5 = 0.25. The
    // image is item 1 because the world's coin comes before the interface.
    EXPECT_FLOAT_EQ(std::get<ShapeItem>(list.items[1]).color.r, 0.25f);
    button.interactable = true;
    // Collected anew, because the tint is worked out while the list is built and the image's own
    // colour was never changed.
    EXPECT_FLOAT_EQ(std::get<ShapeItem>(CollectDrawList().items[1]).color.r, 0.5f);
}

TEST_F(DrawListTest, AScreenTallerThanNineBySixteenGetsATallerFrame) {
    // The frame stays 720 px wide and grows only in height: 1080 x 2340 gives 720 * 2340 / 1080 =
    // 1560. For 1280 x 800 the same sum gives 450, below the least height of 1280, so 1280 is
    // kept.
    const struct {
        int width, height;
        float frameHeight;
    } cases[] = {
        {450, 800, 1280.0f},    // 9:16
        {1080, 1920, 1280.0f},
        {1280, 800, 1280.0f},   // wider: bars at the sides, not a shorter frame
        {1080, 2340, 1560.0f},  // 9:19.5
    };
    for (const auto& c : cases) {
        Screen::SetSize(c.width, c.height);
        EXPECT_FLOAT_EQ(Camera::FrameHeight(), c.frameHeight) << c.width << "x" << c.height;
    }
    // The frame's middle is the camera's position, and the root of the interface spans the frame.
    EXPECT_EQ(WorldToFramePixel(*camera_, {0.0f, 0.0f}), (Vec2{360.0f, 780.0f}));
    GameObject& canvas = AddCanvas(0);
    auto& root = canvas.AddComponent<RectTransform>();
    root.Stretch();
    EXPECT_FLOAT_EQ(root.LayoutRect().height, 1560.0f);
    // The size is global and would shift the positions other tests expect. The checks above are
    // EXPECTs, which do not leave the test, so a failed one still gets here.
    Screen::Reset();
}

TEST_F(DrawListTest, WorldPointsMapThroughTheCameraToFramePixels) {
    struct Case {
        Vec2 cameraAt;
        Vec2 world;
        Vec2 framePixel;  // y down from the top edge
    };
    // World y points up and frame y down, so a point 2 units above the camera is at 640 - 2 *
    // 73.56, about 492.9. In the last case the camera is at (2, -1), which puts the origin 2 units
    // to its left and 1 above: about (212.9, 566.4).
    const Case cases[] = {
        {{0.0f, 0.0f}, {0.0f, 0.0f}, {360.0f, 640.0f}},
        {{0.0f, 0.0f}, {1.0f, 2.0f}, {360.0f + kPixelsPerUnit, 640.0f - 2.0f * kPixelsPerUnit}},
        {{0.0f, 3.0f}, {0.0f, 3.0f}, {360.0f, 640.0f}},
        {{2.0f, -1.0f}, {0.0f, 0.0f}, {360.0f - 2.0f * kPixelsPerUnit, 640.0f - kPixelsPerUnit}},
    };
    GameObject& parent = GameObject::Create("Parent");
    // The parent's scale and turn must reach the sprite's size and rotation: 1 unit wide becomes
    // 2, the height of 0.5 is kept, and 30 degrees are passed on.
    parent.transform().SetLocalScale({2.0f, 1.0f, 1.0f});
    parent.transform().SetLocalEulerAngles({0.0f, 0.0f, 30.0f});
    SpriteRenderer& sprite = AddSprite(1, {}, 0, &parent);
    sprite.size = {1.0f, 0.5f};

    for (const Case& test : cases) {
        cameraObject_->transform().SetPosition(test.cameraAt);
        // Sets the position in the world, not within the parent, so the expected centres are free
        // of the parent's scale and turn.
        sprite.transform().SetPosition(test.world);
        const DrawList list = CollectDrawList();
        ASSERT_EQ(list.items.size(), 1u);
        const auto& item = std::get<ShapeItem>(list.items[0]);
        EXPECT_NEAR(item.center.x, test.framePixel.x, 0.01f);
        EXPECT_NEAR(item.center.y, test.framePixel.y, 0.01f);
        EXPECT_NEAR(item.size.x, 2.0f * kPixelsPerUnit, 0.01f);
        EXPECT_NEAR(item.size.y, 0.5f * kPixelsPerUnit, 0.01f);
        EXPECT_NEAR(item.rotation, 30.0f, 1e-3f);
    }
}

TEST_F(DrawListTest, InterfaceFollowsCanvasOrderThenHierarchyAndSkipsInactive) {
    AddSprite(1, {}, 100);  // the world always draws under the interface
    // Made before the other canvas but with the higher order, so the list shows that the order
    // decides and not the time of creation.
    GameObject& top = AddCanvas(5);
    Image& panel = AddImage(top, 10, {75.0f, 180.0f}, {50.0f, 40.0f});
    GameObject& label = AddElement(panel.gameObject(), {0.0f, 0.0f}, {50.0f, 20.0f});
    auto& text = label.AddComponent<Text>();
    text.text = "label";
    Image& hidden = AddImage(panel.gameObject(), 11);
    AddImage(hidden.gameObject(), 12);
    // An inactive object takes its children with it, so image 12 is missing from the list although
    // it was never switched off itself. Image 14 below is the counterpart, under a parent whose
    // image alone is disabled.
    hidden.gameObject().SetActive(false);
    Image& switchedOff = AddImage(top, 13);
    switchedOff.SetEnabled(false);
    AddImage(switchedOff.gameObject(), 14);  // a disabled image does not hide its children
    AddImage(top, 15).sprite.shape = Shape::None;
    GameObject& back = AddCanvas(0);
    AddImage(back, 20);

    const DrawList list = CollectDrawList();
    EXPECT_THAT(Describe(list), ElementsAre("sprite1", "sprite20", "sprite10", "text:label", "sprite14"));

    // The corner (75, 180) plus half of 50 x 40 is (100, 200), measured from the bottom. Draw
    // items count y from the top, hence 1280 - 200.
    const auto& panelItem = std::get<ShapeItem>(list.items[2]);
    EXPECT_FLOAT_EQ(panelItem.center.x, 100.0f);
    EXPECT_FLOAT_EQ(panelItem.center.y, 1280.0f - 200.0f);
    EXPECT_FLOAT_EQ(panelItem.size.x, 50.0f);
    // The label starts at its panel's corner, so it spans 180 to 200 from the bottom. A text's box
    // is given by its top-left corner, unlike a shape, which is given by its centre.
    const auto& labelItem = std::get<TextItem>(list.items[3]);
    EXPECT_FLOAT_EQ(labelItem.box.x, 75.0f);
    EXPECT_FLOAT_EQ(labelItem.box.y, 1280.0f - 200.0f);  // its top edge, in frame pixels
    EXPECT_FLOAT_EQ(labelItem.box.height, 20.0f);
    EXPECT_FLOAT_EQ(labelItem.lineHeight, text.fontSize);

    // Without an active camera the world's sprite is dropped, while the interface is collected as
    // before because it does not depend on one.
    cameraObject_->SetActive(false);
    EXPECT_THAT(Describe(CollectDrawList()), ElementsAre("sprite20", "sprite10", "text:label", "sprite14"));
}

// ---- shapes ------------------------------------------------------------------

constexpr Shape kFirstShape = Shape::Square;
// The loop over shapes counts from the first value to this one, so the enum has to be without
// gaps. A shape added after this one is not tested until the constant is moved.
constexpr Shape kLastShape = Shape::IconFastForward;

Sprite MakeSprite(Shape shape, float cornerRadius = 0.18f, float thickness = 0.2f) {
    Sprite sprite;
    sprite.shape = shape;
    sprite.cornerRadius = cornerRadius;
    sprite.thickness = thickness;
    return sprite;
}

float TriangleArea(Vec2 a, Vec2 b, Vec2 c) {
    // Half the cross product of two sides. The sign is dropped, so it makes no difference which
    // way round the corners are listed.
    return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
}

float MeshArea(const ShapeMesh& mesh) {
    float area = 0.0f;
    // The vertices are a plain list with three to a triangle and no indices. Areas are simply
    // added, so triangles that overlap would be counted twice.
    for (std::size_t i = 0; i + 2 < mesh.vertices.size(); i += 3) {
        area += TriangleArea(mesh.vertices[i].position, mesh.vertices[i + 1].position, mesh.vertices[i + 2].position);
    }
    return area;
}

// Inside a triangle when the three sub-triangles to the point add up to its area.
bool Covers(const ShapeMesh& mesh, Vec2 point) {
    for (std::size_t i = 0; i + 2 < mesh.vertices.size(); i += 3) {
        const Vec2 a = mesh.vertices[i].position, b = mesh.vertices[i + 1].position, c = mesh.vertices[i + 2].position;
        const float whole = TriangleArea(a, b, c);
        const float parts = TriangleArea(point, b, c) + TriangleArea(a, point, c) + TriangleArea(a, b, point);
        // Triangles with next to no area are skipped, as the sum says little about them. A point
        // on an edge counts as inside, because one of its parts is then zero and the other two
        // make up the whole.
        if (whole > 1e-6f && std::fabs(parts - whole) < 1e-5f) return true;
    }
    return false;
}

TEST(ShapeMeshTest, EveryShapeIsTrianglesInsideTheUnitSquare) {
    EXPECT_TRUE(BuildShapeMesh(MakeSprite(Shape::None)).vertices.empty());
    for (int value = static_cast<int>(kFirstShape); value <= static_cast<int>(kLastShape); ++value) {
        for (const float aspect : {1.0f, 3.0f, 0.25f}) {
            SCOPED_TRACE("shape " + std::to_string(value) + " aspect " + std::to_string(aspect));
            const ShapeMesh& mesh = UnitShapeMesh(MakeSprite(static_cast<Shape>(value)), aspect);
            ASSERT_FALSE(mesh.vertices.empty());
            EXPECT_EQ(mesh.vertices.size() % 3, 0u);
            // A lower limit that every shape clears at all three aspects; it catches a mesh that
            // is not empty but has collapsed to slivers.
            EXPECT_GT(MeshArea(mesh), 0.05f);
            for (const ShapeVertex& vertex : mesh.vertices) {
                EXPECT_LE(std::fabs(vertex.position.x), 0.5f + 1e-4f);
                EXPECT_LE(std::fabs(vertex.position.y), 0.5f + 1e-4f);
                EXPECT_GE(vertex.alpha, 0.0f);
                EXPECT_LE(vertex.alpha, 1.0f);
            }
        }
    }
}

TEST(ShapeMeshTest, ShapesCoverTheirOwnPartOfTheSquare) {
    struct Case {
        Sprite sprite;
        float aspect;
        Vec2 point;
        bool covered;
    };
    // The ring's thickness of 0.2 is a share of its radius, so the band runs from 0.4 to 0.5 and
    // 0.45 is in its middle. A corner radius of 0.18 has its centre at 0.32: the point (0.45,
    // 0.45) is 0.184 away, just outside. At aspect 4 the radius along x shrinks to 0.045, and
    // (0.48, 0.45) falls inside.
    const Case cases[] = {
        {MakeSprite(Shape::TriangleBottomLeft), 1.0f, {-0.4f, -0.4f}, true},
        {MakeSprite(Shape::TriangleBottomLeft), 1.0f, {0.4f, 0.4f}, false},
        {MakeSprite(Shape::TriangleBottomRight), 1.0f, {0.4f, -0.4f}, true},
        {MakeSprite(Shape::TriangleBottomRight), 1.0f, {-0.4f, 0.4f}, false},
        {MakeSprite(Shape::TriangleTopLeft), 1.0f, {-0.4f, 0.4f}, true},
        {MakeSprite(Shape::TriangleTopLeft), 1.0f, {0.4f, -0.4f}, false},
        {MakeSprite(Shape::TriangleTopRight), 1.0f, {0.4f, 0.4f}, true},
        {MakeSprite(Shape::TriangleTopRight), 1.0f, {-0.4f, -0.4f}, false},
        {MakeSprite(Shape::Circle), 1.0f, {0.0f, 0.45f}, true},
        {MakeSprite(Shape::Circle), 1.0f, {0.45f, 0.45f}, false},
        {MakeSprite(Shape::Ring), 1.0f, {0.45f, 0.0f}, true},
        {MakeSprite(Shape::Ring), 1.0f, {0.0f, 0.0f}, false},
        {MakeSprite(Shape::RoundedSquare), 1.0f, {0.49f, 0.0f}, true},
        {MakeSprite(Shape::RoundedSquare), 1.0f, {0.48f, 0.48f}, false},
        {MakeSprite(Shape::RoundedFrame), 1.0f, {0.0f, 0.0f}, false},
        {MakeSprite(Shape::RoundedFrame), 1.0f, {0.0f, -0.45f}, true},
        // On a wide button the corners shrink along x so they are round once stretched.
        {MakeSprite(Shape::RoundedSquare), 4.0f, {0.48f, 0.45f}, true},
        {MakeSprite(Shape::RoundedSquare), 1.0f, {0.45f, 0.45f}, false},
        {MakeSprite(Shape::Diamond), 1.0f, {0.0f, 0.45f}, true},
        {MakeSprite(Shape::Diamond), 1.0f, {0.4f, 0.4f}, false},
        {MakeSprite(Shape::IconCross), 1.0f, {0.0f, 0.0f}, true},
        {MakeSprite(Shape::IconCross), 1.0f, {0.0f, 0.3f}, false},
        {MakeSprite(Shape::IconPause), 1.0f, {0.0f, 0.0f}, false},
        {MakeSprite(Shape::IconPause), 1.0f, {-0.2f, 0.0f}, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE("shape " + std::to_string(static_cast<int>(test.sprite.shape)) + " at " +
                     std::to_string(test.point.x) + "," + std::to_string(test.point.y));
        EXPECT_EQ(Covers(UnitShapeMesh(test.sprite, test.aspect), test.point), test.covered);
    }
}

TEST(ShapeMeshTest, AreasMatchTheGeometry) {
    constexpr float kPi = 3.14159265f;
    struct Case {
        Sprite sprite;
        float area;
    };
    // Rounding the corners removes (4 - pi) * r * r: a radius of 0.1 leaves about 0.991 and one of
    // 0.4 about 0.863. The gap is far beyond the tolerance, so one mesh used for both would fail.
    const Case cases[] = {
        {MakeSprite(Shape::Square), 1.0f},
        {MakeSprite(Shape::Circle), kPi / 4.0f},
        {MakeSprite(Shape::TriangleBottomLeft), 0.5f},
        {MakeSprite(Shape::Diamond), 0.5f},
        {MakeSprite(Shape::Ring, 0.18f, 0.2f), kPi / 4.0f * (1.0f - 0.64f)},
        // Different radii must not share a cached mesh.
        {MakeSprite(Shape::RoundedSquare, 0.1f), 1.0f - (4.0f - kPi) * 0.01f},
        {MakeSprite(Shape::RoundedSquare, 0.4f), 1.0f - (4.0f - kPi) * 0.16f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE("shape " + std::to_string(static_cast<int>(test.sprite.shape)));
        // Round edges are made of straight pieces and enclose slightly less than the true curve,
        // hence the one per cent.
        EXPECT_NEAR(MeshArea(UnitShapeMesh(test.sprite)), test.area, test.area * 0.01f);
    }
}

TEST(ShapeMeshTest, ClippingKeepsTheFilledPart) {
    const ShapeMesh square = BuildShapeMesh(MakeSprite(Shape::Square));
    // The part below the cut is kept. The square runs from -0.5 to 0.5, so a cut at -0.2 leaves a
    // strip 0.3 wide with an area of 0.3.
    const ShapeMesh leftPart = ClipMesh(square, ClipAxis::X, -0.2f);
    EXPECT_NEAR(MeshArea(leftPart), 0.3f, 1e-4f);
    for (const ShapeVertex& vertex : leftPart.vertices) EXPECT_LE(vertex.position.x, -0.2f + 1e-5f);

    const ShapeMesh lowerHalf = ClipMesh(BuildShapeMesh(MakeSprite(Shape::Circle)), ClipAxis::Y, 0.0f);
    EXPECT_NEAR(MeshArea(lowerHalf), 3.14159265f / 8.0f, 0.01f);
    EXPECT_TRUE(Covers(lowerHalf, {0.0f, -0.4f}));
    EXPECT_FALSE(Covers(lowerHalf, {0.0f, 0.1f}));

    // The fade of a soft circle carries over to the cut edge.
    const ShapeMesh halfGlow = ClipMesh(BuildShapeMesh(MakeSprite(Shape::SoftCircle)), ClipAxis::X, 0.0f);
    for (const ShapeVertex& vertex : halfGlow.vertices) {
        // Picks the vertices on the cut that are close to the rim. The glow fades to nothing at
        // the rim, so a vertex made by the cut has to take its alpha from the edge it splits.
        if (std::fabs(vertex.position.x) < 1e-5f && std::fabs(vertex.position.y) > 0.49f) {
            EXPECT_NEAR(vertex.alpha, 0.0f, 1e-3f);
        }
    }

    // A cut right at the left edge keeps nothing at all, not triangles of zero width. This is the
    // bar with a fill of zero.
    EXPECT_TRUE(ClipMesh(square, ClipAxis::X, -0.5f).vertices.empty());
}

// ---- text --------------------------------------------------------------------

TEST(GfxTextTest, LayoutBreaksAtNewlinesAndWrapsWords) {
    const auto tenPerCharacter = [](std::string_view line) { return 10.0f * static_cast<float>(line.size()); };
    struct Case {
        std::string text;
        bool wrap;
        float width;
        std::vector<std::string_view> lines;
    };
    // With 75 to fill, "one two" takes 70 and fits, while adding "three" would take 130. A word
    // wider than the limit gets a line to itself and is not split. The spaces at a break are
    // dropped, both of them in "x  y", which takes 40 of 35. An empty text still makes one empty
    // line.
    const Case cases[] = {
        {"a\nbc", false, 0.0f, {"a", "bc"}},
        {"a\n\nb", false, 0.0f, {"a", "", "b"}},
        {"one two three", false, 50.0f, {"one two three"}},
        {"one two three", true, 75.0f, {"one two", "three"}},
        {"one two three", true, 1000.0f, {"one two three"}},
        {"supercalifragilistic ok", true, 50.0f, {"supercalifragilistic", "ok"}},
        {"x  y", true, 35.0f, {"x", "y"}},
        {"ab cd\nef gh", true, 30.0f, {"ab", "cd", "ef", "gh"}},
        {"", true, 100.0f, {""}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(LayoutLines(test.text, test.wrap, test.width, tenPerCharacter), test.lines);
    }
}

struct Extent {
    // Starts inside out, so the first vertex sets all four sides. With no vertices it stays that
    // way, and the width comes out hugely negative.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
};
Extent ExtentOf(const std::vector<SDL_Vertex>& vertices) {
    Extent extent;
    for (const SDL_Vertex& vertex : vertices) {
        extent.left = std::min(extent.left, vertex.position.x);
        extent.right = std::max(extent.right, vertex.position.x);
        extent.top = std::min(extent.top, vertex.position.y);
        extent.bottom = std::max(extent.bottom, vertex.position.y);
    }
    return extent;
}

TEST(GfxTextTest, GlyphCacheMeasuresAlignsAndFallsBackToQuestionMarks) {
    const GlyphCache glyphs;
    ASSERT_TRUE(glyphs.available());
    EXPECT_GT(glyphs.LineWidth("a", true, 40.0f), 0.0f);
    // A line is as wide as its characters added up, with no kerning between them, and the width
    // grows in step with the line height. Aligning and shrinking text both lean on this.
    EXPECT_NEAR(glyphs.LineWidth("ab", true, 40.0f),
                glyphs.LineWidth("a", true, 40.0f) + glyphs.LineWidth("b", true, 40.0f), 1e-3f);
    EXPECT_NEAR(glyphs.LineWidth("ab", true, 80.0f), 2.0f * glyphs.LineWidth("ab", true, 40.0f), 1e-3f);
    // The Latin letters of the game's languages have glyphs of their own: an accent keeps its letter's width.
    EXPECT_FLOAT_EQ(glyphs.LineWidth("\xc3\xa9", true, 40.0f), glyphs.LineWidth("e", true, 40.0f));
    EXPECT_FLOAT_EQ(glyphs.LineWidth("\xc3\xa7", true, 40.0f), glyphs.LineWidth("c", true, 40.0f));
    EXPECT_NE(glyphs.LineWidth("\xe2\x80\xa6", true, 40.0f), glyphs.LineWidth("?", true, 40.0f)) << "an ellipsis";
    // A character outside the atlas, and a broken sequence, draw one '?' each.
    EXPECT_FLOAT_EQ(glyphs.LineWidth("\xd0\xb6", true, 40.0f), glyphs.LineWidth("?", true, 40.0f));
    EXPECT_FLOAT_EQ(glyphs.LineWidth("\xc3", true, 40.0f), glyphs.LineWidth("?", true, 40.0f));
    // A stray byte in front of an 'x' becomes one '?' and the 'x' is still read: decoding picks up
    // again at the next byte and does not swallow the rest.
    EXPECT_FLOAT_EQ(glyphs.LineWidth("\xa9x", true, 40.0f), glyphs.LineWidth("?x", true, 40.0f));

    TextItem item;
    item.text = "\xd0\xb6";  // one character outside the atlas: one '?' quad, not one per byte
    item.lineHeight = 40.0f;
    item.box = {0.0f, 0.0f, 100.0f, 40.0f};
    std::vector<SDL_Vertex> vertices;
    glyphs.AppendText(item, vertices);
    // Two triangles make one quad. Its two bytes drawn separately would give 12 vertices.
    EXPECT_EQ(vertices.size(), 6u);

    item.text = "HH";
    // The box spans 100 to 500 across and 200 to 300 down. One line of 40 is centred on 250, which
    // is where the 230 and 270 below come from.
    item.box = {100.0f, 200.0f, 400.0f, 100.0f};
    const float width = glyphs.LineWidth(item.text, true, item.lineHeight);
    const struct {
        TextAlign align;
        float left;
    } alignments[] = {{TextAlign::Left, 100.0f}, {TextAlign::Center, 300.0f - width / 2}, {TextAlign::Right, 500.0f - width}};
    for (const auto& alignment : alignments) {
        item.align = alignment.align;
        // AppendText adds to what is already there, so without clearing, the second alignment
        // would be measured together with the first.
        vertices.clear();
        glyphs.AppendText(item, vertices);
        ASSERT_EQ(vertices.size(), 12u);
        const Extent extent = ExtentOf(vertices);
        // Quads are whole glyph cells, one line tall; 'H' does not overhang, so its cell starts at the pen.
        EXPECT_NEAR(extent.left, alignment.left, 1.0f);
        EXPECT_NEAR(extent.top, 230.0f, 0.5f);
        EXPECT_NEAR(extent.bottom, 270.0f, 0.5f);
    }
}

TEST(GfxTextTest, TextWithAWidthShrinksToFitItCenteredWhereItStood) {
    const GlyphCache glyphs;
    ASSERT_TRUE(glyphs.available());
    struct Case {
        const char* text;
        bool shrinks;
    };
    // One text that fits within 60 and two that do not. The first has to keep its full height of
    // 40, so shrinking must not be applied to text that needs none.
    for (const Case& entry : {Case{"7", false}, Case{"1234", true}, Case{"2147483647", true}}) {
        SCOPED_TRACE(entry.text);
        TextItem item;
        item.text = entry.text;
        item.lineHeight = 40.0f;
        item.box = {300.0f, 180.0f, 0.0f, 40.0f};  // a world text: a box of width 0 at its anchor
        item.maxWidth = 60.0f;
        const float fitted = glyphs.FittedLineHeight(item);
        EXPECT_EQ(fitted < item.lineHeight, entry.shrinks);
        std::vector<SDL_Vertex> vertices;
        glyphs.AppendText(item, vertices);
        const Extent extent = ExtentOf(vertices);
        EXPECT_LE(extent.right - extent.left, item.maxWidth + 1.0f);
        EXPECT_NEAR((extent.left + extent.right) * 0.5f, 300.0f, 3.0f);
        // The box starts at 180 and is 40 high, so its middle is 200. Smaller text has to stay
        // centred there and not hang from the top edge.
        EXPECT_NEAR((extent.top + extent.bottom) * 0.5f, 200.0f, 0.5f);
        EXPECT_NEAR(extent.bottom - extent.top, fitted, 0.5f);
    }
}

TEST(GfxTextTest, MissingFontsAreLoggedOnceAndDrawNothing) {
    log::SetQuiet(true);
    log::Clear();
    const GlyphCache none("/nonexistent/bold-font.ttf", "/nonexistent/regular-font.ttf");
    EXPECT_FALSE(none.available());
    TextItem item;
    item.text = "12";
    item.lineHeight = 40.0f;
    std::vector<SDL_Vertex> vertices;
    none.AppendText(item, vertices);
    // Drawn twice on purpose: the missing file is to be logged once for the whole cache, not once
    // for each text.
    none.AppendText(item, vertices);
    EXPECT_TRUE(vertices.empty());
    EXPECT_EQ(none.LineWidth("12", true, 40.0f), 0.0f);
    EXPECT_EQ(std::count_if(log::Lines().begin(), log::Lines().end(),
                            [](const std::string& line) { return line.find("bold-font.ttf") != std::string::npos; }),
              1);

    // One font missing: the other stands in.
    const GlyphCache regularOnly("/nonexistent/bold-font.ttf", GlyphCache::kRegularFont);
    EXPECT_TRUE(regularOnly.available());
    EXPECT_GT(regularOnly.LineWidth("12", true, 40.0f), 0.0f);
    // Quiet is a global switch, so it is turned back off for the tests that follow.
    log::SetQuiet(false);
}

// ---- screenshots -------------------------------------------------------------

class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        path_ = fs::temp_directory_path() / ("brickvolley-gfx-" + std::to_string(random()));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        // The overload with an error code is used because an exception leaving a destructor would
        // end the whole test program.
        fs::remove_all(path_, ignored);
    }
    // Not copyable: two objects with one path would each remove the folder, the first while the
    // other is still using it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

struct Pixel {
    int r, g, b;
};

Pixel PixelAt(SDL_Surface* surface, int x, int y) {
    Uint8 r = 0, g = 0, b = 0;
    // Rows are stepped by pitch, which is in bytes and may include padding. The 4 bytes per pixel
    // hold for 32-bit surfaces alone, so callers convert first, and x and y must lie within the
    // image.
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    SDL_GetRGB(*reinterpret_cast<const Uint32*>(row + x * 4), surface->format, &r, &g, &b);
    return {r, g, b};
}

bool Near(Pixel pixel, Color color) {
    // Allows 3 steps of 255 in each channel, enough for rounding on the way through the renderer.
    const auto close = [](int channel, float value) { return std::abs(channel - std::lround(value * 255.0f)) <= 3; };
    return close(pixel.r, color.r) && close(pixel.g, color.g) && close(pixel.b, color.b);
}

using ScreenshotTest = GfxFixture;

TEST_F(ScreenshotTest, WritesTheFrameAsPng) {
    const Color background = Color::Rgb(0x203040);
    const Color red = Color::Rgb(0xff0000);
    const Color green = Color::Rgb(0x00ff00);
    camera_->backgroundColor = background;
    SpriteRenderer& square = AddSprite(0, {}, 0);
    // Two units are about 147 px, so the square covers the middle pixel checked below and stays
    // well clear of the corners and the bar.
    square.size = {2.0f, 2.0f};
    square.color = red;
    GameObject& label = GameObject::Create("Label");
    label.transform().SetPosition({0.0f, 6.0f});
    auto& text = label.AddComponent<TextMesh>();
    text.text = "88";
    text.characterSize = 1.0f;
    text.color = Color::Rgb(0xffffff);
    // A bar filled halfway from the left, 100..620 px across, 100..160 px up from the bottom.
    Image& bar = AddImage(AddCanvas(0), 0, {100.0f, 100.0f}, {520.0f, 60.0f});
    bar.color = green;
    bar.fillMethod = FillMethod::Horizontal;
    bar.SetFillAmount(0.5f);

    const std::unique_ptr<Display> display = Display::OpenOffscreen();
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(display->PollEvents());
    display->Render();
    const TempFolder folder;
    // The "shots" folder does not exist yet, so SaveScreenshot has to make it.
    const fs::path file = folder.Path() / "shots" / "frame.png";
    ASSERT_TRUE(display->SaveScreenshot(file));

    const SdlPtr<SDL_Surface> loaded(IMG_Load(file.string().c_str()));
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // A PNG may load with 3 bytes per pixel, whereas PixelAt reads 4, so it is brought to a known
    // 32-bit format first.
    const SdlPtr<SDL_Surface> image(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, 720);
    EXPECT_EQ(image->h, 1280);
    EXPECT_TRUE(Near(PixelAt(image.get(), 360, 640), red));
    EXPECT_TRUE(Near(PixelAt(image.get(), 5, 5), background));
    EXPECT_TRUE(Near(PixelAt(image.get(), 714, 1274), background));
    // y = 1150 is 130 px up from the bottom, inside the bar. Half of its 520 px ends the fill at
    // 100 + 260 = 360, so x = 200 is green and x = 520 shows the background.
    EXPECT_TRUE(Near(PixelAt(image.get(), 200, 1150), green));
    EXPECT_TRUE(Near(PixelAt(image.get(), 520, 1150), background));

    // The text sits around y = 640 - 6 units; somewhere in its box a pixel is white.
    const int textCentreY = static_cast<int>(640.0f - 6.0f * kPixelsPerUnit);
    bool sawText = false;
    for (int y = textCentreY - 30; y <= textCentreY + 30 && !sawText; ++y) {
        for (int x = 300; x <= 420 && !sawText; ++x) sawText = Near(PixelAt(image.get(), x, y), text.color);
    }
    EXPECT_TRUE(sawText);
}

TEST_F(ScreenshotTest, ReportsAFolderThatCannotBeMade) {
    const std::unique_ptr<Display> display = Display::OpenOffscreen();
    ASSERT_NE(display, nullptr);
    const TempFolder folder;
    // The stream is a temporary that closes at the end of this statement, so the file is in place
    // before the screenshot is tried. No folder can be made beneath a plain file.
    std::ofstream(folder.Path() / "blocker") << "a file where a folder should go";
    log::SetQuiet(true);
    log::Clear();
    EXPECT_FALSE(display->SaveScreenshot(folder.Path() / "blocker" / "frame.png"));
    log::SetQuiet(false);
    // Being quiet does not stop lines from being recorded, so the failure can still be found in
    // the log.
    EXPECT_FALSE(log::Lines().empty());
}

// Needs an X server, and Mesa's GL driver trips the leak checker:
//   ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 720x1280x24' engine_tests
//   --gtest_also_run_disabled_tests --gtest_filter='GfxWindow*'
using GfxWindowTest = GfxFixture;

int ThreadsOfThisProcess() {
    // Linux lists the thread count in this file as a "Threads:" line. Where the file or the line
    // is missing the result is -1, which fails the caller's check for exactly 1.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    }
    return -1;
}

// SDL starts with an empty compose table, which neither the player's own setting nor anything the
// game starts later (a browser for a link) may be left with. First in the suite: only a process
// with no other thread changes its environment.
TEST_F(GfxWindowTest, DISABLED_OpeningAWindowLeavesTheComposeSettingAsItWas) {
    ASSERT_EQ(unsetenv("XCOMPOSEFILE"), 0);
    ASSERT_EQ(ThreadsOfThisProcess(), 1);
    DisplayOptions options;
    options.vsync = false;
    {
        const std::unique_ptr<Display> display = Display::OpenWindow(options);
        ASSERT_NE(display, nullptr);
        // Read while the window is still open: the setting has to be back by the time OpenWindow
        // returns, not just once the display is gone.
        EXPECT_EQ(std::getenv("XCOMPOSEFILE"), nullptr);
    }
    // The second round has a setting of the player's own, which must come back unchanged and not
    // merely be removed. The inner blocks close the first window before the second one opens.
    ASSERT_EQ(setenv("XCOMPOSEFILE", "/home/player/.XCompose-mine", 1), 0);
    {
        const std::unique_ptr<Display> display = Display::OpenWindow(options);
        ASSERT_NE(display, nullptr);
        EXPECT_STREQ(std::getenv("XCOMPOSEFILE"), "/home/player/.XCompose-mine");
    }
    unsetenv("XCOMPOSEFILE");
}

// The driver the window's renderer will load comes up on the worker through EGL, and goes again.
TEST_F(GfxWindowTest, DISABLED_DriverWarmupBringsTheDriverUpOrSaysNot) {
    GlDriverWarmup warmup;
    EXPECT_TRUE(warmup.Finish()) << "Mesa's EGL, surfaceless, should be on this machine";
    warmup.Release();
    // Asked again after Release: the answer is kept and does not turn false once the driver has
    // been let go.
    EXPECT_TRUE(warmup.Finish()) << "it did come up";

    // A library that cannot be loaded must give a plain false, and Release must still be callable
    // although nothing came up.
    GlDriverWarmup missing("libno-such-egl.so.1");
    EXPECT_FALSE(missing.Finish());
    missing.Release();
}

TEST_F(GfxWindowTest, DISABLED_OpensDrawsTakesInputAndShoots) {
    AddSprite(0, {}, 0).color = Color::Rgb(0xff0000);
    DisplayOptions options;
    options.width = 720;  // one window pixel per frame pixel, so pushed events keep their coordinates
    options.height = 1280;
    options.vsync = false;
    const std::unique_ptr<Display> display = Display::OpenWindow(options);
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(display->PollEvents());
    display->Render();

    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 100;
    press.button.y = 200;
    // SDL copies the event into its queue, and nothing reaches Input until PollEvents takes it
    // out.
    SDL_PushEvent(&press);
    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&escape);
    EXPECT_TRUE(display->PollEvents());
    EXPECT_TRUE(Input::pointerHeld());
    // The mouse counts y from the top and Input from the bottom: 1280 - 200 = 1080.
    EXPECT_EQ(Input::pointerPosition(), Vec2(100.0f, 1080.0f));
    EXPECT_TRUE(Input::backPressed());

    const TempFolder folder;
    EXPECT_TRUE(display->SaveScreenshot(folder.Path() / "window.png"));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // PollEvents returns false once a quit event has been taken, after the true of the earlier
    // calls.
    EXPECT_FALSE(display->PollEvents());
}

}  // namespace
}  // namespace engine

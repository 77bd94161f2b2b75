// The play scene: camera, walls and floor, the board's controller and its
// wiring, the launch point pictures, the aim lines, and the interface (top
// bar with level, score and star bar; slider; come-back, fast-forward and pause buttons;
// the end and continue panels; the pause panel and the back key come from pause_panel.cpp).
#include <cmath>

#include "ads/remote_settings_handler.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/gfx/animator.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/line_renderer.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/gfx/text_mesh.h"
#include "engine/physics/physics2d.h"
#include "engine/sdk/ad_screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_area.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "flow/auto_resize.h"
#include "flow/balance_label.h"
#include "flow/back_device_game.h"
#include "flow/control_continue.h"
#include "flow/control_endgame.h"
#include "flow/keyboard_play.h"
#include "flow/watch_banner.h"
#include "game/check_game_end_fail.h"
#include "game/coming_rows.h"
#include "game/dangreous.h"
#include "game/effect_star.h"
#include "game/fast_forward.h"
#include "game/game_controll.h"
#include "game/game_layers.h"
#include "game/speed_up_indicator.h"
#include "game/wall_control.h"
#include "scenes/board_layout.h"
#include "scenes/panels.h"
#include "scenes/pause_panel.h"
#include "scenes/scene_kit.h"
#include "scenes/scenes.h"
#include "scenes/templates.h"
#include "scenes/service_panels.h"

namespace brickvolley::scenes {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Shape;
using engine::Vec2;
namespace palette = kit::palette;

constexpr float kCanvasWidth = 720.0f;
constexpr float kTopBarHeight = 140.0f;
// The strip at the bottom edge is the banner's; the controls stand between it and the floor.
constexpr float kBannerHeight = engine::sdk::BannerHeightInCanvas();
constexpr float kBottomBarHeight = 116.0f;
// Both heights are centres measured from the bar's lower edge. The 70 unit slider at 72 spans 37
// to 107 and the 30 unit hint at 20 spans 5 to 35, so only 2 units part them.
constexpr float kSliderY = 72.0f;
constexpr float kSliderHintY = 20.0f;

// The wall's flash when a ball hits it: a bright flick that fades back to the wall's colour.
void AddWallFlicker(GameObject& wall, engine::SpriteRenderer& sprite) {
    auto& animator = wall.AddComponent<engine::Animator>();
    engine::AnimationClip flicker;
    flicker.length = 0.25f;
    // The sprite's colour is read once, here, as the resting colour, so the sprite must have its
    // final colour before this function is called.
    const Color rest = sprite.color;
    const Color lit = palette::kAccent;
    // The clip refers to the sprite itself and not to a copy, so the renderer has to live as long
    // as the animator. The two may be on different objects: the top wall's animator fades a line
    // on a child.
    flicker.apply = [&sprite, rest, lit](GameObject&, float at) {
        const float t = engine::Clamp01(at / 0.25f);
        // Squaring makes the flash drop fast and then settle: glow is 1 at the start, 0.25 at
        // 0.125 seconds and 0 at 0.25 seconds, which is the resting colour again.
        const float glow = (1.0f - t) * (1.0f - t);
        sprite.color = {engine::Lerp(rest.r, lit.r, glow), engine::Lerp(rest.g, lit.g, glow),
                        engine::Lerp(rest.b, lit.b, glow), rest.a};
    };
    animator.clips["wallFlicker"] = std::move(flicker);
    wall.AddComponent<WallControl>().anim = &animator;
}

// A wall: its solid body on the wall layer, a copy on the aim layer so the aim line stops there.
GameObject& Wall(const char* name, Vec2 center, Vec2 size, bool visible) {
    GameObject& wall = kit::Object(name, nullptr, center);
    wall.SetLayer(layers::kWall);
    auto& box = wall.AddComponent<engine::BoxCollider2D>();
    box.size = size;
    box.sharedMaterial = templates::BallMaterial();
    if (visible) AddWallFlicker(wall, kit::AddSprite(wall, Shape::Square, palette::kWall, size, 1));
    GameObject& stop = kit::Object("AimStop", &wall);
    // kit::Object has just given the child its parent's wall layer. Without this line the copy
    // would be a second body on the wall layer and the aim layer would have none for this wall.
    stop.SetLayer(layers::kAimStop);
    stop.AddComponent<engine::BoxCollider2D>().size = size;
    return wall;
}

// The warning zone from the danger line up to the lowest row's lower half, so a brick stepping into the
// lowest row enters it; the danger line below, which that brick's next step reaches.
void BuildDangerLine(GameControll& controller) {
    const float width = layout::kWallInner * 2.0f;
    const float zoneHeight = layout::kWarningTop - layout::kDangerY;
    GameObject& zone = kit::Object("WarningZone", nullptr, {0.0f, layout::kDangerY + zoneHeight * 0.5f});
    zone.SetLayer(layers::kWarningZone);
    auto& zoneArea = zone.AddComponent<engine::BoxCollider2D>();
    zoneArea.size = {width, zoneHeight};
    zoneArea.SetIsTrigger(true);
    auto& warningZone = zone.AddComponent<Dangreous>();

    // The warning: a red glow over the line that pulses while it is up.
    GameObject& warning = kit::Object("dangreous", &zone, {}, false);
    // Children are placed from the zone's centre, so the danger line is half the zone's height
    // below it. The glow fills the zone, while the band and the sign keep to the line.
    const float lineFromZone = -zoneHeight * 0.5f;
    auto& glow = kit::SpriteChild(warning, "Glow", Shape::Square, palette::kDanger.WithAlpha(0.16f),
                                  {width, zoneHeight}, {0.0f, 0.0f}, 2);
    auto& band = kit::SpriteChild(warning, "Band", Shape::Square, palette::kDanger.WithAlpha(0.85f), {width, 0.07f},
                                  {0.0f, lineFromZone}, 3);
    auto& sign = kit::TextChild(warning, "Sign", "DANGER", 0.42f, palette::kDanger, {0.0f, lineFromZone - 0.32f}, 3);
    auto& animator = warning.AddComponent<engine::Animator>();
    engine::AnimationClip pulse;
    pulse.length = 0.8f;
    pulse.loop = true;
    pulse.apply = [&glow, &band, &sign](GameObject&, float at) {
        // One full cosine turn per 0.8 seconds ends where it began, so the loop has no jump. The
        // beat is 1 at 0 seconds, 0 at 0.4 and 1 again at 0.8, which takes the glow's alpha from
        // 0.24 to 0.08 and back. These alphas replace the ones given when the sprites were made.
        const float beat = 0.5f + 0.5f * std::cos(at / 0.8f * 6.2831853f);
        glow.color.a = 0.08f + 0.16f * beat;
        band.color.a = 0.45f + 0.5f * beat;
        sign.color.a = 0.55f + 0.45f * beat;
    };
    animator.clips["warning"] = std::move(pulse);
    animator.defaultState = "warning";
    // One warning object is shared by three holders: the zone here, the controller, and the danger
    // line's CheckGameEndFail below. Hiding or showing it through one of them does so for all.
    warningZone.showAnim = &warning;
    controller.dangreous = &warning;

    GameObject& line = kit::Object("DangerLine", nullptr, {0.0f, layout::kDangerY});
    line.SetLayer(layers::kDangerLine);
    auto& lineArea = line.AddComponent<engine::BoxCollider2D>();
    lineArea.size = {width, 0.1f};
    lineArea.SetIsTrigger(true);
    kit::SpriteChild(line, "Line", Shape::Square, palette::kDanger.WithAlpha(0.4f), {width, 0.035f}, {}, 2);
    // This component leaves here with its warning only. BuildPanels looks it up later and fills in
    // the end and continue panels.
    auto& dangerLine = line.AddComponent<CheckGameEndFail>();
    dangerLine.dangreous = &warning;
}

// Faint pictures of the rows still to come, for the room a tall screen has above the top wall.
void BuildComingRows() {
    constexpr int kRows = 8;
    GameObject& holder = kit::Object("ComingRows");
    auto& coming = holder.AddComponent<ComingRows>();
    coming.brickColors = {Color::Rgb(0xe63946), Color::Rgb(0x3a86ff), Color::Rgb(0x2a9d8f), Color::Rgb(0x8338ec),
                          Color::Rgb(0xfb8500), Color::Rgb(0xff006e), Color::Rgb(0xd4a373), Color::Rgb(0xe9b10b)};
    coming.bombColor = Color::Rgb(0x2b2d42);
    coming.itemColor = Color::Rgb(0x80ed99);
    // The 72 cells, 8 rows of 9, are made up front, hidden and stacked on the holder's origin, and
    // handed to ComingRows as pairs of pointers into the scene.
    for (int cell = 0; cell < kRows * 9; ++cell) {
        engine::SpriteRenderer& shape =
            kit::SpriteChild(holder, "Cell" + std::to_string(cell), Shape::RoundedSquare, palette::kWall, {0.97f, 0.97f}, {}, 4);
        shape.sprite.cornerRadius = 0.14f;
        // The number is a child of its cell, so hiding the cell hides both. Its order of 5 puts it
        // over the cell's 4, and its 0.82 limit leaves 0.075 on each side of a 0.97 cell.
        engine::TextMesh& number = kit::TextChild(shape.gameObject(), "Number", "", 0.42f, palette::kText, {}, 5);
        number.maxWidth = 0.82f;
        shape.gameObject().SetActive(false);
        coming.cells.push_back({&shape, &number});
    }
}

// Makes what stands in world space and fills the controller's pointers to the warning, the launch
// pictures, the aim lines and the ghost ball. It has to run before BuildInterface, because the
// panels are tied to the danger line made here.
void BuildWorld(GameControll& controller) {
    GameObject& camera = kit::Object("Main Camera");
    auto& view = camera.AddComponent<engine::Camera>();
    view.orthographicSize = layout::kCameraSize;
    view.backgroundColor = palette::kBackground;
    auto& fit = camera.AddComponent<AutoResize>();
    fit.camera = &view;
    fit.keepBottom = true;
    fit.expectedFieldWidth = layout::kCameraSize * engine::Camera::kFrameWidth / engine::Camera::kFrameHeight;

    const float wallThickness = 1.0f;
    const float halfWall = wallThickness * 0.5f;
    // Each centre is moved out by half the thickness, 0.5, so the inner face is at kWallInner. At
    // 30 high around y = 1 the side walls reach from -14 to 16.
    Wall("WallLeft", {-layout::kWallInner - halfWall, 1.0f}, {wallThickness, 30.0f}, true);
    Wall("WallRight", {layout::kWallInner + halfWall, 1.0f}, {wallThickness, 30.0f}, true);
    // The top wall shows as a line along its inner edge: above it a screen taller than 9:16 shows the rows
    // still to come (at 9:16 the top bar covers all of that).
    GameObject& top = Wall("WallTop", {0.0f, layout::kTopWallInner + halfWall}, {12.0f, wallThickness}, false);
    // Half the wall is 0.5, so the 0.1 line is centred at -0.45 and covers -0.5 to -0.4: its lower
    // edge is flush with the wall's inner face. The wall was made with visible false, so this is
    // its only flicker animator.
    AddWallFlicker(top, kit::SpriteChild(top, "Line", Shape::Square, palette::kWall, {12.0f, 0.1f},
                                         {0.0f, -halfWall + 0.05f}, 1));
    BuildComingRows();
    GameObject& floor = Wall("Bottom", {0.0f, layout::kFloorTop - halfWall}, {12.0f, wallThickness}, false);
    // The floor is on the same layer as the other walls, so the tag is what tells it apart from
    // them.
    floor.SetTag(layers::kTagBottom);
    kit::SpriteChild(floor, "Line", Shape::Square, palette::kWall, {12.0f, 0.04f}, {0.0f, halfWall}, 1);

    // The remover above the board's top row takes back what a continue's lift pushes past it.
    GameObject& remover = kit::Object("Remover", nullptr, {0.0f, layout::kTopWallInner + 6.5f});
    remover.SetLayer(layers::kRemover);
    auto& removerArea = remover.AddComponent<engine::BoxCollider2D>();
    // Centred 6.5 above the top wall's inner edge and 12.6 high, the box runs from 0.2 to 12.8
    // above that edge. The 0.2 gap keeps it off anything that ends at the edge.
    removerArea.size = {12.0f, 12.6f};
    removerArea.SetIsTrigger(true);

    BuildDangerLine(controller);

    // Launch point pictures with their counts.
    GameObject& ballStart = kit::Object("ballImageStart", nullptr, {0.0f, layout::kLaunchY});
    // The 0.3 size is written out again for the end picture and the ghost ball, so change the
    // three together. The order of 20 draws it over the aim lines at 19, with its count at 21 on
    // top.
    kit::AddSprite(ballStart, Shape::Circle, palette::kBall, {0.3f, 0.3f}, 20);
    controller.ballImageStart = &ballStart;
    controller.txtSllBallStart =
        &kit::TextChild(ballStart, "txtSllBallStart", "x0", 0.36f, palette::kText, {0.0f, 0.42f}, 21);
    GameObject& ballEnd = kit::Object("ballImageEnd", nullptr, {0.0f, layout::kLaunchY}, false);
    kit::AddSprite(ballEnd, Shape::Circle, palette::kBall, {0.3f, 0.3f}, 20);
    controller.ballImageEnd = &ballEnd;
    controller.txtSllBallEnd =
        &kit::TextChild(ballEnd, "txtSllBallEnd", "x0", 0.36f, palette::kText, {0.0f, 0.42f}, 21);

    // The aim: a dotted line to the first hit, its rebound, and the ghost ball there.
    for (int index = 0; index < 2; ++index) {
        GameObject& lineObject = kit::Object(index == 0 ? "aimLine1" : "aimLine2", nullptr, {}, false);
        auto& aim = lineObject.AddComponent<engine::LineRenderer>();
        aim.width = 0.1f;
        aim.dotted = true;
        aim.dashSpacing = 0.28f;
        aim.color = palette::kBall.WithAlpha(index == 0 ? 0.9f : 0.55f);
        aim.sortingOrder = 19;
        (index == 0 ? controller.aimLine1 : controller.aimLine2) = &aim;
    }
    GameObject& ghost = kit::Object("ballDim", nullptr, {}, false);
    kit::AddSprite(ghost, Shape::Circle, palette::kBall.WithAlpha(0.45f), {0.3f, 0.3f}, 19);
    controller.ballDim = &ghost;
}

engine::Slider& BuildSlider(GameObject& group) {
    GameObject& element = kit::Ui("Slider", group, {0.5f, 0.0f}, {0.0f, kSliderY}, {560.0f, 70.0f});
    // Fully transparent, but a raycast target: presses count over the whole 560 by 70 area and not
    // just on the 14 unit high track.
    kit::AddImage(element, Shape::Square, Color{0.0f, 0.0f, 0.0f, 0.0f}, true);
    auto& slider = element.AddComponent<engine::Slider>();
    GameObject& track = kit::Ui("Background", element, {0.5f, 0.5f}, {}, {560.0f, 14.0f});
    kit::AddImage(track, Shape::RoundedSquare, palette::kPanelLight).sprite.cornerRadius = 0.5f;
    // The fill and handle areas are one handle narrower than the track. The knob's centre then
    // travels 500 units, from -250 to 250, and its outer edge at either end is at 280, level with
    // the end of the track.
    const float handle = 60.0f;
    GameObject& fillArea = kit::Ui("Fill Area", element, {0.5f, 0.5f}, {}, {560.0f - handle, 14.0f});
    GameObject& fill = kit::Ui("Fill", fillArea, {0.0f, 0.5f}, {}, {0.0f, 14.0f});
    auto& fillRect = *fill.GetComponent<engine::RectTransform>();
    // Ui fixes an element to a single anchor point, so the anchors are set again to span a range.
    // With no width of its own the fill is as wide as that range: 0 to 0.5 of 500 is 250 units,
    // growing from the left.
    fillRect.anchorMin = {0.0f, 0.5f};
    fillRect.anchorMax = {0.5f, 0.5f};
    fillRect.pivot = {0.0f, 0.5f};
    fillRect.sizeDelta = {0.0f, 14.0f};
    kit::AddImage(fill, Shape::RoundedSquare, palette::kAccent.WithAlpha(0.6f)).sprite.cornerRadius = 0.5f;
    GameObject& handleArea = kit::Ui("Handle Slide Area", element, {0.5f, 0.5f}, {}, {560.0f - handle, handle});
    GameObject& knob = kit::Ui("Handle", handleArea, {0.5f, 0.5f}, {}, {handle, handle});
    kit::AddImage(knob, Shape::Circle, palette::kAccent);
    GameObject& arrows = kit::Ui("Arrows", knob, {0.5f, 0.5f}, {}, {handle * 0.5f, handle * 0.5f});
    kit::AddImage(arrows, Shape::IconPlay, palette::kBackground);
    slider.handleRect = knob.GetComponent<engine::RectTransform>();
    slider.fillRect = &fillRect;
    // The middle start agrees with the fill's right anchor of 0.5. Setting it without a notice
    // keeps the start value from counting as a move by the player.
    slider.SetValueWithoutNotify(0.5f);
    return slider;
}

// The fast-forward button beside Recall, and the badge under the top bar that says the volley runs fast.
void BuildFastForward(GameObject& canvas, GameObject& comeBackGroup) {
    // The component has an object of its own because both its button's group and its badge start
    // hidden; on either of them it would be inactive along with it.
    auto& fast = kit::Object("FastForward").AddComponent<FastForward>();
    engine::Button& button = kit::MakeButton(
        comeBackGroup, "ButtonFastForward", {0.5f, 0.0f}, {170.0f, kBottomBarHeight * 0.5f}, {170.0f, 84.0f},
        palette::kPanelLight, Shape::IconFastForward, "x3", "FastForward.Toggle", [] {
            if (FastForward* fastForward = FastForward::instance.get()) fastForward->Toggle();
        });
    fast.buttonFace = button.targetGraphic;
    fast.faceOff = palette::kPanelLight;
    fast.faceOn = palette::kAccent.WithAlpha(0.85f);

    // Its centre is 40 under the top bar, and at 56 high that leaves a gap of 12. The speed-up
    // badge hangs at the same height on the right, so both can show at once.
    GameObject& badge = kit::Ui("fastForward", canvas, {0.0f, 1.0f}, {80.0f, -kTopBarHeight - 40.0f}, {130.0f, 56.0f}, false);
    kit::AddImage(badge, Shape::RoundedSquare, palette::kAccent.WithAlpha(0.9f)).sprite.cornerRadius = 0.4f;
    GameObject& icon = kit::Ui("Icon", badge, {0.5f, 0.5f}, {-30.0f, 0.0f}, {34.0f, 34.0f});
    kit::AddImage(icon, Shape::IconFastForward, palette::kBackground);
    GameObject& label = kit::Ui("Text", badge, {0.5f, 0.5f}, {22.0f, 0.0f}, {60.0f, 56.0f});
    kit::AddText(label, "x3", 36.0f, palette::kBackground);
    fast.indicator = &badge;
}

void BuildTopBar(GameObject& canvas, GameControll& controller) {
    GameObject& bar = kit::Ui("TopBar", canvas, {0.5f, 1.0f}, {0.0f, -kTopBarHeight * 0.5f}, {kCanvasWidth, kTopBarHeight});
    kit::AddImage(bar, Shape::Square, palette::kPanel, true);

    // A square size with no label makes MakeButton draw a circle. The handler looks the controller
    // up at each press and does nothing when there is none.
    kit::MakeButton(bar, "ButtonPause", {0.0f, 0.5f}, {64.0f, 0.0f}, {84.0f, 84.0f}, palette::kPanelLight,
                    Shape::IconPause, "", "GameControll.ButtonPause", [] {
                        if (GameControll* game = GameControll::instane.get()) game->ButtonPause();
                    });

    GameObject& stage = kit::Ui("txtStage", bar, {0.5f, 1.0f}, {0.0f, -36.0f}, {400.0f, 52.0f});
    controller.txtStage = &kit::AddText(stage, "Level 1", 40.0f, palette::kText);
    GameObject& scoreText = kit::Ui("txtScore", bar, {1.0f, 0.5f}, {-80.0f, 22.0f}, {140.0f, 50.0f});
    controller.txtScore = &kit::AddText(scoreText, "0", 40.0f, palette::kGold, engine::TextAlign::Right);

    // The diamond balance, small under the score, so a player knows what a continue would cost them.
    GameObject& wallet = kit::Ui("Diamonds", bar, {1.0f, 0.5f}, {-80.0f, -32.0f}, {140.0f, 34.0f});
    GameObject& gem = kit::Ui("Gem", wallet, {1.0f, 0.5f}, {-13.0f, 0.0f}, {24.0f, 24.0f});
    kit::AddImage(gem, Shape::Diamond, palette::kAccent);
    GameObject& balance = kit::Ui("Balance", wallet, {0.0f, 0.5f}, {54.0f, 0.0f}, {108.0f, 34.0f});
    engine::Text& amount = kit::AddText(balance, "0", 28.0f, palette::kTextDim, engine::TextAlign::Right);
    balance.AddComponent<BalanceLabel>().text = &amount;

    // The star bar: stars stand where they light up (first brick, 70 % and the three-star score).
    const float barWidth = 320.0f;
    GameObject& barBack = kit::Ui("StarBar", bar, {0.5f, 0.0f}, {0.0f, 40.0f}, {barWidth, 16.0f});
    kit::AddImage(barBack, Shape::RoundedSquare, palette::kPanelLight).sprite.cornerRadius = 0.5f;
    GameObject& barFill = kit::Ui("imgRunStar", barBack, {0.5f, 0.5f}, {}, {barWidth, 16.0f});
    engine::Image& fill = kit::AddImage(barFill, Shape::RoundedSquare, palette::kGold);
    fill.sprite.cornerRadius = 0.5f;
    fill.fillMethod = engine::FillMethod::Horizontal;
    fill.SetFillAmount(0.0f);
    controller.imgRunStar = &fill;
    // These are anchors along the bar, so they are fractions of its 320 units: the star centres
    // are at 16, 224 and 320. They only place the stars, and must be kept in step with the scores
    // that light them.
    const float starAt[3] = {0.05f, 0.7f, 1.0f};
    // Pointers to the controller's own fields let one loop fill all three: index 0 makes the
    // object effectStar1 and stores its component in controller.effectStar1.
    EffectStar** stars[3] = {&controller.effectStar1, &controller.effectStar2, &controller.effectStar3};
    for (int index = 0; index < 3; ++index) {
        GameObject& starObject = kit::Ui("effectStar" + std::to_string(index + 1), barBack, {starAt[index], 0.5f},
                                         {0.0f, 0.0f}, {44.0f, 44.0f});
        auto& effect = starObject.AddComponent<EffectStar>();
        effect.img = &kit::AddImage(starObject, Shape::Star, effect.starOff);
        effect.placement = starObject.GetComponent<engine::RectTransform>();
        *stars[index] = &effect;
    }
}

// The end panel comes first because the continue panel, the danger line, the back key and the
// keyboard control are all given it or its ControlEndgame.
void BuildPanels(GameObject& canvas, GameControll& controller) {
    GameObject& endPanel = BuildEndPanel(canvas);
    controller.panelEndgame = &endPanel;

    const PausePanel pause = BuildPausePanel(canvas, controller);

    controller.panelContinue = &BuildContinuePanel(canvas, endPanel);
    BuildWalletWindows(canvas);

    // The danger line opens the two panels that end a level.
    if (auto* dangerLine = engine::SceneManager::FindObjectOfType<CheckGameEndFail>()) {
        // BuildDangerLine could not set these, as the panels did not exist yet. If no danger line
        // is found, the step is skipped without an error.
        dangerLine->panelContinue = controller.panelContinue;
        dangerLine->panelEndgame = &endPanel;
    }

    BackDeviceGame& back = BuildBackKey(controller, pause);
    back.controlEndgame = endPanel.GetComponent<ControlEndgame>();
    kit::Object("KeyboardPlay").AddComponent<KeyboardPlay>().controlEndgame = back.controlEndgame;
    back.controlContinue = controller.panelContinue->GetComponent<ControlContinue>();

    // A level whose text is broken does not start; this says why.
    GameObject& errorPanel = kit::MakePanel(canvas, "panelLevelError", "Level cannot start");
    // Card and Title are the child names that MakePanel gives, so they have to match there and
    // here. The card grows from 560 by 520 to 680 by 620 to make room for the reason.
    GameObject* errorCard = errorPanel.FindChild("Card");
    errorCard->GetComponent<engine::RectTransform>()->sizeDelta = {680.0f, 620.0f};
    errorCard->FindChild("Title")->GetComponent<engine::RectTransform>()->sizeDelta = {640.0f, 80.0f};
    GameObject& errorText = kit::Ui("txtLevelError", *errorCard, {0.5f, 0.5f}, {0.0f, 30.0f}, {620.0f, 330.0f});
    engine::Text& reason = kit::AddText(errorText, "", 24.0f, palette::kText);
    reason.wrap = true;
    controller.txtLevelError = &reason;
    kit::MakeButton(*errorCard, "ButtonMenu", {0.5f, 0.0f}, {0.0f, 90.0f}, {300.0f, 96.0f}, palette::kPanelLight,
                    Shape::IconHome, "Menu", "GameControll.LevelErrorMenu",
                    [] { engine::SceneManager::LoadScene(kMenu); });
    controller.panelLevelError = &errorPanel;
}

// Over the bottom bar while a run is watched (the player's controls take nothing then), above the panels so
// its way back stays at hand on the watched run's end panel too.
void BuildWatchBanner(GameObject& canvas) {
    GameObject& holder = kit::Ui("WatchBanner", canvas, {0.5f, 0.0f}, {0.0f, kBannerHeight + kBottomBarHeight * 0.5f},
                                 {kCanvasWidth, kBottomBarHeight});
    // The component is on the holder, which starts active, while the bar it shows is a hidden
    // child. On the bar itself it would be inactive until the bar was shown.
    auto& banner = holder.AddComponent<WatchBanner>();
    // 12 units shorter than the holder and moved down by 6, the bar keeps its lower edge on the
    // holder's and leaves the 12 units free at the top.
    GameObject& bar = kit::Ui("bar", holder, {0.5f, 0.5f}, {0.0f, -6.0f}, {kCanvasWidth, kBottomBarHeight - 12.0f}, false);
    kit::AddImage(bar, Shape::Square, palette::kPanel, true);
    banner.bar = &bar;
    engine::Button& pause = kit::MakeButton(bar, "ButtonPause", {0.0f, 0.5f}, {56.0f, 0.0f}, {76.0f, 76.0f},
                                            palette::kPanelLight, Shape::IconPause, "", "WatchBanner.ButtonPause",
                                            [] { WatchBanner::ButtonPause(); });
    // MakeButton adds an Icon child only when an icon is given and a Label child only when the
    // label is not empty, so this lookup and the speed label's depend on the arguments passed: an
    // empty speed label would leave nothing to find.
    banner.pauseIcon = pause.gameObject().FindChild("Icon")->GetComponent<engine::Image>();
    GameObject& title = kit::Ui("Title", bar, {0.0f, 0.5f}, {310.0f, 0.0f}, {380.0f, 60.0f});
    banner.title = &kit::AddText(title, "Best run of level 1", 30.0f, palette::kText);
    engine::Button& speed = kit::MakeButton(bar, "ButtonSpeed", {1.0f, 0.5f}, {-166.0f, 0.0f}, {104.0f, 76.0f},
                                            palette::kAccent, Shape::None, "1x", "WatchBanner.ButtonSpeed",
                                            [] { WatchBanner::ButtonSpeed(); });
    banner.speedLabel = speed.gameObject().FindChild("Label")->GetComponent<engine::Text>();
    banner.speedLabel->color = palette::kBackground;
    kit::MakeButton(bar, "ButtonBack", {1.0f, 0.5f}, {-56.0f, 0.0f}, {76.0f, 76.0f}, palette::kPanelLight,
                    Shape::IconCross, "", "WatchBanner.ButtonBack", [] { WatchBanner::ButtonBack(); });
}

// Children of the canvas are made from the bottom up: the play area first, then the bars and
// badges, the panels, the watch banner and the rating prompt, since a later one lies over an
// earlier one.
void BuildInterface(GameControll& controller) {
    GameObject& canvas = engine::GameObject::Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::RectTransform>().Stretch();

    // The play area takes what no control takes: press, drag, release and exit aim the volley.
    // Between the bars, however tall the screen is; the banner's strip is under the bottom bar.
    GameObject& area = engine::GameObject::Create("PlayArea", &canvas);
    area.AddComponent<engine::RectTransform>().Stretch(0.0f, kBannerHeight + kBottomBarHeight, 0.0f, kTopBarHeight);
    // Invisible, yet needed: as a raycast target it gives the pointer area a surface to be hit on.
    kit::AddImage(area, Shape::Square, Color{0.0f, 0.0f, 0.0f, 0.0f}, true);
    auto& pointer = area.AddComponent<engine::PointerArea>();
    pointer.binding = "GameControll.PointerDown/PointerDrag/PointerUp/PointerExit";
    // Makes a handler from a controller method. The event data is dropped and the controller is
    // looked up at each event, so the handlers hold no reference to it and do nothing while there
    // is none.
    auto withGame = [](void (GameControll::*operation)()) {
        return [operation](const engine::PointerEventData&) {
            if (GameControll* game = GameControll::instane.get()) (game->*operation)();
        };
    };
    pointer.onPointerDown.Add(withGame(&GameControll::PointerDown));
    pointer.onDrag.Add(withGame(&GameControll::PointerDrag));
    pointer.onPointerUp.Add(withGame(&GameControll::PointerUp));
    pointer.onPointerExit.Add(withGame(&GameControll::PointerExit));

    BuildTopBar(canvas, controller);

    GameObject& bottom = kit::Ui("BottomBar", canvas, {0.5f, 0.0f}, {0.0f, kBannerHeight + kBottomBarHeight * 0.5f},
                                 {kCanvasWidth, kBottomBarHeight});
    // This group and groupBallComeBack fill the same bar, the first shown and the second hidden at
    // the start. The controller gets both so that it can swap them.
    GameObject& shootGroup = kit::Ui("groupShootBall", bottom, {0.5f, 0.5f}, {}, {kCanvasWidth, kBottomBarHeight});
    controller.groupShootBall = &shootGroup;
    engine::Slider& slider = BuildSlider(shootGroup);
    slider.onPointerDown.Add([] {
        if (GameControll* game = GameControll::instane.get()) game->OnPointerDown();
    });
    slider.onValueChanged.Add([](float) {
        if (GameControll* game = GameControll::instane.get()) game->ShootBallBySlider();
    });
    slider.onPointerUp.Add([] {
        if (GameControll* game = GameControll::instane.get()) game->OnPointerUp();
    });
    controller.slider = &slider;
    GameObject& hint = kit::Ui("SliderHint", shootGroup, {0.5f, 0.0f}, {0.0f, kSliderHintY}, {560.0f, 30.0f});
    kit::AddText(hint, "or slide to aim", 24.0f, palette::kTextDim);

    GameObject& comeBackGroup =
        kit::Ui("groupBallComeBack", bottom, {0.5f, 0.5f}, {}, {kCanvasWidth, kBottomBarHeight}, false);
    controller.groupBallComeBack = &comeBackGroup;
    kit::MakeButton(comeBackGroup, "ButtonBallComeBack", {0.5f, 0.0f}, {-80.0f, kBottomBarHeight * 0.5f},
                    {300.0f, 84.0f}, palette::kPanelLight, Shape::IconArrowDown, "Recall",
                    "GameControll.ButtonBallComeBack", [] {
                        if (GameControll* game = GameControll::instane.get()) game->ButtonBallComeBack();
                    });
    BuildFastForward(canvas, comeBackGroup);

    // The speed-up indicator and the first level's hint.
    GameObject& speedUp = kit::Ui("x2", canvas, {1.0f, 1.0f}, {-70.0f, -kTopBarHeight - 40.0f}, {110.0f, 56.0f}, false);
    kit::AddImage(speedUp, Shape::RoundedSquare, palette::kGold.WithAlpha(0.9f)).sprite.cornerRadius = 0.4f;
    GameObject& speedText = kit::Ui("Text", speedUp, {0.5f, 0.5f}, {}, {110.0f, 56.0f});
    kit::AddText(speedText, "x2", 36.0f, palette::kBackground);
    speedUp.AddComponent<SpeedUpIndicator>();
    controller.x2 = &speedUp;

    GameObject& tutorial = kit::Ui("tutorial", canvas, {0.5f, 0.0f}, {0.0f, 500.0f}, {600.0f, 140.0f}, false);
    kit::AddImage(tutorial, Shape::RoundedSquare, palette::kPanel.WithAlpha(0.85f)).sprite.cornerRadius = 0.2f;
    GameObject& tutorialText = kit::Ui("Text", tutorial, {0.5f, 0.5f}, {0.0f, 18.0f}, {560.0f, 50.0f});
    kit::AddText(tutorialText, "Drag up to aim", 38.0f, palette::kText);
    GameObject& tutorialText2 = kit::Ui("Text2", tutorial, {0.5f, 0.5f}, {0.0f, -30.0f}, {560.0f, 40.0f});
    kit::AddText(tutorialText2, "release to shoot", 30.0f, palette::kTextDim);
    controller.tutorial = &tutorial;

    BuildPanels(canvas, controller);
    BuildWatchBanner(canvas);
    BuildRatingPrompt(canvas);
}

}  // namespace

// Builds the scene in order of need: the persistent objects and ads, then the controller with its
// board measures, then the world and the interface, which both write their pointers into that
// controller.
void BuildPlayScene() {
    BuildPersistentObjects();
    BuildSceneAds();

    GameObject& controllerObject = kit::Object("GameControll", nullptr, layout::kBoardCenter);
    auto& controller = controllerObject.AddComponent<GameControll>();
    controller.Xspace = layout::kXspace;
    controller.Yspace = layout::kYspace;
    controller.Xstart = layout::kXstart;
    controller.Ystart = layout::kYstart;
    // The field takes a bit mask and not a layer number, hence Bit around kWall.
    controller.layerWall = layers::Bit(layers::kWall);
    controller.phyMaterial = templates::BallMaterial();
    // The limit is for the ball's centre: one radius short of the wall's inner face, a ball at
    // either end just touches the wall.
    controller.launchHalfWidth = layout::kWallInner - layout::kBallRadius;
    auto& board = controllerObject.AddComponent<engine::BoxCollider2D>();
    board.size = layout::kBoardBoxSize;
    board.SetIsTrigger(true);
    board.SetEnabled(false);  // only its size is used, by the board-clear test
    controller.boxCheckAll = &board;

    BuildWorld(controller);
    BuildInterface(controller);
}

}  // namespace brickvolley::scenes

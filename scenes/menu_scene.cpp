// The menu scene: the title, the scrolling level list with its snake of
// level buttons, the Play button and the round buttons around it, and the
// menu's dialogs (exit, settings, unlock, the diamond windows, loading).
#include <string>

#include "ads/tq_ad_manager2.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/gfx/text_mesh.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/sdk/ad_screen.h"
#include "flow/auto_resize.h"
#include "flow/back_device_start.h"
#include "flow/balance_label.h"
#include "flow/best_run_window.h"
#include "flow/content.h"
#include "flow/level_list.h"
#include "flow/level_row.h"
#include "flow/level_row_path.h"
#include "flow/loading.h"
#include "flow/locked_level_hint.h"
#include "flow/out_game.h"
#include "flow/panel_setting_move.h"
#include "flow/pulsate.h"
#include "flow/rotate.h"
#include "flow/select_level.h"
#include "flow/setting_language.h"
#include "flow/setting_start.h"
#include "flow/sort_layer.h"
#include "flow/start_game.h"
#include "flow/unlock_level.h"
#include "scenes/board_layout.h"
#include "scenes/panels.h"
#include "scenes/scene_kit.h"
#include "scenes/scenes.h"
#include "services/google_play_services.h"
#include "scenes/service_panels.h"

namespace brickvolley::scenes {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Shape;
using engine::Vec2;
namespace palette = kit::palette;

// BuildHeader gives the header this height and BuildLevelList insets the list's top edge by it, so
// changing it moves both and they keep meeting at the same line.
constexpr float kHeaderHeight = 300.0f;
// The footer stands on the banner's strip at the bottom edge, so the banner never covers its buttons.
constexpr float kBannerHeight = engine::sdk::BannerHeightInCanvas();
constexpr float kFooterHeight = 160.0f;
// Height above the canvas bottom where the footer ends. The list's lower inset, the bottom shade
// and the locked level hint are all measured from it, so they follow when the banner or the footer
// changes height.
constexpr float kFooterTop = kBannerHeight + kFooterHeight;
// The list spaces its rows by this value and the bends of the path are cut to half of it. Both
// must use the same number, or the path would gap or overlap between rows.
constexpr float kRowHeight = 150.0f;
constexpr float kButtonSize = 112.0f;
// Distance between button centres. It leaves 136 - 112 = 24 units between neighbours, and five
// buttons span 4 * 136 + 112 = 656, which fits the row's width of 720.
constexpr float kButtonPitch = 136.0f;
constexpr int kButtonsPerRow = 5;
// The highlight is drawn this large and pulses at scales of about 0.06, so it stands a little wider than its button.
constexpr float kHighlightSize = 150.0f / 0.0575f;
constexpr const char* kMoreGamesAddress = "https://brickvolley.example/more-games";

// The bricks' own colours, a row of the list in each.
constexpr Color kRowColors[] = {Color::Rgb(0x3a86ff), Color::Rgb(0x2a9d8f), Color::Rgb(0x8338ec),
                                Color::Rgb(0xfb8500), Color::Rgb(0xff006e), Color::Rgb(0xe63946),
                                Color::Rgb(0xe9b10b), Color::Rgb(0xd4a373)};
constexpr Color kLockedTint{0.34f, 0.36f, 0.44f, 1.0f};
constexpr Color kPath = Color::Rgb(0x30344d);
constexpr Color kStarRim = Color{0.05f, 0.05f, 0.09f, 0.85f};
// The stars sit 28 apart, so they leave 2 units between them, while their rims at 26 + 9 = 35
// overlap their neighbours by 7.
constexpr float kStarSize = 26.0f;

// How many levels the game has: one line of "ball_starting" each.
std::int32_t LevelCount() {
    // A missing text gives zero levels, which in turn gives a list with no rows.
    const std::optional<std::string> text = engine::Resources::LoadText("ball_starting");
    if (!text) return 0;
    std::int32_t count = 0;
    // True until the current line shows something other than a space, tab or carriage return. It
    // is reset at each newline, so empty lines and stray Windows line ends do not count as levels.
    bool blank = true;
    for (const char character : *text) {
        if (character == '\n') {
            count += blank ? 0 : 1;
            blank = true;
        } else if (character != ' ' && character != '\t' && character != '\r') {
            blank = false;
        }
    }
    // The last line may end without a newline, so it is counted here. For example "3\n\n5" counts
    // 1 at the first newline, 0 at the second and 1 here, giving 2; with a newline at the end the
    // result is the same.
    return count + (blank ? 0 : 1);
}

// Centres the buttons on the row: the first lies at -136 * 4 / 2 = -272 and the rest follow at
// -136, 0, 136 and 272. LevelRowObject places the path with the same function, so the links and
// bends stay under the buttons.
float ButtonX(int button) {
    return -kButtonPitch * (kButtonsPerRow - 1) * 0.5f + kButtonPitch * static_cast<float>(button);
}

// One level button: its highlight behind it, the brick, the number, three stars or a lock.
SelectLevel& LevelButton(GameObject& row, int column, GameObject& loading) {
    GameObject& slot = kit::Ui("Level" + std::to_string(column + 1), row, {0.5f, 0.5f}, {ButtonX(column), 0.0f},
                               {kButtonSize, kButtonSize});
    // The handlers below hold a reference to this component, so it has to stay alive and in place
    // for as long as the button can be tapped.
    auto& select = slot.AddComponent<SelectLevel>();
    select.panelLoading = &loading;

    // Made before the brick, so the brick is drawn over it and just the outer edge of the glow
    // shows.
    GameObject& effect = kit::Ui("effect", slot, {0.5f, 0.5f}, {}, {kHighlightSize, kHighlightSize}, false);
    // Starts at the small end of the pulse. The size is divided by 0.0575, so at that scale the
    // glow measures 150 units and stands 19 beyond a 112 unit button on each side.
    effect.transform().SetLocalScale({Pulsate::kSmall, Pulsate::kSmall, Pulsate::kSmall});
    kit::AddImage(effect, Shape::SoftCircle, palette::kGold.WithAlpha(0.5f));
    // A child of the glow, so one scale pulses both. At a scale of 0.0575 it measures 0.86 * 150 =
    // 129 units, about 8 beyond the button on each side.
    GameObject& ring = kit::Ui("Ring", effect, {0.5f, 0.5f}, {}, {kHighlightSize * 0.86f, kHighlightSize * 0.86f});
    kit::AddImage(ring, Shape::RoundedFrame, palette::kGold).sprite.thickness = 0.05f;
    ring.GetComponent<engine::Image>()->sprite.cornerRadius = 0.26f;
    effect.AddComponent<Pulsate>();
    select.effect = &effect;

    GameObject& brick = kit::Ui("Button", slot, {0.5f, 0.5f}, {}, {kButtonSize, kButtonSize});
    // The first row colour is just a start value. LevelRowObject hands this image and the whole
    // colour table to the row's path component, which colours the faces.
    engine::Image& face = kit::AddImage(brick, Shape::RoundedSquare, kRowColors[0], true);
    face.sprite.cornerRadius = 0.22f;
    auto& button = brick.AddComponent<engine::Button>();
    // LevelRowObject reads the face back through this pointer, so it has to be set before the
    // function returns. The locked tint belongs to the button's disabled state and does not
    // replace the row colour.
    button.targetGraphic = &face;
    button.disabledTint = kLockedTint;
    button.Bind("SelectLevel.Level", [&select] { select.Level(); });
    // A tap on a disabled button and a long press have handlers of their own, apart from the bound
    // tap that selects the level.
    button.onRefused.Add([&select] { select.Refused(); });
    button.onLongPress.Add([&select] { select.LongPressed(); });
    select.button = &button;

    GameObject& number = kit::Ui("txtLevel", brick, {0.5f, 0.5f}, {0.0f, 14.0f}, {kButtonSize, 56.0f});
    select.txtLevel = &kit::AddText(number, "0", 46.0f, palette::kText);

    // Both pictures are handed over once, so a star can change between won and missing by swapping
    // its picture instead of its object.
    select.starOn = kit::Shape(Shape::Star);
    select.starOff = kit::Shape(Shape::StarOutline);
    for (int star = 0; star < 3; ++star) {
        const Vec2 at{-28.0f + 28.0f * static_cast<float>(star), -30.0f};
        // A dark star a little larger behind the gold one: gold on the yellow and orange rows still reads.
        GameObject& rim = kit::Ui("StarRim" + std::to_string(star + 1), brick, {0.5f, 0.5f}, {at.x, at.y - 1.0f},
                                  {kStarSize + 9.0f, kStarSize + 9.0f});
        // Rims and stars are added in the same turn of the loop, from left to right, so one index
        // names a star and its own rim in both vectors.
        select.starRims.push_back(&kit::AddImage(rim, Shape::Star, kStarRim));
        GameObject& picture = kit::Ui("Star" + std::to_string(star + 1), brick, {0.5f, 0.5f}, at, {kStarSize, kStarSize});
        select.stars.push_back(&kit::AddImage(picture, Shape::StarOutline, palette::kGold));
    }
    // Stands at nearly the same height as the stars and over the middle one, so the lock and the
    // stars are meant to take turns.
    GameObject& lock = kit::Ui("imgLock", brick, {0.5f, 0.5f}, {0.0f, -28.0f}, {34.0f, 34.0f}, false);
    select.imgLock = &kit::AddImage(lock, Shape::IconLock, palette::kText);
    return select;
}

// A row object of the list: five level buttons and the path between them.
GameObject& LevelRowObject(GameObject& content, int made, std::int32_t lastLevel, GameObject& loading) {
    // The path is filled first, so the buttons' own refill comes after their colour.
    GameObject& row = kit::Ui("LevelRow" + std::to_string(made), content, {0.5f, 1.0f}, {}, {720.0f, kRowHeight}, false);
    // The path component goes on the row before LevelRow does, and that order is what puts its
    // refill first. Swapping the two would upset the colours of the buttons.
    auto& path = row.AddComponent<LevelRowPath>();
    path.lastLevel = lastLevel;
    const float pathY = 0.0f;
    // Five buttons need four links. The first lies midway between -272 and -136, at -204, and is
    // 136 long, so it runs from centre to centre. The buttons are made later and cover its ends.
    for (int link = 0; link + 1 < kButtonsPerRow; ++link) {
        GameObject& bar = kit::Ui("Link", row, {0.5f, 0.5f}, {(ButtonX(link) + ButtonX(link + 1)) * 0.5f, pathY},
                                  {kButtonPitch, 10.0f});
        kit::AddImage(bar, Shape::Square, kPath);
        path.links.push_back(&bar);
    }
    // Each bend in two halves, one in each row's band (see LevelRowPath).
    for (int side = 0; side < 2; ++side) {
        // Side 0 is the right end at 272, side 1 the left end at -272. Every row gets bends at
        // both ends, since a row object does not know here which way its levels will run.
        const float x = side == 0 ? ButtonX(kButtonsPerRow - 1) : ButtonX(0);
        // The lower half: centred at -37.5 and 75 high, it runs from the buttons' middle down to
        // the row's bottom edge at -75.
        GameObject& bend = kit::Ui(side == 0 ? "BendRight" : "BendLeft", row, {0.5f, 0.5f}, {x, -kRowHeight * 0.25f},
                                   {10.0f, kRowHeight * 0.5f});
        kit::AddImage(bend, Shape::Square, kPath);
        (side == 0 ? path.bendRight : path.bendLeft) = &bend;
        // The upper half, from the middle up to the top edge at 75. It meets the bend of the row
        // above, so together they look like one unbroken corner.
        GameObject& rise = kit::Ui(side == 0 ? "RiseRight" : "RiseLeft", row, {0.5f, 0.5f}, {x, kRowHeight * 0.25f},
                                   {10.0f, kRowHeight * 0.5f});
        kit::AddImage(rise, Shape::Square, kPath);
        (side == 0 ? path.riseRight : path.riseLeft) = &rise;
    }
    // Fills the buttons from the level numbers. It gets the same last level as the path, so the
    // two agree on where the snake ends.
    auto& levels = row.AddComponent<LevelRow>();
    levels.lastLevel = lastLevel;
    for (int column = 0; column < kButtonsPerRow; ++column) {
        SelectLevel& select = LevelButton(row, column, loading);
        // The buttons go in from left to right, and the faces are pushed in the same order, so
        // position n in both lists is the same button.
        levels.selectLevel.push_back(&select);
        path.faces.push_back(select.button->targetGraphic);
    }
    path.colors.assign(std::begin(kRowColors), std::end(kRowColors));
    return row;
}

// Faint bricks behind the list, as if a board stood behind the menu.
void BuildMenuBackdrop() {
    // The names are used as plain strings by the bricks and their numbers below, so the spelling
    // must match. The layers have to exist before anything is put on them.
    engine::SortingLayers::Set({"Backdrop", "Default", "Front"});
    GameObject& backdrop = kit::Object("Backdrop");
    const int rows = 9;
    for (int row = 0; row < rows; ++row) {
        // The test below keeps remainders 0 and 1 of five, so about two places in five get a
        // brick. In row 0 these are columns 0, 2, 5 and 7. No random numbers are involved.
        for (int column = 0; column < 9; ++column) {
            // A loose scatter, the same at every start.
            if ((row * 7 + column * 3) % 5 > 1) continue;
            // Columns run from -4.16 to 4.16, centred on the camera's axis, and rows from -4.2 to
            // 4.12. The step of 1.04 leaves a small gap between bricks of 0.97.
            const Vec2 at{-4.16f + 1.04f * static_cast<float>(column), -4.2f + 1.04f * static_cast<float>(row)};
            // The colour moves on by one along rows and columns and wraps after the eighth. Row 8,
            // column 0 gives 8 % 8 = 0 and so takes the first colour again.
            const Color color = kRowColors[static_cast<std::size_t>(row + column) % std::size(kRowColors)];
            engine::SpriteRenderer& brick =
                kit::SpriteChild(backdrop, "Brick", Shape::RoundedSquare, color.WithAlpha(0.045f), {0.97f, 0.97f}, at, 0);
            brick.sprite.cornerRadius = 0.14f;
            brick.sortingLayerName = "Backdrop";
            // The remainder is 0 to 8, so the number shown is between 1 and 9. Row 8, column 0
            // gives 1 + 40 % 9 = 5.
            engine::TextMesh& number = kit::TextChild(brick.gameObject(), "Number", std::to_string(1 + (row * 5 + column) % 9),
                                                      0.42f, palette::kText.WithAlpha(0.04f), {}, 0);
            // The text gets its layer from this component rather than directly. Order 1 puts it
            // above its brick, which is made with order 0 on the same layer.
            auto& sort = number.gameObject().AddComponent<SortLayer>();
            sort.nameSortLayer = "Backdrop";
            sort.orderInLayer = 1;
        }
    }
}

// Builds the scrolling window between header and footer and hands the list a recipe for rows. The
// rows are not made here: the list calls the recipe when it wants one, so the objects captured by
// it must outlive the list.
void BuildLevelList(GameObject& canvas, GameObject& loading) {
    const std::int32_t levels = LevelCount();
    GameObject& viewport = engine::GameObject::Create("LevelList", &canvas);
    viewport.AddComponent<engine::RectTransform>().Stretch(0.0f, kFooterTop, 0.0f, kHeaderHeight);
    kit::AddImage(viewport, Shape::Square, Color{0.0f, 0.0f, 0.0f, 0.0f}, true);
    // Cuts off what lies outside the viewport, so rows that are scrolled partly out do not show
    // over the header, the footer or the banner's strip.
    viewport.AddComponent<engine::RectMask>();

    GameObject& content = engine::GameObject::Create("Content", &viewport);
    content.AddComponent<engine::RectTransform>();
    content.AddComponent<Content>().content = &content;

    auto& list = viewport.AddComponent<LevelList>();
    list.content = &content;
    // Rounds up so that a last row with fewer than five levels still gets its place: 12 levels
    // give 16 / 5 = 3 rows, 10 give 14 / 5 = 2, and none give 0.
    list.rowCount = (levels + kButtonsPerRow - 1) / kButtonsPerRow;
    list.rowHeight = kRowHeight;
    list.paddingTop = 24.0f;
    list.paddingBottom = 24.0f;
    // One notch of the wheel moves the list by half a row, 75 units.
    list.wheelStep = kRowHeight * 0.5f;
    // The counter is shared because a std::function may be copied. Copies of the recipe then go on
    // counting together, and no two rows get the same name.
    auto made = std::make_shared<int>(0);
    // The level count is copied, since the local is gone when the list calls back. The loading
    // panel is held by reference. The number made is used just for the row's name and says nothing
    // about which levels the row shows.
    list.rowTemplate = [levels, &loading, made](GameObject& parent) -> GameObject& {
        return LevelRowObject(parent, (*made)++, levels, loading);
    };

    // Soft edges where the rows pass under the header and the footer.
    GameObject& topShade = kit::Ui("TopShade", canvas, {0.5f, 1.0f}, {0.0f, -kHeaderHeight - 12.0f}, {720.0f, 24.0f});
    kit::AddImage(topShade, Shape::Square, palette::kBackground.WithAlpha(0.6f));
    GameObject& bottomShade = kit::Ui("BottomShade", canvas, {0.5f, 0.0f}, {0.0f, kFooterTop + 12.0f}, {720.0f, 24.0f});
    kit::AddImage(bottomShade, Shape::Square, palette::kBackground.WithAlpha(0.6f));
}

// The line a tapped locked level brings up, over the foot of the list.
void BuildLockedLevelHint(GameObject& canvas) {
    GameObject& holder = kit::Ui("LockedLevelHint", canvas, {0.5f, 0.0f}, {0.0f, kFooterTop + 70.0f}, {520.0f, 76.0f});
    // The component sits on the holder and is given the pill, so the pill can be hidden while the
    // component's own object stays active.
    auto& hint = holder.AddComponent<LockedLevelHint>();
    GameObject& pill = kit::Ui("Pill", holder, {0.5f, 0.5f}, {}, {520.0f, 76.0f}, false);
    kit::AddImage(pill, Shape::RoundedSquare, palette::kBackground.WithAlpha(0.92f)).sprite.cornerRadius = 0.5f;
    GameObject& rim = kit::Ui("Rim", pill, {0.5f, 0.5f}, {}, {520.0f, 76.0f});
    engine::Image& frame = kit::AddImage(rim, Shape::RoundedFrame, palette::kGold);
    frame.sprite.cornerRadius = 0.5f;
    frame.sprite.thickness = 0.05f;
    GameObject& lock = kit::Ui("Lock", pill, {0.0f, 0.5f}, {46.0f, 0.0f}, {34.0f, 34.0f});
    kit::AddImage(lock, Shape::IconLock, palette::kGold);
    // Shifted right to make room for the lock. The lock ends 63 units from the pill's left edge
    // and the text begins at 69, so they do not touch.
    GameObject& line = kit::Ui("Text", pill, {0.5f, 0.5f}, {24.0f, 0.0f}, {430.0f, 60.0f});
    // Starts empty because the hint component fills in the line when it has something to say.
    hint.text = &kit::AddText(line, "", 34.0f, palette::kText);
    hint.pill = &pill;
}

engine::Button& RoundButton(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 at, Shape icon,
                            const std::string& binding, std::function<void()> handler, float size = 92.0f) {
    return kit::MakeButton(parent, name, anchor, at, {size, size}, palette::kPanelLight, icon, "", binding,
                           std::move(handler));
}

// The settings must be built before the header, because the gear's handler keeps a reference to
// them. The shop button does the same with the menu.
void BuildHeader(GameObject& canvas, StartGame& menu, SettingStart& settings) {
    // Anchored to the top edge and moved down by half its height, so its upper edge lies exactly
    // on the canvas edge.
    GameObject& header = kit::Ui("Header", canvas, {0.5f, 1.0f}, {0.0f, -kHeaderHeight * 0.5f}, {720.0f, kHeaderHeight});
    kit::AddImage(header, Shape::Square, palette::kBackground, true);

    // The logo: a row of numbered bricks and a ball on its way up to them.
    const int numbers[] = {3, 1, 4, 1, 5};
    // The bricks stand at -112, -56, 0, 56 and 112, so the five are centred and 6 units apart. The
    // ball below uses -56 to stand under the second one.
    for (int brick = 0; brick < 5; ++brick) {
        GameObject& block = kit::Ui("LogoBrick" + std::to_string(brick), header, {0.5f, 1.0f},
                                    {-112.0f + 56.0f * static_cast<float>(brick), -58.0f}, {50.0f, 50.0f});
        kit::AddImage(block, Shape::RoundedSquare, kRowColors[static_cast<std::size_t>(brick)]).sprite.cornerRadius = 0.2f;
        GameObject& label = kit::Ui("Number", block, {0.5f, 0.5f}, {}, {50.0f, 50.0f});
        kit::AddText(label, std::to_string(numbers[brick]), 26.0f, palette::kText);
    }
    // The ball that just hit the second brick.
    GameObject& ball = kit::Ui("LogoBall", header, {0.5f, 1.0f}, {-56.0f, -101.0f}, {18.0f, 18.0f});
    kit::AddImage(ball, Shape::Circle, palette::kBall);
    GameObject& title = kit::Ui("Title", header, {0.5f, 1.0f}, {0.0f, -160.0f}, {700.0f, 90.0f});
    kit::AddText(title, "BRICK VOLLEY", 78.0f, palette::kText);
    GameObject& tagline = kit::Ui("Tagline", header, {0.5f, 1.0f}, {0.0f, -222.0f}, {700.0f, 40.0f});
    kit::AddText(tagline, "Aim. Fire. Break them all.", 30.0f, palette::kTextDim).bold = false;
    GameObject& heading = kit::Ui("LevelsHeading", header, {0.5f, 0.0f}, {0.0f, 22.0f}, {400.0f, 36.0f});
    kit::AddText(heading, "LEVELS", 28.0f, palette::kGold);

    RoundButton(header, "ButtonSettings", {0.0f, 1.0f}, {66.0f, -66.0f}, Shape::IconGear, "SettingStart.Show",
                [&settings] { settings.Show(); }, 84.0f);

    // The wallet: the balance, with a turning gem; it opens the shop.
    engine::Button& shop = kit::MakeButton(header, "ButtonShop", {1.0f, 1.0f}, {-100.0f, -66.0f}, {150.0f, 70.0f},
                                           palette::kPanelLight, Shape::None, "", "StartGame.ButtonShop",
                                           [&menu] { menu.ButtonShop(); });
    GameObject& gem = kit::Ui("Gem", shop.gameObject(), {0.0f, 0.5f}, {36.0f, 0.0f}, {40.0f, 40.0f});
    kit::AddImage(gem, Shape::Diamond, palette::kAccent);
    gem.AddComponent<Rotate>();
    GameObject& balance = kit::Ui("Balance", shop.gameObject(), {0.0f, 0.5f}, {100.0f, 0.0f}, {80.0f, 50.0f});
    engine::Text& amount = kit::AddText(balance, "0", 34.0f, palette::kText);
    // The label keeps the pointer and writes the balance into it; the "0" is just there until
    // then.
    balance.AddComponent<BalanceLabel>().text = &amount;
}

void BuildFooter(GameObject& canvas, StartGame& menu) {
    // Centred half its height above the banner, so its lower edge rests on the banner's strip and
    // its upper edge lies at kFooterTop, where the list begins.
    GameObject& footer = kit::Ui("Footer", canvas, {0.5f, 0.0f}, {0.0f, kBannerHeight + kFooterHeight * 0.5f},
                                 {720.0f, kFooterHeight});
    kit::AddImage(footer, Shape::Square, palette::kBackground, true);

    engine::Button& play = kit::MakeButton(footer, "ButtonClassic", {0.5f, 0.5f}, {0.0f, 8.0f}, {250.0f, 104.0f},
                                           palette::kAccent, Shape::IconPlay, "Play", "StartGame.ButtonClassic", [&menu] {
                                               // One tap runs both operations, in this order: the
                                               // classic mode's own handler first, then the start
                                               // of the newest level.
                                               menu.ButtonClassic();
                                               menu.PlayNewestLevel();
                                           });
    play.gameObject().GetComponent<engine::Image>()->sprite.cornerRadius = 0.5f;

    // The round buttons stand at 190 and 300 on both sides. The inner ones begin at 190 - 46 =
    // 144, clear of the Play button's edge at 125, and the outer ones end at 346, inside the half
    // width of 360.
    RoundButton(footer, "ButtonLeaderboards", {0.5f, 0.5f}, {-300.0f, 8.0f}, Shape::IconTrophy,
                "StartGame.OpenLeaderboards", [&menu] { menu.OpenLeaderboards(); });
    RoundButton(footer, "ButtonRate", {0.5f, 0.5f}, {-190.0f, 8.0f}, Shape::Star, "StartGame.ButtonRate",
                [&menu] { menu.ButtonRate(); });
    RoundButton(footer, "ButtonMoreGame", {0.5f, 0.5f}, {190.0f, 8.0f}, Shape::IconGrid, "StartGame.ButtonMoreGame",
                [&menu] { menu.ButtonMoreGame(); });
    RoundButton(footer, "ButtonOutGame", {0.5f, 0.5f}, {300.0f, 8.0f}, Shape::IconPower, "StartGame.ButtonOutGame",
                [&menu] { menu.ButtonOutGame(); });

    const char* captions[] = {"Ranks", "Rate", "Games", "Quit"};
    // These repeat the positions of the four round buttons, in the order of the captions. A button
    // that is moved needs its number changed here too.
    const float at[] = {-300.0f, -190.0f, 190.0f, 300.0f};
    for (int index = 0; index < 4; ++index) {
        GameObject& caption = kit::Ui(std::string("Caption") + captions[index], footer, {0.5f, 0.5f},
                                      {at[index], -60.0f}, {110.0f, 30.0f});
        kit::AddText(caption, captions[index], 22.0f, palette::kTextDim);
    }
}

// A dialog over the menu: the screen dimmed, a card with a title and a line of text.
GameObject& Dialog(GameObject& canvas, const std::string& name, const std::string& title, const std::string& line,
                   Vec2 cardSize) {
    GameObject& panel = kit::MakePanel(canvas, name, title);
    // Card and Title are found by name among the children MakePanel creates, so the names here and
    // there must agree.
    GameObject* card = panel.FindChild("Card");
    card->GetComponent<engine::RectTransform>()->sizeDelta = cardSize;
    card->FindChild("Title")->GetComponent<engine::RectTransform>()->anchoredPosition = {0.0f, -70.0f};
    // With an empty line no text object is made. BuildBestRunWindow uses this to add a line of its
    // own that it can change later.
    if (!line.empty()) {
        GameObject& text = kit::Ui("Text", *card, {0.5f, 1.0f}, {0.0f, -150.0f}, {cardSize.x - 60.0f, 90.0f});
        engine::Text& label = kit::AddText(text, line, 32.0f, palette::kTextDim);
        label.wrap = true;
        label.bold = false;
    }
    return panel;
}

// The component is returned because two others need it: the menu opens the panel it sits on, and
// the back key works with the dialog directly.
OutGame& BuildExitDialog(GameObject& canvas) {
    GameObject& panel = Dialog(canvas, "panelOutGame", "Leaving?", "Your levels and stars are kept.", {540.0f, 400.0f});
    auto& dialog = panel.AddComponent<OutGame>();
    GameObject* card = panel.FindChild("Card");
    kit::MakeButton(*card, "ButtonNo", {0.5f, 0.0f}, {-120.0f, 80.0f}, {210.0f, 90.0f}, palette::kAccent, Shape::None,
                    "Stay", "OutGame.ButtonNo", [&dialog] { dialog.ButtonNo(); });
    kit::MakeButton(*card, "ButtonYes", {0.5f, 0.0f}, {120.0f, 80.0f}, {210.0f, 90.0f}, palette::kDanger, Shape::None,
                    "Quit", "OutGame.ButtonYes", [&dialog] { dialog.ButtonYes(); });
    return dialog;
}

SettingStart& BuildSettings(GameObject& canvas) {
    // The panel dims the menu; its card slides in from the right and out again.
    GameObject& panel = engine::GameObject::Create("panelSetting", &canvas);
    // Switched off before any component is added, so the panel is put together while inactive and
    // does not flash up when the scene starts.
    panel.SetActive(false);
    panel.AddComponent<engine::RectTransform>().Stretch();
    kit::AddImage(panel, Shape::Square, Color{0.0f, 0.0f, 0.0f, 0.55f}, true);
    auto& settings = panel.AddComponent<SettingStart>();
    // A tap beside the card closes the panel at once.
    auto& outside = panel.AddComponent<engine::Button>();
    // The button covers the whole screen, and the card, as a later child, lies over it. So this
    // handler gets just the taps that miss the card.
    outside.Bind("SettingStart.ButtonClose", [&settings] { settings.ButtonClose(); });

    // Starts off to the side by the slide's own distance, so the first opening has the whole way
    // to travel.
    GameObject& card = kit::Ui("Card", panel, {0.5f, 0.5f}, {PanelSettingMove::kDistance, 80.0f}, {480.0f, 480.0f});
    kit::AddImage(card, Shape::RoundedSquare, palette::kPanel, true).sprite.cornerRadius = 0.08f;
    // The card itself takes taps without closing anything.
    card.AddComponent<engine::Button>().interactable = false;
    auto& slide = card.AddComponent<PanelSettingMove>();
    // The slide sits on the card, but the dimmed background belongs to the panel, so it is given
    // the panel as well.
    slide.panelSetting = &panel;
    GameObject& heading = kit::Ui("Title", card, {0.5f, 1.0f}, {0.0f, -70.0f}, {440.0f, 70.0f});
    kit::AddText(heading, "Settings", 52.0f, palette::kGold);

    // The panel gets both pictures, and below the image and the label, so one tap can change the
    // icon and the words together.
    settings.soundOn = kit::Shape(Shape::IconSound);
    settings.soundOff = kit::Shape(Shape::IconSoundOff);
    engine::Button& sound = kit::MakeButton(card, "ButtonSound", {0.5f, 0.5f}, {0.0f, 70.0f}, {340.0f, 100.0f},
                                            palette::kPanelLight, Shape::None, "", "SettingStart.ButtonSound",
                                            [&settings] { settings.ButtonSound(); });
    GameObject& icon = kit::Ui("imgSound", sound.gameObject(), {0.0f, 0.5f}, {62.0f, 0.0f}, {56.0f, 56.0f});
    settings.imgSound = &kit::AddImage(icon, Shape::IconSound, palette::kText);
    GameObject& label = kit::Ui("textSound", sound.gameObject(), {0.5f, 0.5f}, {36.0f, 0.0f}, {240.0f, 60.0f});
    settings.textSound = &kit::AddText(label, "Sound On", 40.0f, palette::kText);

    // The language button shows the language in use, by its own name; a tap goes to the next.
    auto& language = card.AddComponent<SettingLanguage>();
    engine::Button& languageButton =
        kit::MakeButton(card, "ButtonLanguage", {0.5f, 0.5f}, {0.0f, -40.0f}, {340.0f, 90.0f}, palette::kPanelLight,
                        Shape::None, "", "SettingLanguage.ButtonLanguage", [&language] { language.ButtonLanguage(); });
    // A separate label instead of the button's caption, because the language component needs a
    // pointer to the text it changes.
    GameObject& languageLabel = kit::Ui("textLanguage", languageButton.gameObject(), {0.5f, 0.5f}, {}, {300.0f, 56.0f});
    language.textLanguage = &kit::AddText(languageLabel, "English", 36.0f, palette::kText);

    // Done goes to the slide and not to ButtonClose, so the card moves out first instead of
    // vanishing at once as it does for a tap beside it.
    kit::MakeButton(card, "ButtonClose", {0.5f, 0.0f}, {0.0f, 80.0f}, {240.0f, 90.0f}, palette::kAccent, Shape::None,
                    "Done", "PanelSettingMove.Move", [&slide] { slide.Move(); });
    return settings;
}

void BuildUnlockWindow(GameObject& canvas) {
    // The sentence spells out 75, while the large amount below comes from UnlockLevel::kPrice. A
    // new price has to be entered in both places.
    GameObject& window = Dialog(canvas, "UnlockWindow", "Unlock a level",
                                "Open the next level now for 75 diamonds.", {560.0f, 520.0f});
    // A pop-up: active all along, shown by its scale.
    window.SetActive(true);
    // A scale of zero makes the window invisible while its component stays active and can open it
    // by growing it again.
    window.transform().SetLocalScale({0.0f, 0.0f, 0.0f});
    auto& unlock = window.AddComponent<UnlockLevel>();
    unlock.window = &window;
    GameObject* card = window.FindChild("Card");

    // Gem and amount share a parent, so the pair can be moved as one.
    GameObject& price = kit::Ui("Price", *card, {0.5f, 0.5f}, {0.0f, -10.0f}, {200.0f, 70.0f});
    GameObject& gem = kit::Ui("Gem", price, {0.5f, 0.5f}, {-44.0f, 0.0f}, {52.0f, 52.0f});
    kit::AddImage(gem, Shape::Diamond, palette::kAccent);
    GameObject& amount = kit::Ui("Amount", price, {0.5f, 0.5f}, {30.0f, 0.0f}, {100.0f, 70.0f});
    kit::AddText(amount, std::to_string(UnlockLevel::kPrice), 52.0f, palette::kText);

    kit::MakeButton(*card, "ButtonUnlock", {0.5f, 0.0f}, {-124.0f, 80.0f}, {232.0f, 90.0f},
                    Color::Rgb(0x2a9d8f), Shape::None, "Unlock", "UnlockLevel.TapButton",
                    [&unlock] { unlock.TapButton(); });
    kit::MakeButton(*card, "ButtonShop", {0.5f, 0.0f}, {124.0f, 80.0f}, {232.0f, 90.0f}, palette::kPanelLight,
                    Shape::Diamond, "Shop", "UnlockLevel.OpenShopF", [&unlock] { unlock.OpenShopF(); });
    kit::MakeButton(*card, "ButtonClose", {1.0f, 1.0f}, {-44.0f, -44.0f}, {64.0f, 64.0f}, palette::kPanelLight,
                    Shape::IconCross, "", "UnlockLevel.CloseWindow", [&unlock] { unlock.CloseWindow(); });
}

void BuildBestRunWindow(GameObject& canvas, GameObject& loading) {
    // The title is a start value and the line is left empty, because the window is reused for
    // whichever level was chosen.
    GameObject& window = Dialog(canvas, "BestRunWindow", "Level 1", "", {560.0f, 440.0f});
    window.SetActive(true);
    // Closed in the same way as the unlock window: active, but shrunk to nothing.
    window.transform().SetLocalScale({0.0f, 0.0f, 0.0f});
    auto& offer = window.AddComponent<BestRunWindow>();
    offer.window = &window;
    offer.panelLoading = &loading;
    GameObject* card = window.FindChild("Card");
    // Takes over the title that Dialog made, so the window can name the level without a second
    // text object.
    offer.title = card->FindChild("Title")->GetComponent<engine::Text>();
    GameObject& line = kit::Ui("Text", *card, {0.5f, 1.0f}, {0.0f, -170.0f}, {500.0f, 60.0f});
    offer.line = &kit::AddText(line, "Your best win: score 0", 34.0f, palette::kGold);
    kit::MakeButton(*card, "ButtonWatch", {0.5f, 0.0f}, {0.0f, 90.0f}, {300.0f, 96.0f}, palette::kAccent,
                    Shape::IconPlay, "Watch", "BestRunWindow.ButtonWatch", [&offer] { offer.ButtonWatch(); });
    kit::MakeButton(*card, "ButtonClose", {1.0f, 1.0f}, {-44.0f, -44.0f}, {64.0f, 64.0f}, palette::kPanelLight,
                    Shape::IconCross, "", "BestRunWindow.CloseWindow", [&offer] { offer.CloseWindow(); });
}

// Returned active; the caller hides it and later moves it to the front.
GameObject& BuildLoadingPanel(GameObject& canvas) {
    GameObject& panel = engine::GameObject::Create("panelLoading", &canvas);
    panel.AddComponent<engine::RectTransform>().Stretch();
    kit::AddImage(panel, Shape::Square, palette::kBackground, true);
    GameObject& text = kit::Ui("Text", panel, {0.5f, 0.5f}, {0.0f, 0.0f}, {600.0f, 70.0f});
    kit::AddText(text, "Loading...", 48.0f, palette::kTextDim);
    panel.AddComponent<Loading>();
    return panel;
}

}  // namespace

// Builds the scene from back to front. The order matters twice: objects must exist before a
// handler or pointer refers to them, and canvas children made later are drawn over earlier ones.
// Where the two disagree, the object is made early and moved to the end afterwards.
void BuildMenuScene() {
    BuildPersistentObjects();
    BuildSceneAds();
    engine::GameObject::Create("GooglePlayServices").AddComponent<GooglePlayServices>();

    GameObject& cameraObject = kit::Object("Main Camera");
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.orthographicSize = layout::kCameraSize;
    camera.backgroundColor = palette::kBackground;
    auto& fit = cameraObject.AddComponent<AutoResize>();
    fit.camera = &camera;
    // The width follows from the camera size and the frame's shape, so it stays right when the
    // layout's camera size changes.
    fit.expectedFieldWidth = layout::kCameraSize * engine::Camera::kFrameWidth / engine::Camera::kFrameHeight;
    BuildMenuBackdrop();

    // The menu reads the stored progress before any level button shows it.
    GameObject& menuObject = engine::GameObject::Create("StartGame");
    auto& menu = menuObject.AddComponent<StartGame>();
    menu.urlMoregame = kMoreGamesAddress;
    // Counted by the same function that sizes the list, so the menu and the list agree on the last
    // level.
    menu.lastLevel = LevelCount();

    GameObject& canvas = engine::GameObject::Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::RectTransform>().Stretch();

    // Made first because the level buttons and the best run window keep references to it, though
    // it has to end up in front of them.
    GameObject& loading = BuildLoadingPanel(canvas);
    loading.SetActive(false);
    BuildLevelList(canvas, loading);
    // Made before the header, whose gear button needs it. That would leave it underneath, so it is
    // moved forward once the footer and the hint exist.
    SettingStart& settings = BuildSettings(canvas);
    BuildHeader(canvas, menu, settings);
    BuildFooter(canvas, menu);
    BuildLockedLevelHint(canvas);
    // The settings panel dims the header and the footer too.
    settings.gameObject().SetAsLastSibling();
    // The windows from here on are made after the settings were moved to the end, so they are
    // drawn over them.
    BuildUnlockWindow(canvas);
    BuildBestRunWindow(canvas, loading);
    OutGame& exit = BuildExitDialog(canvas);
    menu.panelOutGame = &exit.gameObject();
    BuildWalletWindows(canvas);
    BuildRatingPrompt(canvas);
    BuildRedirect(canvas, false);
    menu.panelLoading = &loading;
    // The loading panel covers everything else.
    loading.SetAsLastSibling();

    GameObject& back = engine::GameObject::Create("BackDeviceStart");
    auto& keys = back.AddComponent<BackDeviceStart>();
    // The back key works on the menu and the exit dialog, so it is set up when both are complete.
    keys.startGame = &menu;
    keys.outGame = &exit;
}

}  // namespace brickvolley::scenes

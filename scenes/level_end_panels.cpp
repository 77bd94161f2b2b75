// The two windows that end a level: the end panel (banner, stars, score,
// first-win reward, Next / Replay / menu) and the continue offer (countdown,
// watch a video or pay diamonds, close). Positions are canvas pixels from the
// centre of each window's card.
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/gfx/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "flow/control_continue.h"
#include "flow/control_endgame.h"
#include "game/effect_star.h"
#include "scenes/panels.h"
#include "scenes/scene_kit.h"

namespace brickvolley::scenes {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Shape;
using engine::Vec2;
namespace palette = kit::palette;

// Shared by the win banner, the Next button and the Watch video button, so a change here recolours
// all three.
constexpr Color kWinGreen = Color::Rgb(0x2ec27e);
constexpr Color kFailRed = Color::Rgb(0xe63946);
constexpr Color kDiamondBlue = Color::Rgb(0x7bdff2);

// A screen-wide backdrop that dims the board and swallows the pointer, with a card in front.
GameObject& Backdrop(GameObject& canvas, const char* name, Vec2 cardSize, GameObject** card) {
    // Returns the screen-wide panel, the object to show and hide, and hands the card back through
    // the last argument, which must not be null. Contents hang on the card, so they count from its
    // centre, 10 pixels above the middle of the screen.
    GameObject& panel = engine::GameObject::Create(name, &canvas);
    // Switched off before anything is added, so that no component is enabled on a window that is
    // still half built.
    panel.SetActive(false);
    panel.AddComponent<engine::RectTransform>().Stretch();
    kit::AddImage(panel, Shape::Square, Color{0.02f, 0.02f, 0.06f, 0.72f}, true);
    GameObject& face = kit::Ui("Card", panel, {0.5f, 0.5f}, {0.0f, 10.0f}, cardSize);
    kit::AddImage(face, Shape::RoundedSquare, palette::kPanel, true).sprite.cornerRadius = 0.07f;
    GameObject& rim = kit::Ui("Rim", face, {0.5f, 0.5f}, {}, cardSize);
    engine::Image& frame = kit::AddImage(rim, Shape::RoundedFrame, palette::kPanelLight);
    // Same size and corner radius as the card, or the rim would part from it at the corners.
    frame.sprite.cornerRadius = 0.07f;
    frame.sprite.thickness = 0.012f;
    *card = &face;
    return panel;
}

engine::Text& Label(GameObject& parent, const char* name, const std::string& text, Vec2 at, float size,
                    Color color, float width = 520.0f) {
    // The box is 1.3 times the text size in height: size 50 gives 65 pixels. The default width of
    // 520 leaves 40 pixels at each side of a 600-pixel card.
    GameObject& element = kit::Ui(name, parent, {0.5f, 0.5f}, at, {width, size * 1.3f});
    return kit::AddText(element, text, size, color);
}

// A diamond with its count beside it: the first-win reward, the price.
GameObject& DiamondCount(GameObject& parent, const char* name, Vec2 at, const std::string& text, float height) {
    // Every measure follows from the height. At 64 the gem is 51.2 wide and ends 6.4 left of the
    // centre, and the count's box starts 3.2 right of it, which leaves a gap of 9.6. The text is
    // aligned left, so a longer count grows away from the gem.
    GameObject& group = kit::Ui(name, parent, {0.5f, 0.5f}, at, {height * 3.0f, height});
    GameObject& gem = kit::Ui("Diamond", group, {0.5f, 0.5f}, {-height * 0.5f, 0.0f}, {height * 0.8f, height * 0.8f});
    kit::AddImage(gem, Shape::Diamond, kDiamondBlue);
    GameObject& count = kit::Ui("Count", group, {0.5f, 0.5f}, {height * 0.75f, 0.0f}, {height * 1.4f, height});
    kit::AddText(count, text, height * 0.62f, palette::kText, engine::TextAlign::Left);
    return group;
}

// The banner's slow gleam while a win is shown: it swells a little and back.
void AddBannerGleam(GameObject& banner) {
    auto& animator = banner.AddComponent<engine::Animator>();
    engine::AnimationClip gleam;
    gleam.length = 1.6f;
    gleam.loop = true;
    gleam.apply = [](GameObject& target, float at) {
        // One full sine turn over the clip: 1.035 at 0.4 s, 0.965 at 1.2 s and back to 1 at 1.6 s,
        // so the loop has no jump. The 1.6 here must stay equal to the clip's length.
        const float swell = 1.0f + 0.035f * std::sin(at / 1.6f * 6.2831853f);
        target.transform().SetLocalScale({swell, swell, 1.0f});
    };
    animator.clips["gleam"] = std::move(gleam);
    animator.defaultState = "gleam";
}

}  // namespace

// Builds the window hidden and gives ControlEndgame pointers to the parts it works on. Those parts
// are children of the panel, so they live as long as it does. Build it before the continue panel,
// which needs it as an argument.
GameObject& BuildEndPanel(GameObject& canvas) {
    GameObject* card = nullptr;
    GameObject& panel = Backdrop(canvas, "panelEndgame", {600.0f, 900.0f}, &card);
    auto& endgame = panel.AddComponent<ControlEndgame>();
    endgame.unitStar = 0;

    // Wider than the card by 30 pixels at each side, and its top edge at 502 stands 52 above the
    // card's at 450, so the ribbon seems to wrap around it.
    GameObject& banner = kit::Ui("imgStatus", *card, {0.5f, 0.5f}, {0.0f, 432.0f}, {660.0f, 140.0f});
    endgame.imgStatus = &kit::AddImage(banner, Shape::Ribbon, kWinGreen);
    // Both outcomes use the same ribbon shape; the sprite's name and the colour are what set them
    // apart.
    endgame.spriteComplete = kit::Shape(Shape::Ribbon);
    endgame.spriteComplete.name = "complete";
    endgame.spriteFail = kit::Shape(Shape::Ribbon);
    endgame.spriteFail.name = "fail";
    endgame.colorComplete = kWinGreen;
    endgame.colorFail = kFailRed;
    // A child of the banner, so the gleam's scaling carries the words along with the ribbon.
    GameObject& status = kit::Ui("txtStatus", banner, {0.5f, 0.5f}, {0.0f, 16.0f}, {520.0f, 80.0f});
    endgame.txtStatus = &kit::AddText(status, "Level Complete!", 54.0f, palette::kText);
    AddBannerGleam(banner);
    // AddBannerGleam returns nothing, so the animator is looked up here, and only after that call
    // has added it.
    endgame.animStatus = banner.GetComponent<engine::Animator>();

    endgame.txtStage = &Label(*card, "txtStage", "Level 1", {0.0f, 300.0f}, 44.0f, palette::kTextDim);

    // Three stars in a shallow arc, the middle one larger.
    const Vec2 starAt[3] = {{-160.0f, 160.0f}, {0.0f, 190.0f}, {160.0f, 160.0f}};
    // The sizes fit the spacing of 160: the left star ends at -100 and the middle one starts at
    // -75, so 25 pixels stay free between them.
    const float starSize[3] = {120.0f, 150.0f, 120.0f};
    for (int index = 0; index < 3; ++index) {
        GameObject& star = kit::Ui("effectStar" + std::to_string(index + 1), *card, {0.5f, 0.5f}, starAt[index],
                                   {starSize[index], starSize[index]});
        auto& effect = star.AddComponent<EffectStar>();
        // EffectStar is added before the image because the image takes its first colour, that of
        // an unlit star, from it.
        effect.img = &kit::AddImage(star, Shape::Star, effect.starOff);
        effect.placement = star.GetComponent<engine::RectTransform>();
        // Pushed from left to right, so index 0 is the left star and index 1 the large one.
        endgame.effectStar.push_back(&effect);
    }

    endgame.txtScore = &Label(*card, "txtScore", "Score 0", {0.0f, 45.0f}, 50.0f, palette::kGold);

    // Reaches from -85 down to -215, while the wide Replay below starts at -165, so the two cannot
    // share the card. The compact Replay beside Next reaches up only to -306 and leaves the reward
    // clear.
    GameObject& reward = kit::Ui("reward", *card, {0.5f, 0.5f}, {0.0f, -150.0f}, {300.0f, 130.0f});
    kit::AddImage(reward, Shape::RoundedSquare, palette::kPanelLight).sprite.cornerRadius = 0.3f;
    Label(reward, "Caption", "First win bonus", {0.0f, 36.0f}, 26.0f, palette::kTextDim, 280.0f);
    DiamondCount(reward, "Amount", {0.0f, -18.0f}, "+5", 64.0f);
    endgame.reward = &reward;

    // The lambda holds a reference to the component itself, not to a local, so it stays valid
    // after this function returns. The button is a child of the same panel and goes when the
    // component does.
    endgame.butNext = &kit::MakeButton(*card, "butNext", {0.5f, 0.5f}, {0.0f, -350.0f}, {300.0f, 110.0f},
                                       kWinGreen, Shape::IconPlay, "Next", "ControlEndgame.ButtonNext",
                                       [&endgame] { endgame.ButtonNext(); })
                           .gameObject();
    endgame.butReplay = &kit::MakeButton(*card, "butReplay", {0.5f, 0.5f}, {0.0f, -220.0f}, {340.0f, 110.0f},
                                         palette::kAccent, Shape::IconRetry, "Replay", "ControlEndgame.ButtonRetry",
                                         [&endgame] { endgame.ButtonRetry(); })
                             .gameObject();
    // Label and Icon are the child names MakeButton gives; ControlEndgame gets both because Replay
    // has a wide and a compact form.
    endgame.replayLabel = endgame.butReplay->FindChild("Label");
    endgame.replayIcon = endgame.butReplay->FindChild("Icon");
    // The menu button and, on a win, the compact Replay stand level with Next at either side of it.
    endgame.besideNextX = 232.0f;
    // At 232 from the centre an 88-pixel button starts at 188, and Next ends at 150, so 38 pixels
    // stay free.
    endgame.replayCompactSize = {88.0f, 88.0f};
    // Built level with the wide Replay, whose left edge is at -170; this button ends at -188, 18
    // pixels short of it.
    endgame.butClose = &kit::MakeButton(*card, "ButtonClose", {0.5f, 0.5f}, {-232.0f, -220.0f}, {88.0f, 88.0f},
                                        palette::kPanelLight, Shape::IconHome, "", "ControlEndgame.ButtonClose",
                                        [&endgame] { endgame.ButtonClose(); })
                            .gameObject();
    // Words under the round buttons, as on the pause panel.
    Label(*endgame.butClose, "Caption", "Menu", {0.0f, -64.0f}, 22.0f, palette::kTextDim, 140.0f);
    // Meant for the compact form: its box starts 49.7 below the centre, just under a button with a
    // half height of 44, but would run into the wide one, whose half height is 55 and whose label
    // already says the word.
    endgame.replayCaption = &Label(*endgame.butReplay, "Caption", "Replay", {0.0f, -64.0f}, 22.0f, palette::kTextDim, 140.0f)
                                 .gameObject();

    // The best run, in the card's top corner beside the level's name.
    endgame.butWatch = &kit::MakeButton(*card, "butWatch", {0.5f, 0.5f}, {232.0f, 310.0f}, {88.0f, 88.0f},
                                        palette::kPanelLight, Shape::IconPlay, "", "ControlEndgame.ButtonWatch",
                                        [&endgame] { endgame.ButtonWatch(); })
                            .gameObject();
    Label(*endgame.butWatch, "Caption", "Watch", {0.0f, -64.0f}, 22.0f, palette::kTextDim, 140.0f);
    // Hidden as built, so the button stays away until it is switched on.
    endgame.butWatch->SetActive(false);

    // Covers -10 to -60, the gap between the score, whose box ends at 12.5, and the reward, which
    // starts at -85.
    GameObject& cleared = kit::Ui("allCleared", *card, {0.5f, 0.5f}, {0.0f, -35.0f}, {520.0f, 50.0f}, false);
    kit::AddText(cleared, "All levels cleared!", 36.0f, palette::kText);
    endgame.allCleared = &cleared;
    return panel;
}

// The offer keeps a pointer to the end panel, so that panel must be built first and live at least
// as long as this one.
GameObject& BuildContinuePanel(GameObject& canvas, GameObject& endPanel) {
    GameObject* card = nullptr;
    GameObject& panel = Backdrop(canvas, "panelContinue", {600.0f, 820.0f}, &card);
    auto& offer = panel.AddComponent<ControlContinue>();
    offer.panelEndgame = &endPanel;

    Label(*card, "Title", "Continue?", {0.0f, 300.0f}, 60.0f, palette::kGold);
    Label(*card, "Subtitle", "The bricks reached the line.", {0.0f, 225.0f}, 30.0f, palette::kText);
    // Wider than the default label for the longer sentence, with 20 pixels still free at each side
    // of the card.
    Label(*card, "Lift", "Continue and the board moves back 3 rows.", {0.0f, 180.0f}, 26.0f, palette::kTextDim, 560.0f);

    // The countdown: a bar that empties as the offer runs out.
    GameObject& track = kit::Ui("TimeBar", *card, {0.5f, 0.5f}, {0.0f, 60.0f}, {480.0f, 30.0f});
    kit::AddImage(track, Shape::RoundedSquare, palette::kBackground).sprite.cornerRadius = 0.5f;
    // Smaller than the track by 8 pixels each way, so a rim of 4 shows all round the bar.
    GameObject& fill = kit::Ui("imgTimeRun", track, {0.5f, 0.5f}, {}, {472.0f, 22.0f});
    engine::Image& fillImage = kit::AddImage(fill, Shape::RoundedSquare, palette::kDanger);
    fillImage.sprite.cornerRadius = 0.5f;
    // With a horizontal fill the bar can be shortened by its fill amount alone, without resizing
    // or moving it.
    fillImage.fillMethod = engine::FillMethod::Horizontal;
    offer.imgTimeRun = &fillImage;

    engine::Button& watch = kit::MakeButton(*card, "watchButton", {0.5f, 0.5f}, {0.0f, -110.0f}, {420.0f, 110.0f},
                                            kWinGreen, Shape::IconVideo, "Watch video",
                                            "ControlContinue.ButtonContinue", [&offer] { offer.ButtonContinue(); });
    kit::ShowVideoLoading(watch);
    offer.watchButton = &watch.gameObject();
    // The word's box covers -173 to -217, between Watch, which ends at -165, and Pay, which starts
    // at -225: 8 pixels free on both sides.
    GameObject& orLabel = kit::Ui("or", *card, {0.5f, 0.5f}, {0.0f, -195.0f}, {200.0f, 44.0f});
    kit::AddText(orLabel, "or", 34.0f, palette::kTextDim);
    // The field ends in an underscore because the bare word is a reserved token in C++.
    offer.or_ = &orLabel;

    engine::Button& buy = kit::MakeButton(*card, "buyButton", {0.5f, 0.5f}, {0.0f, -280.0f}, {420.0f, 110.0f},
                                          palette::kGold, Shape::Diamond, "Pay 5", "ControlContinue.ButtonContinue2",
                                          [&offer] { offer.ButtonContinue2(); });
    offer.buyButton = &buy.gameObject();
    // The result of the lookup is used at once, so the names Label and Icon here must match the
    // children MakeButton creates.
    offer.costText = buy.gameObject().FindChild("Label")->GetComponent<engine::Text>();
    offer.costText->color = palette::kBackground;
    // The same blue as the diamond on the end panel, so price and reward read as one currency.
    buy.gameObject().FindChild("Icon")->GetComponent<engine::Image>()->color = kDiamondBlue;

    offer.txtBalance = &Label(*card, "txtBalance", "You have 0", {0.0f, -370.0f}, 28.0f, palette::kTextDim);

    // Sits in the card's top right corner, 12 pixels from both edges: 250 + 38 = 288 of 300
    // across, 360 + 38 = 398 of 410 up.
    kit::MakeButton(*card, "ButtonClose", {0.5f, 0.5f}, {250.0f, 360.0f}, {76.0f, 76.0f}, palette::kPanelLight,
                    Shape::IconCross, "", "ControlContinue.ButtonClose", [&offer] { offer.ButtonClose(); });
    return panel;
}

}  // namespace brickvolley::scenes

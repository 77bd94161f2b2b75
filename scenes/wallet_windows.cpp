// The diamond windows: the shop with the balance and a video for diamonds,
// "not enough diamonds" with the way to the shop, and "no internet". Each is
// a pop-up over the whole screen that starts closed (scaled to nothing).
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "flow/no_diamonds.h"
#include "flow/no_internet.h"
#include "flow/popup_window.h"
#include "flow/shop.h"
#include "scenes/panels.h"
#include "scenes/scene_kit.h"

namespace brickvolley::scenes {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Shape;
using engine::Vec2;
namespace palette = kit::palette;

// Colours of these windows beyond the shared palette: the blue serves the gems, the card rims and
// the shop button's icon, the green the button that earns diamonds.
constexpr Color kDiamondBlue = Color::Rgb(0x7bdff2);
constexpr Color kWinGreen = Color::Rgb(0x2ec27e);

// Returns the full-screen window, which carries the component and is what opens and closes, and
// writes its card to `card`, where callers put their content. `card` must not be null. The window
// is closed by scale and not deactivated, so components added to it afterwards land on an active
// object.
GameObject& Window(GameObject& canvas, const char* name, Vec2 cardSize, const char* title, GameObject** card) {
    GameObject& window = engine::GameObject::Create(name, &canvas);
    window.AddComponent<engine::RectTransform>().Stretch();
    kit::AddImage(window, Shape::Square, Color{0.02f, 0.02f, 0.06f, 0.7f}, true);
    GameObject& face = kit::Ui("Card", window, {0.5f, 0.5f}, {0.0f, 20.0f}, cardSize);
    kit::AddImage(face, Shape::RoundedSquare, palette::kPanel, true).sprite.cornerRadius = 0.08f;
    // The rim has the card's size and corner radius, so its thin outline follows the card's edge;
    // change both radii together.
    GameObject& rim = kit::Ui("Rim", face, {0.5f, 0.5f}, {}, cardSize);
    engine::Image& frame = kit::AddImage(rim, Shape::RoundedFrame, kDiamondBlue.WithAlpha(0.35f));
    frame.sprite.cornerRadius = 0.08f;
    frame.sprite.thickness = 0.012f;
    GameObject& heading = kit::Ui("Title", face, {0.5f, 1.0f}, {0.0f, -70.0f}, {cardSize.x - 140.0f, 70.0f});
    kit::AddText(heading, title, 50.0f, palette::kGold);
    PopupWindow::SetClosed(window);
    *card = &face;
    return window;
}

// Unlike CardText for the service pop-ups, this does not turn wrapping on, so a text should fit
// the 480 pixel width; BuildNoInternet splits its message over two calls. `y` counts from the
// card's centre, and the box is 1.3 font sizes high.
engine::Text& Line(GameObject& card, const char* name, const std::string& text, float y, float size, Color color) {
    GameObject& element = kit::Ui(name, card, {0.5f, 0.5f}, {0.0f, y}, {480.0f, size * 1.3f});
    return kit::AddText(element, text, size, color);
}

// The button is anchored to the card's centre, so `cardSize` must be the size given to Window or
// it misses the corner. For 560 x 620 its centre lies at (224, 254), 56 pixels from both edges,
// which leaves a 20 pixel margin around the 72 pixel button.
void CloseCorner(GameObject& card, Vec2 cardSize, const std::string& binding, std::function<void()> handler) {
    kit::MakeButton(card, "ButtonClose", {0.5f, 0.5f}, {cardSize.x * 0.5f - 56.0f, cardSize.y * 0.5f - 56.0f},
                    {72.0f, 72.0f}, palette::kPanelLight, Shape::IconCross, "", binding, std::move(handler));
}

void BuildShop(GameObject& canvas) {
    const Vec2 size{560.0f, 620.0f};
    GameObject* card = nullptr;
    GameObject& window = Window(canvas, "Shop", size, "Shop", &card);
    auto& shop = window.AddComponent<Shop>();
    shop.shop = &window;
    GameObject& gem = kit::Ui("Diamond", *card, {0.5f, 0.5f}, {0.0f, 110.0f}, {150.0f, 150.0f});
    kit::AddImage(gem, Shape::Diamond, kDiamondBlue);
    // Shop keeps this label so that the balance can be written into it; "You have 0" is only the
    // starting text.
    shop.diamondsLeft = &Line(*card, "diamondsLeft", "You have 0", -10.0f, 48.0f, palette::kText);
    // The amount is plain text here and again in the button's "+5". Neither reaches Shop, so a
    // different reward means changing both strings as well as the code that pays it.
    Line(*card, "Offer", "Watch a video to earn 5 diamonds", -80.0f, 28.0f, palette::kTextDim);
    // ShowVideoLoading works on a finished button, whose icon the spinner replaces, so it wraps
    // the MakeButton call.
    kit::ShowVideoLoading(kit::MakeButton(*card, "WatchAds", {0.5f, 0.5f}, {0.0f, -190.0f}, {400.0f, 104.0f},
                                          kWinGreen, Shape::IconVideo, "Watch  +5", "Shop.WatchAdsForDiamonds",
                                          [&shop] { shop.WatchAdsForDiamonds(); }));
    CloseCorner(*card, size, "Shop.CloseShop", [&shop] { shop.CloseShop(); });
}

void BuildNoDiamonds(GameObject& canvas) {
    const Vec2 size{560.0f, 500.0f};
    GameObject* card = nullptr;
    GameObject& window = Window(canvas, "NoDiamonds", size, "Not enough", &card);
    auto& noDiamonds = window.AddComponent<NoDiamonds>();
    noDiamonds.window = &window;
    GameObject& gem = kit::Ui("Diamond", *card, {0.5f, 0.5f}, {0.0f, 60.0f}, {110.0f, 110.0f});
    kit::AddImage(gem, Shape::Diamond, kDiamondBlue.WithAlpha(0.5f));
    Line(*card, "Message", "You need more diamonds.", -35.0f, 32.0f, palette::kText);
    engine::Button& toShop = kit::MakeButton(*card, "OpenShop", {0.5f, 0.5f}, {0.0f, -150.0f}, {440.0f, 100.0f},
                                             palette::kAccent, Shape::Diamond, "Get diamonds", "NoDiamonds.OpenShopF",
                                             [&noDiamonds] { noDiamonds.OpenShopF(); });
    // MakeButton takes no separate icon colour, so the icon is tinted afterwards. This relies on
    // the button having a child named "Icon" with an Image, as neither lookup is checked.
    toShop.gameObject().FindChild("Icon")->GetComponent<engine::Image>()->color = kDiamondBlue;
    CloseCorner(*card, size, "NoDiamonds.CloseWindow", [&noDiamonds] { noDiamonds.CloseWindow(); });
}

// This window has no corner cross: OK is the one button built for closing it.
void BuildNoInternet(GameObject& canvas) {
    const Vec2 size{560.0f, 460.0f};
    GameObject* card = nullptr;
    GameObject& window = Window(canvas, "NoInternet", size, "No internet", &card);
    auto& noInternet = window.AddComponent<NoInternet>();
    noInternet.window = &window;
    Line(*card, "Message", "Check your connection", 40.0f, 32.0f, palette::kText);
    Line(*card, "Message2", "and try again.", -5.0f, 32.0f, palette::kText);
    kit::MakeButton(*card, "Ok", {0.5f, 0.5f}, {0.0f, -130.0f}, {260.0f, 100.0f}, palette::kAccent, Shape::None, "OK",
                    "NoInternet.CloseWindow", [&noInternet] { noInternet.CloseWindow(); });
}

}  // namespace

// The windows are built once and wait closed on the canvas. No builder uses what another made;
// they only become children of the canvas in this order.
void BuildWalletWindows(GameObject& canvas) {
    BuildShop(canvas);
    BuildNoDiamonds(canvas);
    BuildNoInternet(canvas);
}

}  // namespace brickvolley::scenes

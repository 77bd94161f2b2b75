/*
 * Builds the objects behind four platform services and hands their components the pointers and
 * values they work with. Each builder creates a parentless holder for its service component, adds
 * cards and buttons where the service has something to show, and fills in the component's fields.
 * From then on control comes back through the button handlers, which hold references to the
 * components or panels made here, so those objects must live as long as their buttons. Order
 * matters most for the notifications, whose component must be filled before its object becomes
 * active.
 */
#include "scenes/service_panels.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/message_catalogue.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "flow/back_device_game.h"
#include "scenes/scene_kit.h"
#include "services/ads_item.h"
#include "services/facebook_control.h"
#include "services/more_app_controller.h"
#include "services/notification_system.h"
#include "services/redirect.h"
#include "services/review_click_window.h"
#include "services/review_window.h"

namespace brickvolley::scenes {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Shape;
using engine::Vec2;
namespace palette = kit::palette;

// The panel draws over the game's canvas and under the services' own screens.
constexpr int kMoreAppSortingOrder = 500;

// Body text of a pop-up's card, wrapped.
void CardText(GameObject& card, const std::string& text, float y, float size, Color color) {
    // The box is 3.2 times the font size high, so the room for wrapped lines grows with the text:
    // size 30 gives 96 pixels, size 32 gives 102.4. The y offset counts from the card's top edge
    // and is therefore negative.
    GameObject& body = kit::Ui("Text", card, {0.5f, 1.0f}, {0.0f, y}, {480.0f, size * 3.2f});
    engine::Text& label = kit::AddText(body, text, size, color);
    label.wrap = true;
    label.bold = false;
}

// A tile of the panel: its picture, the loading indicator and the download badge.
AdsItem& Tile(GameObject& card, int index, Vec2 position, Vec2 size) {
    // One index names the object, fills imageindex and ends the binding string, so tile 2 is
    // "AdsItem2" and answers to "AdsItem.ImageClick:2". Callers keep it equal to the tile's place
    // in adsItems.
    GameObject& tile = kit::Ui("AdsItem" + std::to_string(index), card, {0.5f, 0.5f}, position, size);
    engine::Image& background = kit::AddImage(tile, Shape::RoundedSquare, palette::kPanelLight, true);
    background.sprite.cornerRadius = 0.08f;
    auto& item = tile.AddComponent<AdsItem>();
    item.imageindex = index;
    auto& button = tile.AddComponent<engine::Button>();
    button.targetGraphic = &background;
    // Capturing the local reference is sound after Tile returns: the lambda refers to the
    // component itself, which belongs to the same object as the button.
    button.Bind("AdsItem.ImageClick:" + std::to_string(index), [&item] { item.ImageClick(); });

    // Twelve pixels less each way leaves a 6 pixel border of the background around the centred
    // picture: 580 x 326 becomes 568 x 314.
    GameObject& picture = kit::Ui("AppImage", tile, {0.5f, 0.5f}, {}, {size.x - 12.0f, size.y - 12.0f});
    // Nothing shows until the picture is in.
    item.AppImage = &kit::AddImage(picture, Shape::RoundedSquare, Color{1.0f, 1.0f, 1.0f, 0.0f});

    GameObject& loading = kit::Ui("Loading", tile, {0.5f, 0.5f}, {}, size);
    GameObject& ring = kit::Ui("Spinner", loading, {0.5f, 0.5f}, {0.0f, 22.0f}, {56.0f, 56.0f});
    kit::AddImage(ring, Shape::IconRetry, palette::kTextDim);
    GameObject& caption = kit::Ui("Text", loading, {0.5f, 0.5f}, {0.0f, -34.0f}, {size.x, 36.0f});
    kit::AddText(caption, "Loading...", 26.0f, palette::kTextDim).bold = false;
    item.Loading = &loading;

    // Built inactive, unlike the loading indicator, so the badge stays hidden until something
    // switches it on through item.download.
    GameObject& badge = kit::Ui("download", tile, {1.0f, 0.0f}, {-62.0f, 34.0f}, {104.0f, 46.0f}, false);
    item.download = &kit::AddImage(badge, Shape::RoundedSquare, palette::kAccent);
    item.download->sprite.cornerRadius = 0.45f;
    GameObject& get = kit::Ui("Text", badge, {0.5f, 0.5f}, {}, {104.0f, 46.0f});
    kit::AddText(get, "GET", 28.0f, palette::kBackground);
    return item;
}

}  // namespace

// Two components share the work: ReviewClickWindow sits on a holder outside the canvas and gets a
// pointer to the panel, while ReviewWindow sits on the panel itself and takes the Rate tap.
void BuildRatingPrompt(GameObject& canvas) {
    GameObject& holder = engine::GameObject::Create("ReviewClickWindow");
    auto& window = holder.AddComponent<ReviewClickWindow>();
    GameObject& panel = kit::MakePanel(canvas, "panelReview", "Enjoying the game?");
    // MakePanel has to name its card "Card": the lookup goes by that name and the result is used
    // without a null check.
    GameObject* card = panel.FindChild("Card");
    // Replaces the card size set by MakePanel. The stars and text are anchored to the top edge and
    // the buttons to the bottom, so a new height changes the space between the two groups.
    card->GetComponent<engine::RectTransform>()->sizeDelta = {560.0f, 620.0f};
    GameObject& stars = kit::Ui("Stars", *card, {0.5f, 1.0f}, {0.0f, -170.0f}, {400.0f, 70.0f});
    // Steps of 80 from -160 give -160, -80, 0, 80 and 160, a row centred on its parent with 16
    // pixels between the 64 pixel stars. Another number of stars needs another starting offset.
    for (int index = 0; index < 5; ++index) {
        GameObject& star = kit::Ui("Star" + std::to_string(index + 1), stars, {0.5f, 0.5f},
                                   {-160.0f + 80.0f * static_cast<float>(index), 0.0f}, {64.0f, 64.0f});
        // The stars are pictures only: they get no button and are not raycast targets, so a tap on
        // one chooses no rating.
        kit::AddImage(star, Shape::Star, palette::kGold);
    }
    CardText(*card, "If you like breaking bricks with us, rate the game. It takes a moment and helps a lot!",
             -280.0f, 30.0f, palette::kText);
    auto& rate = panel.AddComponent<ReviewWindow>();
    kit::MakeButton(*card, "ButtonRate", {0.5f, 0.0f}, {0.0f, 175.0f}, {320.0f, 96.0f}, palette::kAccent, Shape::Star,
                    "Rate", "ReviewWindow.Click", [&rate] { rate.Click(); });
    kit::MakeButton(*card, "ButtonClose", {0.5f, 0.0f}, {0.0f, 60.0f}, {320.0f, 80.0f}, palette::kPanelLight,
                    Shape::None, "Not now", "ReviewClickWindow.Close", [&window] { window.Close(); });
    window.panel = &panel;
}

void BuildRedirect(GameObject& canvas, bool show) {
    GameObject& holder = engine::GameObject::Create("Redirect");
    auto& redirect = holder.AddComponent<Redirect>();
    holder.AddComponent<FacebookControl>();
    GameObject& popUp = kit::MakePanel(canvas, "redirectPopUp", "Try our new game!");
    GameObject* card = popUp.FindChild("Card");
    CardText(*card, "Block Drop: stack, spin and clear lines. Free on the store.", -190.0f, 32.0f, palette::kText);
    kit::MakeButton(*card, "ButtonGet", {0.5f, 0.0f}, {0.0f, 160.0f}, {320.0f, 96.0f}, palette::kAccent,
                    Shape::IconPlay, "Get it", "Redirect.Click", [&redirect] { redirect.Click(); });
    // Closing only deactivates the pop-up and does not pass through the Redirect component,
    // despite the binding's name.
    kit::MakeButton(*card, "ButtonClose", {0.5f, 0.0f}, {0.0f, 60.0f}, {320.0f, 80.0f}, palette::kPanelLight,
                    Shape::None, "Close", "Redirect.Close", [&popUp] { popUp.SetActive(false); });
    // These fields are set after the component was added to an active holder, so Redirect can
    // count on them only later than its Awake. The flag is just stored here; this builder does not
    // open the pop-up.
    redirect.redirectPopUp = &popUp;
    redirect.show = show;
}

void BuildMoreAppController() {
    GameObject& holder = engine::GameObject::Create("MoreAppController");
    auto& controller = holder.AddComponent<MoreAppController>();
    controller.AppID = "brickvolley";

    GameObject& panel = engine::GameObject::Create("SmartMoreApp", &holder);
    // Switched off before its canvas and tiles are added, so the panel is put together unseen and
    // starts closed.
    panel.SetActive(false);
    panel.AddComponent<engine::Canvas>().sortingOrder = kMoreAppSortingOrder;
    panel.AddComponent<engine::RectTransform>().Stretch();
    // The dark backdrop is a raycast target, so it catches taps beside the card instead of letting
    // them through to the game's canvas.
    kit::AddImage(panel, Shape::Square, Color{0.0f, 0.0f, 0.0f, 0.72f}, true);
    GameObject& card = kit::Ui("Card", panel, {0.5f, 0.5f}, {0.0f, 0.0f}, {640.0f, 1000.0f});
    kit::AddImage(card, Shape::RoundedSquare, palette::kPanel, true).sprite.cornerRadius = 0.05f;
    GameObject& heading = kit::Ui("Title", card, {0.5f, 1.0f}, {0.0f, -70.0f}, {480.0f, 70.0f});
    kit::AddText(heading, "More Games", 52.0f, palette::kGold);
    kit::MakeButton(card, "ButtonClose", {1.0f, 1.0f}, {-62.0f, -62.0f}, {72.0f, 72.0f}, palette::kPanelLight,
                    Shape::IconCross, "", "MoreAppController.HideSmartMoreApp", [&controller] {
                        // Only a status of 1 is reset; any other value stays as it is.
                        controller.HideSmartMoreApp();
                        // Closed by its own button, the back key has nothing left to close.
                        if (BackDeviceGame::status == 1) BackDeviceGame::status = 0;
                    });

    // Push order must match the index given to Tile, so that adsItems[i] holds the tile with
    // imageindex i. Positions are centres measured from the card's centre: tile 0 spans y 54 to
    // 380, tiles 1 and 2 span -250 to 30, and tile 3 spans -474 to -274, which leaves 24 pixels
    // between rows. The left edges of tiles 0, 1 and 3 line up at x -290.
    controller.adsItems.push_back(&Tile(card, 0, {0.0f, 217.0f}, {580.0f, 326.0f}));
    controller.adsItems.push_back(&Tile(card, 1, {-150.0f, -110.0f}, {280.0f, 280.0f}));
    controller.adsItems.push_back(&Tile(card, 2, {150.0f, -110.0f}, {280.0f, 280.0f}));
    AdsItem& more = Tile(card, 3, {-190.0f, -374.0f}, {200.0f, 200.0f});
    controller.adsItems.push_back(&more);
    GameObject& moreText = kit::Ui("MoreText", card, {0.5f, 0.5f}, {110.0f, -374.0f}, {360.0f, 140.0f});
    engine::Text& label = kit::AddText(moreText, "More from the makers of Brickvolley", 32.0f, palette::kTextDim);
    label.wrap = true;
    label.bold = false;
    controller.SmartMoreApp = &panel;
}

void BuildNotificationSystem() {
    using namespace ToolsExtend;
    GameObject& holder = engine::GameObject::Create("NotificationSystem");
    // Scheduling happens in Awake, so the items must be in place first: the component goes on an inactive object.
    holder.SetActive(false);
    auto& system = holder.AddComponent<NotificationSystem>();
    system._enableNotify = true;
    system.repeatitionID = 100;

    // Reminders leave the game as they are scheduled: in the language of this start.
    const auto Translate = [](const char* english) { return engine::MessageCatalogue::Translate(english); };
    NotificationItem daily;
    daily.id = 1;
    daily.title = Translate("Your bricks are waiting");
    daily.content = {Translate("A fresh volley is ready. Can you clear the board today?"),
                     Translate("The board moved while you were away. Come and aim!"),
                     Translate("Three stars are still up for grabs. One more level?")};
    daily.small_icon = "icon_small";
    daily.big_icon = "icon_large";
    daily.hasSound = true;
    daily.notificationType = NotificationType::Repeat;
    daily.notificationTimeType = NotificationTimeType::DelayDate;
    daily.delayDate = 1;
    daily.exactHour = 19;
    daily.repeatTimes = 7;

    // The time type decides which day field is filled: the daily item sets delayDate, this one
    // dateInWeek. hasSound is not set here and keeps the default of NotificationItem.
    NotificationItem weekly;
    weekly.id = 50;
    weekly.title = Translate("Weekend volley");
    weekly.content = {Translate("It's the weekend: time to break a few bricks."),
                      Translate("Saturday means bigger volleys. Jump back in!")};
    weekly.small_icon = "icon_small";
    weekly.big_icon = "icon_large";
    weekly.notificationType = NotificationType::Repeat;
    weekly.notificationTimeType = NotificationTimeType::DelayDateInWeek;
    weekly.dateInWeek = DayOfWeek::Saturday;
    weekly.exactHour = 11;
    weekly.repeatTimes = 4;

    // The list takes copies, so later changes to daily or weekly would not reach the system.
    system.notifyItems = {daily, weekly};
    // Activation lets Awake run and schedule what is in notifyItems, so this has to stay the last
    // step.
    holder.SetActive(true);
}

}  // namespace brickvolley::scenes

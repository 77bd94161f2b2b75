/*
 * Shows one leaderboard as an overlay of ten fixed rows. The objects are built on the first Open
 * and afterwards only shown or hidden, while Fill writes the service's current data into them. The
 * service calls Refresh after its own changes; the close button and the back key go back to the
 * service, which hides the screen through Close. The screen keeps no scores of its own, so each
 * Fill replaces all that is visible.
 */
#include "engine/sdk/leaderboard_screen.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/sdk/leaderboard_service.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine::sdk {
namespace {

// The service's own colours, not the game's: this screen belongs to the platform.
constexpr Color kCard = Color::Rgb(0xf6f7f9);
constexpr Color kHeader = Color::Rgb(0x1f8a4c);
constexpr Color kInk = Color::Rgb(0x202124);
constexpr Color kInkDim = Color::Rgb(0x5f6368);
constexpr Color kRowLight = Color::Rgb(0xffffff);
constexpr Color kRowSelf = Color::Rgb(0xd4f0dd);

GameObject& Element(const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position, Vec2 size) {
    GameObject& element = GameObject::Create(name, &parent);
    element.AddComponent<RectTransform>().Place(anchor, position, size);
    return element;
}

// takesInput is on for surfaces that should catch touches. Pictures without it let a touch through
// to what lies behind them.
Image& Picture(GameObject& element, Shape shape, Color color, bool takesInput = false) {
    auto& image = element.AddComponent<Image>();
    image.sprite.shape = shape;
    image.sprite.cornerRadius = 0.12f;
    image.color = color;
    image.raycastTarget = takesInput;
    return image;
}

Text& Label(GameObject& element, const std::string& text, float size, Color color, TextAlign align, bool bold) {
    auto& label = element.AddComponent<Text>();
    label.text = text;
    label.fontSize = size;
    label.color = color;
    label.align = align;
    label.bold = bold;
    return label;
}

// Lays out the screen with empty texts and stores pointers to those that change in the component.
// Open calls Fill straight afterwards to give them content.
LeaderboardScreen& Build() {
    GameObject& root = GameObject::Create("LeaderboardScreen");
    // The screen outlives scene changes, which lets Open reuse it in any scene.
    DontDestroyOnLoad(root);
    root.AddComponent<Canvas>().sortingOrder = LeaderboardScreen::kSortingOrder;
    root.AddComponent<RectTransform>().Stretch();
    auto& screen = root.AddComponent<LeaderboardScreen>();

    // The dim covers the whole game and takes every touch meant for it.
    GameObject& dim = Element("Dim", root, {0.5f, 0.5f}, {}, {0.0f, 0.0f});
    dim.GetComponent<RectTransform>()->Stretch();
    Picture(dim, Shape::Square, Color{0.0f, 0.0f, 0.0f, 0.72f}, true);

    GameObject& card = Element("Card", root, {0.5f, 0.5f}, {0.0f, 0.0f}, {640.0f, 1060.0f});
    // Picture sets a corner radius of 0.12 on everything; the parts that need another one change
    // it through the returned image.
    Picture(card, Shape::RoundedSquare, kCard, true).sprite.cornerRadius = 0.04f;
    GameObject& header = Element("Header", card, {0.5f, 1.0f}, {0.0f, -75.0f}, {640.0f, 150.0f});
    Picture(header, Shape::RoundedSquare, kHeader).sprite.cornerRadius = 0.15f;
    GameObject& kind = Element("Kind", header, {0.5f, 0.5f}, {0.0f, 32.0f}, {600.0f, 36.0f});
    Label(kind, "LEADERBOARD", 26.0f, Color::Rgb(0xd8f3e1), TextAlign::Center, true);
    GameObject& title = Element("Title", header, {0.5f, 0.5f}, {0.0f, -18.0f}, {600.0f, 56.0f});
    screen.title = &Label(title, "", 46.0f, Color::Rgb(0xffffff), TextAlign::Center, true);
    GameObject& status = Element("Status", card, {0.5f, 1.0f}, {0.0f, -190.0f}, {600.0f, 40.0f});
    screen.status = &Label(status, "", 28.0f, kInkDim, TextAlign::Center, false);

    // Rows are 70 apart and 62 high, which leaves gaps of 8. Row 1 is centred 260 below the card's
    // top and row 10 at 890, ending at 921; the close button begins at 947. An eleventh row would
    // run into it, so a larger kRows needs a new layout.
    const float rowHeight = 70.0f;
    for (int index = 0; index < LeaderboardScreen::kRows; ++index) {
        GameObject& row = Element("Row" + std::to_string(index + 1), card, {0.5f, 1.0f},
                                  {0.0f, -260.0f - rowHeight * static_cast<float>(index)}, {600.0f, rowHeight - 8.0f});
        LeaderboardScreen::Row line;
        line.background = &Picture(row, Shape::RoundedSquare, kRowLight);
        line.background->sprite.cornerRadius = 0.25f;
        GameObject& rank = Element("Rank", row, {0.0f, 0.5f}, {50.0f, 0.0f}, {80.0f, 50.0f});
        line.rank = &Label(rank, "", 32.0f, kInkDim, TextAlign::Center, true);
        GameObject& player = Element("Player", row, {0.0f, 0.5f}, {290.0f, 0.0f}, {380.0f, 50.0f});
        line.player = &Label(player, "", 32.0f, kInk, TextAlign::Left, false);
        GameObject& score = Element("Score", row, {1.0f, 0.5f}, {-95.0f, 0.0f}, {170.0f, 50.0f});
        line.score = &Label(score, "", 32.0f, kInk, TextAlign::Right, true);
        // Pushed from top to bottom, so the index in `rows` is the place on screen that Fill
        // relies on.
        screen.rows.push_back(line);
    }

    GameObject& close = Element("Close", card, {0.5f, 0.0f}, {0.0f, 70.0f}, {300.0f, 86.0f});
    Image& closeBackground = Picture(close, Shape::RoundedSquare, kHeader, true);
    closeBackground.sprite.cornerRadius = 0.4f;
    auto& button = close.AddComponent<Button>();
    button.targetGraphic = &closeBackground;
    // Asks for the service when pressed, so a service installed after the screen was built is the
    // one that answers.
    button.Bind("LeaderboardService.CloseLeaderboardUI", [] { LeaderboardService::Instance().CloseLeaderboardUI(); });
    GameObject& caption = Element("Label", close, {0.5f, 0.5f}, {}, {300.0f, 86.0f});
    Label(caption, "Close", 36.0f, Color::Rgb(0xffffff), TextAlign::Center, true);
    return screen;
}

// Being signed in wins over a sign-in under way, so a repeated sign-in keeps showing the player's
// name.
std::string Status(const LeaderboardService& service) {
    if (service.IsSignedIn()) return "Signed in as " + service.playerName();
    return service.signingIn() ? "Signing in..." : "Not signed in";
}

}  // namespace

// Fills on every call, because Refresh skips a hidden screen and the texts may be out of date.
void LeaderboardScreen::Open() {
    if (!instance_) instance_ = &Build();
    instance_->gameObject().SetActive(true);
    instance_->Fill();
}

// Hides the screen and keeps its objects for the next Open. Does nothing if it was never built.
void LeaderboardScreen::Close() {
    if (instance_) instance_->gameObject().SetActive(false);
}

void LeaderboardScreen::Refresh() {
    if (shown()) instance_->Fill();
}

bool LeaderboardScreen::shown() { return instance_ && instance_->gameObject().activeInHierarchy(); }

void LeaderboardScreen::Update() {
    if (!Input::backPressed()) return;
    // Taken before closing, so that the same key press does not also reach the game.
    Input::ConsumeBack();
    LeaderboardService::Instance().CloseLeaderboardUI();
}

// Shows the first board of the service, or a general title and no lines when it has none.
void LeaderboardScreen::Fill() {
    const LeaderboardService& service = LeaderboardService::Instance();
    const std::string board = service.leaderboards().empty() ? std::string() : service.leaderboards().begin()->first;
    title->text = board.empty() ? "Leaderboards" : service.Title(board);
    status->text = Status(service);
    // A copy, already sorted best first, so the index gives the rank.
    std::vector<LeaderboardEntry> lines = service.Board(board);
    // The player's own row stays in sight: past the last row it takes the last row's place.
    std::size_t selfAt = lines.size();
    // selfAt stays at lines.size() when the player has no score on this board.
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (lines[index].self) selfAt = index;
    }
    for (std::size_t slot = 0; slot < rows.size(); ++slot) {
        std::size_t index = slot;
        // With 10 rows and the player at index 14, the last slot shows index 14 in place of index
        // 9. A player within the first ten changes nothing.
        if (slot + 1 == rows.size() && selfAt >= rows.size() && selfAt < lines.size()) index = selfAt;
        Row& row = rows[slot];
        const bool used = index < lines.size();
        row.background->gameObject().SetActive(used);
        // A hidden row keeps its old texts; they are written anew before it is shown with data
        // again.
        if (!used) continue;
        const LeaderboardEntry& line = lines[index];
        // Taken from the index and not the slot, so the player moved up into the last row still
        // reads 15.
        row.rank->text = std::to_string(index + 1);
        row.player->text = line.self ? line.player + " (you)" : line.player;
        row.player->bold = line.self;
        row.score->text = std::to_string(line.score);
        // Both colours are set each time, because a row that was the player's may hold a rival
        // after the next fill.
        row.background->color = line.self ? kRowSelf : kRowLight;
    }
}

}  // namespace engine::sdk

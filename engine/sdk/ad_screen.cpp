/*
 * Draws banner strips and full-screen ads on two canvases under one root object, with everything
 * remembered in a single ScreenState. Requests only record what is wanted: Open stores an ad,
 * ShowBanner and HideBanner mark an entry, and a task posted to the main thread then builds or
 * destroys the objects. While an ad is up, the driver component adds real time to it each Update,
 * and Close, Skip, Finish and the driver all take it down through CloseNow. Posted tasks carry the
 * generation they were made in, so those left over from before a Reset do nothing.
 */
#include "engine/sdk/ad_screen.h"

#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/frame_loop.h"
#include "engine/input/input.h"
#include "engine/sdk/ad_network.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine::sdk {
namespace {

// The look of the ads: a light card unlike the game's own panels, so nobody mistakes one for the other.
namespace look {
constexpr Color kBackdrop = Color::Rgb(0x05060a, 0.94f);
constexpr Color kCard = Color::Rgb(0xf6f3ec);
constexpr Color kInk = Color::Rgb(0x1d1e26);
constexpr Color kInkDim = Color::Rgb(0x6b6d7a);
constexpr Color kBadge = Color::Rgb(0xffc83d);
constexpr Color kInterstitial = Color::Rgb(0x3a86ff);
constexpr Color kVideo = Color::Rgb(0x8338ec);
constexpr Color kAction = Color::Rgb(0x06a77d);
constexpr Color kTrack = Color::Rgb(0xd9d5cb);
constexpr Color kTest = Color::Rgb(0xe63946);
constexpr Color kWhite = Color::Rgb(0xffffff);
// Lower than the full-screen order, so an open ad also covers the banners.
constexpr int kBannerOrder = 900;
constexpr int kFullScreenOrder = 1000;
}  // namespace look

// The parts of a built card that change later. The raw pointers hold only while the card lives;
// progress and skipButton stay null for an interstitial, so Refresh tests each one before use.
struct View {
    Handle<GameObject> object;
    Text* countdown = nullptr;
    Image* progress = nullptr;
    GameObject* closeButton = nullptr;
    GameObject* skipButton = nullptr;
};

// The ad on screen with its clock. `elapsed` counts real seconds and can run past the ad's length
// while the card waits to be closed; `completed` is set for videos alone.
struct Showing {
    AdScreen::FullScreenAd ad;
    float elapsed = 0.0f;
    bool completed = false;
    View view;
};

// `shown` is what the caller wants, `strip` is what exists. The two may differ until SyncBanners
// has run.
struct BannerEntry {
    AdScreen::Banner banner;
    bool shown = false;
    Handle<GameObject> strip;
};

// At most one of `opening` and `showing` is set: Open refuses an ad while either is, and OpenNow
// empties the first before it fills the second.
struct ScreenState {
    std::optional<AdScreen::FullScreenAd> opening;
    std::optional<Showing> showing;
    // Filled just for the length of the focus call in SendFocus.
    std::optional<AdScreen::Kind> returning;
    std::map<int, BannerEntry> banners;
    // True while a SyncBanners task is waiting, so that a second one is not posted.
    bool syncPosted = false;
    Handle<GameObject> root;
    Handle<GameObject> bannerCanvas;
    Handle<GameObject> fullScreenCanvas;
    // Raised by Reset; a posted task whose number no longer matches drops out.
    std::uint64_t generation = 0;
};

ScreenState& State() {
    static ScreenState state;
    return state;
}

// ---- building blocks ------------------------------------------------------------

GameObject& Element(const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position, Vec2 size) {
    // The position counts from the anchor with y pointing up: anchor {0.5, 1} with position {0,
    // -44} lies 44 pixels below the middle of the parent's top edge.
    GameObject& element = GameObject::Create(name, &parent);
    element.AddComponent<RectTransform>().Place(anchor, position, size);
    return element;
}

// Decoration leaves takesPointer off, so that a press on a label or icon inside a button reaches
// the button's face.
Image& Paint(GameObject& element, Shape shape, Color color, float cornerRadius = 0.18f, bool takesPointer = false) {
    auto& image = element.AddComponent<Image>();
    image.sprite.shape = shape;
    image.sprite.cornerRadius = cornerRadius;
    image.color = color;
    image.raycastTarget = takesPointer;
    return image;
}

Text& Label(GameObject& element, const std::string& text, float size, Color color, TextAlign align = TextAlign::Center) {
    auto& label = element.AddComponent<Text>();
    label.text = text;
    label.fontSize = size;
    label.color = color;
    label.align = align;
    return label;
}

GameObject& PushButton(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size, Color color,
                       const std::string& binding, std::function<void()> handler) {
    GameObject& element = Element(name, parent, anchor, position, size);
    // Equal sides give a circle: the 60 by 60 close button is round, the 300 by 76 action button
    // is a rounded bar.
    Image& face = Paint(element, size.x == size.y ? Shape::Circle : Shape::RoundedSquare, color, 0.4f, true);
    auto& button = element.AddComponent<Button>();
    button.targetGraphic = &face;
    button.Bind(binding, std::move(handler));
    return element;
}

// The driver: counts the ad on screen down on real time and keeps the back key for it.
class AdScreenDriver final : public Component {
public:
    void Update() override;
};

// Builds the root and both canvases on first use, and again after the root was destroyed. Both
// canvases are its children, so destroying the root takes every ad object along.
GameObject& Root() {
    ScreenState& state = State();
    if (GameObject* root = state.root.get()) return *root;
    GameObject& root = GameObject::Create("AdScreen");
    root.AddComponent<AdScreenDriver>();
    // Keeps the ads, and the driver that counts them down, alive through a scene change.
    DontDestroyOnLoad(root);
    state.root = &root;
    for (const bool fullScreen : {false, true}) {
        GameObject& canvasObject = GameObject::Create(fullScreen ? "AdFullScreen" : "AdBanners", &root);
        canvasObject.AddComponent<Canvas>().sortingOrder = fullScreen ? look::kFullScreenOrder : look::kBannerOrder;
        canvasObject.AddComponent<RectTransform>().Stretch();
        (fullScreen ? state.fullScreenCanvas : state.bannerCanvas) = &canvasObject;
    }
    return root;
}

// Root() has to run first, because the canvas handles are filled there and are dereferenced here
// without a test.
GameObject& CanvasOf(bool fullScreen) {
    Root();
    return *(fullScreen ? State().fullScreenCanvas : State().bannerCanvas).get();
}

// ---- the full-screen card -------------------------------------------------------

View BuildCard(const AdScreen::FullScreenAd& ad) {
    const bool video = ad.kind == AdScreen::Kind::Video;
    View view;
    GameObject& backdrop = GameObject::Create(video ? "AdVideo" : "AdInterstitial", &CanvasOf(true));
    backdrop.AddComponent<RectTransform>().Stretch();
    Paint(backdrop, Shape::Square, look::kBackdrop, 0.0f, true);  // takes every press meant for the game
    view.object = &backdrop;

    // 600 of the frame's 720 pixels, which leaves 60 on either side.
    GameObject& card = Element("Card", backdrop, {0.5f, 0.5f}, {0.0f, 0.0f}, {600.0f, 940.0f});
    Paint(card, Shape::RoundedSquare, look::kCard, 0.05f, true);

    GameObject& badge = Element("Badge", card, {0.0f, 1.0f}, {62.0f, -44.0f}, {76.0f, 40.0f});
    Paint(badge, Shape::RoundedSquare, look::kBadge, 0.3f);
    Label(Element("Text", badge, {0.5f, 0.5f}, {}, {76.0f, 40.0f}), "AD", 26.0f, look::kInk);
    Label(Element("Kind", card, {0.5f, 1.0f}, {0.0f, -44.0f}, {340.0f, 40.0f}),
          video ? "Rewarded video" : "Advertisement", 30.0f, look::kInkDim);

    GameObject& creative = PushButton(card, "Creative", {0.5f, 1.0f}, {0.0f, -370.0f}, {520.0f, 520.0f},
                                      video ? look::kVideo : look::kInterstitial, "AdScreen.Creative", [] {
                                          auto& showing = State().showing;
                                          if (showing && showing->ad.onClicked) showing->ad.onClicked();
                                      });
    // The 520 by 520 creative is square, so PushButton made it a circle; it is turned back into a
    // rounded square here.
    creative.GetComponent<Image>()->sprite.shape = Shape::RoundedSquare;
    creative.GetComponent<Image>()->sprite.cornerRadius = 0.06f;
    GameObject& glow = Element("Glow", creative, {0.5f, 0.5f}, {0.0f, 40.0f}, {300.0f, 300.0f});
    Paint(glow, Shape::SoftCircle, look::kWhite.WithAlpha(0.35f));
    GameObject& mark = Element("Mark", creative, {0.5f, 0.5f}, {0.0f, 40.0f}, {170.0f, 170.0f});
    Paint(mark, video ? Shape::Circle : Shape::Star, look::kWhite);
    if (video) Paint(Element("Play", mark, {0.5f, 0.5f}, {10.0f, 0.0f}, {80.0f, 80.0f}), Shape::IconPlay, look::kVideo);
    Label(Element("Headline", creative, {0.5f, 0.0f}, {0.0f, 90.0f}, {480.0f, 60.0f}),
          video ? "Watch to the end" : "Your ad here", 44.0f, look::kWhite);
    Label(Element("Line", creative, {0.5f, 0.0f}, {0.0f, 44.0f}, {480.0f, 36.0f}),
          video ? "for your reward" : "a sample ad", 26.0f, look::kWhite.WithAlpha(0.85f));

    if (ad.testMode) {
        Label(Element("TestMode", card, {0.5f, 1.0f}, {0.0f, -84.0f}, {340.0f, 30.0f}), "TEST MODE", 24.0f, look::kTest);
    }
    Label(Element("Unit", card, {0.5f, 0.0f}, {0.0f, 270.0f}, {560.0f, 34.0f}), "unit " + ad.unit, 24.0f,
          look::kInkDim);
    view.countdown = &Label(Element("Countdown", card, {0.5f, 0.0f}, {0.0f, 212.0f}, {560.0f, 50.0f}), "", 38.0f,
                            look::kInk);
    // A second place to tap with the same effect as the creative: it calls onClicked and leaves
    // the ad open.
    if (!video) {
        GameObject& action = PushButton(card, "Action", {0.5f, 0.0f}, {0.0f, 96.0f}, {300.0f, 76.0f}, look::kAction,
                                        "AdScreen.Creative", [] {
                                            auto& showing = State().showing;
                                            if (showing && showing->ad.onClicked) showing->ad.onClicked();
                                        });
        Label(Element("Label", action, {0.5f, 0.5f}, {}, {300.0f, 76.0f}), "Learn more", 32.0f, look::kWhite);
    }
    if (video) {
        GameObject& track = Element("Track", card, {0.5f, 0.0f}, {0.0f, 160.0f}, {480.0f, 14.0f});
        Paint(track, Shape::RoundedSquare, look::kTrack, 0.5f);
        // The bar is as large as its track, and the part drawn is set by the fill amount, so
        // progress never needs a resize.
        GameObject& bar = Element("Progress", track, {0.5f, 0.5f}, {}, {480.0f, 14.0f});
        view.progress = &Paint(bar, Shape::RoundedSquare, look::kVideo, 0.5f);
        view.progress->fillMethod = FillMethod::Horizontal;
        view.progress->SetFillAmount(0.0f);
        // Goes through AdScreen::Skip, which tests again whether skipping is allowed at that
        // moment.
        GameObject& skip = PushButton(card, "Skip", {0.5f, 0.0f}, {0.0f, 86.0f}, {260.0f, 64.0f}, look::kTrack,
                                      "AdScreen.Skip", [] { AdScreen::Skip(); });
        Label(Element("Label", skip, {0.5f, 0.5f}, {}, {260.0f, 64.0f}), "Skip (no reward)", 26.0f, look::kInk);
        skip.SetActive(false);
        view.skipButton = &skip;
    }
    GameObject& close = PushButton(card, "Close", {1.0f, 1.0f}, {-44.0f, -44.0f}, {60.0f, 60.0f}, look::kInk,
                                   "AdScreen.Close", [] { AdScreen::Close(); });
    Paint(Element("Cross", close, {0.5f, 0.5f}, {}, {28.0f, 28.0f}), Shape::IconCross, look::kCard);
    // Refresh turns it on as soon as Closable holds.
    close.SetActive(false);
    view.closeButton = &close;
    return view;
}

// Rounds up, so the count reaches 0 only when the time is over: 4.2 gives "5", 0.1 gives "1", and
// anything below zero gives "0".
std::string WholeSeconds(float seconds) { return std::to_string(static_cast<int>(std::ceil(std::max(0.0f, seconds)))); }

// A video goes by its completed flag, an interstitial by the clock. An interstitial of 0 seconds
// may therefore be closed at once.
bool Closable(const Showing& showing) {
    return showing.ad.kind == AdScreen::Kind::Video ? showing.completed : showing.elapsed >= showing.ad.seconds;
}

// With a 30 second video and skipAfterSeconds at 5, this holds from second 5 until completion. The
// default of -1, or a value of 30 and above, never passes.
bool Skippable(const Showing& showing) {
    const AdScreen::FullScreenAd& ad = showing.ad;
    return ad.kind == AdScreen::Kind::Video && !showing.completed && ad.skipAfterSeconds >= 0.0f &&
           ad.skipAfterSeconds < ad.seconds && showing.elapsed >= ad.skipAfterSeconds;
}

// Works out the card's changing parts from the clock alone, so it can be called at any time and
// any number of times. An interstitial of 5 seconds at 2.3 has 2.7 left and shows 3.
void Refresh(Showing& showing) {
    const float left = showing.ad.seconds - showing.elapsed;
    View& view = showing.view;
    if (view.countdown != nullptr) {
        if (showing.ad.kind == AdScreen::Kind::Video) {
            view.countdown->text = showing.completed ? "Reward earned" : "Reward in " + WholeSeconds(left) + " s";
        } else {
            view.countdown->text = left > 0.0f ? "You can close this ad in " + WholeSeconds(left) : "";
        }
    }
    // An ad of zero length is left out, as it would divide by zero.
    if (view.progress != nullptr && showing.ad.seconds > 0.0f) view.progress->SetFillAmount(showing.elapsed / showing.ad.seconds);
    // SetActive is called on a change only, not every frame.
    if (view.closeButton != nullptr && view.closeButton->activeSelf() != Closable(showing)) {
        view.closeButton->SetActive(Closable(showing));
    }
    if (view.skipButton != nullptr && view.skipButton->activeSelf() != Skippable(showing)) {
        view.skipButton->SetActive(Skippable(showing));
    }
}

void Complete(Showing& showing) {
    if (showing.completed) return;
    // Set before the callback runs, so a call that comes back in here cannot report the same video
    // twice.
    showing.completed = true;
    if (showing.ad.onCompleted) showing.ad.onCompleted();
}

// Posts the focus change instead of sending it, so the game hears of it after the current ad
// callbacks have returned. `from` is the kind of ad the focus returns from, and is empty when the
// ad takes the focus.
void SendFocus(bool focused, std::optional<AdScreen::Kind> from) {
    const std::uint64_t generation = State().generation;
    MainThread::Post([focused, from, generation] {
        if (generation != State().generation) return;
        // Set around the call so that focus handlers can ask returningFrom(), and cleared right
        // after it.
        State().returning = from;
        FrameLoop::SendApplicationFocus(focused);
        State().returning.reset();
    });
}

// The shared way out for an open ad; does nothing when none is showing. `completed` is passed to
// onClosed as it is, so the caller decides whether the video counts as watched.
void CloseNow(bool completed) {
    ScreenState& state = State();
    if (!state.showing) return;
    // Moved out and cleared before anything else: onClosed then already sees covered() as false,
    // and the callbacks stay alive in the local copy while they run.
    Showing showing = std::move(*state.showing);
    state.showing.reset();
    if (GameObject* object = showing.view.object.get()) Destroy(*object);
    // Game time runs again before onClosed, so the callback does not start work on a stopped
    // clock.
    Time::SetSuspended(false);
    if (showing.ad.onClosed) showing.ad.onClosed(completed);
    SendFocus(true, showing.ad.kind);
}

// Reached through the task from Open or straight from Finish. Whichever comes second finds
// `opening` empty and returns.
void OpenNow() {
    ScreenState& state = State();
    if (!state.opening) return;
    Showing showing;
    showing.ad = std::move(*state.opening);
    state.opening.reset();
    showing.view = BuildCard(showing.ad);
    // The pointers in the view survive this move, since they point at components in the scene and
    // not into Showing.
    state.showing = std::move(showing);
    // Fills in the countdown at once, without waiting for the driver's next Update.
    Refresh(*state.showing);
    Time::SetSuspended(true);
    // As on a phone: the ad reports it has opened, then the app loses the focus to it.
    if (state.showing->ad.onOpened) state.showing->ad.onOpened();
    SendFocus(false, std::nullopt);
}

void AdScreenDriver::Update() {
    ScreenState& state = State();
    if (!state.showing) return;
    if (Input::backPressed()) {
        // Taken even while the ad may not be closed yet, so that the game underneath does not act
        // on the key.
        Input::ConsumeBack();
        // Back closes an ad that may be closed; before that it does nothing, as on a phone.
        if (Closable(*state.showing)) {
            CloseNow(state.showing->completed);
            return;
        }
    }
    Showing& showing = *state.showing;
    // Unscaled time, because game time is suspended for as long as the ad is up.
    showing.elapsed += Time::unscaledDeltaTime();
    // Holds in every frame after the end as well; Complete ignores the repeats.
    if (showing.ad.kind == AdScreen::Kind::Video && showing.elapsed >= showing.ad.seconds) Complete(showing);
    // Complete runs a callback, so the state is asked again before `showing` is read.
    if (State().showing && AdNetwork::settings().closeByItself && showing.elapsed >= showing.ad.seconds) {
        CloseNow(showing.ad.kind == AdScreen::Kind::Video);
        return;
    }
    if (State().showing) Refresh(*State().showing);
}

// ---- banners -----------------------------------------------------------------------

GameObject& BuildStrip(int id, const AdScreen::Banner& banner) {
    const float width = static_cast<float>(banner.size.width) * kCanvasPixelsPerDp;
    const float height = BannerHeightInCanvas(banner.size);
    const bool top = banner.position == AdPosition::Top;
    GameObject& strip = PushButton(CanvasOf(false), "AdBanner" + std::to_string(id), {0.5f, top ? 1.0f : 0.0f},
                                   {0.0f, top ? -height * 0.5f : height * 0.5f}, {width, height}, look::kCard,
                                   "AdScreen.Banner", [id] {
                                       // Looked up by id at the tap, so the callback given by the
                                       // latest ShowBanner runs, and a banner that is gone is
                                       // ignored.
                                       auto found = State().banners.find(id);
                                       if (found != State().banners.end() && found->second.banner.onTap) {
                                           found->second.banner.onTap();
                                       }
                                   });
    strip.GetComponent<Image>()->sprite.cornerRadius = 0.12f;
    GameObject& badge = Element("Badge", strip, {0.0f, 0.5f}, {44.0f, 0.0f}, {56.0f, 34.0f});
    Paint(badge, Shape::RoundedSquare, look::kBadge, 0.3f);
    Label(Element("Text", badge, {0.5f, 0.5f}, {}, {56.0f, 34.0f}), "AD", 22.0f, look::kInk);
    GameObject& icon = Element("Icon", strip, {0.0f, 0.5f}, {122.0f, 0.0f}, {70.0f, 70.0f});
    Paint(icon, Shape::RoundedSquare, look::kInterstitial, 0.25f);
    Paint(Element("Star", icon, {0.5f, 0.5f}, {}, {40.0f, 40.0f}), Shape::Star, look::kWhite);
    Label(Element("Headline", strip, {0.0f, 0.5f}, {330.0f, 16.0f}, {320.0f, 36.0f}), "Your banner here", 28.0f,
          look::kInk, TextAlign::Left);
    Label(Element("Unit", strip, {0.0f, 0.5f}, {330.0f, -22.0f}, {320.0f, 26.0f}), banner.unit, 18.0f, look::kInkDim,
          TextAlign::Left);
    GameObject& action = Element("Action", strip, {1.0f, 0.5f}, {-70.0f, 0.0f}, {110.0f, 56.0f});
    Paint(action, Shape::RoundedSquare, look::kAction, 0.4f);
    Label(Element("Text", action, {0.5f, 0.5f}, {}, {110.0f, 56.0f}), "Open", 26.0f, look::kWhite);
    return strip;
}

// Brings the strips on screen in line with what the banners want, at the start of a frame.
void SyncBanners() {
    ScreenState& state = State();
    // Cleared first, so a request made from here on posts a sync of its own.
    state.syncPosted = false;
    for (auto& [id, entry] : state.banners) {
        // A strip destroyed elsewhere reads as null here, and a banner still wanted gets a new
        // one.
        GameObject* strip = entry.strip.get();
        if (entry.shown && strip == nullptr) {
            entry.strip = &BuildStrip(id, entry.banner);
        } else if (!entry.shown && strip != nullptr) {
            Destroy(*strip);
            entry.strip = nullptr;
        }
    }
    // Forgets banners that are neither wanted nor on screen. It comes after the loop because
    // erasing inside it would invalidate the iterator. A banner shown and hidden within one frame
    // ends here without ever having had a strip.
    std::erase_if(state.banners, [](const auto& item) { return !item.second.shown && !item.second.strip; });
}

// Several banner changes before the next sync share one task, which reads the entries as they
// stand when it runs.
void PostSync() {
    ScreenState& state = State();
    if (state.syncPosted) return;
    state.syncPosted = true;
    const std::uint64_t generation = state.generation;
    MainThread::Post([generation] {
        if (generation == State().generation) SyncBanners();
    });
}

}  // namespace

bool AdScreen::Open(FullScreenAd ad) {
    ScreenState& state = State();
    // Looking at `opening` too makes a second request in the same frame fail. A refused ad is
    // dropped and none of its callbacks run.
    if (state.opening || state.showing) return false;
    state.opening = std::move(ad);
    const std::uint64_t generation = state.generation;
    MainThread::Post([generation] {
        if (generation == State().generation) OpenNow();
    });
    return true;
}

bool AdScreen::covered() { return State().opening.has_value() || State().showing.has_value(); }

// A copy taken at this moment. Empty while an ad has been accepted but its card is not built yet,
// although covered() is already true then.
std::optional<AdScreen::Status> AdScreen::status() {
    const auto& showing = State().showing;
    if (!showing) return std::nullopt;
    return Status{showing->ad.kind, showing->ad.unit, showing->elapsed, showing->ad.seconds,
                  showing->completed, Closable(*showing), Skippable(*showing)};
}

bool AdScreen::Close() {
    auto& showing = State().showing;
    if (!showing || !Closable(*showing)) return false;
    // A video can be closed only once completed, so it passes true here; an interstitial passes
    // false however long it was shown.
    CloseNow(showing->completed);
    return true;
}

bool AdScreen::Skip() {
    auto& showing = State().showing;
    if (!showing || !Skippable(*showing)) return false;
    // Always false: a skipped video must not count as watched.
    CloseNow(false);
    return true;
}

// Runs onOpened, onCompleted for a video, and onClosed before it returns; the focus changes still
// arrive later as posted tasks.
bool AdScreen::Finish() {
    // An ad asked for in this frame goes on screen first, so it runs its whole course.
    if (!State().showing && State().opening) OpenNow();
    auto& showing = State().showing;
    if (!showing) return false;
    // Only ever moves the clock forward, so an ad already past its end keeps its time.
    showing->elapsed = std::max(showing->elapsed, showing->ad.seconds);
    if (showing->ad.kind == Kind::Video) Complete(*showing);
    CloseNow(showing->ad.kind == Kind::Video);
    return true;
}

std::optional<AdScreen::Kind> AdScreen::returningFrom() { return State().returning; }

void AdScreen::ShowBanner(int id, Banner banner) {
    // Creates the entry or reuses the one with this id. Hiding and showing a banner again before
    // the sync therefore keeps its strip.
    BannerEntry& entry = State().banners[id];
    entry.banner = std::move(banner);
    entry.shown = true;
    PostSync();
}

// An unknown id is ignored. The strip itself stays until the sync destroys it.
void AdScreen::HideBanner(int id) {
    auto found = State().banners.find(id);
    if (found == State().banners.end()) return;
    found->second.shown = false;
    PostSync();
}

// In ascending id order, from what is wanted: a banner whose strip is still to be built is already
// listed.
std::vector<int> AdScreen::shownBanners() {
    std::vector<int> ids;
    for (const auto& [id, entry] : State().banners) {
        if (entry.shown) ids.push_back(id);
    }
    return ids;
}

// Drops an open ad without calling onClosed or sending the focus back.
void AdScreen::Reset() {
    ScreenState& state = State();
    if (GameObject* root = state.root.get()) Destroy(*root);
    // Carried over the wipe, since a fresh state would start at 0 again and could match an old
    // task. After 3 comes 4, and tasks holding 3 are ignored.
    const std::uint64_t generation = state.generation + 1;
    state = ScreenState{};
    state.generation = generation;
    // An open ad had suspended time, and CloseNow does not run here to undo it.
    Time::SetSuspended(false);
}

}  // namespace engine::sdk

// The cross-promotion panel and its tiles, fed by hand (the feed over HTTP has tests of its own).
#include "tests/game/game_fixture.h"

#include "engine/core/application.h"
#include "engine/gfx/texture.h"
#include "engine/ui/image.h"
#include "engine/os/analytics.h"
#include "services/ads_item.h"
#include "services/more_app_controller.h"
#include "engine/os/link_opener.h"
#include "services/test_more_app.h"

namespace {

using brickvolley::AdsItem;
using brickvolley::MoreAppController;
using testing_support::GameTest;
using testing_support::Rows;

// Drives the cross-promotion panel by handing feed text straight to ReceiveFeed and then putting
// pictures into the parsed record, so that no download decides when a tile fills. Each test begins
// after the fixture has started the game and the controller's own first load has failed. From
// there a test feeds the controller, opens the panel, runs frames so that the tiles can notice
// their pictures, and clicks through script commands. The results are read from the controller,
// the tiles, the opened links and the analytics events; the events pile up during a test, so their
// order matters.
constexpr const char* kFeed = R"({"smart_more_app":{"big_ad":{"url":"https://store/big","image":"https://img/big.png"},
    "small_ad":[{"url":"https://store/one","image":"https://img/one.png"}]},
    "more_app":[{"appUrl":"https://store/more","thumbnailUrl":"https://img/more.png","star":"5"}]})";

// Matches on a part of the name, so show, click and close events all pass, in the order they were
// sent, while unrelated events of the running game drop out.
std::vector<std::string> EventNames() {
    std::vector<std::string> names;
    for (const auto& event : engine::Analytics::Events()) {
        if (event.name.find("more_app") != std::string::npos) names.push_back(event.name);
    }
    return names;
}

class MoreAppTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        levels.Level(1, Rows(9, "1"), Rows(9, "50"));
        Run("start 1\nframes 2\n");  // the placeholder address has failed by now
    }
    static MoreAppController& Controller() { return *MoreAppController::instance; }
    // Finds a tile by its imageindex, not by name or place in the scene: 0 is the big ad, 1 and 2
    // the small ads, 3 the more_app entry. The result is dereferenced without a test, so ask for
    // an index that the scene has.
    static AdsItem& Tile(int index) {
        AdsItem* found = nullptr;
        engine::SceneManager::ForEachObject([&](engine::GameObject& object) {
            if (auto* tile = object.GetComponent<AdsItem>(); tile && tile->imageindex == index) found = tile;
        });
        return *found;
    }
    // Four pixels of four bytes each make the 16 bytes. What the picture shows is of no interest;
    // a tile reacts to a texture being there.
    static std::shared_ptr<const engine::Texture> Picture() {
        return engine::Texture::FromPixels(2, 2, std::vector<std::uint8_t>(16, 255));
    }
};

TEST_F(MoreAppTest, ThePlaceholderAddressFailsAndThePanelStaysClosed) {
    EXPECT_FALSE(Controller().isLoaded);
    const auto& log = engine::log::Lines();
    EXPECT_NE(std::find(log.begin(), log.end(), "Load moreapp failed"), log.end());
    // Without a loaded feed the call to show is refused before it changes anything: flag, panel
    // object and event list stay as they were.
    Controller().ShowSmartMoreApp();
    EXPECT_FALSE(MoreAppController::isShowing);
    EXPECT_FALSE(Controller().SmartMoreApp->activeSelf());
    EXPECT_TRUE(EventNames().empty());  // nothing opened, nothing sent
    Controller().HideSmartMoreApp();
    EXPECT_EQ(EventNames(), std::vector<std::string>{"close_more_app"});  // hiding always reports
}

TEST_F(MoreAppTest, TilesFillAsTheirPicturesArriveAndAFilledTileOpensItsStorePage) {
    Controller().ReceiveFeed("", kFeed);
    ASSERT_TRUE(Controller().isLoaded);
    Controller().ShowSmartMoreApp();
    EXPECT_TRUE(MoreAppController::isShowing);
    Run("frames 2\n");
    // The feed is in, with its addresses, but no picture has arrived: an address alone does not
    // fill a tile.
    for (int index = 0; index < 4; ++index) EXPECT_FALSE(Tile(index).isLoaded) << index;

    // Tapping a tile that is not filled does nothing.
    Run("click AdsItem.ImageClick:0\n");
    EXPECT_TRUE(engine::LinkOpener::Opened().empty());

    // Held by reference because the tiles look at the controller's own record; a picture put into
    // a copy would never reach them.
    auto& info = *Controller().adsinfo;
    info.smart_more_app.big_ad->sprite = Picture();
    Run("frames 2\n");
    EXPECT_TRUE(Tile(0).isLoaded);
    EXPECT_TRUE(Tile(0).isdone);
    EXPECT_FALSE(Tile(0).Loading->activeSelf());
    EXPECT_TRUE(Tile(0).download->gameObject().activeSelf());
    EXPECT_EQ(Tile(0).AppImage->sprite.texture, info.smart_more_app.big_ad->sprite);
    EXPECT_FALSE(Tile(3).isLoaded);  // each tile on its own

    info.smart_more_app.small_ad[0].sprite = Picture();
    info.more_app->sprite = Picture();
    Run("frames 2\n");
    EXPECT_TRUE(Tile(1).isLoaded);
    EXPECT_FALSE(Tile(2).isLoaded);  // the feed has one small ad: the second small tile never fills
    EXPECT_TRUE(Tile(3).isLoaded);
    EXPECT_EQ(Tile(3).AppStoreUrl, "https://store/more");

    Run("click AdsItem.ImageClick:3\n");
    EXPECT_EQ(engine::LinkOpener::Opened(), std::vector<std::string>{"https://store/more"});
    const auto& events = engine::Analytics::Events();
    // Stops the test before size() - 2 could wrap around on an unsigned value. One tap sends two
    // events of the same name, the first bare and the second with the link.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].name, "click_more_app");
    EXPECT_TRUE(events[events.size() - 2].params.empty());
    EXPECT_EQ(events.back().name, "click_more_app");
    EXPECT_EQ(std::get<std::string>(events.back().params.at("app_link")), "https://store/more");

    Run("click MoreAppController.HideSmartMoreApp\n");
    EXPECT_FALSE(MoreAppController::isShowing);
    // One show, two events from the single tap on tile 3, one close. The earlier tap on the
    // unfilled tile 0 has left no trace here.
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"show_more_app", "click_more_app", "click_more_app",
                                                      "close_more_app"}));
}

TEST_F(MoreAppTest, AnEmptyFeedOpensThePanelWithNothingInItAndARejectedFeedChangesNothing) {
    // small_ad is an object where a list is needed, which rejects the whole feed. The "{}" that
    // follows is accepted, so a rejection does not block a later feed.
    Controller().ReceiveFeed("", R"({"smart_more_app":{"small_ad":{}}})");
    EXPECT_FALSE(Controller().isLoaded);
    EXPECT_FALSE(Controller().adsinfo);
    Controller().ReceiveFeed("", "{}");
    EXPECT_TRUE(Controller().isLoaded);
    Controller().ShowSmartMoreApp();
    EXPECT_TRUE(MoreAppController::isShowing);
    Run("wait 2\n");
    for (int index = 0; index < 4; ++index) EXPECT_FALSE(Tile(index).isLoaded) << index;
}

TEST_F(MoreAppTest, TheTestComponentOpensThePanelAndItsBackKeyHidesItsViewOrQuits) {
    // Showing the panel needs a loaded feed, not a filled one, so the empty object is enough.
    Controller().ReceiveFeed("", "{}");
    engine::GameObject& holder = engine::GameObject::Create("TestMoreApp");
    auto& test = holder.AddComponent<brickvolley::TestMoreApp>();
    // The component is made in code, so its view has to be set by hand; this is the object that
    // the back key hides.
    test.moreAppView = Controller().SmartMoreApp;
    test.ShowMoreApp();
    EXPECT_TRUE(brickvolley::TestMoreApp::isShowedMoreAppInHome);
    EXPECT_TRUE(MoreAppController::isShowing);
    Run("back\nframes 1\n");
    EXPECT_FALSE(Controller().SmartMoreApp->activeSelf());
    EXPECT_FALSE(engine::Application::quitRequested());
    // With the view already hidden, the same key now asks to quit. The request is a flag that can
    // be read, and the test carries on after it.
    Run("back\nframes 1\n");
    EXPECT_TRUE(engine::Application::quitRequested());
}

}  // namespace

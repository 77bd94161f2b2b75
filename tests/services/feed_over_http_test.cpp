// The cross-promotion feed against a local feed service: the POST, the
// pictures arriving one by one into their tiles, and every way a feed or a
// picture can go wrong, with the frames flowing meanwhile.
#include "tests/game/game_fixture.h"

#include "engine/core/main_thread.h"
#include "engine/core/time.h"
#include "engine/os/analytics.h"
#include "engine/os/link_opener.h"
#include "engine/os/web_request.h"
#include "services/ads_item.h"
#include "services/more_app_controller.h"
#include "tests/support/http_test_server.h"

namespace {

namespace fs = std::filesystem;
using brickvolley::AdsItem;
using brickvolley::MoreAppController;
using nlohmann::json;
using testing_support::GameTest;
using testing_support::Rows;

// Each test gets a server of its own and a cache path. StartWith points the controller at one of
// the server's feeds and starts the scene, Until runs frames while answers come in, and Logged and
// Stats then tell what the game reported and what the server was asked for.
class FeedOverHttpTest : public GameTest {
protected:
    void SetUp() override {
        // The base goes first, since the levels written next are its own, and TearDown runs it
        // last.
        GameTest::SetUp();
        levels.Level(1, Rows(9, "1"), Rows(9, "50"));
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        server = std::make_unique<testing_support::HttpTestServer>(info->name(), "services/feed_server.py");
        // The test's name and the process id keep tests that run side by side out of each other's
        // folder. Only the path is made here; a leftover folder of that name is removed, and a
        // test that needs the folder creates it or hands the path on.
        cache = fs::temp_directory_path() / ("brickvolley-feed-cache-" + std::string(info->name()) + "-" +
                                             std::to_string(getpid()));
        fs::remove_all(cache);
    }
    void TearDown() override {
        // Transfers still open are cancelled while the server is there to end them against: as a
        // member it is destroyed only after TearDown.
        engine::WebRequest::CancelAll();
        fs::remove_all(cache);
        GameTest::TearDown();
    }

    // Starts the play scene against feed NAME of the local service.
    void StartWith(const std::string& feed) {
        // The address is static and has to be in place before the scene runs and asks for its
        // feed.
        MoreAppController::Url = server->Url("/feed/" + feed);
        Run("start 1\n");
    }
    // Runs frames until `done`; while only the network can move things on, waits for its answer, not a clock.
    template <typename Condition>
    bool Until(Condition done, long frames = 60 * 20) {
        // The limit counts frames, not seconds: the default is 60 * 20 = 1,200 frames. A condition
        // that holds at the outset runs no frame at all.
        for (long frame = 0; frame < frames; ++frame) {
            if (done()) return true;
            Frames(1);
            // Frames run much faster than a real answer travels, so without this pause the frame
            // limit could be used up before the answer is in. Each pause is at most 20 ms, about
            // 24 s over the default limit.
            if (engine::WebRequest::InFlight() > 0) engine::MainThread::WaitForPost(std::chrono::milliseconds(20));
        }
        // The last frame may have met the condition, so it is asked once more.
        return done();
    }
    // Needs a scene that has set the instance, so call it after StartWith.
    static MoreAppController& Controller() { return *MoreAppController::instance; }
    // Both halves are needed: a transfer can be over while its result still waits in the main
    // thread's queue, where the game has not seen it yet.
    static bool Settled() { return engine::WebRequest::InFlight() == 0 && engine::MainThread::PendingCount() == 0; }
    // Searches the scene at every call, so no tile of an earlier run is kept. The index must
    // belong to an existing tile, because the result is dereferenced. In the full feed 0 is the
    // big picture, 1 and 2 the small ones and 3 the last.
    static AdsItem& Tile(int index) {
        AdsItem* found = nullptr;
        engine::SceneManager::ForEachObject([&](engine::GameObject& object) {
            if (auto* tile = object.GetComponent<AdsItem>(); tile && tile->imageindex == index) found = tile;
        });
        return *found;
    }
    static bool Logged(const std::string& part) {
        for (const std::string& line : engine::log::Lines()) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
    // Asks the server directly and runs no frames, so game time stands still meanwhile. The counts
    // cover the server's whole life, including earlier runs within the same test.
    json Stats() const {
        auto request = engine::WebRequest::Get(server->Url("/stats"));
        while (!request->isDone()) {
            // No frame drains the main thread's queue here, so the loop waits for a post and runs
            // what is due itself.
            engine::MainThread::WaitForPost(std::chrono::milliseconds(50));
            engine::MainThread::RunDue();
        }
        return json::parse(request->text());
    }

    std::unique_ptr<testing_support::HttpTestServer> server;
    fs::path cache;
};

TEST_F(FeedOverHttpTest, AFullFeedFillsFourTilesAsEachPictureArrivesAndATapOpensItsStorePage) {
    StartWith("full");
    // The controller's isLoaded speaks of the feed; a tile's isLoaded, awaited further down,
    // speaks of its picture.
    ASSERT_TRUE(Until([] { return Controller().isLoaded; }));
    const json posted = Stats()["posts"];
    ASSERT_EQ(posted.size(), 1u);
    // The server lists the values of each form field, so the single appId comes back as a list of
    // one.
    EXPECT_EQ(posted[0]["form"], json({{"appId", {"brickvolley"}}}));
    EXPECT_EQ(posted[0]["type"], "application/x-www-form-urlencoded");

    // The panel opens two seconds into the scene; each tile fills when its own picture is in.
    ASSERT_TRUE(Until([] { return MoreAppController::isShowing; }, 60 * 3));
    ASSERT_TRUE(Until([] {
        for (int index = 0; index < 4; ++index) {
            if (!Tile(index).isLoaded) return false;
        }
        return true;
    }));
    Frames(1);
    const json feed = Dump()["feed"];
    EXPECT_EQ(feed["adsinfo"]["smart_more_app"]["big_ad"]["sprite"], json({{"width", 384}, {"height", 216}}));
    EXPECT_EQ(feed["adsinfo"]["more_app"]["stars"], 4);
    const std::vector<std::string> stores = {"https://store.example/big", "https://store.example/one",
                                             "https://store.example/two", "https://store.example/more"};
    for (int index = 0; index < 4; ++index) {
        EXPECT_TRUE(Tile(index).isdone) << index;
        EXPECT_FALSE(Tile(index).Loading->activeSelf()) << index;
        EXPECT_EQ(Tile(index).AppStoreUrl, stores[static_cast<std::size_t>(index)]);
    }
    json gets = Stats()["gets"];
    // The order in which the pictures are asked for is not part of the test, so the list is sorted
    // before it is compared.
    std::sort(gets.begin(), gets.end());
    EXPECT_EQ(gets, json({"/img/big.png", "/img/more.png", "/img/one.png", "/img/two.png"}));

    // The event list already holds whatever came before the tap, so the two new events are found
    // by their offset from this count.
    const std::size_t eventsBefore = engine::Analytics::Events().size();
    Run("click AdsItem.ImageClick:1\n");
    EXPECT_EQ(engine::LinkOpener::Opened(), std::vector<std::string>{"https://store.example/one"});
    const auto& events = engine::Analytics::Events();
    ASSERT_EQ(events.size(), eventsBefore + 2);
    EXPECT_EQ(events[eventsBefore].name, "click_more_app");
    EXPECT_TRUE(events[eventsBefore].params.empty());
    EXPECT_EQ(std::get<std::string>(events[eventsBefore + 1].params.at("app_link")), "https://store.example/one");
}

TEST_F(FeedOverHttpTest, AnEmptyFeedIsAcceptedAndFillsNothing) {
    StartWith("empty");
    ASSERT_TRUE(Until([] { return MoreAppController::isShowing; }, 60 * 3));
    // That nothing is fetched cannot be awaited, so two more seconds give a stray request the time
    // to show up.
    Run("wait 2\n");
    for (int index = 0; index < 4; ++index) EXPECT_FALSE(Tile(index).isLoaded) << index;
    EXPECT_TRUE(Stats()["gets"].empty());
}

// Each of these leaves the panel closed for the run, says why in the log, and the game plays on.
TEST_F(FeedOverHttpTest, FeedsThatFailLeaveThePanelClosedWithALogLine) {
    struct Case {
        const char* feed;
        const char* logged;
    };
    // The first three answers arrive whole and are rejected for their content. The other three
    // fail as requests, by size or by status, and must also log the general failure line checked
    // at the end of the loop.
    const Case cases[] = {
        {"array", "more app: feed rejected: the feed's root is not an object"},
        {"smallnotarray", "more app: feed rejected: \"small_ad\" is not a list"},
        {"truncated", "more app: feed rejected: the feed is not JSON"},
        {"huge", "the answer is larger than 262144 bytes"},
        {"status500", "HTTP status 500"},
        {"missing", "HTTP status 404"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.feed);
        // The cases share one process, so each begins with a fresh run, and the data folder is set
        // again for the scene to find this test's levels.
        brickvolley::scenes::StartFreshRun(1);
        engine::Resources::SetDataFolder(levels.path());
        StartWith(item.feed);
        const long frameBefore = static_cast<long>(engine::Time::frameCount());
        // Settled alone could already hold before the request goes out, so a log line of the
        // controller is awaited as well.
        ASSERT_TRUE(Until([] { return Settled() && Logged("more app:"); }));
        // Three seconds go past the two after which the panel would open, so a closed panel means
        // refused and not merely early. At sixty frames a second they make the 180 frames expected
        // next.
        Run("wait 3\n");
        EXPECT_GE(static_cast<long>(engine::Time::frameCount()) - frameBefore, 180) << "the frames flow";
        EXPECT_FALSE(Controller().isLoaded);
        EXPECT_FALSE(MoreAppController::isShowing);
        EXPECT_TRUE(Logged(item.logged));
        if (std::string(item.feed) != "array" && std::string(item.feed) != "smallnotarray" &&
            std::string(item.feed) != "truncated") {
            EXPECT_TRUE(Logged("Load moreapp failed"));
        }
    }
}

TEST_F(FeedOverHttpTest, AServerThatNeverAnswersTimesOutWhileTheFramesFlow) {
    MoreAppController::requestTimeoutSeconds = 0.5f;
    StartWith("hang");
    long frames = 0;
    ASSERT_TRUE(Until([&frames] {
        // Counts the checks, one before each frame. More than one means the failure was not yet
        // logged at the first check and at least one frame ran while waiting.
        ++frames;
        return Logged("Load moreapp failed");
    }));
    EXPECT_GT(frames, 1);
    EXPECT_TRUE(Logged("no answer within 0.5 s"));
    EXPECT_FALSE(Controller().isLoaded);
}

TEST_F(FeedOverHttpTest, APictureThatIsNotAnImageOrAbsurdlyLargeKeepsItsTileLoading) {
    StartWith("notimage");
    // Tile 0 has a good picture in this feed: the bad one beside it must not hold it up.
    ASSERT_TRUE(Until([] { return MoreAppController::isShowing && Tile(0).isLoaded; }, 60 * 10));
    ASSERT_TRUE(Until([] { return Settled() && Logged("notimage.png"); }));
    Run("wait 1\n");
    EXPECT_FALSE(Tile(1).isLoaded);
    EXPECT_TRUE(Tile(1).Loading->activeSelf());
    EXPECT_TRUE(Logged("notimage.png: not a picture"));

    brickvolley::scenes::StartFreshRun(1);
    engine::Resources::SetDataFolder(levels.path());
    StartWith("hugepicture");
    ASSERT_TRUE(Until([] { return Settled() && Logged("hugepicture.png"); }, 60 * 10));
    Run("wait 1\n");
    EXPECT_FALSE(Tile(0).isLoaded);
    EXPECT_TRUE(Logged("hugepicture.png: picture too large (100000x100000)"));
}

TEST_F(FeedOverHttpTest, PicturesAreKeptInTheCacheFolderAndADamagedCopyIsFetchedAgain) {
    MoreAppController::pictureCache = cache;
    StartWith("full");
    ASSERT_TRUE(Until([] { return MoreAppController::isShowing && Tile(3).isLoaded && Tile(0).isLoaded; }, 60 * 10));
    // Tiles 0 and 3 being filled says nothing about the other two pictures, so everything must
    // settle before the files are counted.
    ASSERT_TRUE(Until([] { return Settled(); }));
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(cache)) kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(Stats()["gets"].size(), 4u);
    // Directory order is unspecified, so this may be any of the four pictures. The temporary
    // stream closes at the end of the statement, which puts the damage on disk before the next run
    // reads it.
    std::ofstream(kept[0], std::ios::trunc) << "damaged";

    // The next run takes three pictures from the cache and downloads the damaged one again.
    brickvolley::scenes::StartFreshRun(1);
    engine::Resources::SetDataFolder(levels.path());
    MoreAppController::pictureCache = cache;
    StartWith("full");
    ASSERT_TRUE(Until([] {
        if (!MoreAppController::isShowing) return false;
        for (int index = 0; index < 4; ++index) {
            if (!Tile(index).isLoaded) return false;
        }
        return true;
    }, 60 * 10));
    // Four downloads in the first run and one in the second make 5. A count of 8 would mean the
    // cache was not used, and 4 that the damaged copy was never replaced.
    EXPECT_EQ(Stats()["gets"].size(), 5u);
}

TEST_F(FeedOverHttpTest, TheCommandLinesFeedReachesTheGame) {
    const fs::path script = cache / "feed.script";
    // An output stream does not create folders, so the folder must exist before the script is
    // written.
    fs::create_directories(cache);
    std::ofstream(script) << "start 1\nfeed wait\nframes 1\ndump\n";
    // The error stream is dropped and only standard output is read, because all of it is parsed as
    // one JSON document.
    const std::string command = std::string(BRICKVOLLEY_BINARY) + " --feed " + server->Url("/feed/empty") +
                                " script " + script.string() + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    // A pipe that did not open gives -1 and a failing program its nonzero status, so either stops
    // the test before the parse.
    ASSERT_EQ(pipe != nullptr ? pclose(pipe) : -1, 0);
    const json feed = json::parse(output)["feed"];
    EXPECT_EQ(feed["url"], server->Url("/feed/empty"));
    EXPECT_EQ(feed["isLoaded"], true);
}

// The real binary: a script run given a profile leaves the user's cache alone, and one given --cache keeps the
// pictures there, in a folder of the feed's own.
TEST_F(FeedOverHttpTest, AScriptRunCachesPicturesOnlyInTheFolderItIsGivenKeptApartByFeed) {
    fs::create_directories(cache / "profile");
    const fs::path script = cache / "feed.script";
    // The 2.5 seconds take the run past the panel's opening, so the second feed wait comes when
    // the tiles' pictures have been asked for.
    std::ofstream(script) << "start 1\nfeed wait\nwait 2.5\nfeed wait\nframes 1\n";
    const auto launch = [&](const std::string& extra) {
        // The user's cache is moved into the test's folder, so the real one is not touched and a
        // stray write can be seen.
        const std::string command = "XDG_CACHE_HOME=" + (cache / "xdg").string() + " " + BRICKVOLLEY_BINARY +
                                    " --profile " + (cache / "profile").string() + " --feed " +
                                    server->Url("/feed/full") + extra + " script " + script.string() +
                                    " >/dev/null 2>&1";
        return std::system(command.c_str());
    };
    ASSERT_EQ(launch(""), 0);
    EXPECT_FALSE(fs::exists(cache / "xdg" / "brickvolley")) << "a script run writes nothing to the user's cache";
    ASSERT_EQ(launch(" --cache " + (cache / "given").string()), 0);
    std::vector<fs::path> feeds;
    for (const auto& entry : fs::directory_iterator(cache / "given" / "feed-pictures")) feeds.push_back(entry.path());
    ASSERT_EQ(feeds.size(), 1u) << "one folder for the one feed";
    EXPECT_EQ(std::distance(fs::directory_iterator(feeds[0]), fs::directory_iterator()), 4);
    EXPECT_FALSE(fs::exists(cache / "xdg" / "brickvolley"));
}

// Only the first two small tiles exist, so 1,498 of these pictures could never show.
TEST_F(FeedOverHttpTest, AFeedOfManyTilesFetchesOnlyThePicturesATileCanShowAFewAtATime) {
    StartWith("manytiles");
    ASSERT_TRUE(Until([] {
        for (int index = 0; index < 4; ++index) {
            if (!Tile(index).isLoaded) return false;
        }
        return true;
    }));
    // Settling first lets a fetch beyond the fourth show up in the counts.
    ASSERT_TRUE(Until([] { return Settled(); }));
    const json stats = Stats();
    json gets = stats["gets"];
    ASSERT_EQ(gets.size(), 4u) << "pictures fetched";
    std::sort(gets.begin(), gets.end());
    // One address appears twice: two tiles that show the same picture each fetch it.
    EXPECT_EQ(gets, json({"/img/slow-big.png", "/img/slow-more.png", "/img/slow-one.png", "/img/slow-one.png"}));
    EXPECT_LE(stats["peak"].get<int>(), static_cast<int>(engine::WebRequest::kMaxTransfers));
}

// Sixteen by sixteen on its logical screen, one frame of 30000 x 30000: decoded, 16 s and 4.4 GB on the main
// thread. Refused before decoding, the frames flow and the other tiles fill.
TEST_F(FeedOverHttpTest, APictureOverItsBudgetIsRefusedBeforeDecodingAndLogged) {
    StartWith("gifbomb");
    ASSERT_TRUE(Until([] { return MoreAppController::isShowing && Tile(1).isLoaded; }, 60 * 10));
    ASSERT_TRUE(Until([] { return Settled() && Logged("gifbomb.gif"); }));
    EXPECT_FALSE(Tile(0).isLoaded);
    EXPECT_TRUE(Logged("gifbomb.gif: picture too large (16x16, with a frame 30000 pixels across)"));

    // Four pictures of four megapixels each: one feed may take two.
    brickvolley::scenes::StartFreshRun(1);
    engine::Resources::SetDataFolder(levels.path());
    StartWith("overbudget");
    // One picture is 2048 x 2048 = 4,194,304 pixels, so two come to exactly 8,388,608, the limit
    // in the log line, and still pass. The third and fourth are refused.
    ASSERT_TRUE(Until([] { return MoreAppController::isShowing && Settled() && Logged("square2048.png"); }, 60 * 20));
    Run("wait 1\n");
    int filled = 0;
    // Only the number of filled tiles is checked, since which two pictures come first depends on
    // their arrival.
    for (int index = 0; index < 4; ++index) filled += Tile(index).isLoaded ? 1 : 0;
    EXPECT_EQ(filled, 2);
    int refused = 0;
    for (const std::string& line : engine::log::Lines()) {
        refused += line.find("the feed's pictures would take more than 8388608 pixels") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(refused, 2);
}

TEST_F(FeedOverHttpTest, AnAddressHoldingALineBreakIsLoggedOnOneLine) {
    StartWith("linebreak");
    ASSERT_TRUE(Until([] { return Settled() && Logged("forged line"); }, 60 * 10));
    // The log shows a backslash and an n where the address had a real line break.
    EXPECT_TRUE(Logged("big.png\\n[error] forged line: not an http(s) address"));
    for (const std::string& line : engine::log::Lines()) {
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        // A line that starts this way would read as an entry of its own, although its text came
        // from the feed.
        EXPECT_FALSE(line.starts_with("[error] forged")) << line;
    }
}

}  // namespace

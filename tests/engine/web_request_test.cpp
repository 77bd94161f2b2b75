// Web requests against a local HTTP server: answers, errors, limits, the
// timeout with frames flowing meanwhile, and the hand-over to the main thread.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <any>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../support/http_test_server.h"
#include "engine/core/main_thread.h"
#include "engine/os/web_request.h"
#include "test_components.h"

namespace {

using engine::WebRequest;
using testing_support::HttpTestServer;

// One server is shared by the tests of a suite, so files served and requests counted in one test
// are still there for the next; tests that count reset the tally first. WebRequestCases inherits
// the suite hooks but is a suite of its own, so it gets a new server through the same static
// pointer.
class WebRequests : public testing_support::FreshEngine {
protected:
    static void SetUpTestSuite() { server = std::make_unique<HttpTestServer>("web"); }
    static void TearDownTestSuite() { server.reset(); }

    // Returned by value, so a test that only needs the waiting can ignore it.
    struct Run {
        int frames = 0;
    };
    // Frames of the fixed length run while the worker waits on the network; between two frames
    // the test sleeps until the worker hands something over (or 10 ms), rather than spinning.
    static Run FramesUntilDone(const WebRequest& request, double limitSeconds = 10.0) {
        Run run;
        // A steady clock keeps the limit right even if the system time is changed during the run.
        const auto start = std::chrono::steady_clock::now();
        // Running out of time ends the loop without failing the test, so callers check isDone() or
        // the result themselves. A request that is already done runs no frame at all.
        while (!request.isDone() && std::chrono::steady_clock::now() - start < std::chrono::duration<double>(limitSeconds)) {
            engine::FrameLoop::RunFrame(testing_support::kFrame);
            ++run.frames;
            // Asked again because the frame just run may have completed the request; without the
            // check the last round could sleep up to 10 ms for nothing.
            if (!request.isDone()) engine::MainThread::WaitForPost(std::chrono::milliseconds(10));
        }
        return run;
    }

public:
    // Public because the request lambdas in the case table are not members of the fixture.
    static inline std::unique_ptr<HttpTestServer> server;
};

// One row of the table below. The request is held as a function because the table is built before
// the suite's server exists; it is called inside the test body, when Url() has a server to point
// at.
struct RequestCase {
    const char* name;
    std::function<std::shared_ptr<WebRequest>()> start;
    bool succeeds;
    long code;
    std::string text;   // the body, when it matters
    std::string error;  // part of the error, when it fails
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RequestCase; failures then show the case's name instead of the raw bytes of the struct.
void PrintTo(const RequestCase& entry, std::ostream* out) { *out << entry.name; }

class WebRequestCases : public WebRequests, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(WebRequestCases, AnswerAndErrorAreAsTheServerGaveThem) {
    server->Serve("settings.json", R"({"ball_bonus": 2})");
    const RequestCase& entry = GetParam();
    const std::shared_ptr<WebRequest> request = entry.start();
    FramesUntilDone(*request);
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->succeeded(), entry.succeeds) << request->error();
    EXPECT_EQ(request->responseCode(), entry.code);
    // An empty text means "not checked", not "the body is empty".
    if (!entry.text.empty()) {
        EXPECT_EQ(request->text(), entry.text);
    }
    if (entry.succeeds) {
        EXPECT_EQ(request->error(), "");
    } else {
        // Looks for a part of the message only. An empty expected error is found at position 0 of
        // any string, so such a case checks just the failure and the code.
        EXPECT_NE(request->error().find(entry.error), std::string::npos) << request->error();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Server, WebRequestCases,
    ::testing::Values(
        RequestCase{"get", [] { return WebRequest::Get(WebRequests::server->Url("/file/settings.json")); }, true, 200,
                    R"({"ball_bonus": 2})", ""},
        RequestCase{"post_of_a_form_is_encoded",
                    [] {
                        // The value holds a space, an & and an =, which become %20, %26 and %3D;
                        // left as they are, the & would start a new field. The fields keep the
                        // order they were given in.
                        return WebRequest::PostForm(WebRequests::server->Url("/echo"),
                                                    {{"appId", "io.game x&y=z"}, {"lang", "en"}});
                    },
                    true, 200, "appId=io.game%20x%26y%3Dz&lang=en", ""},
        RequestCase{"http_error", [] { return WebRequest::Get(WebRequests::server->Url("/status/503")); }, false, 503,
                    "status", "HTTP status 503"},
        RequestCase{"answer_over_the_limit",
                    [] {
                        // 5000 bytes against a limit of 1000: the request fails although the
                        // status is 200, so the code alone does not tell success.
                        engine::WebRequestOptions options;
                        options.maxBytes = 1000;
                        return WebRequest::Get(WebRequests::server->Url("/big/5000"), options);
                    },
                    false, 200, "", "larger than 1000 bytes"},
        RequestCase{"refused_connection",
                    [] {
                        // No HTTP answer arrives, so the code stays 0. The message is left
                        // unchecked.
                        return WebRequest::Get("http://127.0.0.1:" + std::to_string(testing_support::ClosedPort()) + "/");
                    },
                    false, 0, "", ""},
        RequestCase{"not_a_web_address", [] { return WebRequest::Get("file:///etc/passwd"); }, false, 0, "",
                    "not an http(s) address"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebRequests, AServerThatNeverAnswersTimesOutWhileFramesKeepFlowing) {
    engine::WebRequestOptions options;
    options.timeoutSeconds = 1.0f;
    const auto request = WebRequest::Get(server->Url("/hang"), options);
    // The helper's own limit of 10 s is well above the 1 s timeout, so it is the request that ends
    // the wait. With pauses of at most 10 ms between frames, one second leaves room for far more
    // than the 20 frames asked for.
    const Run run = FramesUntilDone(*request);
    ASSERT_TRUE(request->isDone());
    EXPECT_FALSE(request->succeeded());
    EXPECT_EQ(request->error(), "no answer within 1 s");
    // Frames ran on through the second of waiting (a frame that waited would have taken it all);
    // bench/remote_fetch_bench.cpp measures how long they took.
    EXPECT_GT(run.frames, 20);
}

TEST_F(WebRequests, TheResultReachesGameCodeOnlyAtTheStartOfAFrame) {
    server->Serve("a.txt", "hello");
    const auto request = WebRequest::Get(server->Url("/file/a.txt"));
    int calls = 0;
    // The callback holds a reference to the local counter, which works because it runs inside the
    // RunFrame call below, while the counter is still alive.
    request->OnDone([&calls](const WebRequest& done) {
        ++calls;
        EXPECT_EQ(done.text(), "hello");
    });
    // The worker hands the result over; nothing is seen until the next frame takes it in.
    ASSERT_TRUE(engine::MainThread::WaitForPost(std::chrono::seconds(10)));
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(calls, 0);
    engine::FrameLoop::RunFrame(testing_support::kFrame);
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(WebRequest::InFlight(), 0u);
}

// A thread per request would open them all at once: 200 here, 1,500 for a large feed.
TEST_F(WebRequests, ManyRequestsRunAFewAtATimeAndEveryOneArrives) {
    FramesUntilDone(*WebRequest::Get(server->Url("/peak")));  // forgets what earlier tests were served
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int index = 0; index < 200; ++index) {
        requests.push_back(WebRequest::Get(server->Url("/paced/20/answer" + std::to_string(index))));
    }
    // Waiting on one request also moves the others on, since each frame takes in whatever has been
    // handed over; later calls often return at once.
    for (const auto& request : requests) FramesUntilDone(*request, 30.0);
    for (std::size_t index = 0; index < requests.size(); ++index) {
        ASSERT_TRUE(requests[index]->succeeded()) << index << ": " << requests[index]->error();
        EXPECT_EQ(requests[index]->text(), "answer" + std::to_string(index));
    }
    const auto peak = WebRequest::Get(server->Url("/peak"));
    FramesUntilDone(*peak);
    const nlohmann::json served = nlohmann::json::parse(peak->text());
    // Exactly 200, so neither the resetting /peak request nor this one is in the tally.
    EXPECT_EQ(served["count"], 200);
    EXPECT_LE(served["peak"].get<int>(), static_cast<int>(WebRequest::kMaxTransfers));
    EXPECT_GE(served["peak"].get<int>(), 2) << "the transfers do run side by side";
}

// A picture is decoded where it was downloaded, and a kept copy stands in for the download.
TEST_F(WebRequests, TheLookupAndPrepareStepsRunOnTheWorkerAndHandTheirProductOver) {
    server->Serve("b.txt", "body");
    const std::thread::id mainThread = std::this_thread::get_id();
    // Atomic because the steps that add to it run off the main thread.
    std::atomic<int> onMainThread{0};
    engine::WebRequestOptions prepared;
    // An empty optional means nothing is kept, so the download goes ahead and prepare gets its
    // body.
    prepared.lookup = [&] {
        onMainThread += std::this_thread::get_id() == mainThread ? 1 : 0;
        return std::optional<std::any>();
    };
    // The product is a std::size_t, and the any_cast below must name exactly that type; "body"
    // gives 4.
    prepared.prepare = [&](const std::string& body, std::string&) -> std::any {
        onMainThread += std::this_thread::get_id() == mainThread ? 1 : 0;
        return body.size();
    };
    engine::WebRequestOptions kept;
    kept.lookup = [] { return std::optional<std::any>(std::string("kept copy")); };
    engine::WebRequestOptions refused;
    // Setting the error fails the request even though a value is returned, and that value is
    // dropped: product() stays empty.
    refused.prepare = [](const std::string&, std::string& error) -> std::any {
        error = "picture too large";
        return 1;
    };
    FramesUntilDone(*WebRequest::Get(server->Url("/peak")));
    const auto first = WebRequest::Get(server->Url("/file/b.txt"), prepared);
    const auto second = WebRequest::Get(server->Url("/paced/1/never-asked"), kept);
    const auto third = WebRequest::Get(server->Url("/file/b.txt"), refused);
    for (const auto& request : {first, second, third}) FramesUntilDone(*request);
    EXPECT_EQ(onMainThread, 0);
    ASSERT_TRUE(first->succeeded());
    EXPECT_EQ(std::any_cast<std::size_t>(first->product()), 4u);
    ASSERT_TRUE(second->succeeded());
    EXPECT_EQ(std::any_cast<std::string>(second->product()), "kept copy");
    EXPECT_EQ(third->error(), "picture too large");
    EXPECT_FALSE(third->product().has_value());
    const auto peak = WebRequest::Get(server->Url("/peak"));
    FramesUntilDone(*peak);
    // The two /file downloads do not count here, so 0 shows that the /paced address was never
    // asked for.
    EXPECT_EQ(nlohmann::json::parse(peak->text())["count"], 0) << "the kept copy stood in for the transfer";
}

// A plain TEST, since the check needs neither engine nor server.
TEST(WebAddress, OnlyHttpAndHttpsAddressesWithAHostAndNoBlanks) {
    // The scheme is matched whatever its case.
    for (const char* good : {"http://example.org", "https://example.org/a?b=c&d=e", "HTTPS://Example.org/"}) {
        EXPECT_TRUE(engine::IsWebAddress(good)) << good;
    }
    for (const char* bad : {"", "example.org", "ftp://example.org", "file:///etc/passwd", "javascript:alert(1)",
                            "http://", "https:///path", "https://exa mple.org", "https://example.org/\n-x",
                            "-https://example.org"}) {
        EXPECT_FALSE(engine::IsWebAddress(bad)) << bad;
    }
}

}  // namespace

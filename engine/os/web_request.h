// Web requests over libcurl. Requests wait their turn for one of a few worker
// threads (kMaxTransfers at once, in the order they were made); a result is
// handed to the main thread at the start of a frame, so game
// code and routines only ever see it there (`isDone`, then the answer).
// Only http and https are spoken, redirects included; TLS certificates and
// host names are verified; every request has a timeout and a limit on the
// size of the answer.
//
//   auto request = WebRequest::Get("https://example.org/settings.json");
//   co_await WaitUntil([request] { return request->isDone(); });
//   if (request->succeeded()) Use(request->text());
#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct WebRequestOptions {
    /// The whole transfer, connection included, in seconds.
    float timeoutSeconds = 10.0f;
    /// An answer longer than this fails the request.
    std::size_t maxBytes = 1024 * 1024;
    /// Runs on the worker before the transfer; a value it returns (a copy kept from an earlier run, say)
    /// stands in for the transfer, which then never happens, and becomes `product()`.
    std::function<std::optional<std::any>()> lookup;
    /// Runs on the worker with the body of a 2xx answer, before the result reaches the main thread, for
    /// work that must not hold up a frame (decoding a picture): what it returns becomes `product()`; an
    /// error it sets fails the request with that text.
    std::function<std::any(const std::string& body, std::string& error)> prepare;
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    using Form = std::vector<std::pair<std::string, std::string>>;

    /// Starts an HTTP GET. A request for anything but an http(s) address fails at once (still on the main thread).
    static std::shared_ptr<WebRequest> Get(const std::string& url, WebRequestOptions options = {});
    /// Starts an HTTP POST of a form (application/x-www-form-urlencoded; fields are encoded here).
    static std::shared_ptr<WebRequest> PostForm(const std::string& url, const Form& form, WebRequestOptions options = {});

    /// True once the result has reached the main thread.
    bool isDone() const { return done_; }
    /// Done with a 2xx answer read whole.
    bool succeeded() const { return done_ && error_.empty(); }
    /// The HTTP status, 0 when no answer came.
    long responseCode() const { return responseCode_; }
    /// The body of the answer (also of a non-2xx one).
    const std::string& text() const { return text_; }
    /// Why the request failed, in a few words; empty when it succeeded or is not done.
    const std::string& error() const { return error_; }
    const std::string& url() const { return url_; }
    /// What the options' lookup or prepare step made; empty without one.
    const std::any& product() const { return product_; }

    /// Calls `callback` on the main thread when the request is done (at the next frame when it already is).
    void OnDone(std::function<void(const WebRequest&)> callback);
    /// Abandons the request; it completes with the error "cancelled".
    void Cancel();

    /// Requests whose result has not reached the main thread yet.
    static std::size_t InFlight();
    /// Cancels every request and waits for their worker threads (a new run, the end of the program).
    static void CancelAll();

    // The worker's side; internal.
    struct Job;
    explicit WebRequest(std::string url) : url_(std::move(url)) {}
    /// Hands the result over; runs on the main thread.
    void Complete(long responseCode, std::string text, std::string error, std::any product = {});

    /// Transfers that run at once; the rest wait in order.
    static constexpr std::size_t kMaxTransfers = 4;

private:
    static std::shared_ptr<WebRequest> Start(const std::string& url, Form form, bool post, WebRequestOptions options);

    std::string url_;
    bool done_ = false;
    long responseCode_ = 0;
    std::string text_;
    std::string error_;
    std::any product_;
    std::vector<std::function<void(const WebRequest&)>> callbacks_;
    std::shared_ptr<Job> job_;
    /// Requests whose result has not reached the main thread yet (main thread only).
    static inline std::size_t inFlight_ = 0;
};

/// True for an address that starts with http:// or https:// (any case) and names a host.
bool IsWebAddress(const std::string& url);

}  // namespace engine

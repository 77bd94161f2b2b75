// The main thread's side of a web request, the same for every backend (worker threads with libcurl, the
// browser's fetch): the count of requests under way, the result handed over, and its callbacks.
#include "engine/core/main_thread.h"
#include "engine/os/web_request.h"

namespace engine {

std::size_t WebRequest::InFlight() { return inFlight_; }

void WebRequest::Complete(long responseCode, std::string text, std::string error, std::any product) {
    if (done_) return;
    done_ = true;
    if (inFlight_ > 0) --inFlight_;
    responseCode_ = responseCode;
    text_ = std::move(text);
    error_ = std::move(error);
    product_ = std::move(product);
    job_.reset();
    auto callbacks = std::move(callbacks_);
    callbacks_.clear();
    for (auto& callback : callbacks) callback(*this);
}

void WebRequest::OnDone(std::function<void(const WebRequest&)> callback) {
    if (!done_) {
        callbacks_.push_back(std::move(callback));
        return;
    }
    MainThread::Post([self = shared_from_this(), callback = std::move(callback)] { callback(*self); });
}

}  // namespace engine

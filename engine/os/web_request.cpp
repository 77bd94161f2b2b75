#include "engine/os/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <list>
#include <mutex>
#include <thread>

#include "engine/core/main_thread.h"

namespace engine {

struct WebRequest::Job {
    std::string url;
    std::string postBody;
    bool post = false;
    WebRequestOptions options;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
};

namespace {

struct Worker {
    std::thread thread;
    std::shared_ptr<WebRequest::Job> job;
};

struct Registry {
    // A worker still running when the program ends is stopped and waited for.
    ~Registry() {
        for (Worker& worker : workers) worker.job->cancelled = true;
        for (Worker& worker : workers) worker.thread.join();
    }
    std::mutex mutex;
    std::list<Worker> workers;
    std::size_t inFlight = 0;  // main thread only
};

Registry& Workers() {
    // The main thread's queue, which workers post to, must outlive the registry that joins them.
    MainThread::PendingCount();
    static Registry registry;
    return registry;
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Joins workers whose transfer is over; the rest keep running.
void ReapFinished() {
    Registry& registry = Workers();
    std::list<Worker> done;
    {
        std::lock_guard lock(registry.mutex);
        for (auto it = registry.workers.begin(); it != registry.workers.end();) {
            auto next = std::next(it);
            if (it->job->finished) done.splice(done.end(), registry.workers, it);
            it = next;
        }
    }
    for (Worker& worker : done) worker.thread.join();
}

struct Transfer {
    WebRequest::Job* job;
    std::string body;
    bool tooLarge = false;
};

std::size_t Receive(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->job->options.maxBytes) {
        transfer->tooLarge = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    transfer->body.append(data, bytes);
    return bytes;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->job->cancelled ? 1 : 0;
}

std::string Seconds(float seconds) {
    std::string text = std::to_string(seconds);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text + " s";
}

// Runs the transfer in steps of at most 50 ms, so a cancel is seen at once even while nothing arrives.
CURLcode Perform(CURL* curl, const WebRequest::Job& job) {
    CURLM* multi = curl_multi_init();
    if (multi == nullptr) return curl_easy_perform(curl);
    curl_multi_add_handle(multi, curl);
    CURLcode result = CURLE_OK;
    int running = 1;
    while (running > 0 && !job.cancelled) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) break;
        if (running > 0) curl_multi_poll(multi, nullptr, 0, 50, nullptr);
    }
    if (job.cancelled) result = CURLE_ABORTED_BY_CALLBACK;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE) result = message->data.result;
    }
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    return result;
}

// The worker thread: one transfer, then its result goes to the main thread.
void RunJob(const std::shared_ptr<WebRequest>& request, const std::shared_ptr<WebRequest::Job>& job) {
    Transfer transfer{job.get(), {}, false};
    long code = 0;
    std::string error;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        error = "cannot start a transfer";
    } else {
        const long timeoutMs = std::max(1L, static_cast<long>(job->options.timeoutSeconds * 1000.0f));
        curl_easy_setopt(curl, CURLOPT_URL, job->url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // no signals from a worker thread
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job->options.maxBytes));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Receive);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "brickvolley");
        if (job->post) {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job->postBody.c_str());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job->postBody.size()));
        }
        const CURLcode result = Perform(curl, *job);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        if (job->cancelled) {
            error = "cancelled";
        } else if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            error = "the answer is larger than " + std::to_string(job->options.maxBytes) + " bytes";
        } else if (result == CURLE_OPERATION_TIMEDOUT) {
            error = "no answer within " + Seconds(job->options.timeoutSeconds);
        } else if (result != CURLE_OK) {
            error = curl_easy_strerror(result);
        } else if (code < 200 || code > 299) {
            error = "HTTP status " + std::to_string(code);
        }
        curl_easy_cleanup(curl);
    }
    MainThread::Post([request, code, body = std::move(transfer.body), error]() mutable {
        request->Complete(code, std::move(body), std::move(error));
    });
    job->finished = true;
}

std::string Encode(CURL* curl, const std::string& text) {
    char* escaped = curl_easy_escape(curl, text.c_str(), static_cast<int>(text.size()));
    std::string result = escaped != nullptr ? escaped : "";
    curl_free(escaped);
    return result;
}

}  // namespace

bool IsWebAddress(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t hostStart = 0;
    if (lower.starts_with("https://")) {
        hostStart = 8;
    } else if (lower.starts_with("http://")) {
        hostStart = 7;
    } else {
        return false;
    }
    if (hostStart >= url.size() || url[hostStart] == '/' || url[hostStart] == '?' || url[hostStart] == '#') return false;
    // No blanks or control characters anywhere: one address, nothing that a handler could split.
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
}

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url, WebRequestOptions options) {
    return Start(url, {}, false, options);
}

std::shared_ptr<WebRequest> WebRequest::PostForm(const std::string& url, const Form& form, WebRequestOptions options) {
    GlobalInit();
    std::string body;
    if (CURL* curl = curl_easy_init()) {
        for (const auto& [name, value] : form) {
            if (!body.empty()) body += '&';
            body += Encode(curl, name) + "=" + Encode(curl, value);
        }
        curl_easy_cleanup(curl);
    }
    return Start(url, std::move(body), true, options);
}

std::shared_ptr<WebRequest> WebRequest::Start(const std::string& url, std::string postBody, bool post,
                                              WebRequestOptions options) {
    GlobalInit();
    ReapFinished();
    auto request = std::make_shared<WebRequest>(url);
    ++Workers().inFlight;
    if (!IsWebAddress(url)) {
        MainThread::Post([request] { request->Complete(0, {}, "not an http(s) address"); });
        return request;
    }
    auto job = std::make_shared<Job>();
    job->url = url;
    job->postBody = std::move(postBody);
    job->post = post;
    job->options = options;
    request->job_ = job;
    Registry& registry = Workers();
    std::lock_guard lock(registry.mutex);
    registry.workers.push_back({std::thread(RunJob, request, job), job});
    return request;
}

void WebRequest::Complete(long responseCode, std::string text, std::string error) {
    if (done_) return;
    done_ = true;
    if (Workers().inFlight > 0) --Workers().inFlight;
    responseCode_ = responseCode;
    text_ = std::move(text);
    error_ = std::move(error);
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

void WebRequest::Cancel() {
    if (job_) job_->cancelled = true;
}

std::size_t WebRequest::InFlight() { return Workers().inFlight; }

void WebRequest::CancelAll() {
    Registry& registry = Workers();
    std::list<Worker> all;
    {
        std::lock_guard lock(registry.mutex);
        for (Worker& worker : registry.workers) worker.job->cancelled = true;
        all.swap(registry.workers);
    }
    for (Worker& worker : all) worker.thread.join();
    registry.inFlight = 0;
}

}  // namespace engine

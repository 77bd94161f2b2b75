/*
 * Carries a web request from the main thread to a worker and its result back. Start wraps the call
 * in a Job and queues it in the Registry, where a worker takes it up in Work and passes it to
 * RunJob. That sets up a libcurl handle, drives it through Perform and posts the outcome to the
 * main thread, where Complete stores it. The two sides share the Job, whose cancelled flag is the
 * one field changed after queueing, and the registry's queue, which its mutex guards. Stop empties
 * that queue and leaves the registry ready for new requests.
 */
#include "engine/os/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/main_thread.h"
#include "engine/os/shared_library.h"

namespace engine {

// Start fills in the other fields before the job is queued and workers only read them, so they
// need no lock; cancelled is atomic because the main thread sets it during a transfer.
struct WebRequest::Job {
    std::string url;
    WebRequest::Form form;  // encoded by the worker, where libcurl is loaded
    bool post = false;
    WebRequestOptions options;
    std::atomic<bool> cancelled{false};
};

namespace {

// libcurl and the TLS stack it brings are loaded by the first transfer, on its worker thread:
// a start does not wait for them, and a run that never goes online never loads them.
struct Curl {
    // decltype takes only the function's type from curl.h, so no reference to the symbol is left
    // for the linker; the pointer stays null until LoadCurl binds it.
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_easy_escape) easy_escape = nullptr;
    decltype(&curl_free) free = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
};

// Null, with the reason in `error`, when libcurl cannot be loaded.
const Curl* LoadCurl(std::string& error) {
    return SharedLibrary::OpenOnce<Curl>(
        "libcurl.so.4",
        [](SharedLibrary& library, Curl& curl) {
            library.Bind(curl.global_init, "curl_global_init");
            library.Bind(curl.easy_init, "curl_easy_init");
            library.Bind(curl.easy_cleanup, "curl_easy_cleanup");
            library.Bind(curl.easy_setopt, "curl_easy_setopt");
            library.Bind(curl.easy_perform, "curl_easy_perform");
            library.Bind(curl.easy_getinfo, "curl_easy_getinfo");
            library.Bind(curl.easy_strerror, "curl_easy_strerror");
            library.Bind(curl.easy_escape, "curl_easy_escape");
            library.Bind(curl.free, "curl_free");
            library.Bind(curl.multi_init, "curl_multi_init");
            library.Bind(curl.multi_add_handle, "curl_multi_add_handle");
            library.Bind(curl.multi_remove_handle, "curl_multi_remove_handle");
            library.Bind(curl.multi_cleanup, "curl_multi_cleanup");
            library.Bind(curl.multi_perform, "curl_multi_perform");
            library.Bind(curl.multi_poll, "curl_multi_poll");
            library.Bind(curl.multi_info_read, "curl_multi_info_read");
            // libcurl's global setup has to come before the first easy_init, and it is itself
            // called through a pointer bound above, hence the check.
            if (library.loaded()) curl.global_init(CURL_GLOBAL_DEFAULT);
        },
        error);
}

// A fixed pool of workers takes the requests in the order they were made: a feed of a thousand pictures
// queues a thousand transfers, never a thousand threads, and each transfer's timeout starts when a worker
// takes it up.
struct Queued {
    // Holding the request here keeps it alive until its result is posted, even if the caller drops
    // its own pointer.
    std::shared_ptr<WebRequest> request;
    std::shared_ptr<WebRequest::Job> job;
};

void RunJob(const std::shared_ptr<WebRequest>& request, const std::shared_ptr<WebRequest::Job>& job);

struct Registry {
    // Workers still running when the program ends are stopped and waited for.
    ~Registry() { Stop(); }

    void Add(Queued queued) {
        std::lock_guard lock(mutex);
        waiting.push_back(std::move(queued));
        // A thread is added only when the idle ones cannot cover the queue. With 2 threads, 1 busy
        // and 1 request waiting, 2 < 1 + 1 fails and the idle thread takes it; with both busy, 2 <
        // 1 + 2 starts a third.
        if (threads.size() < WebRequest::kMaxTransfers && threads.size() < waiting.size() + busy) {
            threads.emplace_back([this] { Work(); });
        }
        wake.notify_one();
    }

    void Work() {
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [this] { return stopping || !waiting.empty(); });
            if (stopping) return;
            Queued next = std::move(waiting.front());
            waiting.pop_front();
            ++busy;
            // Listed under the same lock that took it off the queue, so Stop finds a job in one
            // list or the other and can flag it.
            running.push_back(next.job);
            // Add, Stop and the other workers need the mutex while this transfer runs.
            lock.unlock();
            RunJob(next.request, next.job);
            lock.lock();
            std::erase(running, next.job);
            next = {};
            --busy;
        }
    }

    // Cancels what runs and what waits (each completes as "cancelled", as a running one does) and joins
    // every worker.
    void Stop() {
        std::vector<std::thread> joining;
        {
            std::lock_guard lock(mutex);
            for (Queued& queued : waiting) {
                queued.job->cancelled = true;
                // The request is moved into the posted call before the queue is cleared, and
                // completes later on the main thread, not inside Stop.
                MainThread::Post([request = std::move(queued.request)] { request->Complete(0, {}, "cancelled"); });
            }
            for (const auto& job : running) job->cancelled = true;
            waiting.clear();
            stopping = true;
            // The threads move to a local list so they can be joined without the mutex: a worker
            // coming back from RunJob must lock it to leave, and would never finish if Stop held
            // it.
            joining.swap(threads);
        }
        wake.notify_all();
        for (std::thread& thread : joining) thread.join();
        std::lock_guard lock(mutex);
        // With the flag down and the thread list empty, the next Add starts fresh workers.
        stopping = false;
    }

    // Guards all the fields below.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Queued> waiting;
    std::vector<std::shared_ptr<WebRequest::Job>> running;
    std::vector<std::thread> threads;
    // Counts the workers inside RunJob; it changes under the same locks as running, so the two
    // agree whenever the mutex is free.
    std::size_t busy = 0;
    bool stopping = false;
};

Registry& Workers() {
    // The main thread's queue, which workers post to, must outlive the registry that joins them.
    MainThread::PendingCount();
    static Registry registry;
    return registry;
}

// Lives on the worker's stack for one transfer; libcurl hands its address back to Receive and
// Progress as their user pointer.
struct Transfer {
    WebRequest::Job* job;
    std::string body;
    bool tooLarge = false;
};

// A chunk is kept whole or refused whole: with a limit of 1000 and 900 bytes held, 100 more fit
// and 101 end the transfer. This also covers answers whose size was not announced, and the flag
// lets RunJob tell this refusal from other write errors.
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

// A nonzero return makes libcurl abort. Perform's own loop checks the flag too, but its
// easy_perform fallback has only this way to notice a cancel.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->job->cancelled ? 1 : 0;
}

// to_string writes six decimals: 2.5 gives "2.500000" and then "2.5 s"; 10 gives "10.000000", then
// "10." and "10 s". The dot stops the trimming before it reaches the zero of 10.
std::string Seconds(float seconds) {
    std::string text = std::to_string(seconds);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text + " s";
}

// Runs the transfer in steps of at most 50 ms, so a cancel is seen at once even while nothing arrives.
CURLcode Perform(const Curl& lib, CURL* curl, const WebRequest::Job& job) {
    CURLM* multi = lib.multi_init();
    if (multi == nullptr) return lib.easy_perform(curl);
    lib.multi_add_handle(multi, curl);
    CURLcode result = CURLE_OK;
    int running = 1;
    while (running > 0 && !job.cancelled) {
        if (lib.multi_perform(multi, &running) != CURLM_OK) break;
        // Returns early when the connection has something to do, so the 50 ms bound only the idle
        // wait.
        if (running > 0) lib.multi_poll(multi, nullptr, 0, 50, nullptr);
    }
    if (job.cancelled) result = CURLE_ABORTED_BY_CALLBACK;
    int left = 0;
    while (CURLMsg* message = lib.multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE) result = message->data.result;
    }
    // The easy handle must leave the multi handle before either is cleaned up; it still belongs to
    // RunJob, which reads the status from it afterwards.
    lib.multi_remove_handle(multi, curl);
    lib.multi_cleanup(multi);
    return result;
}

std::string Encode(const Curl& lib, CURL* curl, const std::string& text) {
    char* escaped = lib.easy_escape(curl, text.c_str(), static_cast<int>(text.size()));
    // Copied because the buffer belongs to libcurl and has to go back through its own free.
    std::string result = escaped != nullptr ? escaped : "";
    lib.free(escaped);
    return result;
}

// On a worker: one transfer (or the stand-in the lookup found), the preparation of its answer, then the
// result goes to the main thread.
void RunJob(const std::shared_ptr<WebRequest>& request, const std::shared_ptr<WebRequest::Job>& job) {
    // The posted call copies the shared pointer, so the request outlives this worker's use of it.
    const auto deliver = [&request](long code, std::string body, std::string error, std::any product) {
        MainThread::Post([request, code, body = std::move(body), error = std::move(error),
                          product = std::move(product)]() mutable {
            request->Complete(code, std::move(body), std::move(error), std::move(product));
        });
    };
    // Cancel leaves a waiting job in the queue, so it ends here, before any lookup or network use.
    if (job->cancelled) {
        deliver(0, {}, "cancelled", {});
        return;
    }
    if (job->options.lookup) {
        if (std::optional<std::any> found = job->options.lookup()) {
            // Status 0 with an empty error counts as success; prepare is skipped, since the found
            // value is already the product.
            deliver(0, {}, {}, std::move(*found));
            return;
        }
    }
    Transfer transfer{job.get(), {}, false};
    long code = 0;
    std::string error;
    std::any product;
    const Curl* loaded = LoadCurl(error);
    CURL* curl = loaded != nullptr ? loaded->easy_init() : nullptr;
    if (loaded == nullptr) {
        error = "no web transfers: " + error;
    } else if (curl == nullptr) {
        error = "cannot start a transfer";
    } else {
        const Curl& lib = *loaded;
        // libcurl reads a timeout of 0 as no limit of ours, so the value is at least 1 ms: 10 s
        // gives 10000, while 0.0004 s would truncate to 0 and becomes 1.
        const long timeoutMs = std::max(1L, static_cast<long>(job->options.timeoutSeconds * 1000.0f));
        lib.easy_setopt(curl, CURLOPT_URL, job->url.c_str());
        lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // IsWebAddress saw only the first address; this holds the redirect targets to the same
        // protocols.
        lib.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        lib.easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        lib.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        lib.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        lib.easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
        lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
        lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // no signals from a worker thread
        lib.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job->options.maxBytes));
        lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, Receive);
        lib.easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
        // Progress is not called unless this is switched off.
        lib.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        lib.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
        lib.easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
        lib.easy_setopt(curl, CURLOPT_USERAGENT, "brickvolley");
        // libcurl keeps only a pointer to the POST fields, so the string is declared out here to
        // outlive Perform. Fields "a" = "x y" and "b" = "1&2" become "a=x%20y&b=1%262".
        std::string postBody;
        if (job->post) {
            for (const auto& [name, value] : job->form) {
                if (!postBody.empty()) postBody += '&';
                postBody += Encode(lib, curl, name) + "=" + Encode(lib, curl, value);
            }
            lib.easy_setopt(curl, CURLOPT_POST, 1L);
            lib.easy_setopt(curl, CURLOPT_POSTFIELDS, postBody.c_str());
            lib.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody.size()));
        }
        const CURLcode result = Perform(lib, curl, *job);
        lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        // The order matters: a cancel or an oversized answer also shows up as a libcurl error,
        // whose general text would hide the real reason. A 404 is CURLE_OK to libcurl, so the
        // status needs its own test.
        if (job->cancelled) {
            error = "cancelled";
        } else if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            error = "the answer is larger than " + std::to_string(job->options.maxBytes) + " bytes";
        } else if (result == CURLE_OPERATION_TIMEDOUT) {
            error = "no answer within " + Seconds(job->options.timeoutSeconds);
        } else if (result != CURLE_OK) {
            error = lib.easy_strerror(result);
        } else if (code < 200 || code > 299) {
            error = "HTTP status " + std::to_string(code);
        }
        lib.easy_cleanup(curl);
    }
    if (error.empty() && job->options.prepare && !job->cancelled) {
        // Must run before deliver moves the body away.
        product = job->options.prepare(transfer.body, error);
        if (!error.empty()) product.reset();
    }
    deliver(code, std::move(transfer.body), std::move(error), std::move(product));
}

}  // namespace

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url, WebRequestOptions options) {
    return Start(url, {}, false, options);
}

std::shared_ptr<WebRequest> WebRequest::PostForm(const std::string& url, const Form& form, WebRequestOptions options) {
    return Start(url, form, true, options);
}

std::shared_ptr<WebRequest> WebRequest::Start(const std::string& url, Form form, bool post, WebRequestOptions options) {
    auto request = std::make_shared<WebRequest>(url);
    // Counted before the address check, because a refused address also ends in Complete, which
    // counts down.
    ++inFlight_;
    if (!IsWebAddress(url)) {
        MainThread::Post([request] { request->Complete(0, {}, "not an http(s) address"); });
        return request;
    }
    auto job = std::make_shared<Job>();
    job->url = url;
    job->form = std::move(form);
    job->post = post;
    job->options = options;
    request->job_ = job;
    Workers().Add({request, job});
    return request;
}

void WebRequest::Cancel() {
    // Only raises the flag; the worker reports the end. job_ is null for a refused address and
    // after Complete, so a late call does nothing.
    if (job_) job_->cancelled = true;
}

void WebRequest::CancelAll() {
    Registry& registry = Workers();
    // Blocks until the workers are joined; a lookup or prepare step already running is not
    // interrupted and is waited for.
    registry.Stop();
    inFlight_ = 0;
}

}  // namespace engine

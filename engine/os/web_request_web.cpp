// Web requests in the page go through the browser's fetch (emscripten_fetch), which runs beside the page
// and calls back between frames: nothing waits. The result is handed over at the start of a frame, as the
// desktop's worker threads hand theirs, so game code sees the same order. The browser speaks http(s) only,
// verifies TLS and follows redirects itself; the timeout and the size limit are ours.
#include <emscripten/fetch.h>

#include <algorithm>
#include <any>
#include <optional>
#include <cstdio>
#include <cstring>
#include <map>

#include "engine/core/main_thread.h"
#include "engine/os/web_request.h"

namespace engine {

struct WebRequest::Job {
    std::shared_ptr<WebRequest> request;
    WebRequestOptions options;
    std::string body;  // must live as long as the fetch reads it
    emscripten_fetch_t* fetch = nullptr;
};

namespace {

struct Registry {
    std::map<WebRequest::Job*, std::shared_ptr<WebRequest::Job>> jobs;  // fetches the browser still runs
};

Registry& Jobs() {
    static Registry registry;
    return registry;
}

std::string Encode(const std::string& text) {
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            encoded += escape;
        }
    }
    return encoded;
}

std::string Seconds(float seconds) {
    std::string text = std::to_string(seconds);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text + " s";
}

// Both of fetch's endings: the answer (any status) or no answer at all.
void Finished(emscripten_fetch_t* fetch) {
    auto* key = static_cast<WebRequest::Job*>(fetch->userData);
    Registry& registry = Jobs();
    const auto found = registry.jobs.find(key);
    if (found == registry.jobs.end()) {
        emscripten_fetch_close(fetch);
        return;
    }
    std::shared_ptr<WebRequest::Job> job = found->second;
    registry.jobs.erase(found);
    const long code = fetch->status;
    std::string body;
    std::string error;
    if (fetch->numBytes > job->options.maxBytes) {
        error = "the answer is larger than " + std::to_string(job->options.maxBytes) + " bytes";
    } else {
        if (fetch->data != nullptr) body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
        if (code == 0) {
            // The browser says no more than that (no network, refused, blocked by CORS, or the time ran out).
            error = fetch->readyState == 4 && fetch->statusText[0] != '\0' ? fetch->statusText
                                                                           : "no answer within " + Seconds(job->options.timeoutSeconds) +
                                                                                 " or the browser refused it";
        } else if (code < 200 || code > 299) {
            error = "HTTP status " + std::to_string(code);
        }
    }
    emscripten_fetch_close(fetch);
    // The page has no workers: the answer's preparation (a picture's decoding) runs here, between frames.
    std::any product;
    if (error.empty() && job->options.prepare) {
        product = job->options.prepare(body, error);
        if (!error.empty()) product.reset();
    }
    MainThread::Post([request = job->request, code, body = std::move(body), error = std::move(error),
                      product = std::move(product)]() mutable {
        request->Complete(code, std::move(body), std::move(error), std::move(product));
    });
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
    Registry& registry = Jobs();
    ++inFlight_;
    if (!IsWebAddress(url)) {
        MainThread::Post([request] { request->Complete(0, {}, "not an http(s) address"); });
        return request;
    }
    // A copy kept from an earlier run stands in for the transfer, as on the desktop.
    if (options.lookup) {
        if (std::optional<std::any> found = options.lookup()) {
            MainThread::Post([request, found = std::move(*found)]() mutable {
                request->Complete(0, {}, {}, std::move(found));
            });
            return request;
        }
    }
    auto job = std::make_shared<Job>();
    job->request = request;
    job->options = options;
    if (post) {
        for (const auto& [name, value] : form) {
            if (!job->body.empty()) job->body += '&';
            job->body += Encode(name) + "=" + Encode(value);
        }
    }
    static const char* const kFormHeaders[] = {"Content-Type", "application/x-www-form-urlencoded", nullptr};
    emscripten_fetch_attr_t attributes;
    emscripten_fetch_attr_init(&attributes);
    std::strcpy(attributes.requestMethod, post ? "POST" : "GET");
    attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attributes.timeoutMSecs = static_cast<unsigned long>(std::max(1.0f, options.timeoutSeconds * 1000.0f));
    attributes.userData = job.get();
    attributes.onsuccess = Finished;
    attributes.onerror = Finished;
    if (post) {
        attributes.requestHeaders = kFormHeaders;
        attributes.requestData = job->body.data();
        attributes.requestDataSize = job->body.size();
    }
    request->job_ = job;
    registry.jobs.emplace(job.get(), job);
    job->fetch = emscripten_fetch(&attributes, url.c_str());
    return request;
}

void WebRequest::Cancel() {
    if (!job_) return;
    Registry& registry = Jobs();
    // The browser's answer, if it still comes, finds no job and is dropped.
    if (registry.jobs.erase(job_.get()) == 0) return;
    MainThread::Post([self = shared_from_this()] { self->Complete(0, {}, "cancelled"); });
}

void WebRequest::CancelAll() {
    Registry& registry = Jobs();
    registry.jobs.clear();
    inFlight_ = 0;
}

}  // namespace engine

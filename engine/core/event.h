// Multicast event: listeners are added and removed one at a time by a token.
// Raising with no listener does nothing; a listener removed while the event is
// being raised is not called afterwards, one added while raising waits for the next raise.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

namespace engine {

/// Identifies one listener of one event; 0 means "not subscribed".
using EventToken = std::uint64_t;

template <typename... Args>
class Event {
public:
    /// Adds a listener; keep the token to remove it again.
    EventToken Add(std::function<void(Args...)> listener) {
        const EventToken token = ++lastToken_;
        listeners_.push_back({token, std::move(listener), false});
        return token;
    }

    /// Removes the listener of this token; unknown tokens are ignored.
    void Remove(EventToken token) {
        if (token == 0) return;
        for (auto& listener : listeners_) {
            if (listener.token == token) listener.removed = true;
        }
        if (raising_ == 0) Compact();
    }

    /// Calls every listener present when the raise began, in the order they were added.
    void Raise(Args... args) {
        ++raising_;
        const std::size_t count = listeners_.size();
        for (std::size_t index = 0; index < count; ++index) {
            // A deque keeps references stable while listeners are appended during the raise.
            Listener& listener = listeners_[index];
            if (!listener.removed) listener.callback(args...);
        }
        if (--raising_ == 0) Compact();
    }

    /// Number of listeners subscribed now.
    std::size_t ListenerCount() const {
        std::size_t count = 0;
        for (const auto& listener : listeners_) count += listener.removed ? 0 : 1;
        return count;
    }
    bool HasListeners() const { return ListenerCount() > 0; }
    void Clear() {
        for (auto& listener : listeners_) listener.removed = true;
        if (raising_ == 0) Compact();
    }

private:
    struct Listener {
        EventToken token;
        std::function<void(Args...)> callback;
        bool removed;
    };

    void Compact() { std::erase_if(listeners_, [](const Listener& listener) { return listener.removed; }); }

    std::deque<Listener> listeners_;
    EventToken lastToken_ = 0;
    int raising_ = 0;
};

}  // namespace engine

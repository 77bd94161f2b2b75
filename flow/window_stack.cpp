#include "flow/window_stack.h"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace brickvolley {
namespace {

struct Entry {
    engine::Handle<engine::GameObject> window;
    std::function<void()> close;
};

// Windows of a scene that is gone read as destroyed and drop out by themselves.
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

void Forget(const engine::GameObject* window) {
    std::erase_if(Entries(), [window](const Entry& entry) { return entry.window.get() == window; });
}

}  // namespace

void WindowStack::Opened(engine::GameObject& window, std::function<void()> close) {
    Forget(&window);
    Entries().push_back({&window, std::move(close)});
}

void WindowStack::Closed(const engine::GameObject& window) { Forget(&window); }

engine::GameObject* WindowStack::Top() {
    std::vector<Entry>& entries = Entries();
    // A panel hidden by some other way than its close button is closed all the same.
    while (!entries.empty()) {
        engine::GameObject* window = entries.back().window.get();
        if (window != nullptr && window->activeInHierarchy()) return window;
        entries.pop_back();
    }
    return nullptr;
}

bool WindowStack::CloseTop() {
    engine::GameObject* window = Top();
    if (window == nullptr) return false;
    std::function<void()> close = Entries().back().close;
    Forget(window);
    if (close) close();
    return true;
}

void WindowStack::Reset() { Entries().clear(); }

}  // namespace brickvolley

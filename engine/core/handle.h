// A reference that knows when its object is gone: reads as null once the
// target is destroyed, so no dangling pointer survives a scene change.
#pragma once

#include <memory>

namespace engine {

/// Owners hold one of these; handles watch it.
class LifeToken {
public:
    LifeToken() : token_(std::make_shared<char>(0)) {}
    LifeToken(const LifeToken&) : token_(std::make_shared<char>(0)) {}
    LifeToken& operator=(const LifeToken&) { return *this; }
    std::weak_ptr<char> Watch() const { return token_; }

private:
    std::shared_ptr<char> token_;
};

/// Weak reference to an object that carries a LifeToken reachable through `Life()`.
template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}  // NOLINT: assigning nullptr clears it
    Handle(T* target) : target_(target) {  // NOLINT: implicit, like assigning a reference
        if (target_ != nullptr) life_ = target_->Life().Watch();
    }

    /// The target, or nullptr when it was never set or has been destroyed.
    T* get() const { return (target_ != nullptr && !life_.expired()) ? target_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* other) const { return get() == other; }

private:
    T* target_ = nullptr;
    std::weak_ptr<char> life_;
};

}  // namespace engine

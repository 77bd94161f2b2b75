/*
 * Runs timed value changes and delayed calls from one list that Update advances once a frame. Each
 * starter builds an ActiveTween through Tied, gives it a step function and hands it to Add for an
 * id. Update waits out the delay, calls begin once if there is one, then step with the eased
 * fraction, and onComplete at the end. Ended tweens are only marked, and leave the list after the
 * pass.
 */
#include "engine/core/tween.h"

#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/time.h"

namespace engine {
namespace {

struct ActiveTween {
    TweenId id = 0;
    const GameObject* owner = nullptr;
    std::weak_ptr<char> ownerLife;
    // An empty weak_ptr also reads as expired, so this flag keeps tweens without an owner from
    // being ended as orphans.
    bool tied = false;
    float duration = 0.0f;
    float elapsed = 0.0f;
    TweenOptions options;
    std::function<void(float)> step;  // receives the eased fraction 0..1
    bool started = false;
    std::function<void()> begin;      // reads the start value when the delay is over
    bool finished = false;
};

struct TweenState {
    std::vector<std::unique_ptr<ActiveTween>> tweens;
    // Counts up from 1 and survives Reset, so 0 names no tween and old ids are not reused.
    TweenId lastId = 0;
};

TweenState& State() {
    static TweenState state;
    return state;
}

TweenId Add(std::unique_ptr<ActiveTween> tween) {
    tween->id = ++State().lastId;
    const TweenId id = tween->id;
    State().tweens.push_back(std::move(tween));
    return id;
}

std::unique_ptr<ActiveTween> Tied(GameObject* owner, float seconds, TweenOptions options) {
    auto tween = std::make_unique<ActiveTween>();
    if (owner != nullptr) {
        tween->owner = owner;
        tween->ownerLife = owner->Life().Watch();
        tween->tied = true;
    }
    tween->duration = seconds;
    tween->options = std::move(options);
    return tween;
}

}  // namespace

float Tweens::Apply(Ease ease, float t) {
    t = Clamp01(t);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InQuad: return t * t;
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        // Passes the end and comes back: at t = 0.5, u is -0.5 and the result is about 1.088.
        case Ease::OutBack: {
            constexpr float overshoot = 1.70158f;
            const float u = t - 1.0f;
            return 1.0f + (overshoot + 1.0f) * u * u * u + overshoot * u * u;
        }
    }
    return t;
}

// The wait is the delay and the duration is zero, so the first update to reach the delay also
// completes. At 0.02 s a frame, a 0.05 s call fires in the third.
TweenId Tweens::DelayedCall(float seconds, std::function<void()> action, bool unscaledTime) {
    TweenOptions options;
    options.delay = seconds;
    options.unscaledTime = unscaledTime;
    options.onComplete = std::move(action);
    auto tween = Tied(nullptr, 0.0f, std::move(options));
    tween->step = [](float) {};
    return Add(std::move(tween));
}

TweenId Tweens::Scale(GameObject& target, Vec3 to, float seconds, TweenOptions options) {
    auto tween = Tied(&target, seconds, std::move(options));
    // Shared by both lambdas: begin stores the scale found when the delay ends, and step reads it.
    // The raw pointer is used only after Update has found the owner alive.
    auto from = std::make_shared<Vec3>();
    GameObject* object = &target;
    tween->begin = [object, from] { *from = object->transform().localScale(); };
    tween->step = [object, from, to](float t) {
        object->transform().SetLocalScale({Lerp(from->x, to.x, t), Lerp(from->y, to.y, t), Lerp(from->z, to.z, t)});
    };
    return Add(std::move(tween));
}

TweenId Tweens::LocalMove(GameObject& target, Vec3 to, float seconds, TweenOptions options) {
    auto tween = Tied(&target, seconds, std::move(options));
    auto from = std::make_shared<Vec3>();
    GameObject* object = &target;
    tween->begin = [object, from] { *from = object->transform().localPosition(); };
    tween->step = [object, from, to](float t) {
        object->transform().SetLocalPosition(
            {Lerp(from->x, to.x, t), Lerp(from->y, to.y, t), Lerp(from->z, to.z, t)});
    };
    return Add(std::move(tween));
}

TweenId Tweens::Float(GameObject* owner, float from, float to, float seconds, std::function<void(float)> apply,
                      TweenOptions options) {
    auto tween = Tied(owner, seconds, std::move(options));
    tween->step = [from, to, apply = std::move(apply)](float t) { apply(Lerp(from, to, t)); };
    return Add(std::move(tween));
}

// Only marks the tween, because a callback may call this while Update is walking the list.
void Tweens::Kill(TweenId id) {
    for (auto& tween : State().tweens) {
        if (tween->id == id) tween->finished = true;
    }
}

void Tweens::KillAll(const GameObject& target) {
    for (auto& tween : State().tweens) {
        if (tween->owner == &target) tween->finished = true;
    }
}

void Tweens::Update() {
    auto& tweens = State().tweens;
    // Tweens started by a callback lie past this count and begin next frame.
    const std::size_t count = tweens.size();
    for (std::size_t index = 0; index < count; ++index) {
        // A plain pointer, since a callback that adds a tween may reallocate the vector but leaves
        // the tween itself where it is.
        ActiveTween* tween = tweens[index].get();
        if (tween->finished) continue;
        if (tween->tied && tween->ownerLife.expired()) {
            tween->finished = true;
            continue;
        }
        const float delta = tween->options.unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
        tween->elapsed += delta;
        if (tween->elapsed < tween->options.delay) continue;
        if (!tween->started) {
            tween->started = true;
            if (tween->begin) tween->begin();
        }
        // With a 0.05 s delay, 0.1 s duration and 0.02 s frames, the third frame gives moving 0.01
        // and fraction 0.1.
        const float moving = tween->elapsed - tween->options.delay;
        const float fraction = tween->duration <= 0.0f ? 1.0f : Clamp01(moving / tween->duration);
        tween->step(Apply(tween->options.ease, fraction));
        if (fraction >= 1.0f) {
            tween->finished = true;
            if (tween->options.onComplete) tween->options.onComplete();
        }
    }
    std::erase_if(tweens, [](const std::unique_ptr<ActiveTween>& tween) { return tween->finished; });
}

// Killed tweens stay listed until the next Update, so they are skipped here.
std::size_t Tweens::ActiveCount() {
    std::size_t count = 0;
    for (const auto& tween : State().tweens) count += tween->finished ? 0 : 1;
    return count;
}

void Tweens::Reset() { State().tweens.clear(); }

}  // namespace engine

/*
 * Runs one clip at a time: Play poses the object at the clip's start, then each Update advances
 * the clock and applies the clip at the resulting time.
 */
#include "engine/gfx/animator.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace engine {

void Animator::Play(const std::string& state) {
    auto clip = clips.find(state);
    if (clip == clips.end()) return;
    current_ = state;
    time_ = 0.0f;
    playing_ = true;
    if (clip->second.apply) clip->second.apply(gameObject(), 0.0f);
}

void Animator::OnEnable() {
    if (!defaultState.empty()) Play(defaultState);
}

void Animator::Update() {
    if (!playing_) return;
    auto clip = clips.find(current_);
    if (clip == clips.end()) return;
    time_ += Time::deltaTime();
    float at = time_;
    if (at >= clip->second.length) {
        // A 0.5 s loop at 1.25 s is applied at 0.25; a zero-length loop takes the other branch,
        // since subtracting zero would never end.
        if (clip->second.loop && clip->second.length > 0.0f) {
            while (at >= clip->second.length) at -= clip->second.length;
        } else {
            at = clip->second.length;
            playing_ = false;
        }
    }
    if (clip->second.apply) clip->second.apply(gameObject(), at);
}

}  // namespace engine

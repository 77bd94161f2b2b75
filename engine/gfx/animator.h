// Plays named clips on its object. A clip is a function of time that sets
// colours, scales or positions (keyframes are built by the scene code).
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/component.h"

namespace engine {

struct AnimationClip {
    float length = 1.0f;
    bool loop = false;
    /// Applies the clip at `seconds` from its start to the animated object.
    std::function<void(GameObject&, float seconds)> apply;
};

class Animator : public Component {
public:
    std::map<std::string, AnimationClip> clips;
    /// State entered when the object becomes active; empty for none.
    std::string defaultState;

    /// Starts the named clip from its beginning; unknown names are ignored.
    void Play(const std::string& state);
    const std::string& currentState() const { return current_; }
    float stateTime() const { return time_; }

    void OnEnable() override;
    void Update() override;

private:
    std::string current_;
    float time_ = 0.0f;
    bool playing_ = false;
};

}  // namespace engine

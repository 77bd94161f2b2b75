// Small components and fixtures that the engine tests share: a fresh engine
// for every test, frames of a fixed length, and components that write down or
// react to the hooks the engine runs.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/frame_loop.h"

namespace testing_support {

using Log = std::vector<std::string>;

constexpr float kFrame = 1.0f / 60.0f;

inline void RunFrames(int count, float seconds = kFrame) {
    for (int index = 0; index < count; ++index) engine::FrameLoop::RunFrame(seconds);
}

/// Which hooks a Hooks component writes down.
enum class Watch {
    /// Awake, OnEnable, OnDisable and OnDestroy: what activity and scene changes run.
    Lifecycle,
    /// The lifecycle hooks and Start, FixedUpdate and Update as well.
    EveryHook,
};

/// Writes "<name>:<hook>" for each watched hook into a shared log.
class Hooks : public engine::Component {
public:
    Hooks(Log& log, std::string name, Watch watch) : log_(log), name_(std::move(name)), watch_(watch) {}
    void Awake() override { Write("Awake"); }
    void OnEnable() override { Write("OnEnable"); }
    void Start() override { WriteFrameHook("Start"); }
    void Update() override { WriteFrameHook("Update"); }
    void FixedUpdate() override { WriteFrameHook("FixedUpdate"); }
    void OnDisable() override { Write("OnDisable"); }
    void OnDestroy() override { Write("OnDestroy"); }

private:
    void Write(const char* hook) { log_.push_back(name_ + ":" + hook); }
    void WriteFrameHook(const char* hook) {
        if (watch_ == Watch::EveryHook) Write(hook);
    }
    Log& log_;
    std::string name_;
    Watch watch_;
};

/// Runs a callback from its Update, the way game code reacts mid-frame.
class OnUpdate : public engine::Component {
public:
    std::function<void()> action;
    void Update() override {
        if (action) action();
    }
};

/// Leaves no objects, scenes, routines or clock readings behind for the next test.
class FreshEngine : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FrameLoop::ResetAll();
        engine::SceneManager::Reset(false);
    }
    void TearDown() override {
        engine::FrameLoop::ResetAll();
        engine::SceneManager::Reset(false);
    }
};

/// A fresh engine with a log that Hooks components write into.
class HookLogTest : public FreshEngine {
protected:
    explicit HookLogTest(Watch watch = Watch::EveryHook) : watch_(watch) {}

    /// Hands back what was logged since the last call.
    Log Take() { return std::exchange(log, {}); }

    Hooks& AddHooks(engine::GameObject& object, std::string name) {
        return object.AddComponent<Hooks>(log, std::move(name), watch_);
    }

    engine::GameObject& WithHooks(const std::string& name, engine::GameObject* parent = nullptr) {
        engine::GameObject& object = engine::GameObject::Create(name, parent);
        AddHooks(object, name);
        return object;
    }

    Log log;

private:
    Watch watch_;
};

}  // namespace testing_support

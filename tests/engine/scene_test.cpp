/*
 * Checks how scenes are built, replaced and searched, and how objects are destroyed, mostly by the
 * order of lifecycle hooks. A test registers builder functions under scene numbers; loading a
 * number runs its builder and then wakes the objects it made. Components added by WithHooks and
 * AddHooks write entries such as "one:Awake" to the fixture's log, and Take returns that log and
 * empties it, so entries from the setup must be taken before the step under test. Loads and
 * destructions requested during a frame are carried out at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/frame_loop.h"
#include "test_components.h"

namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::Handle;
using engine::SceneManager;
using testing_support::Hooks;
using testing_support::kFrame;
using testing_support::Log;
using testing_support::OnUpdate;

// Scene changes are about the lifecycle hooks; the per-frame ones would only crowd the log.
class SceneFixture : public testing_support::HookLogTest {
protected:
    // The aliases below reuse this fixture under other names, which gives each group of tests its
    // own suite name.
    SceneFixture() : HookLogTest(testing_support::Watch::Lifecycle) {}
};

using SceneBuild = SceneFixture;
using SceneDestroy = SceneFixture;
using SceneFind = SceneFixture;

// ---- building -------------------------------------------------------------------

TEST_F(SceneBuild, ObjectsOfABuilderWakeAfterTheBuildInCreationOrder) {
    // Starts with an entry that is not expected, so the comparison with an empty log also fails if
    // the builder never runs.
    Log duringBuild{"not built"};
    SceneManager::Register(1, [&] {
        GameObject& first = WithHooks("first");
        WithHooks("child", &first);
        WithHooks("inactive").SetActive(false);
        GameObject& keeper = WithHooks("keeper");
        engine::DontDestroyOnLoad(keeper);
        GameObject& two = GameObject::Create("two");
        AddHooks(two, "two.a");
        AddHooks(two, "two.b");
        // Copies the log as the builder's last act; it must still be empty, because no object
        // wakes before the whole scene is built.
        duringBuild = log;
    });
    SceneManager::LoadSceneNow(1);

    EXPECT_EQ(duringBuild, Log{});
    // Each object gets Awake and OnEnable before the next one's turn, and two components of one
    // object follow the order they were added in. The inactive object has no entries at all.
    EXPECT_EQ(Take(), (Log{"first:Awake", "first:OnEnable", "child:Awake", "child:OnEnable", "keeper:Awake",
                           "keeper:OnEnable", "two.a:Awake", "two.a:OnEnable", "two.b:Awake", "two.b:OnEnable"}));
    EXPECT_EQ(SceneManager::ActiveScene().buildIndex(), 1);
    GameObject* keeper = SceneManager::Find("keeper");
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(&keeper->scene(), &SceneManager::PersistentScene());
}

// ---- loading --------------------------------------------------------------------

class SceneLoadFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The builder captures the fixture and runs whenever scene 1 is loaded, so the fixture has
        // to be there for as long as scenes are loaded.
        SceneManager::Register(1, [this] {
            WithHooks("one");
            GameObject& keeper = WithHooks("keeper");
            WithHooks("keeperChild", &keeper);
            // Called for the parent alone; its child has to come along, as the survival test below
            // checks.
            engine::DontDestroyOnLoad(keeper);
        });
        SceneManager::Register(2, [this] { WithHooks("two"); });
        SceneManager::LoadSceneNow(1);
        // Drops the entries from loading scene 1, so the tests see just what they cause
        // themselves.
        Take();
    }
};

using SceneLoadDeferred = SceneLoadFixture;

TEST_F(SceneLoadDeferred, LoadSceneWaitsForTheEndOfTheFrame) {
    std::vector<int> seenInFrame;
    GameObject& trigger = GameObject::Create("trigger");
    // Created before the observer so that it updates first: the observer then looks at the scene
    // after the load has been requested, within the same frame.
    trigger.AddComponent<OnUpdate>().action = [] { SceneManager::LoadScene(2); };
    GameObject::Create("observer").AddComponent<OnUpdate>().action = [&] {
        seenInFrame.push_back(SceneManager::ActiveScene().buildIndex());
        seenInFrame.push_back(SceneManager::Find("one") != nullptr ? 1 : 0);
    };
    FrameLoop::RunFrame(kFrame);
    // Scene 1 is still active and "one" can still be found.
    EXPECT_EQ(seenInFrame, (std::vector<int>{1, 1}));
    EXPECT_EQ(SceneManager::ActiveScene().buildIndex(), 2);
    EXPECT_EQ(SceneManager::Find("one"), nullptr);
    EXPECT_NE(SceneManager::Find("two"), nullptr);
}

TEST_F(SceneLoadDeferred, LoadSceneAsyncReportsDoneOnceTheSceneStands) {
    const std::shared_ptr<engine::AsyncOperation> operation = SceneManager::LoadSceneAsync(2);
    // The request alone changes nothing; the operation is done once the frame's end has replaced
    // the scene.
    EXPECT_FALSE(operation->isDone);
    EXPECT_EQ(SceneManager::ActiveScene().buildIndex(), 1);
    FrameLoop::RunFrame(kFrame);
    EXPECT_TRUE(operation->isDone);
    EXPECT_FLOAT_EQ(operation->progress, 1.0f);
    EXPECT_NE(SceneManager::Find("two"), nullptr);
}

TEST_F(SceneLoadDeferred, DontDestroyOnLoadObjectsSurviveWhileTheOthersAreDisabledAndDestroyed) {
    GameObject* one = SceneManager::Find("one");
    ASSERT_NE(one, nullptr);
    // Handles are taken before the load because the raw pointer "one" dangles once its object is
    // destroyed, while a handle then turns false.
    const Handle<GameObject> oneHandle = one;
    const Handle<Hooks> oneHooks = one->GetComponent<Hooks>();
    const Handle<GameObject> keeper = SceneManager::Find("keeper");

    SceneManager::LoadScene(2);
    FrameLoop::RunFrame(kFrame);

    // The old scene is taken down completely before the new one wakes. The keeper and its child
    // have no entries, so they are neither disabled nor woken a second time.
    EXPECT_EQ(Take(), (Log{"one:OnDisable", "one:OnDestroy", "two:Awake", "two:OnEnable"}));
    EXPECT_FALSE(oneHandle);
    EXPECT_FALSE(oneHooks);
    ASSERT_TRUE(keeper);
    EXPECT_NE(SceneManager::Find("keeperChild"), nullptr);
    EXPECT_EQ(keeper->children().size(), 1u);
}

TEST_F(SceneLoadDeferred, LoadingAnUnregisteredSceneKeepsTheCurrentOne) {
    // The fixture registers just 1 and 2. The empty log below shows that the current scene is not
    // torn down before the missing number is noticed.
    SceneManager::LoadSceneNow(9);
    EXPECT_EQ(SceneManager::ActiveScene().buildIndex(), 1);
    EXPECT_NE(SceneManager::Find("one"), nullptr);
    EXPECT_EQ(Take(), Log{});
}

// ---- destroying -----------------------------------------------------------------

TEST_F(SceneDestroy, DestroyWaitsForTheEndOfTheFrameAndTakesTheChildren) {
    GameObject& parent = WithHooks("parent");
    GameObject& child = WithHooks("child", &parent);
    GameObject& sibling = WithHooks("sibling");
    const Handle<GameObject> parentHandle = &parent;
    const Handle<GameObject> childHandle = &child;
    const Handle<Hooks> childHooks = child.GetComponent<Hooks>();
    Take();

    bool seenLaterInFrame = false;
    // Destroys the parent in the first of two updates, so the observer created next checks that
    // parent and child are still there after the call.
    GameObject::Create("destroyer").AddComponent<OnUpdate>().action = [&] { engine::Destroy(parent); };
    GameObject::Create("observer").AddComponent<OnUpdate>().action = [&] {
        seenLaterInFrame = SceneManager::Find("child") != nullptr && parentHandle;
    };
    FrameLoop::RunFrame(kFrame);

    EXPECT_TRUE(seenLaterInFrame);
    // The whole subtree is disabled first, parent before child, and then destroyed in the same
    // order. The sibling has no entries.
    EXPECT_EQ(Take(), (Log{"parent:OnDisable", "child:OnDisable", "parent:OnDestroy", "child:OnDestroy"}));
    EXPECT_FALSE(parentHandle);
    EXPECT_FALSE(childHandle);
    EXPECT_FALSE(childHooks);
    EXPECT_EQ(childHooks.get(), nullptr);
    EXPECT_EQ(SceneManager::Find("sibling"), &sibling);
}

TEST_F(SceneDestroy, DestroyingAChildDetachesItFromItsParent) {
    GameObject& parent = GameObject::Create("parent");
    GameObject& child = GameObject::Create("child", &parent);
    GameObject::Create("other", &parent);
    // The object is marked at once but stays among its parent's children until the frame ends, so
    // the count goes from 2 to 1 only after RunFrame.
    engine::Destroy(child);
    EXPECT_TRUE(child.destroyPending());
    EXPECT_EQ(parent.children().size(), 2u);
    FrameLoop::RunFrame(kFrame);
    ASSERT_EQ(parent.children().size(), 1u);
    EXPECT_EQ(parent.children().front()->name(), "other");
    EXPECT_EQ(parent.FindChild("child"), nullptr);
}

// ---- finding --------------------------------------------------------------------

TEST_F(SceneFind, FindAndTagQueriesSeeOnlyActiveObjects) {
    auto tagged = [](const std::string& name, GameObject* parent = nullptr) -> GameObject& {
        GameObject& object = GameObject::Create(name, parent);
        object.SetTag("Brick");
        return object;
    };
    GameObject& active = tagged("active");
    tagged("inactive").SetActive(false);
    GameObject& hiddenParent = GameObject::Create("hiddenParent");
    // Active itself but hidden through its parent, so the searches must look at the state of the
    // whole chain and not just the object's own flag.
    GameObject& underInactive = tagged("underInactive", &hiddenParent);
    hiddenParent.SetActive(false);
    GameObject& persistent = tagged("persistent");
    engine::DontDestroyOnLoad(persistent);

    for (const std::string name : {"inactive", "underInactive", "hiddenParent", "missing"}) {
        EXPECT_EQ(SceneManager::Find(name), nullptr) << name;
    }
    EXPECT_EQ(SceneManager::Find("active"), &active);
    EXPECT_EQ(SceneManager::Find("persistent"), &persistent);

    const std::vector<GameObject*> found = SceneManager::FindGameObjectsWithTag("Brick");
    // Compared as sets because the order of the results is not fixed here; the size check that
    // follows catches an object listed twice, which a set would hide.
    EXPECT_EQ(std::set<GameObject*>(found.begin(), found.end()), (std::set<GameObject*>{&active, &persistent}));
    EXPECT_EQ(found.size(), 2u);
    EXPECT_EQ(SceneManager::CountActiveWithTag("Brick"), 2u);
    GameObject* first = SceneManager::FindWithTag("Brick");
    EXPECT_TRUE(first == &active || first == &persistent);
    EXPECT_EQ(SceneManager::FindWithTag("Ball"), nullptr);

    hiddenParent.SetActive(true);
    EXPECT_EQ(SceneManager::Find("underInactive"), &underInactive);
    // Activating the parent brings its tagged child back, making 2 + 1 = 3. The parent has no tag
    // and does not count.
    EXPECT_EQ(SceneManager::CountActiveWithTag("Brick"), 3u);
}

}  // namespace

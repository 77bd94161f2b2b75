// The pools and their registry.
#include "game_fixture.h"

#include "engine/gfx/sprite_renderer.h"
#include "engine/gfx/text_mesh.h"
#include "game/item.h"

namespace {

using brickvolley::ObjectPooler;
using brickvolley::ObjectPoolerManager;
using testing_support::GameTest;
using testing_support::Rows;

// Checks the pools that lend out the board's objects and the registry that owns them. The registry
// builds 28 pools of ten inactive copies, one for each entry of PoolTable. GetPooledObject only
// points at a free copy: the taker fills in its fields and then activates it, and deactivating it
// gives it back. Most tests start an empty level, so no brick has been taken from the pools
// beforehand. The registry outlives the scene, so its pools stay the same from one start to the
// next.
TEST_F(GameTest, TheRegistryCreatesTwentyEightPoolsOfTenInTableOrder) {
    levels.Level(1, Rows(9), Rows(9));
    Run("start 1\n");
    const engine::GameObject& registry = Pools().gameObject();
    EXPECT_EQ(registry.name(), "ObjectPooling");
    ASSERT_EQ(registry.children().size(), 28u);
    const auto& table = ObjectPoolerManager::PoolTable();
    for (std::size_t index = 0; index < table.size(); ++index) {
        const engine::GameObject* child = registry.children()[index];
        EXPECT_EQ(child->name(), table[index].objectName);
        // The table entry holds a pointer to a member, so this reads the very field the entry
        // names and proves that it was bound to the child at the same index.
        const ObjectPooler* pool = Pools().*table[index].pool;
        ASSERT_EQ(pool, child->GetComponent<ObjectPooler>()) << table[index].field;
        EXPECT_EQ(pool->pooledObjects().size(), 10u) << table[index].field;
    }
    EXPECT_EQ(registry.children()[2]->name(), "effectTouchTgbtPooler") << "the third pool's name differs from its field";
}

TEST_F(GameTest, APoolHandsOutTheFirstFreeCopyAndGrowsByOne) {
    levels.Level(1, Rows(9), Rows(9));
    Run("start 1\n");
    ObjectPooler& pool = *Pools().squarePooler;
    EXPECT_FALSE(pool.CheckPoolerObjectActive());
    engine::GameObject& first = pool.GetPooledObject();
    EXPECT_EQ(&first, &pool.GetPooledObject()) << "no activation in between: the same copy";
    std::vector<engine::GameObject*> taken;
    for (int index = 0; index < 10; ++index) {
        engine::GameObject& copy = pool.GetPooledObject();
        // Activation is what marks a copy as taken; without it the loop would get the first copy
        // ten times.
        copy.SetActive(true);
        taken.push_back(&copy);
    }
    EXPECT_TRUE(pool.CheckPoolerObjectActive());
    EXPECT_EQ(taken.front(), pool.pooledObjects().front());
    // All ten are active now, so the pool has to create a copy, which joins the end of the list
    // inactive.
    engine::GameObject& eleventh = pool.GetPooledObject();
    ASSERT_EQ(pool.pooledObjects().size(), 11u);
    EXPECT_EQ(&eleventh, pool.pooledObjects().back());
    EXPECT_FALSE(eleventh.activeSelf());
    EXPECT_EQ(eleventh.parent(), &pool.gameObject());
    // Copy 6 is freed before copy 3, so getting 3 shows that the index decides and not the order
    // of release.
    taken[6]->SetActive(false);
    taken[3]->SetActive(false);
    EXPECT_EQ(&pool.GetPooledObject(), taken[3]) << "the lowest free index wins";
    pool.DisableAllObject();
    EXPECT_FALSE(pool.CheckPoolerObjectActive());
}

TEST_F(GameTest, APoolWithoutATemplateHandsOutNamedEmptyObjects) {
    levels.Level(1, Rows(9), Rows(9));
    Run("start 1\n");
    engine::GameObject& holder = engine::GameObject::Create("bare");
    auto& pool = holder.AddComponent<ObjectPooler>();
    // The length has to be set before Initialize, which creates that many copies.
    pool.PoolLength = 2;
    pool.Initialize();
    ASSERT_EQ(pool.pooledObjects().size(), 2u);
    EXPECT_EQ(pool.GetPooledObject().name(), "bare PooledObject");
    int added = 0;
    pool.Initialize({[&added](engine::GameObject&) { ++added; }});
    EXPECT_EQ(added, 2) << "each new copy gets the extra components";
}

TEST_F(GameTest, OffAllObjectFreesEveryCopyAndATakerSetsItsOwnFields) {
    levels.Level(1, {"1,1,1,1,1,1,1,1,1"}, {"9,9,9,9,9,9,9,9,9"});
    Run("start 1\n");
    EXPECT_EQ(Dump()["pieces"].size(), 9u);
    Pools().OffAllObject();
    EXPECT_TRUE(Dump()["pieces"].empty());
    for (const auto& entry : ObjectPoolerManager::PoolTable()) {
        EXPECT_FALSE((Pools().*entry.pool)->CheckPoolerObjectActive()) << entry.field;
    }
    engine::GameObject& brick = Pools().squarePooler->GetPooledObject();
    auto* item = brick.GetComponent<brickvolley::Item>();
    // The number goes in before the activation, because activating the brick is what writes its
    // text and colour. The reused copy may still carry its old 9.
    item->value = 2;
    brick.SetActive(true);
    EXPECT_EQ(item->text->text, "2");
    EXPECT_EQ(item->sprite->color.r, item->green.r) << "the colour follows the new number, not the old 9";
}

TEST_F(GameTest, TheRegistrySurvivesSceneChangesAndALaterDuplicateDestroysItself) {
    levels.Level(1, Rows(9), Rows(9));
    Run("start 1\n");
    ObjectPoolerManager* first = ObjectPoolerManager::Instance();
    ObjectPooler* squares = first->squarePooler;
    engine::GameObject& duplicate = engine::GameObject::Create("ObjectPooling");
    duplicate.AddComponent<ObjectPoolerManager>();
    // Destruction takes effect at the end of a frame, so one has to pass before the registries are
    // counted.
    Frames(1);
    EXPECT_EQ(ObjectPoolerManager::Instance(), first);
    EXPECT_EQ(first->squarePooler, squares);
    int registries = 0;
    engine::SceneManager::ForEachObject([&registries](engine::GameObject& object) {
        registries += object.GetComponent<ObjectPoolerManager>() != nullptr ? 1 : 0;
    });
    EXPECT_EQ(registries, 1) << "the duplicate is gone at the end of the frame";

    Run("start 1\n");
    EXPECT_EQ(ObjectPoolerManager::Instance(), first) << "a new play scene keeps the registry";
    EXPECT_EQ(first->squarePooler, squares);
}

}  // namespace

/*
 * Checks the object manager through its public calls: ids and handles, deferred deletion,
 * recycling through the object cache, timed callbacks, the update passes, names, grid placement
 * and shutdown. A typical test makes a template, creates objects from it, drives update() by hand
 * and releases the template last. Deleting or destroying only queues an object and the next
 * update() carries it out, which is why handles are read both before and after that call. Tests
 * that replace a global, such as the game, the manager or the settings repository, put it back
 * before they end.
 */
#include "WorldTestSupport.h"

#include "Core/SettingsRepository.h"
#include "Scene/Object/ObjectCache.h"
#include "Scene/Object/ObjectHandle.h"

#include <algorithm>

using namespace world;
using worldtest::CountingObject;
using worldtest::TestTemplate;

namespace {

class ObjectManagerTest : public worldtest::WorldFixture {};

// A networkable extension: only its interface matters here.
class FakeNetworkable : public core::RefCounted<core::IRefCounted> {
public:
    // The cast settles the pointer type before it turns into void*, so a caller that casts back to
    // IRefCounted gets the right address.
    void* queryInterface(int id) override
    {
        return id == 1 || id == kExtNetworkable ? static_cast<core::IRefCounted*>(this) : nullptr;
    }
};

// Gives every object the same network id, so that two networkable objects compete for one cache
// key.
class NetworkIdGame : public worldtest::TestGame {
public:
    std::uint16_t getNetworkId(void*) override { return 7; }
};

TEST_F(ObjectManagerTest, IdsStartAtOneAndNewObjectsHaveTheirFlags)
{
    TestTemplate* t = makeTemplate("crate");
    IObject* a = manager->createObject(t, 0, nullptr);
    IObject* b = manager->createObject(t, 0, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getObjectId(), 1u);
    EXPECT_EQ(b->getObjectId(), 2u);
    EXPECT_EQ(manager->getObjectById(2), b);
    // Constructed: root, root transformation, active; initialised: visible and in the grid.
    auto* raw = new CountingObject(t);
    // raw is built directly and not yet initialised, so these checks see the constructor's work
    // alone. The dirty bits are masked out because they record pending recalculation, not the
    // lasting state compared here.
    EXPECT_EQ(raw->getFlags() & ~kObjectDirtyFlags & ~OFVisualTransformationIsDirty, 0x1008200u);
    EXPECT_EQ(raw->getRefCount(), 1);
    EXPECT_EQ(raw->getName(), "");
    EXPECT_EQ(raw->getInheritedValue(), 255);
    EXPECT_EQ(raw->getChildIndex(), 255);
    EXPECT_EQ(raw->getByteAttribute(), 255);
    EXPECT_FLOAT_EQ(raw->getAbsolutePosition().length(), 0.0f);
    raw->initialize();
    EXPECT_EQ(a->getFlags() & (OFIsVisible | OFIsInGrid | OFIsActive | OFIsRoot),
              std::uint32_t(OFIsVisible | OFIsInGrid | OFIsActive | OFIsRoot));
    EXPECT_TRUE(t->getFlags() & TFTemplateHasBeenUsed);
    raw->destroy(true);
    t->release();
}

TEST_F(ObjectManagerTest, NullTemplateGivesNull)
{
    EXPECT_EQ(manager->createObject(nullptr, 0, nullptr), nullptr);
}

TEST_F(ObjectManagerTest, ObjectsHoldTheirTemplate)
{
    TestTemplate* t = makeTemplate("crate");
    ObjectHandlePtr handle;
    {
        IObject* object = manager->createObject(t, 0, nullptr);
        handle = ObjectHandlePtr(object->getHandle());
    }
    // One reference is the test's and one the object's. After the release below only the object's
    // is left, so the template stays valid just as long as the object does.
    EXPECT_EQ(t->getRefCount(), 2);
    t->release(); // the test lets go: the object still reaches its template
    EXPECT_EQ(handle.get()->getTemplate()->getName(), "crate");
    manager->deleteObject(handle.get());
    manager->update(0.0f, 0, 3);
    // update() files the deleted object in the cache rather than freeing it, so the cache is
    // emptied and the destroy queue run to make the object give up the last hold on the template.
    manager->getObjectCache().clear();
    manager->processDestroyedObjects();
    EXPECT_EQ(handle.get(), nullptr);
}

TEST_F(ObjectManagerTest, DestroyQueuesUntilTheEndOfUpdate)
{
    manager->getObjectCache(); // cache on by default, but destroy never uses it
    TestTemplate* t = makeTemplate("crate");
    auto* object = new CountingObject(t);
    object->initialize();
    ObjectHandlePtr handle(object->getHandle());
    // With true the object is queued for release; with false, as in the shutdown test, it is only
    // marked as destroyed. After the update below the raw pointer is dead, so only the handle may
    // be asked.
    object->destroy(true);
    EXPECT_TRUE(object->isObjectDestroyed());
    EXPECT_EQ(handle.get(), object) << "handles stay valid until the release";
    EXPECT_EQ(manager->getObjectById(object->getObjectId()), object);
    manager->update(0.1f, 0, 3);
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_TRUE(manager->getRegisteredObjects().empty());
    t->release();
}

TEST_F(ObjectManagerTest, DeletedObjectsAreRecycledWithNewIds)
{
    TestTemplate* t = makeTemplate("jeep");
    // Each created object is then a tree of three, a root and two children, which share one cache
    // id and are recycled together.
    t->childCount = 2;
    IObject* object = manager->createObject(t, 0, nullptr);
    const std::uint32_t oldId = object->getObjectId();
    ASSERT_NE(object->getObjectCacheID(), 0u);
    EXPECT_EQ(object->getFirstChild()->getObjectCacheID(), object->getObjectCacheID());
    ObjectHandlePtr oldHandle(object->getHandle());
    ObjectHandlePtr childHandle(object->getFirstChild()->getHandle());

    manager->deleteObject(object);
    EXPECT_EQ(oldHandle.get(), object) << "queued, not yet recycled";
    manager->update(0.1f, 0, 3);
    EXPECT_EQ(oldHandle.get(), nullptr);
    EXPECT_EQ(childHandle.get(), nullptr);
    // The raw pointer may still be read here because the tree was filed in the cache and not
    // freed, although the handles to it already give null.
    EXPECT_TRUE(object->getFlags() & OFIsLocatedInObjectCache);
    EXPECT_TRUE(object->getFlags() & OFIsDisabled);
    EXPECT_EQ(manager->getObjectById(oldId), nullptr);

    IObject* again = manager->createObject(t, 0, nullptr);
    EXPECT_EQ(again, object);
    // The count of objects the template has built stays at 1, which shows the second createObject
    // reused the tree. It gets a new id, so an id remembered from its earlier life does not reach
    // it.
    EXPECT_EQ(t->created, 1);
    EXPECT_NE(again->getObjectId(), oldId);
    EXPECT_FALSE(again->getFlags() & (OFIsLocatedInObjectCache | OFIsDisabled));
    EXPECT_TRUE(again->getFlags() & OFIsInGrid);
    EXPECT_FALSE(again->getFirstChild()->getFlags() & OFIsDisabled);
    t->release();
}

TEST_F(ObjectManagerTest, ChildOfCachedTreeTravelsWithItsRoot)
{
    TestTemplate* t = makeTemplate("jeep");
    t->childCount = 1;
    IObject* object = manager->createObject(t, 0, nullptr);
    IObject* child = object->getFirstChild();
    // Deleting a child of a cached tree neither detaches it nor files it on its own. The tree is
    // recycled as a whole through its root, so a missing child would come back missing on the next
    // reuse.
    manager->deleteObject(child);
    manager->update(0.1f, 0, 3);
    EXPECT_EQ(object->getFirstChild(), child);
    EXPECT_FALSE(child->getFlags() & OFIsLocatedInObjectCache);
    t->release();
}

TEST_F(ObjectManagerTest, WithoutTheCacheSettingNothingIsCached)
{
    // The setting has to be in place before the manager creates anything, since a change made
    // later has no effect, as the end of the test shows.
    core::SettingsRepository* repository = core::createSettingsRepository();
    repository->setBool("GSUseObjectCache", false);
    TestTemplate* t = makeTemplate("crate");
    IObject* object = manager->createObject(t, 0, nullptr);
    EXPECT_EQ(object->getObjectCacheID(), 0u);
    ObjectHandlePtr handle(object->getHandle());
    manager->deleteObject(object);
    manager->update(0.1f, 0, 3);
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_TRUE(manager->getObjectCache().getBuckets().empty());
    manager->createObject(t, 0, nullptr);
    // The first object was released and not kept, so the template had to build a second one.
    EXPECT_EQ(t->created, 2);
    // The choice is made once per run.
    repository->setBool("GSUseObjectCache", true);
    EXPECT_EQ(manager->createObject(t, 0, nullptr)->getObjectCacheID(), 0u);
    t->release();
    repository->release();
    // The global must not go on pointing at the released repository when the next test runs.
    core::g_settingsRepository = nullptr;
}

// Three objects of one template share a bucket that is ordered by key. A networkable object is
// filed under its network id, another one under its object id plus 0xFFFF. Since ids start at 1,
// the second kind starts at 65536, above every 16-bit network id, so the two kinds cannot collide.
TEST_F(ObjectManagerTest, CacheKeys)
{
    NetworkIdGame networkGame;
    // networkGame is a local, so the fixture's game has to be set again before the test returns.
    setWorldGame(&networkGame);
    TestTemplate* t = makeTemplate("jeep");
    IObject* first = manager->createObject(t, 0, nullptr);
    IObject* second = manager->createObject(t, 0, nullptr);
    IObject* plain = manager->createObject(t, 0, nullptr);
    auto* networkable = new FakeNetworkable();
    first->setExtension(kExtNetworkable, networkable);
    second->setExtension(kExtNetworkable, networkable);
    // The two objects hold the extension now, so the test drops the reference it got from new.
    networkable->release();
    ObjectHandlePtr secondHandle(second->getHandle());
    manager->deleteObject(first);
    manager->deleteObject(second);
    manager->deleteObject(plain);
    manager->update(0.1f, 0, 3);
    // The second object under network id 7 is released, not lost.
    EXPECT_EQ(secondHandle.get(), nullptr);
    const auto& bucket = manager->getObjectCache().getBuckets().at(1);
    ASSERT_EQ(bucket.size(), 2u);
    EXPECT_EQ(bucket.begin()->first, 7u);
    EXPECT_EQ(bucket.begin()->second, first);
    // For an object with id 3 the key is 3 + 65535 = 65538, which sorts after 7.
    EXPECT_EQ(std::next(bucket.begin())->first, plain->getObjectId() + 0xFFFFu);

    IObject* fresh = manager->createObject(t, 9, nullptr);
    EXPECT_NE(fresh, first);
    // Three objects were built at the start and key 9 matches neither 7 nor the plain object's
    // key, so the template builds a fourth although two are waiting in the bucket.
    EXPECT_EQ(t->created, 4) << "a key that is not filed makes a new object";
    EXPECT_EQ(manager->createObject(t, 0, nullptr), first) << "key 0 takes the smallest key";
    EXPECT_EQ(manager->createObject(t, 0, nullptr), plain);
    EXPECT_TRUE(manager->getObjectCache().getBuckets().at(1).empty()) << "an emptied bucket stays";
    setWorldGame(&game);
    t->release();
}

TEST_F(ObjectManagerTest, TimedCallbacksRunInDueOrderThenArrival)
{
    TestTemplate* t = makeTemplate("lamp");
    auto* a = static_cast<CountingObject*>(manager->createObject(t, 0, nullptr));
    auto* b = static_cast<CountingObject*>(manager->createObject(t, 0, nullptr));
    std::vector<int> order;
    // A lambda without captures can still use a static, so the callbacks reach this run's vector
    // through one. The pointer is set anew on each run because the vector it names is a local.
    static std::vector<int>* s_order = nullptr;
    s_order = &order;
    a->onEvent = b->onEvent = [](CountingObject*, int e) { s_order->push_back(e); };
    manager->addTimedCallback(a, 3, 0.5f);
    manager->addTimedCallback(b, 1, 0.2f);
    manager->addTimedCallback(a, 2, 0.2f);
    // Added last but due at once, so it runs first. The first update reaches 0.1 s and runs only
    // event 4; the second reaches 0.2 s and runs 1 and 2, which share a due time and so keep the
    // order they were added in.
    manager->addTimedCallback(b, 4, 0.0f);
    manager->update(0.1f, 0, 3);
    EXPECT_EQ(order, (std::vector<int>{4}));
    manager->update(0.1f, 0, 3);
    EXPECT_EQ(order, (std::vector<int>{4, 1, 2}));
    // A callback of a released object is dropped.
    manager->addTimedCallback(b, 9, 0.1f);
    b->destroy(true);
    // The clock goes from 0.2 to 0.7 s, past both event 9, due at 0.3, and event 3, due at 0.5.
    // Only 3 arrives, because b was destroyed before its event came due.
    manager->update(0.5f, 0, 3);
    EXPECT_EQ(order, (std::vector<int>{4, 1, 2, 3}));
    t->release();
}

TEST_F(ObjectManagerTest, CallbackWithNoDelayAddedDuringUpdateRunsAtItsEnd)
{
    TestTemplate* t = makeTemplate("lamp");
    auto* a = static_cast<CountingObject*>(manager->createObject(t, 0, nullptr));
    a->updateFlags(OFHasUpdate, 0);
    a->onUpdate = [](CountingObject* self) {
        // The counter already reads 1 inside the first call, so the callback is added once and
        // later passes would add no more.
        if (self->updates == 1)
            g_objectManager->addTimedCallback(self, 5, 0.0f);
    };
    manager->update(0.1f, 0, 3);
    EXPECT_EQ(a->events, (std::vector<int>{5}));
    t->release();
}

TEST_F(ObjectManagerTest, UpdatesRunInIdOrderWithDeferredRemovals)
{
    TestTemplate* t = makeTemplate("lamp");
    auto* a = static_cast<CountingObject*>(manager->createObject(t, 0, nullptr));
    auto* b = static_cast<CountingObject*>(manager->createObject(t, 0, nullptr));
    auto* c = static_cast<CountingObject*>(manager->createObject(t, 0, nullptr));
    for (CountingObject* o : {a, b, c})
        o->updateFlags(OFHasUpdate, 0);
    // Moves c to a group that the updates in this test do not run, so its count stays 0 even
    // though it has the update flag.
    c->setUpdateGroup(10);
    a->context = b;
    // a has the lower id and runs first, so b loses its flag while the pass is still going. The
    // removal waits for the end of the pass, which leaves the list intact under the loop: b is
    // updated once more and then no longer.
    a->onUpdate = [](CountingObject* self) { static_cast<IObject*>(self->context)->updateFlags(0, OFHasUpdate); };
    manager->update(0.1f, 0, 3);
    EXPECT_EQ(b->updates, 1) << "removed during the pass, still updated in it";
    EXPECT_EQ(c->updates, 0) << "another update group";
    manager->update(0.1f, 0, 3);
    EXPECT_EQ(a->updates, 2);
    EXPECT_EQ(b->updates, 1);

    // Disabling takes an object out; clearing the flag while disabled leaves the lists.
    a->updateFlags(OFIsDisabled, 0);
    a->updateFlags(0, OFHasUpdate);
    // Enabling must look at the update flag as it is now. The flag went while a was disabled, so a
    // stays out and its count remains 2.
    a->updateFlags(0, OFIsDisabled);
    manager->update(0.1f, 0, 3);
    EXPECT_EQ(a->updates, 2);
    t->release();
}

TEST_F(ObjectManagerTest, ClientPathThinsOnlyWithAGameLogicThatIsNoServer)
{
    TestTemplate* t = makeTemplate("lamp");
    auto* far = static_cast<CountingObject*>(manager->createObject(t, 0, nullptr));
    far->updateFlags(OFHasUpdate, 0);
    far->setAbsolutePosition(math::Vec3(5000.0f, 0.0f, 0.0f));
    setWorldGame(nullptr);
    manager->update(0.1f, 0, 3);
    manager->update(0.1f, 0, 3);
    EXPECT_EQ(far->updates, 2) << "without a game logic every object is updated";
    game.server = false;
    // From here the game says it is not a server, which turns on the thinning by distance. Of the
    // next two updates only one reaches the object, taking its count from 2 to 3 and not to 4.
    setWorldGame(&game);
    manager->update(0.1f, 0, 3);
    manager->update(0.1f, 0, 3);
    EXPECT_EQ(far->updates, 3) << "a distant object waits for its throttled tick";
    t->release();
}

TEST_F(ObjectManagerTest, FrameUpdatesDeferChangesDuringThePass)
{
    TestTemplate* t = makeTemplate("lamp");
    auto* a = static_cast<CountingObject*>(manager->createObject(t, 0, nullptr));
    a->updateFlags(OFHasFrameUpdate, 0);
    manager->handleFrameUpdate(0.03f);
    EXPECT_EQ(a->frameUpdates, 1);
    // Disabling between two passes takes the object out before the next one, so the count stays at
    // 1 although its frame update flag is still set.
    a->updateFlags(OFIsDisabled, 0);
    manager->handleFrameUpdate(0.03f);
    EXPECT_EQ(a->frameUpdates, 1);
    t->release();
}

TEST_F(ObjectManagerTest, ShutdownEmptiesTheManager)
{
    TestTemplate* t = makeTemplate("jeep");
    t->childCount = 2;
    IObject* cached = manager->createObject(t, 0, nullptr);
    cached->setName("Alpha");
    // The cache is still empty, so this builds a second tree, and the update below files it there.
    // Together with the live tree and the loose object, shutdown meets objects in three different
    // states.
    manager->deleteObject(manager->createObject(t, 0, nullptr));
    manager->update(0.1f, 0, 3);
    auto* loose = new CountingObject(t);
    loose->initialize();
    cached->getFirstChild()->addChild(loose);
    loose->destroy(false); // destroyed, attached, never queued
    manager->setActiveObject(cached);
    EXPECT_EQ(manager->findObjectByName("ALPHA"), cached);
    manager->shutdown();
    EXPECT_TRUE(manager->getRegisteredObjects().empty());
    EXPECT_EQ(manager->findObjectByName("alpha"), nullptr);
    EXPECT_EQ(manager->getActiveObject(), nullptr);
    EXPECT_TRUE(manager->getObjectCache().getBuckets().empty());
    // Shutdown also starts the id count over, so ids remembered from before it may name other
    // objects afterwards.
    EXPECT_EQ(manager->allocateObjectId(), 1u);
    t->release();
}

TEST_F(ObjectManagerTest, ObjectsLeftAtExitAreFreedWithTheManager)
{
    TestTemplate* t = makeTemplate("crate");
    t->childCount = 2;
    auto* exiting = new ObjectManager();
    // Objects find their manager through this global, so it has to name the new manager while its
    // objects are made and freed, and goes back to the fixture's only after the release.
    g_objectManager = exiting;
    exiting->initGrid(math::Vec2(-100, -100), math::Vec2(100, 100), 0, math::Vec3());
    for (int i = 0; i < 3; ++i) {
        IObject* placed = exiting->createObject(t, 0, nullptr);
        placed->updateFlags(OFIsInGrid | OFHasCollision, 0);
        placed->setAbsolutePosition(math::Vec3(float(i), 5, 0));
    }
    // Puts the objects into the grid, so that the release has to free objects the culler still
    // knows.
    exiting->processCullerUpdates();
    // Three roots with two children each make nine holders, and the test's own reference is the
    // tenth.
    EXPECT_EQ(t->getRefCount(), 1 + 9) << "three trees of three objects hold the template";
    exiting->release(); // as the program's exit does: no shutdown first
    g_objectManager = manager;
    EXPECT_EQ(t->getRefCount(), 1) << "every object was freed";
    t->release();
}

TEST_F(ObjectManagerTest, ALaterGridPlacesObjectsMadeBeforeIt)
{
    TestTemplate* t = makeTemplate("jeep");
    auto make = [&](const math::Vec3& p) {
        IObject* o = manager->createObject(t, 0, nullptr);
        o->updateFlags(OFIsInGrid | OFHasCollision | OFIsDynamic, 0);
        o->setAbsolutePosition(p);
        return o;
    };
    // Asks for a small sphere around the object's own position, so the answer depends on whether
    // the grid holds the object and not on where it stands.
    auto found = [&](IObject* o) {
        ObjectList list;
        manager->querySphere(o->getAbsolutePosition(), 1.0f, list, nullptr, false);
        return std::find(list.begin(), list.end(), o) != list.end();
    };
    IObject* early = make(math::Vec3(10, 5, 10));
    manager->processCullerUpdates();
    EXPECT_FALSE(found(early)) << "no grid yet";
    manager->initGrid(math::Vec2(-100, -100), math::Vec2(100, 100), 0, math::Vec3());
    IObject* far = make(math::Vec3(900, 5, 900));
    manager->processCullerUpdates();
    EXPECT_TRUE(found(early));
    // Nothing moves between the two grids, so the manager itself has to hand the existing objects
    // to the new one. The object at 900 lies outside the first grid, which ends at 100, and inside
    // the second, which ends at 1000.
    manager->initGrid(math::Vec2(-1000, -1000), math::Vec2(1000, 1000), 0, math::Vec3());
    manager->processCullerUpdates();
    EXPECT_TRUE(found(early));
    EXPECT_TRUE(found(far));
    t->release();
}

TEST_F(ObjectManagerTest, NamesAreCaseInsensitiveAndKeptCurrent)
{
    TestTemplate* t = makeTemplate("lamp");
    IObject* a = manager->createObject(t, 0, nullptr);
    IObject* b = manager->createObject(t, 0, nullptr);
    a->setName("Gate");
    b->setName("GATE");
    EXPECT_EQ(manager->findObjectByName("gate"), a) << "a taken name is refused";
    // Renaming b must not erase the entry for gate: b was refused that name, and the entry belongs
    // to a.
    b->setName("other");
    EXPECT_EQ(manager->findObjectByName("gate"), a) << "b never held the name";
    a->setName("");
    EXPECT_EQ(manager->findObjectByName("gate"), nullptr);
    EXPECT_EQ(manager->findObjectByName(""), a);
    t->release();
}

TEST_F(ObjectManagerTest, CullerQueueTakesAnObjectOnceAndSkipsGoneObjects)
{
    TestTemplate* t = makeTemplate("lamp");
    IObject* a = manager->createObject(t, 0, nullptr);
    // Empties the queue of whatever creating the object put there, so the flag seen later comes
    // from the moves below.
    manager->processCullerUpdates();
    EXPECT_FALSE(a->isCullerUpdateQueued());
    a->setAbsolutePosition(math::Vec3(1, 2, 3));
    a->setAbsolutePosition(math::Vec3(2, 2, 3));
    EXPECT_TRUE(a->isCullerUpdateQueued());
    // The object goes while its culler update is still waiting, so the queue has to hold a handle;
    // a raw pointer would dangle once update() has released the object.
    a->destroy(true);
    manager->update(0.1f, 0, 3);
    manager->processCullerUpdates(); // the queued handle reads null now
    t->release();
}

} // namespace

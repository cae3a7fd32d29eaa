// A seeded random script of creation, reparenting, destruction and recycling.
// In the Sanitize build it shows that no object is used after it is freed and
// none is leaked; in every build it checks the manager's bookkeeping.

#include "WorldTestSupport.h"

#include "Scene/Object/ObjectCache.h"
#include "Scene/Object/ObjectHandle.h"
#include "Scene/Object/ObjectUtils.h"

#include <random>

using namespace world;
using worldtest::TestTemplate;

namespace {

class ObjectScriptTest : public worldtest::WorldFixture {
protected:
    // A live object that scripts may use: registered, not parked, not destroyed.
    IObject* pick(std::mt19937& rng)
    {
        std::vector<IObject*> live;
        for (auto& entry : manager->getRegisteredObjects()) {
            IObject* o = entry.second;
            if (!(o->getFlags() & OFIsLocatedInObjectCache) && !o->isObjectDestroyed())
                live.push_back(o);
        }
        if (live.empty())
            return nullptr;
        // The upper bound is inclusive, hence size() - 1. On an empty list that would wrap to a
        // huge index, which the early return prevents.
        return live[std::uniform_int_distribution<std::size_t>(0, live.size() - 1)(rng)];
    }

    // The walk starts at the object itself, so an object counts as its own ancestor here.
    static bool isAncestor(IObject* candidate, IObject* object)
    {
        for (IObject* o = object; o; o = o->getParent())
            if (o == candidate)
                return true;
        return false;
    }
};

TEST_F(ObjectScriptTest, RandomCreateReparentDestroyRecycle)
{
    std::vector<TestTemplate*> templates;
    // Child counts are 0, 1, 2, 0 for kinds 0 to 3.
    for (int i = 0; i < 4; ++i) {
        templates.push_back(new TestTemplate("kind" + std::to_string(i), 38014, i));
        templates.back()->childCount = i % 3;
    }
    // The child templates form a ring, which needs a zero count to come to an end: kind1 leads to
    // kind2, kind2 to kind3, and kind3 has no children.
    for (int i = 0; i < 4; ++i)
        templates[i]->childTemplate = templates[(i + 1) % 4];
    // A seed replays the same script with the same standard library; the results of
    // uniform_int_distribution may differ between libraries. The templates and the manager are
    // shared by the three runs, so each run must leave the manager empty and usable.
    for (std::uint32_t seed : {1u, 7u, 1234u}) {
        std::mt19937 rng(seed);
        std::vector<ObjectHandlePtr> handles;
        for (int step = 0; step < 3000; ++step) {
            const int op = std::uniform_int_distribution<int>(0, 9)(rng);
            switch (op) {
            case 0: {
                TestTemplate* t = templates[std::uniform_int_distribution<int>(0, 3)(rng)];
                IObject* o = manager->createObject(t, 0, nullptr);
                ASSERT_NE(o, nullptr);
                // Handles are kept instead of pointers, because later steps may free the object.
                handles.emplace_back(o->getHandle());
                break;
            }
            case 1: {
                // An object outside the cache, as a creator that bypasses it makes.
                auto* o = new worldtest::CountingObject(templates[std::uniform_int_distribution<int>(0, 3)(rng)]);
                o->initialize();
                handles.emplace_back(o->getHandle());
                break;
            }
            case 2:
            case 3: {
                IObject* parent = pick(rng);
                IObject* child = pick(rng);
                // Hanging an object under its own descendant would close a loop, and the parent
                // walks in isAncestor and getRoot would never end.
                if (parent && child && parent != child && !isAncestor(child, parent) &&
                    parent->getTemplate() != child->getTemplate())
                    parent->addChild(child);
                break;
            }
            case 4: {
                IObject* o = pick(rng);
                if (o && o->getParent())
                    o->getParent()->removeChild(o);
                break;
            }
            case 5:
                if (IObject* o = pick(rng))
                    manager->deleteObject(o);
                break;
            case 6:
                // Direct destruction is kept to objects with cache ID 0; the others are removed
                // through deleteObject.
                if (IObject* o = pick(rng); o && o->getObjectCacheID() == 0)
                    o->destroy(true);
                break;
            case 7:
                if (IObject* o = pick(rng)) {
                    o->setAbsolutePosition(math::Vec3(float(step % 50), 0.0f, float(step % 7)));
                    // The times are 0, 0.05, 0.1 or 0.15 while an update advances by about 0.033,
                    // so a callback can still be pending when its object is deleted.
                    manager->addTimedCallback(o, step, 0.05f * float(step % 4));
                    const std::uint32_t flag = OFHasUpdate;
                    // The first argument sets and the second clears: odd steps switch the flag on,
                    // even steps switch it off.
                    o->updateFlags(step % 2 ? flag : 0u, step % 2 ? 0u : flag);
                }
                break;
            case 8:
                manager->update(1.0f / 30.0f, 0, 3);
                manager->processCullerUpdates();
                break;
            default:
                if (IObject* o = pick(rng))
                    {
                    const std::uint32_t flag = OFIsDisabled;
                    // Every third step disables the object and the other two enable it, so most of
                    // the objects stay usable for the script.
                    o->updateFlags(step % 3 ? 0u : flag, step % 3 ? flag : 0u);
                }
                break;
            }
        }
        // Works off deletions that the last steps left pending, so that the checks below see a
        // settled state.
        manager->update(1.0f / 30.0f, 0, 3);
        // Every handle either reaches a registered object or reads null.
        for (const ObjectHandlePtr& h : handles) {
            // A null handle is fine here, as its object may be gone; a handle that still answers
            // must lead to the object registered under that id.
            if (IObject* o = h.get()) {
                EXPECT_EQ(manager->getObjectById(o->getObjectId()), o);
            }
        }
        // Every registered object's tree links agree with each other.
        for (auto& entry : manager->getRegisteredObjects()) {
            IObject* o = entry.second;
            for (IObject* c = o->getFirstChild(); c; c = c->getNextSibling())
                EXPECT_EQ(c->getParent(), o);
            EXPECT_EQ(getRoot(o)->getParent(), nullptr);
        }
        // The handles outlive the objects on purpose: after the shutdown each must read null
        // instead of pointing at freed memory.
        manager->shutdown();
        EXPECT_TRUE(manager->getRegisteredObjects().empty());
        for (const ObjectHandlePtr& h : handles)
            EXPECT_EQ(h.get(), nullptr);
    }
    // Released after the last shutdown, when no object refers to a template any more.
    for (TestTemplate* t : templates)
        t->release();
}

} // namespace

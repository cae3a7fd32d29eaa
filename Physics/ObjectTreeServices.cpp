/*
 * Walks object trees to set sleep counters, and finds and reads wheel effect bundles. The two
 * counter functions share visitTree and skip objects without a physics node. The bundle search
 * hands out handles, which getWheelEffectBundleState later resolves and passes to the registered
 * reader.
 */
#include "Physics/ObjectTreeServices.h"

#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectUtils.h"

#include <vector>

namespace physics {

namespace {

IWheelEffectBundleState* g_bundleState = nullptr;

// visit(o): o, then o's following siblings (each with its own subtree),
// then o's first child, and so on down.
template <class Fn>
void visitTree(world::IObject* object, Fn& fn)
{
    // Siblings are handled by recursion and children by the loop, so the stack grows with the
    // number of siblings. For A with sibling B and child C the order is A, B, C. The links are
    // read after fn has run, so fn must not delete or unlink the object.
    while (object) {
        fn(object);
        if (world::IObject* next = object->getNextSibling())
            visitTree(next, fn);
        object = object->getFirstChild();
    }
}

class WheelEffectBundleFilter final : public world::ObjectFilter {
public:
    bool test(world::IObject* object) override
    {
        world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
        return t && t->getClassId() == kClassIdWheelEffectBundleTemplate;
    }
};

} // namespace

void setSleepCounterTree(world::IObject* object, int counter)
{
    auto fn = [counter](world::IObject* o) {
        if (IPhysicsNode* node = getPhysicsNode(o))
            node->setSleepCounter(counter);
    };
    visitTree(object, fn);
}

void setSleepCounterMaxTree(world::IObject* object, int counter)
{
    auto fn = [counter](world::IObject* o) {
        if (IPhysicsNode* node = getPhysicsNode(o))
            node->setSleepCounterMax(counter);
    };
    visitTree(object, fn);
}

bool findWheelEffectBundles(world::ObjectHandlePtr& first, world::ObjectHandlePtr* second, world::IObject* object)
{
    if (!object)
        return false;
    std::vector<world::IObject*> found;
    WheelEffectBundleFilter filter;
    world::ObjectUtils::collectObjectTree(object, found, &filter, nullptr);
    // Checked before either handle is written, so a failed search can't leave just one of them
    // changed.
    if (found.size() < (second ? 2u : 1u))
        return false;
    first = world::ObjectHandlePtr(found[0]->getHandle());
    if (second)
        *second = world::ObjectHandlePtr(found[1]->getHandle());
    return true;
}

void setWheelEffectBundleState(IWheelEffectBundleState* reader)
{
    g_bundleState = reader;
}

int getWheelEffectBundleState(const world::ObjectHandlePtr& handle, int* out)
{
    int query = 0;
    int state = 0;
    world::IObject* bundle = handle.get();
    // The reader fills locals, so whatever it wrote before failing doesn't reach the caller.
    if (!bundle || !g_bundleState || !g_bundleState->readState(bundle, query, state)) {
        if (out)
            *out = 0;
        return -2;
    }
    if (out)
        *out = query;
    return state;
}

} // namespace physics

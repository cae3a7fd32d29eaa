// The object manager's collections with bounds: objects in a sphere or a
// frustum, a tree or a list, gathered together with a box that grows around
// their meshes.

#include "Core/Math/Bounds.h"
#include "Core/Math/Matrix.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldServices.h"

namespace world {

namespace {

// Objects flagged to be shown whatever their bounds.
constexpr std::uint32_t kAlwaysShownFlag = 0x4000000;

// The object's collision mesh box of type 0 placed in the world; false
// without one.
bool meshCorners(IObject* object, math::BoxCorners& corners)
{
    // All three conditions must hold before a box exists. On false, corners holds nothing usable,
    // so callers read it only after a true result.
    IWorldPhysics* physics = getWorldPhysics();
    void* collision = object->getExtension(kExtCollision, kExtCollision);
    if (!physics || !collision || !object->hasCollisionOfType(0))
        return false;
    math::Vec3 min, max;
    if (!physics->getCollisionLevelBox(collision, 0, min, max))
        return false;
    // The box is in the object's own space, so its corners are moved rather than just min and max.
    // A box of half size 1 turned 45 degrees about one axis then reaches 1.414 along the other
    // two.
    math::AABB(min, max).getCorners(corners);
    corners.transform(object->getAbsoluteTransformation());
    return true;
}

void addMeshBox(IObject* object, math::AABB* box)
{
    math::BoxCorners corners;
    if (box && meshCorners(object, corners))
        box->addBounds(corners);
}

// An empty box first becomes the object's position +- 0.1.
void seedBox(IObject* object, math::AABB* box)
{
    if (!box)
        return;
    // Empty is judged by size alone, so wherever a zero-size box lies, it is replaced. An object
    // at (5, 0, 2) gives (4.9, -0.1, 1.9) to (5.1, 0.1, 2.1). The size is then no longer zero, so
    // later objects only grow the box.
    const math::Vec3& size = box->getSize();
    if (size.x == 0.0f && size.y == 0.0f && size.z == 0.0f) {
        const math::Vec3 p = worldPositionOf(object);
        box->set(math::Vec3(p.x - 0.1f, p.y - 0.1f, p.z - 0.1f), math::Vec3(p.x + 0.1f, p.y + 0.1f, p.z + 0.1f));
    }
}

// This program draws nothing: no object carries a visual component that
// could mark it as always shown.
bool hasVisual(IObject* object)
{
    return ObjectUtils::getGeometry(object) != nullptr;
}

} // namespace

void ObjectManager::frustumWithBounds(ICuller* a, ICuller* b, const math::Frustum& frustum, ObjectFilter* filter,
                                      int mode)
{
    // Both cullers fill the same two member lists: objects accepted outright, and objects that
    // still need a test here. The accepted ones stay in m_queryInside for appendWithBounds to
    // drain.
    m_queryInside.clear();
    m_queryToTest.clear();
    a->queryFrustum(frustum, m_queryInside, m_queryToTest, filter);
    b->queryFrustum(frustum, m_queryInside, m_queryToTest, filter);
    for (IObject* object : m_queryToTest) {
        // Mode 0 takes every doubtful object, mode 1 asks for the bounding sphere to pass, and
        // mode 2 also for the mesh box. Any other mode rejects them all, and in mode 2 so does
        // having no mesh box.
        bool take = mode == 0;
        if (mode == 1 || mode == 2)
            take = frustum.containsSphere(worldPositionOf(object), object->getBoundingRadius());
        if (take && mode == 2) {
            math::BoxCorners corners;
            take = meshCorners(object, corners) && frustum.intersectsCorners(corners);
        }
        if (take)
            m_queryInside.push_back(object);
    }
    m_queryToTest.clear();
}

void ObjectManager::appendWithBounds(ObjectList& list, math::AABB* box, ObjectFilter* filter, bool dynamic)
{
    // The loop runs over a member list, so a filter called from the tree walk below must not start
    // another of these queries, which would clear the list under it.
    for (IObject* object : m_queryInside) {
        list.push_back(object);
        // With a null box the list receives just the culled objects; their children are not
        // walked.
        if (!box)
            continue;
        seedBox(object, box);
        if (dynamic && (object->getFlags() & kAlwaysShownFlag)) {
            // The factor is about the square root of 2: a radius of 10 gives h = 14.14, a cube
            // 28.28 wide around the position. It replaces the mesh box for these objects.
            const float h = 1.4142135f * object->getBoundingRadius();
            const math::Vec3 p = worldPositionOf(object);
            box->addPoint(math::Vec3(p.x - h, p.y - h, p.z - h));
            box->addPoint(math::Vec3(p.x + h, p.y + h, p.z + h));
            continue;
        }
        addMeshBox(object, box);
        // Only static objects bring their descendants along. The filter, already given to the
        // cullers for the objects themselves, is applied again to each descendant.
        if (!dynamic && (object->getFlags() & OFHasChildren))
            collectTreeWithBounds(object->getFirstChild(), list, box, filter);
    }
    m_queryInside.clear();
}

void ObjectManager::collectSphereWithBoundsStatic(const math::Vec3& centre, float radius, ObjectList& list,
                                                  math::AABB* box, ObjectFilter* filter)
{
    // The cullers share this list, so it is cleared once before the first query and not between
    // the two.
    m_queryInside.clear();
    m_staticCuller->querySphere(centre, radius, m_queryInside, filter);
    m_noCollisionCuller->querySphere(centre, radius, m_queryInside, filter);
    appendWithBounds(list, box, filter, false);
}

void ObjectManager::collectSphereWithBoundsDynamic(const math::Vec3& centre, float radius, ObjectList& list,
                                                   math::AABB* box, ObjectFilter* filter)
{
    m_queryInside.clear();
    m_dynamicCuller->querySphere(centre, radius, m_queryInside, filter);
    m_noCollisionDynamicCuller->querySphere(centre, radius, m_queryInside, filter);
    appendWithBounds(list, box, filter, true);
}

void ObjectManager::collectFrustumWithBoundsStatic(const math::Frustum& frustum, ObjectList& list, math::AABB* box,
                                                   ObjectFilter* filter, int mode)
{
    // This must come first, as it fills the m_queryInside that appendWithBounds reads and empties.
    frustumWithBounds(m_staticCuller, m_noCollisionCuller, frustum, filter, mode);
    appendWithBounds(list, box, filter, false);
}

void ObjectManager::collectFrustumWithBoundsDynamic(const math::Frustum& frustum, ObjectList& list, math::AABB* box,
                                                    ObjectFilter* filter, int mode)
{
    frustumWithBounds(m_dynamicCuller, m_noCollisionDynamicCuller, frustum, filter, mode);
    appendWithBounds(list, box, filter, true);
}

void ObjectManager::collectTreeWithBounds(IObject* object, ObjectList& list, math::AABB* box, ObjectFilter* filter)
{
    // The walk covers the given object, its later siblings and all their descendants, so callers
    // pass a first child; passing a parent would also take in the parent's siblings. The box is
    // not seeded here, because the callers in this file have already done so from the parent.
    for (; object; object = object->getNextSibling()) {
        // A disabled object hides its whole subtree, while one that merely lacks geometry or fails
        // the filter still has its children visited.
        if (object->getFlags() & OFIsDisabled)
            continue;
        if (hasVisual(object) && (!filter || filter->test(object))) {
            list.push_back(object);
            addMeshBox(object, box);
        }
        collectTreeWithBounds(object->getFirstChild(), list, box, filter);
    }
}

void ObjectManager::collectListWithBounds(const ObjectList& in, ObjectList& out, math::AABB* box, ObjectFilter* filter)
{
    // Objects of the input list are taken without asking the filter, which applies only to their
    // descendants. The two lists must be different, since appending to the one being iterated
    // would break the loop.
    for (IObject* object : in) {
        out.push_back(object);
        if (!box)
            continue;
        seedBox(object, box);
        addMeshBox(object, box);
        if (object->getFlags() & OFHasChildren)
            collectTreeWithBounds(object->getFirstChild(), out, box, filter);
    }
}

} // namespace world

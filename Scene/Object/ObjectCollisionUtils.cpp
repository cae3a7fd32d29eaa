#include "Scene/Object/ObjectCollisionUtils.h"

#include "Core/Math/Matrix.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldQueryServices.h"

namespace world {

namespace ObjectUtils {

namespace {

bool isSoldier(IObject* object)
{
    IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    return t && t->getClassId() == kClassIdSoldierTemplate;
}

math::Vec3 positionOf(IObject* object)
{
    return object->getAbsoluteTransformation().getTranslation();
}

bool castRay(const math::Vec3& start, const math::Vec3& delta, ObjectFilter& filter, IObject*& hit,
             math::Vec3& point)
{
    hit = nullptr;
    if (!g_objectManager)
        return false;
    math::Vec3 normal;
    return g_objectManager->rayCast(&hit, &point, &normal, nullptr, start, delta, &filter, true, 0, false, 0, false);
}

} // namespace

bool getCenter(IObject* object, math::Vec3& position)
{
    IObject* root = getRoot(object);
    if (!root)
        return false;
    const BoundingBox* box = root->getBoundingBox(false);
    if (!box)
        return false;
    const math::Vec3 local((box->min.x + box->max.x) * 0.5f, (box->min.y + box->max.y) * 0.5f,
                           (box->min.z + box->max.z) * 0.5f);
    root->getAbsoluteTransformation().transformPoint(local, position);
    return true;
}

bool getCenterOffset(IObject* object, math::Vec3& offset)
{
    math::Vec3 centre;
    if (!getCenter(object, centre))
        return false;
    offset = math::Vec3::vectorTo(positionOf(getRoot(object)), centre);
    return true;
}

bool getGroundVelocity(const math::Vec3& position, math::Vec3& velocity, IObject*& object, IObject* excludedRoot)
{
    ExcludeRootVehicleFilter filter(excludedRoot, true, OFHasCollision);
    IObject* hit = nullptr;
    math::Vec3 point;
    if (!castRay(position, math::Vec3(0, -2, 0), filter, hit, point))
        return false;
    object = nullptr;
    velocity = math::Vec3(0, 0, 0);
    IObject* root = getRoot(hit);
    IWorldCollision* collision = getWorldCollision();
    void* node = root ? root->getExtension(kExtPhysicsNode, kExtPhysicsNode) : nullptr;
    if (node && collision) {
        object = root;
        velocity = collision->getNodeVelocityAtPoint(node, point);
    }
    return true;
}

void findObjectBelow(IObject* object)
{
    IWorldCollision* collision = getWorldCollision();
    void* node = object ? object->getExtension(kExtPhysicsNode, kExtPhysicsNode) : nullptr;
    if (!node || !collision)
        return;
    math::Vec3 start = positionOf(object);
    float extent = -2.0f;
    int state = 0;
    float height = 0.0f;
    if (isSoldier(object)) {
        if (collision->getSoldierPose(object, state, height) && state == 2) {
            start.y += height - 1.0f;
            extent = -2.0f - (height - 1.0f);
        }
    } else if (object->hasCollisionOfType(1)) {
        extent = collision->getCollisionExtentY(object, 1) - 1.5f;
    }
    ExcludeRootVehicleFilter filter(getRoot(object), true, OFHasCollision);
    IObject* hit = nullptr;
    math::Vec3 point;
    if (!castRay(start, math::Vec3(0, extent, 0), filter, hit, point))
        return;
    IObject* root = getRoot(hit);
    void* groundNode = root ? root->getExtension(kExtPhysicsNode, kExtPhysicsNode) : nullptr;
    if (!groundNode)
        return;
    collision->setNodeGroundVelocity(node, collision->getNodeVelocityAtPoint(groundNode, point));
    IWorldTitans* titans = getWorldTitans();
    if (titans && titans->isTitan(root))
        collision->setNodeGroundObject(node, root);
}

IObject* findFirstObjectOnLine(IObject* object, bool excludeSoldiers, const math::Vec3& start, const math::Vec3& end)
{
    if (!object)
        return nullptr;
    ExcludeTreeFilter filter(getRoot(object), false, OFHasCollision);
    IObject* hit = nullptr;
    math::Vec3 point;
    castRay(start, math::Vec3::vectorTo(start, end), filter, hit, point);
    if (excludeSoldiers && isSoldier(hit))
        return nullptr;
    return hit;
}

bool rayTest(const math::Vec3& start, const math::Vec3& end, IObject* ignoreObject, IObject*& hitObject,
             bool excludeSoldiers)
{
    IObject* ignored = ignoreObject;
    if (ignoreObject && !ignoreObject->hasCollisionOfType(0))
        ignored = findCollisionObject(ignoreObject->getParent());
    ExcludeTreeFilter filter(ignored, false, OFHasCollision);
    IObject* hit = nullptr;
    math::Vec3 point;
    const bool result = castRay(start, math::Vec3::vectorTo(start, end), filter, hit, point);
    if (excludeSoldiers && isSoldier(hit)) {
        hitObject = nullptr;
        return false;
    }
    hitObject = hit;
    return result;
}

bool isTouchingGround(IObject* object, math::Vec3& normal, float margin)
{
    if (!object)
        return false;
    const math::Vec3 p = positionOf(object);
    const float r = object->getPhysicBoundingRadius();
    float height = 0.0f;
    IWorldCollision* collision = getWorldCollision();
    if (collision && collision->terrainHeightAt(p.x, p.z, height, normal) && p.y - r + margin < height)
        return true;
    if (findFirstObjectOnLine(object, true, p, math::Vec3(p.x, p.y - (r - margin), p.z))) {
        normal = math::Vec3(0, 1, 0);
        return true;
    }
    return false;
}

bool isPointInsideTitan(const math::Vec3& point, IObject* object)
{
    if (!object)
        return false;
    IObject* hull = object->hasCollisionOfType(5) ? object : findFirstTitanHull(getRoot(object));
    IWorldCollision* collision = getWorldCollision();
    if (!hull || !collision)
        return false;
    const math::Vec3 c = positionOf(hull);
    const float r = hull->getPhysicBoundingRadius();
    const math::Vec3 top(c.x, c.y + r + 0.1f, c.z);
    math::Vec3 hit, normal;
    if (!collision->queryObjectLine(hull, 5, point, math::Vec3::vectorTo(point, top), false, false, hit, normal))
        return false;
    math::Vec3 hit2;
    return !collision->queryObjectLine(hull, 5, point, math::Vec3::vectorTo(point, hit), false, true, hit2, normal);
}

IObject* findTitanAt(const math::Vec3& point)
{
    IWorldTitans* titans = getWorldTitans();
    if (!titans)
        return nullptr;
    IObject* found = nullptr;
    for (int team = 1; team <= 2; ++team)
        if (IObject* titan = titans->getTitan(team); titan && isPointInsideTitan(point, titan))
            found = titan;
    return found;
}

} // namespace ObjectUtils

} // namespace world

/*
 * Answers spatial questions about world objects: what lies below them or on a line, whether they
 * touch the ground, and whether one shape cuts into another. Lines through the whole scene go to
 * castRay with a filter that picks the objects they may hit, while tests against one known object
 * go to the collision service, mostly through segmentHits. The penetration tests build on each
 * other, and some climb from an object to the owners of its parent responses. Nothing is
 * remembered here between calls; findObjectBelow is the one that writes its findings into a
 * physics node.
 */
#include "Scene/Object/ObjectCollisionUtils.h"

#include "Core/Math/Matrix.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldAssert.h"
#include "Scene/Object/WorldQueryServices.h"
#include "Scene/Object/WorldServices.h"

#include <algorithm>
#include <vector>

namespace world {

namespace ObjectUtils {

namespace {

// Clears hit before looking for the manager, so a caller may ignore the result and read hit alone,
// as findFirstObjectOnLine does. The ray is a start and a delta, not two end points.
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
    // The midpoint is taken in the root's own space and transformed afterwards, so it follows the
    // root's rotation. A box from (-1, 0, -2) to (1, 4, 2) gives the local centre (0, 2, 0).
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
    offset = math::Vec3::vectorTo(worldPositionOf(getRoot(object)), centre);
    return true;
}

// Returns true for an accepted hit even when the hit root has no physics node; object is then null
// and velocity zero. On a miss both outputs keep what the caller had in them.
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

// Writes nothing when the ray misses or the hit root has no physics node, so a caller can't take
// this call as a reset of earlier ground values.
void findObjectBelow(IObject* object)
{
    IWorldCollision* collision = getWorldCollision();
    void* node = object ? object->getExtension(kExtPhysicsNode, kExtPhysicsNode) : nullptr;
    if (!node || !collision)
        return;
    math::Vec3 start = worldPositionOf(object);
    float extent = -2.0f;
    int state = 0;
    float height = 0.0f;
    if (isSoldier(object)) {
        if (collision->getSoldierPose(object, state, height) && state == 2) {
            // Raising the start and lengthening the ray by the same height - 1 keeps its end 2
            // units below the position. With height 1.5 the ray starts 0.5 higher and runs 2.5
            // down.
            start.y += height - 1.0f;
            extent = -2.0f - (height - 1.0f);
        }
    } else if (object->hasCollisionOfType(1)) {
        extent = collision->getCollisionExtentY(object, 1) - 1.5f;
    }
    // Leaves out the object's own tree and soldiers, and accepts only objects whose root answers
    // the player control interface, so plain scenery is not reported as ground here.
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

// Skips the whole tree of object, but soldiers still stop the ray: with excludeSoldiers, a soldier
// as first hit gives null even if another object lies behind it.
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

bool isLineToObjectBlocked(const math::Vec3& position, IObject* object)
{
    if (!object)
        return false;
    math::Vec3 centre;
    if (!getCenter(object, centre))
        centre = object->getAbsolutePosition();
    centre.y += 0.1f;
    return findFirstObjectOnLine(object, false, position, centre) != nullptr;
}

bool rayTest(const math::Vec3& start, const math::Vec3& end, IObject* ignoreObject, IObject*& hitObject,
             bool excludeSoldiers)
{
    // The filter compares its object with both the tested object and that object's root. An
    // ignored root therefore hides its whole tree, while an ignored child hides only itself.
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

// Terrain is tried first, then objects, both down to the same level: with p.y 10, radius 2 and
// margin 0.5 that is 8.5. A larger margin makes the test stricter. For an object hit the normal is
// simply straight up, not that of the face.
bool isTouchingGround(IObject* object, math::Vec3& normal, float margin)
{
    if (!object)
        return false;
    const math::Vec3 p = worldPositionOf(object);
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

namespace {
// How far past the first hit the inside test of a titan looks.
constexpr float kTitanHitMargin = 0.01f;
} // namespace

bool isPointInsideTitan(const math::Vec3& point, IObject* object)
{
    if (!object)
        return false;
    IObject* hull = object->hasCollisionOfType(5) ? object : findFirstTitanHull(getRoot(object));
    IWorldCollision* collision = getWorldCollision();
    if (!hull || !collision)
        return false;
    const math::Vec3 c = worldPositionOf(hull);
    const float r = hull->getPhysicBoundingRadius();
    // The target lies just above the hull's bounding radius, so the line from a point inside has
    // to leave through the hull on its way there.
    const math::Vec3 top(c.x, c.y + r + 0.1f, c.z);
    math::Vec3 hit, normal;
    if (!collision->queryObjectLine(hull, 5, point, math::Vec3::vectorTo(point, top), false, false, hit, normal))
        return false;
    // The second query runs a little past the hit so that the face hit is
    // crossed, not just touched: a point outside would otherwise count as
    // inside whenever rounding puts the hit a hair in front of that face.
    math::Vec3 toHit = math::Vec3::vectorTo(point, hit);
    const float length = toHit.length();
    // A hit at the point itself has length 0 and is left unscaled, which avoids dividing by zero.
    // A length of 2 is scaled by 2.01 / 2 and becomes 2.01.
    if (length > 0.0f)
        toHit = toHit * ((length + kTitanHitMargin) / length);
    math::Vec3 hit2;
    return !collision->queryObjectLine(hull, 5, point, toHit, false, true, hit2, normal);
}

IObject* findTitanAt(const math::Vec3& point)
{
    IWorldTitans* titans = getWorldTitans();
    if (!titans)
        return nullptr;
    IObject* found = nullptr;
    // The loop doesn't stop at a match, so team 2's titan wins if the point is inside both.
    for (int team = 1; team <= 2; ++team)
        if (IObject* titan = titans->getTitan(team); titan && isPointInsideTitan(point, titan))
            found = titan;
    return found;
}

// --- penetration ------------------------------------------------------------------

namespace {

void* responseOf(IObject* object)
{
    return object ? object->getExtension(kExtResponse, kExtResponse) : nullptr;
}

bool segmentHits(IWorldCollision* collision, IObject* object, int type, const math::Vec3& start,
                 const math::Vec3& end)
{
    const math::Vec3 delta = math::Vec3::vectorTo(start, end);
    // Written as a negated comparison so that a NaN length is turned away along with a zero one.
    if (!(delta.lengthSquared() > 0.0f))
        return false;
    math::Vec3 point, normal;
    return collision->queryObjectLine(object, type, start, delta, true, false, point, normal);
}

// The owner of the response's parent response, or null.
IObject* parentResponseOwner(IObject* object)
{
    IWorldPhysics* physics = getWorldPhysics();
    void* response = responseOf(object);
    return physics && response ? physics->getParentResponseObject(response) : nullptr;
}

// These are the same three response classes that isObjectPenetrating handles for its other object.
bool isMobileResponseClass(int classId)
{
    return classId == 50221 || classId == 50224 || classId == 50225;
}

constexpr int kClassIdMechanicalLegsTemplate = 38018;
constexpr int kClassIdGenericProjectileTemplate = 38201;

} // namespace

bool isMeshPenetrating(const void* mesh, const math::Mat4& transform, IObject* object)
{
    IWorldCollision* collision = getWorldCollision();
    if (!object || !responseOf(object) || !collision)
        return false;
    WORLD_ASSERT(mesh != nullptr, "vertexCollisionMesh") << "No collision mesh (for parachute?)";
    // Without a mesh there is nothing to test.
    if (!mesh || !object->hasCollisionOfType(2))
        return false;
    std::vector<math::Vec3> vertices;
    if (!collision->getMeshVertices(mesh, 1, vertices))
        return false;
    const math::Vec3 origin = transform.getTranslation();
    // Tests the lines from the transform's origin to each moved vertex, not the edges between
    // vertices. One line that hits is enough.
    for (const math::Vec3& v : vertices) {
        math::Vec3 moved;
        transform.transformPoint(v, moved);
        if (segmentHits(collision, object, 2, origin, moved))
            return true;
    }
    return false;
}

bool isSweptBoxBlocked(const math::Mat4& transform, IObject* object, float radius)
{
    IWorldCollision* collision = getWorldCollision();
    if (!object || !responseOf(object) || !collision || !object->hasCollisionOfType(2))
        return false;
    const math::Vec3 origin = transform.getTranslation();
    const math::Vec3 side = transform.getRow(0);
    // Three upright lines stand in for the box, spaced unevenly along the transform's first row.
    // With origin x 10 and a side of (1, 0, 0) they stand at x 9, 10 and 11.7, each radius high.
    for (float k : {-1.0f, 0.0f, 1.7f}) {
        const math::Vec3 start(origin.x + side.x * k, origin.y + side.y * k, origin.z + side.z * k);
        if (segmentHits(collision, object, 2, start, math::Vec3(start.x, start.y + radius, start.z)))
            return true;
    }
    return false;
}

bool isPointInsideObject(const void* mesh, const math::Mat4& transform, IObject* object, float radius)
{
    IWorldCollision* collision = getWorldCollision();
    if (!object || !collision)
        return false;
    // Only an object with mechanical legs among its children has its parent responses tested too;
    // for others the loop ends after one pass.
    const bool walkUp = findChildOfTemplateClass(object, kClassIdMechanicalLegsTemplate) != nullptr;
    for (IObject* o = object; o;) {
        void* response = responseOf(o);
        if (!response)
            break;
        // A disabled object or one of another response class is passed over, but the walk still
        // goes on to its parent.
        if (!(o->getFlags() & OFIsDisabled) && isMobileResponseClass(collision->getResponseClassId(response))) {
            if (isMeshPenetrating(mesh, transform, o))
                return true;
            if (radius != 0.0f && isSweptBoxBlocked(transform, o, radius))
                return true;
        }
        if (!walkUp)
            break;
        o = parentResponseOwner(o);
    }
    return false;
}

bool isSegmentInsideObject(IObject* object, IObject* other, bool below)
{
    IWorldCollision* collision = getWorldCollision();
    if (!object || !other || !collision || !object->hasCollisionOfType(2))
        return false;
    const math::Vec3 p = worldPositionOf(other);
    float from = 1.0f;
    float to = -1.0f;
    // The line is stretched to reach the object's height but still covers 1 unit either side of
    // the other's position. A dy of -3 gives -3 to 1, a dy of 4 gives -1 to 4, and a dy of 0.5
    // leaves -1 to 1.
    if (below) {
        const float dy = worldPositionOf(object).y - p.y;
        from = std::min(dy, -1.0f);
        to = std::max(dy, 1.0f);
    }
    return segmentHits(collision, object, 2, math::Vec3(p.x, p.y + from, p.z), math::Vec3(p.x, p.y + to, p.z));
}

// Climbs through parent responses, not scene parents, and ends at the first owner without a
// response.
bool isSegmentInsideObjectTree(IObject* object, IObject* other, bool below)
{
    for (IObject* o = object; o && responseOf(o); o = parentResponseOwner(o))
        if (isSegmentInsideObject(o, other, below))
            return true;
    return false;
}

bool isObjectPenetrating(IObject* object, IObject* other)
{
    IWorldCollision* collision = getWorldCollision();
    void* otherResponse = responseOf(other);
    // A response also proves that its object is not null, so both pointers are used below without
    // further checks.
    if (!collision || !responseOf(object) || !otherResponse)
        return false;
    const int otherClass = collision->getResponseClassId(otherResponse);
    // For this class the roles turn round: a short upright line at other's position is tested
    // against object and its response parents, instead of object's vertices against other.
    if (otherClass == 50225)
        return isSegmentInsideObjectTree(object, other, false);
    if (otherClass != 50221 && otherClass != 50224)
        return false;
    IObjectTemplate* t = object->getTemplate();
    if (!object->hasCollisionOfType(1) || (t && t->getClassId() == kClassIdGenericProjectileTemplate) ||
        !other->hasCollisionOfType(1))
        return false;
    std::vector<math::Vec3> vertices;
    if (!collision->getCollisionVertices(object, 1, vertices))
        return false;
    const math::Mat4& transform = object->getAbsoluteTransformation();
    const math::Vec3 origin = transform.getTranslation();
    for (const math::Vec3& v : vertices) {
        math::Vec3 moved;
        transform.transformPoint(v, moved);
        if (segmentHits(collision, other, 1, origin, moved))
            return true;
    }
    return false;
}

} // namespace ObjectUtils

} // namespace world

/*
 * Finds and applies the contacts of objects that collide through a mesh, keeps a temporary pair
 * exemption, and sets overturned objects back on the ground. handleCollision filters the pair,
 * picks the mesh detail to test, and gathers hits in three passes: vertex rays, steep edges and
 * tree trunks. The edge pass pushes the root node directly; the hits of the other two go through
 * onHit callbacks and effects to addContact, split between both responses. Contacts accumulate in
 * each response until resetContacts clears them. The pair's transforms and nodes are read once at
 * the start, so a step that moves an object has to keep those values consistent or leave.
 */
#include "Physics/ResponsePhysics.h"

#include "Core/Math/Bounds.h"
#include "Core/SimulationClock.h"
#include "Physics/FaceTree.h"
#include "Physics/HeightmapCluster.h"
#include "Physics/ICollisionMesh.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/MeshResponseServices.h"
#include "Physics/ResponseManager.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldQueryServices.h"
#include "Scene/Object/WorldServices.h"

#include <algorithm>
#include <cmath>

namespace physics {

namespace {

constexpr int kClassIdLadderTemplate = 40000;
constexpr std::uint32_t kTeamOneMask = 0x100;
constexpr std::uint32_t kTeamTwoMask = 0x200;
// Inclusive limit, while kWheelVertexLimit below is exclusive: 20 vertices still qualify for the
// single segment, but a mesh needs 3 or fewer to be probed as a wheel.
constexpr int kSingleSegmentVertexLimit = 20;
constexpr int kWheelVertexLimit = 4;
constexpr float kWheelProbeLift = 0.1f;
constexpr float kWheelSideLimit = 0.5f;
constexpr float kTreeRadiusDefault = 0.3f;
constexpr float kTreeRadiusMinimum = 0.01f;
constexpr float kTreeTriangleWidth = 0.05f;

bool templateIs(world::IObject* object, int classId)
{
    // A null object or one without a template counts as no match, so callers can pass lookup
    // results unchecked.
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    return t && t->castToClass(classId);
}


IPhysicsNode* rootNodeOf(world::IObject* object)
{
    return getPhysicsNode(world::getRoot(object));
}

bool isTitan(world::IObject* object)
{
    world::IWorldTitans* titans = world::getWorldTitans();
    // Without the titan service nothing counts as a titan, and the exceptions made for titans
    // below do not apply.
    return object && titans && titans->isTitan(object);
}

// A team passes through objects whose collision groups carry its bit.
bool teamPassesThrough(world::IObject* object, std::uint32_t otherMask)
{
    IMeshResponseServices* services = getMeshResponseServices();
    world::IObject* pco = world::findPlayerControlAncestor(object);
    if (!services || !pco)
        return false;
    // The team is that of the player control object found from the given object, so parts of a
    // vehicle share its answer. With a mask of 0x100, team 1 passes through and team 2 collides;
    // any other team number collides with both bits.
    const int team = services->getPlayerControlTeam(pco);
    return (team == 1 && (otherMask & kTeamOneMask)) || (team == 2 && (otherMask & kTeamTwoMask));
}

// The matrix the object collides with: a spring turns with its root.
math::Mat4 collisionMatrixOf(world::IObject* object)
{
    math::Mat4 m = object->getAbsoluteTransformation();
    if (templateIs(object, world::kClassIdSpringTemplate)) {
        world::IObject* root = world::getRoot(object);
        if (root && root != object) {
            // The position is saved before the matrix is replaced by the root's, then put back.
            // The result has the root's rotation at the spring's own place, so the spring's own
            // rotation does not turn its probes.
            const math::Vec3 position = m.getTranslation();
            m = root->getAbsoluteTransformation();
            m.setTranslation(position);
        }
    }
    return m;
}

// One intersection waiting for the final loop of handleCollision. material belongs to self and
// otherMaterial to the other object; record is filled by mesh rays and stays default for trunk
// hits, which treePass marks.
struct Hit {
    math::Vec3 point;
    math::Vec3 normal;
    float depth = 0.0f;
    int material = 0;
    int otherMaterial = 0;
    CollisionHit record;
    bool treePass = false;
};

// The ray is given as an origin and a vector, not an end point, hence the b - a in the callers.
// Self's material is left for the caller to fill in, since the ray knows just the mesh it struck.
bool rayHit(ICollisionMesh* mesh, int lod, const math::Mat4& matrix, const math::Mat4& inverse,
            const math::Vec3& origin, const math::Vec3& segment, Hit& hit)
{
    float distance = 0.0f;
    int material = 0;
    if (!mesh->intersectRay(lod, false, matrix, inverse, origin, segment, hit.normal, hit.point, hit.depth, distance,
                            &material, &hit.record, true, false))
        return false;
    hit.otherMaterial = material;
    return true;
}

// The closest points of the segment a..b and the box (local space of the
// box), by alternating projection; returns the squared distance.
float segmentBoxClosest(const math::Vec3& a, const math::Vec3& b, const math::Vec3& min, const math::Vec3& max,
                        math::Vec3& onSegment, math::Vec3& onBox)
{
    const math::Vec3 d = b - a;
    const float lengthSquared = d.lengthSquared();
    auto clampToBox = [&](const math::Vec3& p) {
        return math::Vec3(std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y),
                          std::clamp(p.z, min.z, max.z));
    };
    // Starts at the segment's middle and repeatedly clamps to the box and projects back. For the
    // segment (0,0,0) to (4,0,0) and a box from (3,1,-1) to (5,2,1), t goes from 0.5 to 0.75 and
    // stays there, giving a squared distance of 1. Eight rounds bound the cost, so the result can
    // be approximate.
    float t = 0.5f;
    for (int i = 0; i < 8; ++i) {
        onSegment = a + d * t;
        onBox = clampToBox(onSegment);
        // A segment of no length has a single candidate point, and the projection below would
        // divide by zero.
        if (lengthSquared <= 0.0f)
            break;
        t = std::clamp(math::Vec3::dot(onBox - a, d) / lengthSquared, 0.0f, 1.0f);
    }
    // Both points are computed again because t changed at the end of the last round; otherwise
    // they would belong to the previous t.
    onSegment = a + d * t;
    onBox = clampToBox(onSegment);
    return (onSegment - onBox).lengthSquared();
}

// Cuts the triangle with the plane (point . n = c); the cut segment.
bool cutTriangle(const math::Vec3 (&v)[3], const math::Vec3& n, float c, math::Vec3& a, math::Vec3& b)
{
    math::Vec3 found[2];
    int count = 0;
    for (int i = 0; i < 3 && count < 2; ++i) {
        const math::Vec3& p = v[i];
        const math::Vec3& q = v[(i + 1) % 3];
        const float dp = math::Vec3::dot(p, n) - c;
        const float dq = math::Vec3::dot(q, n) - c;
        // A corner exactly on the plane counts as below it. A triangle touching the plane with one
        // corner, the others above, therefore yields a segment of zero length, while one lying
        // wholly in the plane yields none. As the two sides differ, the divisor below is never
        // zero.
        if ((dp <= 0.0f && dq > 0.0f) || (dp > 0.0f && dq <= 0.0f)) {
            // With distances dp = -1 and dq = 3, t is -1 / -4 = 0.25, a quarter of the way from p
            // to q.
            const float t = dp / (dp - dq);
            found[count++] = p + (q - p) * t;
        }
    }
    if (count < 2)
        return false;
    a = found[0];
    b = found[1];
    return true;
}

} // namespace

ResponsePhysics::ResponsePhysics() = default;

ResponsePhysics::~ResponsePhysics() = default;

int ResponsePhysics::getClassId()
{
    return kClassIdResponsePhysics;
}

// Clears what was summed up from contacts, together with the contact list. Grip, the terrain
// contact, the heavier contact and the no-collision object survive and have to be changed through
// their own paths.
void ResponsePhysics::resetContacts()
{
    m_penetrationCorrection = math::Vec3();
    m_rootCorrection = math::Vec3();
    m_averageNormal = math::Vec3();
    m_averageVelocity = math::Vec3();
    m_averageOffset = math::Vec3();
    m_contactCount = 0;
    m_contacts.clear();
}

std::uint8_t ResponsePhysics::getGrip()
{
    return m_grip;
}

void ResponsePhysics::setGrip(std::uint8_t grip)
{
    m_grip = grip;
}

const math::Vec3& ResponsePhysics::getPenetrationCorrection()
{
    return m_penetrationCorrection;
}

bool ResponsePhysics::getTerrainContact(math::Vec3& point)
{
    // The point is written even when the result is false, so callers must test the result before
    // using it.
    point = m_terrainContactPoint;
    return m_touchesTerrain;
}

// --- no-collision object and heavier contact --------------------------------------------

void ResponsePhysics::setNoCollisionObject(world::IObject* object)
{
    if (world::isServerGame()) {
        if (!object)
            return;
        // On the server the exemption runs out by itself: set at tick 100 it ends at 102, still
        // holds during tick 102 and is over at 103. A null object is ignored above and leaves a
        // running exemption in place.
        m_noCollisionEnd = core::getTick() + 2;
        m_noCollisionObject = world::ObjectHandlePtr(object->getHandle());
        return;
    }
    // Elsewhere the largest tick value keeps the exemption from timing out. It lasts until another
    // object replaces it or null empties the handle.
    m_noCollisionEnd = 0xffffffffu;
    m_noCollisionObject = object ? world::ObjectHandlePtr(object->getHandle()) : world::ObjectHandlePtr();
}

bool ResponsePhysics::isNoCollisionObject(world::IObject* object)
{
    // The null test matters because an empty handle also yields null and would otherwise match a
    // null object.
    return object && m_noCollisionObject.get() == object && isNoCollisionPeriodRunning();
}

bool ResponsePhysics::isNoCollisionActive()
{
    return m_noCollisionObject.get() != nullptr && isNoCollisionPeriodRunning();
}

bool ResponsePhysics::isNoCollisionPeriodRunning()
{
    // The end tick itself still belongs to the period.
    return !(m_noCollisionEnd < core::getTick());
}

world::IObject* ResponsePhysics::getHeavierContact() const
{
    return m_heavierContact.get();
}

void ResponsePhysics::clearHeavierContact()
{
    m_heavierContact = world::ObjectHandlePtr();
}

// --- righting ------------------------------------------------------------------------------

bool ResponsePhysics::placeUpright(world::IObject* object)
{
    // The whole hierarchy is turned through its root, though the height above ground is later
    // taken from the mesh of the object passed in. Returns false without moving anything when no
    // suitable ground is found.
    world::IObject* root = world::getRoot(object);
    if (!root)
        return false;
    const math::Mat4 matrix = root->getAbsoluteTransformation();
    const math::Vec3 start = matrix.getTranslation();
    const math::Vec3 delta(0.0f, -kUprightReach, 0.0f);
    world::IObject* hitObject = nullptr;
    math::Vec3 point;
    math::Vec3 normal;
    // Distance to the ground as a fraction of kUprightReach. The start value of 2 lies beyond the
    // reach, so finding neither object nor terrain fails the test against 1 further down.
    float along = 2.0f;
    if (world::g_objectManager) {
        // The filter leaves out the root being righted, which would otherwise be in the way of a
        // ray starting at its own position.
        world::ExcludeObjectFilter filter(root, world::OFIsRoot | world::OFHasCollision);
        if (world::g_objectManager->rayCast(&hitObject, &point, &normal, nullptr, start, delta, &filter, true, 0,
                                            false, 0, true))
            along = (start.y - point.y) / kUprightReach;
        else
            hitObject = nullptr;
    }
    // The terrain below, when it is nearer than any object.
    if (g_heightmapCluster) {
        math::Vec3 terrainPoint;
        math::Vec3 terrainNormal;
        float endDistance = 0.0f;
        std::uint8_t material = 0;
        if (g_heightmapCluster->rayTest(start, start + delta, terrainPoint, endDistance, terrainNormal, material,
                                        false) &&
            (start.y - terrainPoint.y) / kUprightReach < along) {
            along = (start.y - terrainPoint.y) / kUprightReach;
            point = terrainPoint;
            normal = terrainNormal;
            // Terrain has won over the object found before, so that object must not be judged as
            // the ground below.
            hitObject = nullptr;
        }
    }
    if (along > 1.0f)
        return false;
    // Ground steeper than the limit is refused; the normal's y is the cosine of the slope.
    if (normal.y < kUprightCosine)
        return false;
    if (hitObject) {
        IPhysicsNode* hitNode = getPhysicsNode(hitObject);
        // Something that can move does not serve as ground, with titans as the exception.
        if (hitNode && hitNode->isMobile() && !isTitan(hitObject))
            return false;
    }
    math::Vec3 up = normal;
    up.normalize();
    // Builds the new axes from the ground normal and the old right axis, which keeps the heading
    // as far as the slope allows. If that axis is parallel to the normal, the cross product has no
    // direction and the attempt is given up.
    math::Vec3 forward = math::Vec3::cross(matrix.getRow(0), up);
    if (forward.normalize() != 0)
        return false;
    math::Vec3 right = math::Vec3::cross(up, forward);
    right.normalize();
    up = math::Vec3::cross(forward, right);
    up.normalize();
    ICollisionMesh* mesh = physics::getCollisionMesh(object);
    // The lowest point of the collision box relative to the object's origin. With a value of -1.5
    // the root is placed 1.5 above the ground point along the new up axis, so the box rests on the
    // ground instead of sinking in.
    const float lowest = mesh && mesh->hasCollisionLod(1) ? mesh->getBoundingBox(1).getMin().y : 0.0f;
    math::Mat4 upright;
    upright.setRow(0, right);
    upright.setRow(1, up);
    upright.setRow(2, forward);
    upright.setTranslation(math::Vec3(start.x, point.y, start.z) - up * lowest);
    root->setAbsoluteTransformation(upright);
    if (IPhysicsNode* node = getPhysicsNode(root)) {
        // The node is reset after the transform is set, so that motion from before the righting
        // does not carry on from the new pose.
        node->reset(true);
        node->setSleepCounter(-1);
    }
    return true;
}

// --- object contacts -------------------------------------------------------------------------

void ResponsePhysics::handleCollision(world::IObject* self, world::IObject* other, float dt, bool secondary)
{
    if (!m_active || !self || !other)
        return;
    // Both responses are looked up from the objects and not assumed to be this one. This response
    // contributes its active flag and its stuck damage factor; contacts go to the two looked up
    // here.
    IResponsePhysics* otherResponse = getResponse(other);
    IResponsePhysics* selfResponse = getResponse(self);
    if (!otherResponse || !selfResponse)
        return;
    const int otherKind = otherResponse->getClassId();
    if (otherKind != kClassIdResponsePhysics && otherKind != kClassIdStaticResponse)
        return;
    // Tested in both directions: if either side may pass through the other, the whole pair is
    // dropped.
    if (teamPassesThrough(self, otherResponse->getCollisionMask()) ||
        teamPassesThrough(other, selfResponse->getCollisionMask()))
        return;
    if (!getCollisionMeshWithLod(self, 1))
        return;
    IPhysicsNode* selfNode = getPhysicsNode(self);
    IPhysicsNode* selfRootNode = rootNodeOf(self);
    IPhysicsNode* otherNode = getPhysicsNode(other);
    IPhysicsNode* otherRootNode = rootNodeOf(other);
    // A missing node on the other object itself is tolerated, and later code falls back to its
    // root's node. The three tested here are used without further checks.
    if (!selfNode || !selfRootNode || !otherRootNode)
        return;
    // Self's root chooses the detail level at which the other mesh is tested, with 1 for a
    // negative setting. Level 0 is replaced by 2 when the other object can move, unless self is a
    // projectile.
    int lod = selfRootNode->getOtherCollisionLod();
    if (lod < 0)
        lod = 1;
    if (lod == 0 && (otherRootNode->isMobile() || (otherNode && otherNode->isMobile())) &&
        !templateIs(self, kClassIdGenericProjectileTemplate))
        lod = 2;
    if (!getCollisionMeshWithLod(other, lod))
        return;
    ICollisionMesh* selfMesh = physics::getCollisionMesh(self);
    ICollisionMesh* otherMesh = physics::getCollisionMesh(other);
    if (!selfMesh || !otherMesh)
        return;
    const math::Mat4& otherMatrix = other->getAbsoluteTransformation();
    const math::Mat4& otherInverse = other->getInvAbsoluteTransformation();
    const math::Mat4 selfMatrix = collisionMatrixOf(self);
    const bool selfStatic = selfResponse->getClassId() == kClassIdStaticResponse;
    const bool otherStatic = otherKind == kClassIdStaticResponse;
    const int n = selfMesh->getVertexCount(1);
    if (n <= 0)
        return;
    // Counted after the early exits, so pairs rejected by filters or lacking a mesh do not appear
    // in the statistic.
    ResponsePhysicsManager::countStatistic(CSMeshTests);
    // Null when self's response is not a ResponsePhysics, which is why the helicopter state and
    // the heavier contact are guarded by it.
    auto* selfMeshResponse = dynamic_cast<ResponsePhysics*>(selfResponse);

    // The step's relative motion.
    math::Vec3 centre;
    selfMatrix.rotateVector(selfNode->getCenterOfCollisionOffset(), centre);
    // Relative motion of the step, less the rotated centre of collision. For a non-static self the
    // offset from its root is added next, so that start becomes the root's position plus that
    // centre, taken back by the motion. Root at x = 10, self at 12, centre 0 and a relative motion
    // of 1 give a displacement of 3 and a start of 9.
    math::Vec3 displacement = (selfRootNode->getStepVelocity() - otherRootNode->getStepVelocity()) * dt - centre;
    const math::Vec3 selfPosition = self->getAbsolutePosition();
    if (!selfStatic)
        displacement += selfPosition - selfRootNode->getPosition();
    // start + displacement is self's position by construction; the vertex rays below rely on this
    // to end at the vertices' present places.
    math::Vec3 start = selfPosition - displacement;

    // Small objects are first moved back out of what they went into.
    if (selfNode->isMobile() && selfMesh->getRadius(1) < kSmallObjectRadius) {
        Hit pre;
        if (rayHit(otherMesh, lod, otherMatrix, otherInverse, start, displacement, pre)) {
            math::Vec3 direction = displacement;
            if (direction.normalize() == 0) {
                self->setAbsolutePosition(self->getAbsolutePosition() + direction * pre.depth);
                // The displacement grows by the same amount as the position, so the path from the
                // unchanged start still ends where the object now is.
                displacement += direction * pre.depth;
            }
        }
    }

    const bool rootPlayerControl = !self->getParent() && self->queryInterface(world::kIdPlayerControlObject);
    IResponsePhysics* otherRootResponse = getResponse(world::getRoot(other));
    const bool otherRootStatic = otherRootResponse && otherRootResponse->getClassId() == kClassIdStaticResponse;

    // Helicopters test last step's path against static geometry.
    if (world::isServerGame() && otherRootStatic && rootPlayerControl && selfMeshResponse) {
        // A negative value means the question has not been answered yet. The answer is kept,
        // including the 0 stored when the service is absent, so the driver is not looked up for
        // every pair.
        if (selfMeshResponse->m_helicopter < 0) {
            IMeshResponseServices* services = getMeshResponseServices();
            selfMeshResponse->m_helicopter = services && services->isDrivenByHelicopter(self) ? 1 : 0;
        }
        if (selfMeshResponse->m_helicopter == 1) {
            // The node's collision matrix holds the transform stored by the manager's
            // storeTransformations, so the ray covers the way from there to the present position.
            // It catches geometry passed through completely between the two.
            const math::Vec3 from = selfNode->getCollisionMatrix().getTranslation();
            Hit hit;
            if (rayHit(otherMesh, lod, otherMatrix, otherInverse, from, selfPosition - from, hit)) {
                if (!otherStatic && selfRootNode->getMass() < otherRootNode->getMass())
                    selfMeshResponse->m_heavierContact = world::ObjectHandlePtr(other->getHandle());
                // Reported with zero velocity and the always-hit material on both sides. The
                // return then skips every pass, so this hit leaves no contact record and the other
                // object gets no callback.
                self->onHit(other, math::Vec3(), hit.normal, hit.point - selfPosition, kMaterialAlwaysHit,
                            kMaterialAlwaysHit, nullptr, nullptr);
                return;
            }
        }
    }

    // A small static object against a big one tests one segment.
    bool singleSegment = false;
    // Size is compared by radius: a static object of radius 1 needs another mesh of radius above
    // 2. An object with a trunk mesh at level 4 is excluded and keeps its full vertex test.
    if (selfStatic && n <= kSingleSegmentVertexLimit && !getCollisionMeshWithLod(self, 4) &&
        otherMesh->getRadius(lod) * 0.5f > selfMesh->getRadius(1)) {
        // Ladders meeting these conditions take no part at all; the return also skips the trunk
        // pass.
        if (templateIs(self, kClassIdLadderTemplate))
            return;
        singleSegment = true;
    }

    std::vector<Hit> hits;
    const math::Vec3* vertices = selfMesh->getVertices(1);
    // A secondary call leaves out the vertex and edge passes, so the trunk pass is its one source
    // of hits.
    if (!secondary) {
        // Pass 0: vertices, or the downward probes of a wheel.
        if (!singleSegment && n < kWheelVertexLimit) {
            // Half the probe length, taken from the first vertex's height. With h = 0.4 the first
            // probe runs from 0.4 above the centre to 0.4 below; the others start 0.1 higher, and
            // the second and third are set 0.1 forward and back.
            const float h = std::fabs(vertices[0].y);
            const math::Vec3 up = selfMatrix.getRow(1);
            const math::Vec3 forward = selfMatrix.getRow(2);
            math::Vec3 shift;
            const math::Vec3 side = selfRootNode->getMatrix().getRow(0);
            const float s = math::Vec3::dot(selfPosition - selfRootNode->getPosition(), side);
            // A wheel at least 0.5 to the side of the root has its probe start moved 0.5 back
            // towards the middle: at s = 0.8 the probe starts at 0.3.
            if (s <= -kWheelSideLimit || s >= kWheelSideLimit)
                shift = side * (s > 0.0f ? -0.5f : 0.5f);
            for (int i = 0; i < n; ++i) {
                math::Vec3 probe = selfPosition + up * (i == 0 ? h : h + kWheelProbeLift);
                if (i == 1)
                    probe += forward * kWheelProbeLift;
                else if (i == 2)
                    probe -= forward * kWheelProbeLift;
                // The end is taken before the shift is added, so a shifted probe slants from
                // nearer the body's middle out to the wheel's own line. Swapping these two steps
                // would move the whole probe inward.
                const math::Vec3 end = probe + up * (-2.0f * h);
                probe += shift;
                Hit hit;
                if (rayHit(otherMesh, lod, otherMatrix, otherInverse, probe, end - probe, hit)) {
                    hit.material = selfMesh->getVertexMaterial(1, i);
                    hits.push_back(hit);
                }
            }
        } else {
            for (int i = 0; i < n; ++i) {
                math::Vec3 offset;
                selfMatrix.rotateVector(vertices[i], offset);
                math::Vec3 origin = start;
                math::Vec3 segment = displacement;
                if (!singleSegment) {
                    // A static object's vertices are swept along the relative motion, each from
                    // its own offset. For any other object the rays fan out from the common start
                    // to each vertex, so geometry between the centre and the hull is found too.
                    if (selfStatic)
                        origin = start + offset;
                    else
                        segment = offset + displacement;
                }
                Hit hit;
                if (rayHit(otherMesh, lod, otherMatrix, otherInverse, origin, segment, hit)) {
                    hit.material = selfMesh->getVertexMaterial(1, i);
                    hits.push_back(hit);
                }
            }
        }

        // Pass 1: steep edges of player-controlled objects against static
        // geometry push without contact records.
        if (otherRootStatic && rootPlayerControl) {
            // The count is of indices, two per edge. Pairs pointing outside the vertex array are
            // skipped below.
            const int edges = selfMesh->getSteepEdgeCount(1) / 2;
            const std::uint16_t* pairs = selfMesh->getSteepEdges(1);
            for (int e = 0; pairs && e < edges; ++e) {
                if (pairs[2 * e] >= n || pairs[2 * e + 1] >= n)
                    continue;
                math::Vec3 a;
                math::Vec3 b;
                selfMatrix.transformPoint(vertices[pairs[2 * e]], a);
                selfMatrix.transformPoint(vertices[pairs[2 * e + 1]], b);
                Hit forwardHit;
                if (!rayHit(otherMesh, lod, otherMatrix, otherInverse, a, b - a, forwardHit))
                    continue;
                Hit backHit;
                math::Vec3 point = forwardHit.point;
                math::Vec3 normal = forwardHit.normal;
                // The edge is also tested from its far end. Where both rays hit, the push acts
                // midway between the two points and is made horizontal; with one hit, that hit's
                // point and normal are used as they are.
                if (rayHit(otherMesh, lod, otherMatrix, otherInverse, b, a - b, backHit)) {
                    point = (forwardHit.point + backHit.point) * 0.5f;
                    normal = forwardHit.normal + backHit.normal;
                    normal.y = 0.0f;
                    // Opposite faces of a thin wall cancel out, as (1,0,0) and (-1,0,0) do,
                    // leaving no usable direction. The line between the two hit points takes its
                    // place.
                    if (normal.lengthSquared() < 0.01f)
                        normal = backHit.point - forwardHit.point;
                    normal.normalize();
                }
                selfRootNode->addForceAtPosition(point, normal * kEdgeForce);
            }
        }
    }

    // Pass 2: the trunk of a tree cut at the other's centre of collision.
    const float treeRadiusSetting = selfNode->getTreeCollisionRadius();
    if (!other->getParent() && (getCollisionMeshWithLod(self, 4) || treeRadiusSetting > 0.0f)) {
        const bool hasTrunk = getCollisionMeshWithLod(self, 4) != nullptr;
        float radius = treeRadiusSetting;
        // A trunk mesh of practically no size says nothing about thickness, so the default radius
        // overrides even a configured one. The next test covers a setting of zero or less.
        if (hasTrunk && selfMesh->getRadius(4) < kTreeRadiusMinimum)
            radius = kTreeRadiusDefault;
        if (radius <= 0.0f)
            radius = kTreeRadiusDefault;
        const math::Vec3 up = otherMatrix.getRow(1);
        math::Vec3 otherCentre = other->getAbsolutePosition();
        if (otherNode) {
            math::Vec3 c;
            otherMatrix.rotateVector(otherNode->getCenterOfCollisionOffset(), c);
            otherCentre += c;
        }
        // The plane lies across the other object's up axis at its centre of collision, so the
        // trunk is tested at that height and not over its full length.
        const float planeC = math::Vec3::dot(otherCentre, up);
        const math::AABB& box = otherMesh->getBoundingBox(lod);
        auto testTriangle = [&](const math::Vec3 (&t)[3], int ownMaterial) {
            math::Vec3 a;
            math::Vec3 b;
            if (!cutTriangle(t, up, planeC, a, b))
                return;
            math::Vec3 la;
            math::Vec3 lb;
            // The cut is moved into the other object's space, where its bounding box is aligned
            // with the axes and clamping finds the nearest point.
            otherInverse.transformPoint(a, la);
            otherInverse.transformPoint(b, lb);
            math::Vec3 onSegment;
            math::Vec3 onBox;
            const float d2 = segmentBoxClosest(la, lb, box.getMin(), box.getMax(), onSegment, onBox);
            if (d2 > radius * radius)
                return;
            const float d = std::sqrt(d2);
            Hit hit;
            otherMatrix.transformPoint(onBox, hit.point);
            math::Vec3 axisPoint;
            otherMatrix.transformPoint(onSegment, axisPoint);
            hit.normal = hit.point - axisPoint;
            // A trunk axis inside the box makes both closest points coincide, leaving no
            // direction. The horizontal line from self to the hit point is used instead, and if
            // that has no length either the triangle gives no hit.
            if (hit.normal.normalize() != 0) {
                hit.normal = hit.point - selfPosition;
                hit.normal.y = 0.0f;
                if (hit.normal.normalize() != 0)
                    return;
            }
            // With a radius of 0.3 and a distance of 0.1 the depth is 0.2; it falls to zero at the
            // edge of the trunk.
            hit.depth = radius - d;
            hit.material = ownMaterial;
            hit.otherMaterial = world::getRoot(other)->getMaterial();
            hit.treePass = true;
            hits.push_back(hit);
        };
        if (hasTrunk) {
            const int faceCount = selfMesh->getFaceCount(4);
            const CollisionFace* faces = selfMesh->getFaces(4);
            const math::Vec3* trunk = selfMesh->getVertices(4);
            const int trunkVertices = selfMesh->getVertexCount(4);
            const int ownMaterial = trunkVertices > 0 ? selfMesh->getVertexMaterial(4, 0) : 0;
            for (int f = 0; faces && f < faceCount; ++f) {
                const CollisionFace& face = faces[f];
                if (face.v[0] >= trunkVertices || face.v[1] >= trunkVertices || face.v[2] >= trunkVertices)
                    continue;
                math::Vec3 t[3];
                for (int k = 0; k < 3; ++k)
                    selfMatrix.transformPoint(trunk[face.v[k]], t[k]);
                testTriangle(t, ownMaterial);
            }
        } else {
            const math::AABB& own = selfMesh->getBoundingBox(1);
            const math::Vec3 c = (own.getMin() + own.getMax()) * 0.5f;
            // Without a trunk mesh a narrow upright triangle stands in for it, through the middle
            // of the box from bottom to top. It needs some width, since cutTriangle has to find
            // two crossing edges.
            const math::Vec3 local[3] = {math::Vec3(c.x - kTreeTriangleWidth, own.getMin().y, c.z),
                                         math::Vec3(c.x + kTreeTriangleWidth, own.getMin().y, c.z),
                                         math::Vec3(c.x, own.getMax().y, c.z)};
            math::Vec3 t[3];
            for (int k = 0; k < 3; ++k)
                selfMatrix.transformPoint(local[k], t[k]);
            testTriangle(t, selfMesh->getVertexMaterial(1, 0));
        }
    }

    // The hits become callbacks, effects and contact records.
    world::IObject* otherRoot = world::getRoot(other);
    for (const Hit& hit : hits) {
        math::Vec3 relative = selfRootNode->getVelocityAtPoint(hit.point);
        if (selfRootNode->getReferenceObject() != otherRoot)
            relative -= otherRootNode->getVelocityAtPoint(hit.point);
        // Trunk normals point from the trunk to the other object, so a negative product means the
        // two are already separating. Keeping such a hit would hold back an object on its way out.
        if (hit.treePass && math::Vec3::dot(relative, hit.normal) < 0.0f)
            continue;
        const float speedSquared = relative.lengthSquared();
        if (speedSquared > kHitSpeedSquared || hit.otherMaterial == kMaterialAlwaysHit) {
            if (!otherStatic && selfRootNode->getMass() < otherRootNode->getMass() && selfMeshResponse)
                selfMeshResponse->m_heavierContact = world::ObjectHandlePtr(other->getHandle());
            // Scales just the velocity reported to the callbacks: a factor of 0.5 turns 10 into
            // 15. Effects and contacts below use the unscaled value.
            const math::Vec3 v = relative * (1.0f + m_stuckDamageFactor);
            const bool selfAccepts = self->onHit(other, v, hit.normal, hit.point - selfPosition, hit.material,
                                                 hit.otherMaterial, nullptr, &hit.record);
            const bool otherAccepts = other->onHit(self, -v, hit.normal, hit.point - other->getAbsolutePosition(),
                                                   hit.otherMaterial, hit.material, &hit.record, nullptr);
            // Both objects have been told by now, and a refusal by either drops the contact and
            // its effect. Slow hits skip the callbacks and cannot be refused.
            if (!selfAccepts || !otherAccepts)
                continue;
        }
        // When one side is static, the step of the other side's root is marked as not done. Two
        // non-static objects leave both flags alone.
        if (selfStatic)
            otherRootNode->setStepDone(false);
        else if (otherStatic)
            selfRootNode->setStepDone(false);
        const float selfLimit = selfNode->getHandleCollisionSpeed();
        const float otherLimit = otherNode ? otherNode->getHandleCollisionSpeed() : otherRootNode->getHandleCollisionSpeed();
        // The speed must reach both limits, compared as squares to avoid a root: limits of 2 and 5
        // need a squared speed of 25.
        if (selfLimit * selfLimit <= speedSquared && otherLimit * otherLimit <= speedSquared)
            recordCollisionEffect(hit.material, hit.otherMaterial, relative, speedSquared, hit.point, hit.normal);
        if (hit.material == kMaterialRoofPoint) {
            if (!otherStatic && !isTitan(otherRoot))
                continue;
            // Righting succeeds by changing self's transform, which makes the remaining hits
            // stale, so the rest are abandoned. When it fails, the roof point is treated as an
            // ordinary contact.
            if (placeUpright(self))
                return;
        }
        const bool particle =
            templateIs(self, kClassIdParticleTemplate) || templateIs(other, kClassIdParticleTemplate);
        const MassShares s = splitByMass(*selfRootNode, *otherRootNode, selfStatic, otherStatic, particle,
                                         math::Vec3::dot(relative, hit.normal));
        // A side with a zero share gets no contact. Each offset is measured from the receiving
        // object's own position, while the normal is passed to both unchanged.
        if (s.a != 0.0f)
            selfResponse->addContact(hit.point - selfPosition, relative * s.a, hit.normal, s.ca * hit.depth,
                                     hit.material, hit.otherMaterial);
        if (s.b != 0.0f)
            otherResponse->addContact(hit.point - other->getAbsolutePosition(), relative * s.b, hit.normal,
                                      s.cb * hit.depth, hit.material, hit.otherMaterial);
    }
}

} // namespace physics

// The soldier response at the end of a step: moving the soldier out of what
// it touches, the re-test passes, the bounce, crushing, passing through a
// titan, the ground grip and the pose and body-space checks.
#include "Physics/SoldierResponse.h"

#include "Core/Math/Matrix.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/PhysicsSystem.h"
#include "Physics/ResponseServices.h"
#include "Physics/SoldierServices.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldQueryServices.h"
#include "Scene/Object/WorldServices.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace physics {

using math::Vec3;
using world::IObject;

namespace {

// Nesting of applyContacts over all soldier responses: only the outermost
// call runs the passes and the checks.
int g_applyDepth = 0;

bool isPointKind(IResponsePhysics* response)
{
    const int kind = response->getClassId();
    return kind == kClassIdPointResponse || kind == kClassIdRotationalPointResponse;
}

void applyDamage(IObject* soldier, IObject* attacker)
{
    if (ISoldierServices* soldiers = getSoldierServices())
        soldiers->applyDamage(soldier, SoldierResponse::kKillDamage, attacker, soldier->getAbsolutePosition());
}

// Any contact of a sphere (moving by motion, or at rest) with the object's
// collision of type 2.
bool sphereTouches(IResponsePhysics* response, const Vec3& centre, const Vec3& motion, float radius,
                   std::vector<Vec3>* contactPoints = nullptr)
{
    ICollisionMesh* mesh = response->getCollisionMesh();
    IObject* object = response->getObject();
    if (!mesh || !object)
        return false;
    std::vector<Vec3> normals, points;
    std::vector<float> depths, seconds;
    // With zero motion this tests for overlap at centre; otherwise it covers the sphere's whole
    // path, which isCapsuleFree uses to test a capsule.
    mesh->collideSphere(2, 0, object->getAbsoluteTransformation(), object->getInvAbsoluteTransformation(), centre,
                        motion, radius, normals, points, depths, seconds, nullptr, nullptr);
    if (contactPoints)
        *contactPoints = points;
    return !points.empty();
}

} // namespace

// Collects root objects with collision around centre. The list is cleared first, so it is empty
// without an object manager or a soldier. The search radius is the larger of the soldier's physics
// bounding radius and minimumReach: 0.3 and 1.2 give 1.2.
void SoldierResponse::findCandidates(const Vec3& centre, bool mobileOnly, std::vector<IObject*>& out,
                                     float minimumReach)
{
    out.clear();
    if (!world::g_objectManager || !m_object)
        return;
    std::uint32_t flags = world::OFIsRoot | world::OFHasCollision;
    if (mobileOnly)
        flags |= world::OFIsDynamic;
    world::ObjectFilter filter(flags);
    const float reach = std::max(m_object->getPhysicBoundingRadius(), minimumReach);
    // Straight into the caller's list, projectiles then taken out in place.
    world::g_objectManager->querySphere(centre, reach, out, &filter, false);
    std::erase_if(out, [](IObject* o) { return !o || isProjectile(o); });
}

// Moves the node by the correction gathered from the contacts, then lets resolve re-test the new
// place. resolve calls back in here after a pass that still finds contacts; at that depth only the
// move and the clearing happen, so the two do not recurse further.
void SoldierResponse::applyContacts(IPhysicsNode* node)
{
    if (!m_active || !node || !m_object)
        return;
    ++g_applyDepth;
    node->setPosition(node->getPosition() + m_penetrationCorrection);
    // Copied before the members are cleared, because the passes in resolve gather new contacts
    // into the same members.
    const Vec3 normalVelocity = m_normalVelocity;
    const float elasticity = m_elasticity;
    m_penetrationCorrection = Vec3();
    m_normalVelocity = Vec3();
    ISoldierServices* soldiers = getSoldierServices();
    const bool heldBack = soldiers && soldiers->isResolutionHeldBack(m_object);
    if (!heldBack && g_applyDepth == 1)
        resolve(node, normalVelocity, elasticity);
    --g_applyDepth;
    // The depth is back at zero only for the outermost call, so the titan test runs once, on the
    // final position. It also runs when resolution is held back.
    if (g_applyDepth == 0 && world::isServerGame())
        checkPassThroughTitans(node);
}

// Gathers contacts again and again over one fixed candidate list, moving the node after each pass
// that finds some. The first pass without contact means the soldier is free and gets his bounce;
// if no pass is clear, he is put back and may be damaged by a heavy mover.
void SoldierResponse::resolve(IPhysicsNode* node, const Vec3& normalVelocity, float elasticity)
{
    // The passes reset both values, but applyGrip still needs those of the real step, so they are
    // restored once the soldier is free.
    const int savedCount = m_contactCount;
    const Vec3 savedMean = m_meanContactVelocity;
    std::vector<IObject*> candidates;
    findCandidates(node->getPosition(), false, candidates);

    bool touched = false;
    IObject* crusher = nullptr;
    // Penetration depths are negative, so the smallest value is the deepest one.
    float minDepth = 0.0f;
    bool freed = false;
    for (int pass = 0; pass < kResolutionPasses; ++pass) {
        m_contactCount = 0;
        m_meanContactVelocity = Vec3();
        for (IObject* candidate : candidates) {
            IPhysicsNode* candidateNode = getPhysicsNode(candidate);
            for (IResponsePhysics* it = getResponse(candidate); it; it = it->getNextResponse()) {
                IObject* object = it->getObject();
                if (!object || !hasCollisionLodOf(object, 2) || it == this || isPointKind(it) ||
                    (it->getCollisionMask() & kCollisionMaskSoldierIgnores))
                    continue;
                // Mass, wakefulness and relative speed alone pick the crusher; it matters only if
                // the soldier stays wedged and minDepth is deep enough.
                if (candidateNode && candidateNode->getMass() > kCrushMass && !candidateNode->isSleeping()) {
                    touched = true;
                    const Vec3 relative =
                        candidateNode->getVelocityAtPoint(m_object->getAbsolutePosition()) - node->getVelocity();
                    if (relative.lengthSquared() > kCrushSpeedSquared)
                        crusher = candidate;
                }
                if (it->getClassId() == kClassIdSoldierResponse)
                    collideWithSoldier(m_object, object, kPassStep, kPassScale);
                else if (!(it->getCollisionMask() & m_collisionMask))
                    minDepth = std::min(minDepth, collideWithMesh(m_object, object, kPassStep, kPassScale,
                                                                  pass < kPassesWithoutTerrainDepth));
            }
        }
        const float terrainDepth = collideWithTerrain(kPassStep, kPassScale);
        // Terrain can move the soldier in each pass, but its depth counts towards crushing only in
        // the later ones, where mesh contacts also stop using their own normals.
        if (pass >= kPassesWithoutTerrainDepth)
            minDepth = std::min(minDepth, terrainDepth);
        if (m_contactCount == 0) {
            freed = true;
            break;
        }
        applyContacts(node);
    }

    if (freed) {
        m_contactCount = savedCount;
        m_meanContactVelocity = savedMean;
        // normalVelocity opposes the approach along the normal, and the factor adds the rebound:
        // an approach of 4 with elasticity 0.25 gives an impulse of 5, 4 to stop and 1 to bounce.
        if (normalVelocity.lengthSquared() > 0.0f)
            node->addImpulse(node->getPosition(), normalVelocity * ((1.0f + elasticity) * 1.0f));
        checkCrush();
        return;
    }
    // Still wedged: back to where the step began, standing.
    node->reset(false);
    // Describes one contact at rest on level ground; without m_onGround, applyGrip would treat the
    // wedged soldier as airborne.
    m_onGround = true;
    m_groundNormal = Vec3(0.0f, 1.0f, 0.0f);
    m_contactCount = 1;
    m_meanContactVelocity = Vec3();
    node->setPosition(node->getCollisionMatrix().getTranslation());
    if (touched && crusher && minDepth <= kCrushDepth) {
        IPhysicsNode* crusherNode = getPhysicsNode(crusher);
        pushSoldier((crusherNode ? crusherNode->getVelocity() : Vec3()) * kPushFactor);
        applyDamage(m_object, crusher);
    } else {
        checkCrush();
    }
}

// Damages a soldier whose path in this step crossed a titan's mesh, even if he touches nothing at
// its end. The path is a ray from the step's start, relative to the titan's own translation.
void SoldierResponse::checkPassThroughTitans(IPhysicsNode* node)
{
    world::IWorldTitans* titans = world::getWorldTitans();
    if (!titans || !m_object)
        return;
    const Vec3 start = node->getCollisionMatrix().getTranslation();
    const Vec3 motion = m_object->getAbsolutePosition() - start;
    for (int team = 1; team <= 2; ++team) {
        IObject* titan = world::getRoot(titans->getTitan(team));
        if (!titan || distance(start, titan->getAbsolutePosition()) > titan->getBoundingRadius() ||
            !hasCollisionLodOf(titan, 2))
            continue;
        IResponsePhysics* response = getResponse(titan);
        ICollisionMesh* mesh = response ? response->getCollisionMesh() : nullptr;
        if (!mesh)
            continue;
        IPhysicsNode* titanNode = getPhysicsNode(titan);
        Vec3 titanMotion;
        if (titanNode)
            titanMotion = titan->getAbsolutePosition() - titanNode->getCollisionMatrix().getTranslation();
        // A soldier carried along exactly with the titan has no relative motion and is skipped; a
        // titan moving 0.5 towards a soldier at rest gives a ray of length 0.5.
        const Vec3 relative = motion - titanMotion;
        if (!(relative.lengthSquared() > 0.0f))
            continue;
        Vec3 normal, point;
        float endDepth = 0.0f, along = 0.0f;
        if (mesh->intersectRay(2, false, titan->getAbsoluteTransformation(), titan->getInvAbsoluteTransformation(),
                               start, relative, normal, point, endDepth, along, nullptr, nullptr, false, true)) {
            applyDamage(m_object, nullptr);
            return;
        }
    }
}

// Damages the soldier at most once if a heavy, awake object overlaps the core of his body at
// speed. resolve calls it once the position is settled.
void SoldierResponse::checkCrush()
{
    if (!m_object)
        return;
    IPhysicsNode* node = getPhysicsNode(m_object);
    if (!node)
        return;
    std::vector<IObject*> candidates;
    findCandidates(m_object->getAbsolutePosition(), true, candidates);
    const Body body = getBody();
    const Vec3 position = m_object->getAbsolutePosition();
    for (IObject* candidate : candidates) {
        for (IResponsePhysics* it = getResponse(candidate); it; it = it->getNextResponse()) {
            IObject* object = it->getObject();
            if (!object || (it->getCollisionMask() & kCollisionMaskSoldierIgnores) ||
                teamPassesThrough(it->getCollisionMask()) || !hasCollisionLodOf(object, 2) || it == this ||
                isPointKind(it))
                continue;
            IPhysicsNode* rootNode = getPhysicsNode(world::getRoot(candidate));
            if (!rootNode || !(rootNode->getMass() >= kCrushMass) || rootNode->isSleeping())
                continue;
            std::vector<Vec3> points;
            for (int i = 0; i < body.spheres; ++i) {
                const Vec3 centre(position.x, position.y + body.sphereOffset(i), position.z);
                // Half the radius leaves out grazing contacts: with 0.25, a surface must come
                // within 0.125 of a sphere's centre.
                if (!sphereTouches(it, centre, Vec3(), body.radius * 0.5f, &points))
                    continue;
                // Taking off the soldier's own and his reference velocity leaves the closing
                // speed, so moving along with the object does not count as being struck.
                const Vec3 v = rootNode->getVelocityAtPoint(points.front()) - node->getVelocity() -
                               node->getReferenceVelocity();
                if (v.lengthSquared() > kCrushSpeedSquared) {
                    applyDamage(m_object, candidate);
                    return;
                }
            }
        }
    }
}

void SoldierResponse::pushSoldier(const Vec3& velocity)
{
    if (ISoldierServices* soldiers = getSoldierServices(); soldiers && m_object)
        soldiers->setPushVelocity(m_object, velocity * kPushFactor);
}

// Turns the mean contact velocity into a friction force along the ground. It uses up the step's
// contact count, mean and ground velocity, so it has to follow the gathering and resolving of
// contacts.
void SoldierResponse::applyGrip(IPhysicsNode* node)
{
    if (!m_active || !node)
        return;
    // A swimmer goes on without ground, relying on the upright normal that collideWithTerrain
    // sets. Returning here leaves the gathered mean and the ground velocity uncleared.
    if ((!m_onGround || m_grip == 0) && !m_swimming) {
        m_contactGrip = 1;
        return;
    }
    const float y = m_groundNormal.y;
    // The fifth power makes grip fall quickly with slope: a normal with y of 0.8, about 37
    // degrees, keeps roughly 0.33 of the pair friction.
    const float c = y * y * y * y * y * m_pairFriction;
    const float staticLimit = kStaticGrip * c;
    const float kineticLimit = kKineticGrip * c;
    // The gravity term is the speed that falling for kPassStep adds. Its part along a slope is
    // then resisted too, which keeps a standing soldier from creeping downhill while the friction
    // limit allows.
    const Vec3 relative = m_meanContactVelocity - m_groundVelocity + Vec3(0.0f, currentGravity() * kPassStep, 0.0f);
    Vec3 along = relative;
    along.projectOnto(m_groundNormal);
    const Vec3 tangent = relative - along;
    if (m_resistance > 0.0f)
        node->addForceAtOffset(Vec3(), tangent * -m_resistance);
    Vec3 a = -tangent;
    const float length = a.length();
    // Sticking holds until the needed change passes staticLimit; then the bit is dropped and the
    // change is capped at kineticLimit. A sliding soldier sticks again only when the need is
    // within kineticLimit, so the state does not hang on one threshold.
    if (m_contactGrip & kStickingBit) {
        if (length > staticLimit) {
            m_contactGrip = static_cast<std::uint8_t>(m_contactGrip & ~kStickingBit);
            if (length > kineticLimit)
                a.setLength(kineticLimit);
        }
    } else if (length > kineticLimit) {
        a.setLength(kineticLimit);
    } else {
        m_contactGrip = static_cast<std::uint8_t>(m_contactGrip | kStickingBit);
    }
    node->addContactForce(node->getPosition(), a * 30.0f);
    m_groundVelocity = Vec3();
    m_contactCount = 0;
    m_meanContactVelocity = Vec3();
}

// Tests the requested pose against this one object, so a caller has to ask for each object nearby.
// Lowering the body needs no test, as it takes less room; raising it sweeps a sphere up through
// the taller body.
bool SoldierResponse::isPoseChangeAllowed(IObject* soldier, IObject* other, float)
{
    if (!m_active)
        return true;
    ISoldierServices* soldiers = getSoldierServices();
    const int pose = soldiers ? soldiers->getPose(soldier) : 0;
    if (pose == 3)
        return false;
    const int requested = soldiers ? soldiers->getRequestedPose(soldier) : pose;
    const float r = soldiers ? soldiers->getCollisionRadius(soldier) : 0.25f;
    const Vec3 position = soldier ? soldier->getAbsolutePosition() : Vec3();
    const Vec3 feet(position.x, position.y - kFeetBelowPosition, position.z);
    switch (requested) {
    case 2:
        return true;
    case 1:
        if (pose == 0)
            return true;
        // With a radius of 0.25 the top centre lies 1.15 above the feet and the sphere reaches
        // 1.4. A soldier already in pose 1 may stay there even when overlapped.
        return isCapsuleFree(feet, feet + Vec3(0.0f, 1.4f - r, 0.0f), r, other) || pose == 1;
    case 0: {
        const float stand = soldiers ? soldiers->getStandHeight(soldier) : 1.7f;
        return isCapsuleFree(feet, feet + Vec3(0.0f, stand - r, 0.0f), r, other) || pose == 0;
    }
    default:
        return requested == pose;
    }
}

// True means that this object does not block. Only mesh and static responses can block, and not if
// the soldier's team passes through them or they lack collision of type 2.
bool SoldierResponse::isCapsuleFree(const Vec3& start, const Vec3& top, float radius, IObject* other)
{
    if (!m_active)
        return true;
    IResponsePhysics* response = getResponse(other);
    if (!response || other == m_object)
        return true;
    const int kind = response->getClassId();
    if (kind != kClassIdResponsePhysics && kind != kClassIdStaticResponse)
        return true;
    if (teamPassesThrough(response->getCollisionMask()) || !hasCollisionLodOf(other, 2))
        return true;
    // The slightly smaller radius, 0.2375 for 0.25, keeps a wall the soldier merely touches from
    // blocking the change.
    return !sphereTouches(response, start, top - start, radius * 0.95f);
}

// Tests whether the body fits at the transform's translation. The rotation is ignored, as the
// spheres are stacked along the world's vertical; flag limits the search to dynamic objects.
bool SoldierResponse::isBodySpaceFree(const math::Mat4& transform, bool flag)
{
    const Vec3 position = transform.getTranslation();
    const Body body = getBody();
    // A seated soldier is disabled and has no bounding radius: the search
    // reaches as far as the body tested.
    float reach = 0.0f;
    for (int i = 0; i < body.spheres; ++i)
        reach = std::max(reach, std::fabs(body.sphereOffset(i)) + body.radius);
    std::vector<IObject*> candidates;
    findCandidates(position, flag, candidates, reach);
    // A seated soldier hangs in his vehicle's tree: the vehicle he leaves
    // never blocks the place he steps out to.
    IObject* ownRoot = m_object ? world::getRoot(m_object) : nullptr;
    for (IObject* candidate : candidates) {
        if (ownRoot && world::getRoot(candidate) == ownRoot)
            continue;
        for (IResponsePhysics* it = getResponse(candidate); it; it = it->getNextResponse()) {
            IObject* object = it->getObject();
            if (!object || !hasCollisionLodOf(object, 2) || it == this || isPointKind(it))
                continue;
            for (int i = 0; i < body.spheres; ++i) {
                const Vec3 centre(position.x, position.y + body.sphereOffset(i), position.z);
                if (sphereTouches(it, centre, Vec3(), body.radius))
                    return false;
            }
        }
    }
    return true;
}

} // namespace physics

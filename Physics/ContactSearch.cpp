/*
 * Finds the partners that one moving object may touch in this step and passes each pair to a
 * response's handleCollision. A pass stamps the object's response with the collision frame, has
 * gatherCandidates fill m_candidates, and lets walkCandidates visit the collidable objects of the
 * candidates' trees, with the pass's own filters in a lambda. The stamp lets a later mesh or
 * soldier pass recognise a partner that already had its turn. The passes share m_candidates, so a
 * child must be processed while the list still holds its own tree's search. prepareViewerCulling
 * has to run before isCulled is asked.
 */
#include "Physics/ContactSearch.h"

#include "Core/DebugMessage.h"
#include "Core/Math/Bounds.h"
#include "Core/Math/Matrix.h"
#include "Physics/ICollisionMesh.h"
#include "Physics/IHeightmapCluster.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/IResponsePhysics.h"
#include "Physics/LatencyCompensation.h"
#include "Physics/ResponseManager.h"
#include "Physics/SoldierResponse.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldServices.h"

#include <algorithm>
#include <cmath>

namespace physics {

using math::Vec3;
using world::IObject;

namespace {

bool isDisabled(IObject* object)
{
    return object->getFlags() & world::OFIsDisabled;
}

bool hasCollisionFlag(IObject* object)
{
    return object->getFlags() & world::OFHasCollision;
}

// Velocities are read from the root's node, so a child part is swept with the motion of the whole
// tree it belongs to.
IPhysicsNode* rootNodeOf(IObject* object)
{
    return getPhysicsNode(world::getRoot(object));
}

float lengthOf(const Vec3& v)
{
    return std::sqrt(v.lengthSquared());
}

} // namespace

ContactSearch::ContactSearch(ResponsePhysicsManager& manager) : m_manager(manager) {}

// Does not empty m_candidates itself; both callers in this class clear it first. Without an object
// manager or a root node it adds nothing, and the pass then finds no partners.
void ContactSearch::gatherCandidates(IObject* object, float extraRadius, float dt)
{
    world::IObjectManager* objects = world::g_objectManager;
    IPhysicsNode* rootNode = rootNodeOf(object);
    if (!objects || !rootNode)
        return;
    // Only roots are asked for, because walkCandidates descends into their trees to reach the
    // parts.
    world::ObjectFlagFilter filter(world::OFIsRoot | world::OFHasCollision);
    const Vec3 d = rootNode->getVelocity() * dt;
    const Vec3 position = object->getAbsolutePosition();
    IResponsePhysics* response = getResponse(object);
    if (response && response->getClassId() != kClassIdPointResponse) {
        // The sphere is centred halfway along the step's path. The cap is 1500 / 30 = 50, so an
        // object that moved 80 in the step is searched with 50 plus extraRadius, which keeps the
        // query bounded.
        const float sweep = std::min(lengthOf(d), kMaxSweepSpeed * kStepFraction);
        objects->querySphere(position - d * 0.5f, sweep + extraRadius, m_candidates, &filter, false);
        return;
    }
    // Point responses, and objects without a response, are searched along the line they travelled,
    // from the position one step back to the current one.
    const Vec3 start = position - d;
    if (LatencyCompensation::getIsEnabled() && object->queryInterface(kIdProjectile)) {
        IResponseGameServices* services = getResponseGameServices();
        ILatencyPlayer* player = services ? services->getOwningLatencyPlayer(object) : nullptr;
        // The compensated query serves only projectiles whose owning player has a latency time
        // above zero; otherwise control falls through to the plain line query.
        if (player && LatencyCompensation::getTime(player) > 0.0f) {
            objects->queryLineLatencyCompensated(start, d, m_candidates, &filter);
            return;
        }
    }
    objects->queryLine(start, d, m_candidates, &filter, false, 0, false);
}

void ContactSearch::refreshCandidates(IObject* object, float extraRadius, float dt)
{
    // A root always searches anew. A child keeps the list left by the previous search unless the
    // manager has raised its flag, which is cleared here so that one request causes one search.
    if (object->getParent() && !m_manager.isCandidateSearchNeeded())
        return;
    m_manager.clearCandidateSearchNeeded();
    m_candidates.clear();
    gatherCandidates(object, extraRadius, dt);
}

// Depth first: an object is tested before its children, and its subtree before its next sibling.
// The recursion goes down only, while siblings are handled by the loop.
IObject* ContactSearch::findFirstCollidable(IObject* start)
{
    for (IObject* p = start; p; p = p->getNextSibling()) {
        if (getResponse(p) && hasCollisionFlag(p))
            return p;
        if (IObject* found = findFirstCollidable(p->getFirstChild()))
            return found;
    }
    return nullptr;
}

IObject* ContactSearch::nextCollidable(IResponsePhysics* response)
{
    IResponsePhysics* next = response->getNextResponse();
    return next ? next->getObject() : nullptr;
}

template <class Fn>
void ContactSearch::walkCandidates(IObject* object, bool pointStart, Fn&& fn)
{
    // Parts of the object's own tree are never partners. Reaching one, or an object without a
    // response, ends the walk of that candidate, but the next candidate is still tried.
    IObject* ownRoot = world::getRoot(object);
    // By index: a partner's hit handler may not shorten what the walk reads.
    for (std::size_t i = 0; i < m_candidates.size(); ++i) {
        IObject* candidate = m_candidates[i];
        IObject* start = nullptr;
        if (pointStart) {
            if (getResponse(candidate) && hasCollisionFlag(candidate))
                start = candidate;
            else if (!(start = findFirstCollidable(candidate->getFirstChild())))
                start = findFirstCollidable(candidate->getNextSibling());
        } else {
            start = findFirstCollidable(candidate);
            if (start && (!hasCollisionFlag(start) || isDisabled(start)))
                continue;
        }
        // Only the starting object is found through the scene tree; from there the walk follows
        // the chain of responses.
        for (IObject* partner = start; partner;) {
            if (world::getRoot(partner) == ownRoot)
                break;
            IResponsePhysics* partnerResponse = getResponse(partner);
            if (!partnerResponse)
                break;
            fn(partner, partnerResponse);
            partner = nextCollidable(partnerResponse);
        }
    }
}

void ContactSearch::pointPartners(float dt, IObject* object, IResponsePhysics* response)
{
    const std::uint32_t mask = response->getCollisionMask();
    walkCandidates(object, true, [&](IObject* partner, IResponsePhysics* partnerResponse) {
        // A shared mask bit excludes the pair: masks 6 and 2 have bit 2 in common and are skipped,
        // while 4 and 2 go on.
        if ((partnerResponse->getCollisionMask() & mask) || isDisabled(partner))
            return;
        const int kind = partnerResponse->getClassId();
        // With a soldier the roles swap: the soldier's response handles the hit, with the soldier
        // as first object. Partners of any other kind than the three named here are ignored.
        if (kind == kClassIdSoldierResponse)
            partnerResponse->handleCollision(partner, object, dt, false);
        else if (kind == kClassIdResponsePhysics || kind == kClassIdStaticResponse)
            response->handleCollision(object, partner, dt, false);
    });
}

void ContactSearch::pointPass(float dt, IObject* object)
{
    IResponsePhysics* response = getResponse(object);
    if (!response) {
        QV_DEBUG_MESSAGE(core::DLLog, "inObjResponse") << "A point object in the collision pass has no response";
        return;
    }
    // Only roots are tested against the terrain, and only when a heightmap cluster exists. The
    // return after the deletion matters, since the object must not go through the search any more.
    if (!object->getParent() && g_heightmapCluster) {
        const Vec3 p = object->getAbsolutePosition();
        if (!g_heightmapCluster->isInside(p.x, p.z)) {
            if (world::g_objectManager && !object->isObjectDestroyed())
                world::g_objectManager->deleteObject(object);
            return;
        }
    }
    rotationalPointPass(dt, object);
}

void ContactSearch::rotationalPointPass(float dt, IObject* object)
{
    IResponsePhysics* response = getResponse(object);
    if (!response)
        return;
    response->setLastCollisionFrame(ResponsePhysicsManager::getCollisionFrame());
    refreshCandidates(object, 0.0f, dt);
    pointPartners(dt, object, response);
}

void ContactSearch::meshPass(float dt, IObject* a)
{
    IResponsePhysics* response = getResponse(a);
    if (!response)
        return;
    const std::uint32_t mask = response->getCollisionMask();
    const int frame = ResponsePhysicsManager::getCollisionFrame();
    // Stamped before the mesh check, so the object counts as processed for this frame even when it
    // has no mesh at LOD 1.
    response->setLastCollisionFrame(frame);
    if (!getCollisionMeshWithLod(a, 1))
        return;
    ICollisionMesh* meshA = getCollisionMesh(a);
    const float rA = meshA ? meshA->getRadius(1) : kDefaultRadius;
    refreshCandidates(a, a->getBoundingRadius(), dt);

    IPhysicsNode* rootNodeA = rootNodeOf(a);
    // The root's node chooses the LOD at which partners are tested; -1 means no choice and gives
    // LOD 1. The moving object itself stays at LOD 1.
    int t = rootNodeA ? rootNodeA->getOtherCollisionLod() : -1;
    if (t == -1)
        t = 1;
    const bool aIsRoot = a->getParent() == nullptr;

    walkCandidates(a, false, [&](IObject* b, IResponsePhysics* responseB) {
        const int kindB = responseB->getClassId();
        // A partner stamped with this frame has already run its own pass and met this object
        // there, so the pair is left alone here.
        if (isDisabled(b) || (kindB != kClassIdResponsePhysics && kindB != kClassIdStaticResponse) ||
            responseB->getLastCollisionFrame() == frame || (responseB->getCollisionMask() & mask))
            return;
        if (!getCollisionMeshWithLod(b, t))
            return;
        ICollisionMesh* meshB = getCollisionMesh(b);
        const float rB = meshB ? meshB->getRadius(t) : kDefaultRadius;

        IPhysicsNode* rootNodeB = rootNodeOf(b);
        // The sum of both speeds is the most the two can close in on each other, whatever their
        // directions. With speeds 30 and 60 and dt 1/30 the sweep is 3; radii 1 and 2 give a reach
        // of 6, and pairs whose squared distance exceeds 36 are dropped.
        const float sweep = ((rootNodeA ? lengthOf(rootNodeA->getVelocity()) : 0.0f) +
                             (rootNodeB ? lengthOf(rootNodeB->getVelocity()) : 0.0f)) *
                            dt;
        const math::Mat4& worldA = a->getAbsoluteTransformation();
        const math::Mat4& worldB = b->getAbsoluteTransformation();
        const float distanceSquared = Vec3::vectorTo(worldA.getTranslation(), worldB.getTranslation()).lengthSquared();
        const float reach = sweep + rA + rB;
        if (distanceSquared > reach * reach)
            return;

        if (kPreciseTests && meshA && meshB) {
            const Vec3 positionA = a->getAbsolutePosition();
            const Vec3 positionB = b->getAbsolutePosition();
            // The centre of the body with the smaller radius is tested against the oriented box of
            // the other, with the sweep plus that smaller radius as margin. This rejects long or
            // flat meshes whose bounding sphere is mostly empty.
            const bool inside = rA < rB ? math::pointInOrientedBox(meshB->getBoundingBox(t), positionA, sweep + rA,
                                                                   positionB, b->getInvAbsoluteTransformation())
                                        : math::pointInOrientedBox(meshA->getBoundingBox(1), positionB, sweep + rB,
                                                                   positionA, a->getInvAbsoluteTransformation());
            if (!inside)
                return;
        }
        // The box overlap test looks at the current poses only and knows no sweep. It is therefore
        // used only when the smaller radius exceeds the sweep; a faster body could have passed
        // through the other box within the step.
        if (kBoxTestMode > 0 && meshA && meshB && std::min(rA, rB) > sweep &&
            meshA->getVertexCount(1) > kBoxTestVertexThreshold && meshB->getVertexCount(t) > kBoxTestVertexThreshold) {
            const bool test = kBoxTestMode == 1 || std::sqrt(distanceSquared) > (rA + rB) * kBoxTestDistanceFactor;
            if (test &&
                !math::orientedBoxesOverlap(meshA->getBoundingBox(1), worldA, meshB->getBoundingBox(t), worldB))
                return;
        }
        // Two meshes of at most three vertices each are not tested against each other.
        if (meshA && meshB && meshA->getVertexCount(1) <= kTinyMeshVertexLimit &&
            meshB->getVertexCount(t) <= kTinyMeshVertexLimit)
            return;

        // Who responds to whom: by the ratio of the radii (a zero radius
        // counts as the larger side being far larger).
        const bool smaller = rB > 0.0f ? rA < kSmallRatio * rB : false;
        const bool larger = rB > 0.0f ? rA > kLargeRatio * rB : rA > 0.0f;
        // In the smaller and larger cases the smaller body is the first object of the full call.
        // Radii 1 and 5 make A smaller (1 < 1.25), 5 and 1 make it larger (5 > 4), and 2 and 1
        // count as similar and get a full call each way. The reverse call with true as last
        // argument needs the smaller body to be a root and the bigger one to have a mesh at LOD 4.
        if (smaller) {
            response->handleCollision(a, b, dt, false);
            if (aIsRoot && getCollisionMeshWithLod(b, 4))
                response->handleCollision(b, a, dt, true);
        } else if (larger) {
            response->handleCollision(b, a, dt, false);
            IPhysicsNode* nodeA = getPhysicsNode(a);
            IPhysicsNode* nodeB = getPhysicsNode(b);
            if (nodeA && nodeB && nodeA->isMobile() && nodeB->isMobile())
                response->handleCollision(a, b, dt, false);
            else if (!b->getParent() && getCollisionMeshWithLod(a, 4))
                response->handleCollision(a, b, dt, true);
        } else {
            response->handleCollision(b, a, dt, false);
            response->handleCollision(a, b, dt, false);
        }
    });
}

void ContactSearch::soldierPass(float dt, IObject* s)
{
    IResponsePhysics* response = getResponse(s);
    if (!response)
        return;
    const int frame = ResponsePhysicsManager::getCollisionFrame();
    response->setLastCollisionFrame(frame);
    // The class id check is what makes the static_cast valid. The contact step has to begin before
    // the first handleCollision of this pass.
    if (response->getClassId() == kClassIdSoldierResponse)
        static_cast<SoldierResponse*>(response)->beginContactStep();
    const std::uint32_t mask = response->getCollisionMask();
    if (!getCollisionMeshWithLod(s, 1))
        return;
    const float rS = getCollisionMesh(s)->getRadius(1);
    IResponseGameServices* services = getResponseGameServices();
    const bool posePending = services && services->isPoseChangePending(s);
    // Unlike the other passes, a soldier searches anew each time and neither reads nor clears the
    // manager's flag. A pending pose change widens the search by 1, since the new pose may touch
    // more than the present one.
    m_candidates.clear();
    gatherCandidates(s, posePending ? rS + kPoseChangeMargin : rS, dt);
    m_soldierContacts.clear();

    IPhysicsNode* rootNodeS = rootNodeOf(s);
    const Vec3 velocityS = rootNodeS ? rootNodeS->getStepVelocity() : Vec3();
    const Vec3 positionS = s->getAbsolutePosition();
    const bool sIsRoot = s->getParent() == nullptr;
    walkCandidates(s, false, [&](IObject* b, IResponsePhysics* responseB) {
        const int kindB = responseB->getClassId();
        // Point partners are left out because pointPartners already gives such pairs to the
        // soldier's response.
        if (isDisabled(b) || !hasCollisionFlag(b) || kindB == kClassIdPointResponse)
            return;
        const bool soldierB = kindB == kClassIdSoldierResponse;
        if (soldierB && responseB->getLastCollisionFrame() == frame)
            return;
        // The mask does not separate two soldiers from each other; the frame stamp above keeps
        // their pair from being handled twice.
        if ((responseB->getCollisionMask() & mask) && !soldierB)
            return;
        // At least one of the two must be a root, so pairs of two child objects are not tested.
        if (!sIsRoot && b->getParent())
            return;
        if (!getCollisionMeshWithLod(b, 2))
            return;
        ICollisionMesh* meshB = getCollisionMesh(b);
        const float rB = meshB->getRadius(2);
        IPhysicsNode* rootNodeB = rootNodeOf(b);
        const Vec3 velocityB = rootNodeB ? rootNodeB->getStepVelocity() : Vec3();
        const float reach = (rS + rB) - lengthOf(velocityS - velocityB) * dt;
        const Vec3 positionB = b->getAbsolutePosition();
        if (Vec3::vectorTo(positionS, positionB).lengthSquared() > reach * reach)
            return;
        if (kPreciseTests && rS < rB &&
            !math::pointInOrientedBox(meshB->getBoundingBox(2), positionS, rS, positionB,
                                      b->getInvAbsoluteTransformation()))
            return;
        m_soldierContacts.push_back(b);
    });

    // The pose is settled after all contacts are known but before any is handled, so the responses
    // below already see the new pose. One refusing contact is enough to keep the old pose; generic
    // projectiles have no say.
    if (posePending) {
        bool refused = false;
        for (std::size_t i = 0; i < m_soldierContacts.size() && !refused; ++i) {
            IObject* contact = m_soldierContacts[i];
            if (templateClassOf(contact) == kClassIdGenericProjectileTemplate)
                continue;
            refused = !response->isPoseChangeAllowed(s, contact, dt);
        }
        if (!refused)
            services->applyPoseChange(s);
    }
    for (std::size_t i = 0; i < m_soldierContacts.size(); ++i)
        response->handleCollision(s, m_soldierContacts[i], dt, false);
}

// On a server, or without a game or object manager, culling stays off and isCulled answers false
// for everything. The viewer position and distance are a snapshot, so this must be called again
// whenever the view has moved.
void ContactSearch::prepareViewerCulling()
{
    world::IWorldGame* game = world::getWorldGame();
    m_cullingEnabled = game && !game->isServer() && world::g_objectManager;
    if (!m_cullingEnabled)
        return;
    math::Mat4 viewer;
    float viewDistance = 0.0f;
    world::g_objectManager->getViewParameters(&viewer, nullptr, &viewDistance);
    m_viewerPosition = viewer.getTranslation();
    const float distance = kViewerCullFactor * viewDistance;
    m_cullDistanceSquared = distance * distance;
}

// A positive limit replaces the view-based distance and then applies to generic projectiles too,
// which are otherwise exempt. Objects that are always simulated are exempt in both cases.
bool ContactSearch::isCulled(IObject* object, float limit)
{
    if (!m_cullingEnabled)
        return false;
    IResponseGameServices* services = getResponseGameServices();
    if (services && services->isAlwaysSimulated(object))
        return false;
    const float distanceSquared = Vec3::vectorTo(m_viewerPosition, object->getAbsolutePosition()).lengthSquared();
    if (limit > 0.0f)
        return distanceSquared > limit * limit;
    if (templateClassOf(object) == kClassIdGenericProjectileTemplate)
        return false;
    // The view-based distance never falls below 25. A view distance of 1000 culls beyond 60, while
    // 300 would give 18 and is raised to 25.
    const float minimum = kViewerCullMinimum * kViewerCullMinimum;
    return distanceSquared > std::max(minimum, m_cullDistanceSquared);
}

} // namespace physics

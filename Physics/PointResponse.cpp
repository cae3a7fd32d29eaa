/*
 * Reduces the path a point covered in one step to a single kept contact and then acts on it.
 * handleCollision and handleTerrain both rebuild the path from the step velocity and compete for
 * m_contact through its key, the squared distance from the object's position. applyContacts
 * reports the winner, passes on the water depth and empties the key, so it has to run after the
 * tests of the step. With look-back enabled, the objects hit are tested where they stood at the
 * projectile owner's latency time.
 */
#include "Physics/PointResponse.h"

#include "Core/Math/Matrix.h"
#include "Physics/GeometricQueries.h"
#include "Physics/IHeightmapCluster.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/LatencyCompensation.h"
#include "Physics/ResponseManager.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace physics {

using math::Vec3;
using world::IObject;

namespace {

constexpr int kWaterMaterial = 1;

// A missing node counts as standing still, so the relative velocity is then simply the point's
// own.
Vec3 velocityAtPoint(IPhysicsNode* node, const Vec3& point)
{
    return node ? node->getVelocityAtPoint(point) : Vec3();
}

// The look-back time of the projectile's owner (0 without one).
float ownerLatencyTime(IObject* projectile)
{
    IResponseGameServices* services = getResponseGameServices();
    return services ? LatencyCompensation::getTime(services->getOwningLatencyPlayer(projectile)) : 0.0f;
}

} // namespace

PointResponse::PointResponse() = default;
PointResponse::~PointResponse() = default;

// The manager picks both the list this response joins and the search pass it gets from this id.
int PointResponse::getClassId()
{
    return kClassIdPointResponse;
}

// The manager's full pass applies the contact only if this number equals the current collision
// frame.
void PointResponse::setLastCollisionFrame(int frame)
{
    m_lastCollisionFrame = frame;
}

int PointResponse::getLastCollisionFrame()
{
    return m_lastCollisionFrame;
}

bool PointResponse::recordContact(IObject* self, IObject* other, const Vec3& point, float endDistance,
                                  const Vec3& normal, int otherMaterial, const CollisionHit* hit,
                                  const Vec3& relativeVelocity)
{
    // With the object at the end of its path, a hit 5 back has key 25 and beats one 2 back with
    // key 4. The empty key of -1 lets even a hit at distance 0 in, and a key that is not a number
    // fails the comparison and is dropped.
    const float key = Vec3::vectorTo(self->getAbsolutePosition(), point).lengthSquared();
    if (!(key > m_contact.key))
        return false;
    storeContact(key, self, other, point, endDistance, normal, otherMaterial, hit, relativeVelocity);
    return true;
}

void PointResponse::storeContact(float key, IObject* self, IObject* other, const Vec3& point, float endDistance,
                                 const Vec3& normal, int otherMaterial, const CollisionHit* hit,
                                 const Vec3& relativeVelocity)
{
    m_contact.key = key;
    m_contact.object = world::ObjectHandlePtr(other ? other->getHandle() : nullptr);
    m_contact.point = point;
    // Both positions are taken now, because applyContacts measures its offsets from them and
    // either object may have moved by then.
    m_contact.ownPosition = self ? self->getAbsolutePosition() : Vec3();
    m_contact.otherPosition = other ? other->getAbsolutePosition() : Vec3();
    m_contact.relativeVelocity = relativeVelocity;
    m_contact.weight = 1.0f;
    m_contact.endDistance = endDistance;
    m_contact.normal = normal;
    m_contact.ownMaterial = 0;
    m_contact.otherMaterial = otherMaterial;
    m_contact.hasHit = hit != nullptr;
    // The hit is copied, as the caller's one is a local that is gone when applyContacts runs.
    m_contact.hit = hit ? *hit : CollisionHit();
}

void PointResponse::updateWaterDepth(IPhysicsNode* node, float verticalDisplacement)
{
    if (m_contact.otherMaterial == kWaterMaterial) {
        if (verticalDisplacement <= 0.0f) {
            m_contact.point.y -= kWaterOffset;
            m_waterDepth = kWaterOffset;
        } else {
            m_contact.point.y += kWaterOffset;
            m_waterDepth = 0.0f;
        }
        return;
    }
    const float waterHeight = g_heightmapCluster ? g_heightmapCluster->getWaterHeight(m_contact.point) : 0.0f;
    // Water at height 20 over a ground hit at 17.5 gives a depth of 2.5; ground above the water
    // gives 0.
    m_waterDepth = std::max(0.0f, waterHeight - m_contact.point.y);
    node->setWaterDepth(m_waterDepth);
}

void PointResponse::handleCollision(IObject* self, IObject* other, float dt, bool)
{
    if (!m_active || !self || !other)
        return;
    IResponseGameServices* services = getResponseGameServices();
    const bool projectile = self->queryInterface(kIdProjectile) != nullptr;
    if (projectile && services) {
        // Comparing the roots spares every part of the vehicle that fired the projectile, not just
        // the one object.
        IObject* shooter = services->getShooterVehicle(self);
        if (shooter && world::getRoot(shooter) == world::getRoot(other))
            return;
    }
    IResponsePhysics* otherResponse = getResponse(other);
    if (!otherResponse || !otherResponse->hasCollisionLod(0))
        return;
    IPhysicsNode* node = getPhysicsNode(self);
    if (!node)
        return;
    // The node already stands at the end of the step, so the start is found by going back: 300 per
    // second over 1/30 s is 10 units.
    const Vec3 displacement = node->getStepVelocity() * dt;
    const Vec3 end = node->getPosition();
    const Vec3 start = end - displacement;

    IObject* otherRoot = world::getRoot(other);
    IPhysicsNode* otherRootNode = getPhysicsNode(otherRoot);
    IPhysicsNode* otherNode = getPhysicsNode(other);
    const bool lookBack = LatencyCompensation::getIsEnabled();

    ActiveDefense defense;
    if (services && services->getActiveDefense(other, defense) &&
        templateClassOf(self) == kClassIdGenericProjectileTemplate && services->isActiveDefenseEnabled(self)) {
        // The defense sphere is tested before the mesh and never reaches beyond the root's
        // bounding radius. A hit on it ends the test here, while a miss goes on to the mesh.
        const float radius = std::min(defense.radius, otherRoot->getPhysicBoundingRadius());
        Vec3 centre = otherRootNode ? otherRootNode->getPosition() : otherRoot->getAbsolutePosition();
        if (lookBack && otherRootNode && otherRootNode->hasHistory())
            centre = otherRootNode->getHistoricMatrix(ownerLatencyTime(self), nullptr).getTranslation();
        Vec3 hitPoint, normal;
        if (movingPointSphere(hitPoint, normal, start, end, centre, radius)) {
            const Vec3 relative = node->getVelocity() - velocityAtPoint(otherRootNode, hitPoint);
            services->setActiveDefenseHit(self);
            recordContact(self, other, hitPoint, 0.0f, normal, defense.material, nullptr, relative);
            return;
        }
    }

    ResponsePhysicsManager::countStatistic(CSPointTests);
    ICollisionMesh* mesh = otherResponse->getCollisionMesh();
    if (!mesh)
        return;
    math::Mat4 matrix = other->getAbsoluteTransformation();
    math::Mat4 inverse = other->getInvAbsoluteTransformation();
    // Matrix and inverse have to be replaced together, or the ray would be tested against two
    // different poses. The orthonormal inverse holds only for a matrix without scale.
    if (lookBack && otherNode && otherNode->hasHistory()) {
        matrix = otherNode->getHistoricMatrix(ownerLatencyTime(self), nullptr);
        inverse.setInverseOrthonormal(matrix);
    }
    Vec3 normal, point;
    float endDistance = 0.0f;
    float distance = 0.0f;
    int material = 0;
    CollisionHit hit;
    if (!mesh->intersectRay(0, false, matrix, inverse, start, displacement, normal, point, endDistance, distance,
                            &material, &hit, true, false))
        return;
    const Vec3 relative = node->getVelocity() - velocityAtPoint(otherRootNode, point);
    recordContact(self, other, point, endDistance, normal, material, &hit, relative);
}

void PointResponse::handleTerrain(float dt)
{
    if (!m_active || (m_collisionMask & kCollisionMaskIgnoreTerrain) || !m_object)
        return;
    IPhysicsNode* node = getPhysicsNode(m_object);
    if (!node || !g_heightmapCluster)
        return;
    const Vec3 displacement = node->getStepVelocity() * dt;
    const Vec3 end = m_object->getAbsolutePosition();
    const Vec3 start = end - displacement;
    ResponsePhysicsManager::countStatistic(CSTerrainTests);
    Vec3 hitPoint, normal;
    float endDistance = 0.0f;
    std::uint8_t material = 0;
    if (!g_heightmapCluster->rayTest(start, end, hitPoint, endDistance, normal, material, true))
        return;
    // The key is compared here instead of in recordContact because updateWaterDepth shifts the
    // stored point, which must not happen to an object's contact that stays the winner.
    const float key = Vec3::vectorTo(end, hitPoint).lengthSquared();
    if (!(key > m_contact.key))
        return;
    storeContact(key, m_object, nullptr, hitPoint, endDistance, normal, material, nullptr, node->getVelocity());
    updateWaterDepth(node, displacement.y);
}

void PointResponse::applyContacts(IPhysicsNode* node)
{
    if (!m_active || m_contact.key < 0.0f || !m_object || !node)
        return;
    IObject* other = m_contact.object.get();
    const Vec3 offset = m_contact.point - m_contact.ownPosition;
    m_object->onHit(other, m_contact.relativeVelocity, m_contact.normal, offset, m_contact.ownMaterial,
                    m_contact.otherMaterial, nullptr, m_contact.hasHit ? &m_contact.hit : nullptr);
    node->setWaterDepth(m_waterDepth);
    // Only the key is emptied, so the next step starts afresh; the other fields are still read
    // below.
    m_contact.key = -1.0f;
    if (!other)
        return;

    // A light loose object is pushed along the direction of the hit.
    const int otherClass = templateClassOf(other);
    if (otherClass == world::kClassIdSpringTemplate || otherClass == world::kClassIdSoldierTemplate)
        return;
    IPhysicsNode* otherNode = getPhysicsNode(world::getRoot(other));
    if (!otherNode || !otherNode->isMobile() || otherNode->isMajorActor())
        return;
    // The mass is divided by below, so zero and negative values are shut out along with 100 and
    // above.
    const float mass = otherNode->getMass();
    if (!(mass < kPushMassLimit) || !(mass > 0.0f))
        return;
    if (otherNode->isSleeping()) {
        // The relative velocity points against the normal on approach: 50 straight into the
        // surface gives a dot product of -50, and 50 exceeds 0.01. A slower touch leaves the
        // object asleep and unpushed.
        if (-Vec3::dot(m_contact.relativeVelocity, m_contact.normal) > 0.01f)
            otherNode->wakeUp();
        if (otherNode->isSleeping())
            return;
    }
    Vec3 direction = -m_contact.relativeVelocity;
    if (direction.normalize() != 0)
        return;
    // The push shrinks with the mass: 10 / 50 gives 0.2, 10 / 4 gives 2.5.
    if (IResponsePhysics* otherResponse = getResponse(other))
        otherResponse->addContact(m_contact.point - m_contact.otherPosition, direction * (kPushImpulse / mass),
                                  -direction, 0.0f, 0, 0);
}

} // namespace physics

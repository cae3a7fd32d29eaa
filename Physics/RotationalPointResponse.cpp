/*
 * Finds and answers the contacts of a point-like object with meshes, terrain and water.
 * handleCollision and handleTerrain each offer a contact with a key, and a new one replaces the
 * one in m_contact only when its key is greater. applyContacts then reports the kept contact,
 * pushes the object out, bounces it and sets the key to -1, which means no contact. Generic
 * projectiles take another path: they are first tested for resting, then swept along surfaces, and
 * both may move the node before applyContacts runs.
 */
#include "Physics/RotationalPointResponse.h"

#include "Core/Math/Matrix.h"
#include "Physics/IHeightmapCluster.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/PhysicsSystem.h"
#include "Physics/ResponseManager.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace physics {

using math::Vec3;
using world::IObject;

namespace {

constexpr int kWaterMaterial = 1;
// The resting probe reaches this many seconds squared of gravity down.
constexpr float kRestProbeFactor = 0.0022222223f;
// A projectile rests while its normal speed lies between this share of
// gravity and kRestSpeedLimit.
constexpr float kRestGravityShare = 0.025f;
constexpr float kRestSpeedLimit = 0.01f;
constexpr float kSurfaceOffset = 0.001f;
constexpr float kOneStep = 0.033333335f;
constexpr float kFlushLimit = 1e-6f;

// Each component is judged alone: (3, 0.0000004, 0) becomes (3, 0, 0).
Vec3 flushed(Vec3 v)
{
    if (std::fabs(v.x) < kFlushLimit)
        v.x = 0.0f;
    if (std::fabs(v.y) < kFlushLimit)
        v.y = 0.0f;
    if (std::fabs(v.z) < kFlushLimit)
        v.z = 0.0f;
    return v;
}

ICollisionMesh* meshOf(IObject* object)
{
    IResponsePhysics* response = getResponse(object);
    return response ? response->getCollisionMesh() : nullptr;
}

// The nearest hit of the segment on the object's mesh (level 0).
bool meshRay(IObject* object, const Vec3& start, const Vec3& segment, Vec3& point, Vec3& normal, float& endDistance,
             int& material, CollisionHit& hit)
{
    // Without a mesh or its level 0 the result is false and the output arguments keep their old
    // values.
    ICollisionMesh* mesh = meshOf(object);
    if (!mesh || !mesh->hasCollisionLod(0))
        return false;
    float distance = 0.0f;
    return mesh->intersectRay(0, false, object->getAbsoluteTransformation(), object->getInvAbsoluteTransformation(),
                              start, segment, normal, point, endDistance, distance, &material, &hit, true, false);
}

} // namespace

RotationalPointResponse::RotationalPointResponse() = default;
RotationalPointResponse::~RotationalPointResponse() = default;

int RotationalPointResponse::getClassId()
{
    return kClassIdRotationalPointResponse;
}

bool RotationalPointResponse::restOnSurface(IObject* self, IObject* other, IPhysicsNode* node)
{
    // This is the normal of the last stored contact. applyContacts resets only the key, so the
    // normal of an earlier step is still there to be used.
    const Vec3& normal = m_contact.normal;
    // The acceleration must press into the surface; the negated form also turns away a value that
    // is not a number.
    if (!(Vec3::dot(node->getAcceleration(), normal) < 0.0f))
        return false;
    const float gravity = currentGravity();
    const float vn = Vec3::dot(node->getVelocity(), normal);
    // Gravity is negative, so with -10 the normal speed must lie between -0.25 and 0.01: barely
    // sinking in or barely leaving.
    if (!(gravity * kRestGravityShare < vn && vn < kRestSpeedLimit))
        return false;
    const Vec3 offset = node->getCenterOfCollisionOffset();
    const Vec3 centre = self->getAbsolutePosition() + offset;
    Vec3 point, hitNormal;
    float endDistance = 0.0f;
    int material = 0;
    CollisionHit hit;
    // With gravity at -10 the probe reaches about 0.022 down from the centre of collision. A miss
    // means there is nothing to rest on, and the caller goes on to slide.
    if (!meshRay(other, centre, Vec3(0.0f, gravity * kRestProbeFactor, 0.0f), point, hitNormal, endDistance, material,
                 hit))
        return false;
    point.y += kSurfaceOffset;
    // The hit point is where the centre of collision goes, while setPosition takes the object's
    // position, so the offset is taken off again.
    node->setPosition(point - offset);
    const float friction = std::min(materialPairFriction(self->getMaterial(), material), 1.0f);
    // The normal part is removed and friction slows the rest: 0.3 keeps 70 percent. The cap at 1
    // keeps the factor from going negative and reversing the motion.
    node->setVelocity((node->getVelocity() - normal * vn) * (1.0f - friction));
    // As gravity is negative, this vector points out of the surface: (0, 10, 0) for gravity -10 on
    // level ground.
    node->addForceAtOffset(Vec3(), normal * -gravity);
    return true;
}

bool RotationalPointResponse::slide(IObject*, IObject* other, IPhysicsNode* node, const Vec3& start,
                                    const Vec3& displacement, Vec3& point, Vec3& normal, float& endDistance,
                                    int& material, CollisionHit& hit, bool& hasHit)
{
    const Vec3 offset = node->getCenterOfCollisionOffset();
    const float whole = std::sqrt(displacement.lengthSquared());
    Vec3 legStart = start + offset;
    Vec3 leg = displacement;
    Vec3 lastPoint;
    int hits = 0;
    while (true) {
        Vec3 hitPoint, hitNormal;
        float hitEnd = 0.0f;
        int hitMaterial = 0;
        CollisionHit faceHit;
        bool found = false;
        bool onMesh = false;
        // Terrain is asked on the first leg only, and a hit there means the mesh is not tested for
        // that leg.
        if (hits == 0 && g_heightmapCluster) {
            std::uint8_t terrainMaterial = 0;
            // This test takes the end point of the leg, whereas meshRay takes the leg as a vector
            // from its start.
            found = g_heightmapCluster->rayTest(legStart, legStart + leg, hitPoint, hitEnd, hitNormal,
                                                terrainMaterial, true);
            hitMaterial = terrainMaterial;
        }
        if (!found) {
            found = meshRay(other, legStart, leg, hitPoint, hitNormal, hitEnd, hitMaterial, faceHit);
            onMesh = found;
        }
        if (!found)
            break;
        ++hits;
        Vec3 direction = leg;
        direction.normalize();
        // Stepping back 0.001 along the leg starts the next one just before the surface, so that
        // it does not begin on the face already hit.
        const Vec3 newPoint = hitPoint - direction * kSurfaceOffset;
        point = hitPoint;
        normal = hitNormal;
        endDistance = hitEnd;
        material = hitMaterial;
        // Terrain has no face data, so handleCollision passes a null hit for it. The outputs
        // describe the last surface met.
        hasHit = onMesh;
        hit = faceHit;
        lastPoint = newPoint;
        const Vec3 rest = (legStart + leg) - newPoint;
        // What is left of the leg loses its part along the normal. A leg of (1, -2, 0) that meets
        // level ground halfway leaves about (0.5, -1, 0), which becomes (0.5, 0, 0).
        leg = rest - hitNormal * Vec3::dot(rest, hitNormal);
        legStart = newPoint;
        // At most four hits are followed, which ends the loop in a corner where the legs would go
        // on from face to face.
        if (hits >= kSweepHitLimit + 1)
            break;
        // A sweep of length 2 ends once less than 0.1 is left. The test of whole guards the
        // division when there was no motion.
        if (!(whole > 0.0f) || std::sqrt(leg.lengthSquared()) / whole < kSweepRemainder)
            break;
    }
    if (hits == 0)
        return false;
    // The object goes to the last hit; a free leg after it is not travelled.
    node->setPosition(lastPoint - offset);
    return true;
}

void RotationalPointResponse::handleCollision(IObject* self, IObject* other, float dt, bool)
{
    if (!m_active || !self || !other)
        return;
    IResponsePhysics* otherResponse = getResponse(other);
    if (!otherResponse || !otherResponse->hasCollisionLod(0))
        return;
    ResponsePhysicsManager::countStatistic(CSRotationalPointTests);
    IPhysicsNode* node = getPhysicsNode(self);
    if (!node)
        return;
    IPhysicsNode* otherRootNode = getPhysicsNode(world::getRoot(other));
    const Vec3 otherStep = otherRootNode ? otherRootNode->getStepVelocity() : Vec3();
    // The motion is taken relative to the other object's root, so a moving target can be tested as
    // if it stood still. Steps of 20 and 5 along one axis with a dt of 0.1 give 1.5. The ray's
    // start is found by going back this far from the present position.
    const Vec3 displacement = (node->getStepVelocity() - otherStep) * dt;
    const Vec3 start = world::getRoot(self)->getAbsolutePosition() - displacement;

    Vec3 point, normal;
    float endDistance = 0.0f;
    int material = 0;
    CollisionHit hit;
    bool hasHit = false;
    if (templateClassOf(self) == kClassIdGenericProjectileTemplate) {
        if (restOnSurface(self, other, node))
            return;
        if (!slide(self, other, node, start, displacement, point, normal, endDistance, material, hit, hasHit))
            return;
    } else {
        if (!meshRay(other, start, displacement, point, normal, endDistance, material, hit))
            return;
        hasHit = true;
        node->setPosition(point);
        const Vec3& velocity = node->getVelocity();
        if (normal.y > 0.0f && velocity.y < 0.0f) {
            // Both values are negative, so max picks the smaller change. With gravity -10 on level
            // ground, a fall of -5 becomes about -4.67 and one of -0.2 becomes 0; the fall is
            // never turned into a rise.
            const float m = std::max(currentGravity() * normal.y * kOneStep, velocity.y);
            node->setVelocity(velocity + Vec3(0.0f, -m, 0.0f));
        }
    }
    const float key = Vec3::vectorTo(self->getAbsolutePosition(), point).lengthSquared();
    if (!(key > m_contact.key))
        return;
    const Vec3 relative = flushed(node->getVelocity() - (otherRootNode ? otherRootNode->getVelocityAtPoint(point)
                                                                       : Vec3()));
    storeContact(key, self, other, point, endDistance, normal, material, hasHit ? &hit : nullptr, relative);
}

void RotationalPointResponse::handleTerrain(float dt)
{
    if (!m_active || (m_collisionMask & kCollisionMaskIgnoreTerrain) || !m_object || !g_heightmapCluster)
        return;
    IPhysicsNode* node = getPhysicsNode(m_object);
    if (!node)
        return;
    ResponsePhysicsManager::countStatistic(CSTerrainTests);
    const Vec3 position = m_object->getAbsolutePosition();
    const Vec3 offset = node->getCenterOfCollisionOffset();
    const float probeY = position.y + offset.y;
    Vec3 normal;
    std::uint8_t terrainMaterial = 0;
    // Height of the centre of collision above the ground; negative means below it.
    float t = probeY - g_heightmapCluster->getHeightAndNormal(position.x, position.z, normal, terrainMaterial);
    int material = terrainMaterial;
    // Water counts only above ground and while the node is not yet in water. With the centre at
    // 10.5, ground at 8 and water at 11, t changes from 2.5 to -0.5.
    if (t > 0.0f && node->getWaterDepth() <= 0.0f) {
        const float waterHeight = g_heightmapCluster->getWaterHeight(position);
        if (probeY - waterHeight <= 0.0f) {
            normal = Vec3(0.0f, 1.0f, 0.0f);
            material = kWaterMaterial;
            t = probeY - waterHeight;
        }
    }
    // The squared depth is the key, so a point exactly on the surface, with key 0, still beats the
    // empty key of -1.
    if (t > 0.0f || !(t * t > m_contact.key))
        return;
    const Vec3 point = Vec3(position.x, position.y - t, position.z) - offset;
    storeContact(t * t, m_object, nullptr, point, t, normal, material, nullptr, flushed(node->getVelocity()));
    updateWaterDepth(node, node->getStepVelocity().y * dt);
}

void RotationalPointResponse::applyContacts(IPhysicsNode* node)
{
    if (m_contact.key < 0.0f || !m_object || !node)
        return;
    m_contact.ownMaterial = m_object->getMaterial();
    const Vec3 offset = m_contact.point - m_contact.ownPosition;
    // Reported before the position and velocity change, and for water contacts as well.
    m_object->onHit(m_contact.object.get(), m_contact.relativeVelocity, m_contact.normal, offset,
                    m_contact.ownMaterial, m_contact.otherMaterial, nullptr, nullptr);
    node->setWaterDepth(m_waterDepth);
    if (!materialHasWaterPhysics(m_contact.otherMaterial)) {
        const Vec3& n = m_contact.normal;
        // For terrain the end distance is zero or negative: -0.3 on level ground lifts the object
        // by 0.3.
        node->setPosition(node->getPosition() - n * m_contact.endDistance);
        const Vec3& relative = m_contact.relativeVelocity;
        // Positive when moving into the surface. For a relative velocity of (4, -10, 0) on level
        // ground, a mean elasticity of 0.5 and a friction of 0.25, vn is 10, the tangential part
        // (4, 0, 0) and the result (3, 5, 0).
        const float vn = -Vec3::dot(relative, n);
        const Vec3 tangential = relative + n * vn;
        const float elasticity =
            (materialElasticity(m_contact.ownMaterial) + materialElasticity(m_contact.otherMaterial)) / 2.0f;
        const Vec3 bounce = n * (vn * elasticity);
        const float friction = std::min(materialPairFriction(m_contact.ownMaterial, m_contact.otherMaterial), 1.0f);
        const Vec3 velocity = tangential * (1.0f - friction) + bounce;
        node->setVelocity(velocity);
        const float s = velocity.lengthSquared();
        // The spin reverses with a strength set by the squared speed after the bounce: whole from
        // 1 up, half at 0.5, and none below 0.1, where the spin ends.
        const float f = s >= 1.0f ? 1.0f : (s >= 0.1f ? s : 0.0f);
        node->setAngularVelocity(node->getAngularVelocity() * -f);
    }
    m_contact.key = -1.0f;
}

} // namespace physics

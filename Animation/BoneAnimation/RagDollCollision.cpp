// Ragdoll collision with the world: the objects gathered around the middle
// particle once per step, the pass of each relaxation iteration (shins,
// objects, terrain and water, capsules), the vehicle a ragdoll lies on and
// the moving objects that wake a sleeping ragdoll. Collision is position
// based: a particle that crosses a surface is put back on it and loses its
// velocity. Without an object manager or a terrain the ragdoll lies in empty
// space.

#include "Animation/BoneAnimation/RagDoll.h"
#include "Animation/BoneAnimation/RagDollObjectFilter.h"
#include "Animation/BoneAnimation/RagDollSettings.h"
#include "Core/Math/Bounds.h"
#include "Core/Math/Matrix.h"
#include "Physics/GeometricQueries.h"
#include "Physics/ICollisionMesh.h"
#include "Physics/IHeightmapCluster.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/IResponsePhysics.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectCollisionUtils.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cstdint>

namespace anim {

using math::Vec3;

std::vector<world::IObject*> RagDoll::s_nearbyObjects;
std::vector<Vec3> RagDoll::s_contactNormals;
std::vector<Vec3> RagDoll::s_contactPoints;
std::vector<float> RagDoll::s_contactDepths;

namespace {

// The collision level of detail every ragdoll query uses.
constexpr int kCollisionLod = 2;
// A response with this bit in its collision mask lets ragdolls through.
constexpr std::uint32_t kRagDollPassesMask = 16;
// The terrain material of a water hit.
constexpr std::uint8_t kWaterMaterial = 1;
// A particle that moved less than this (squared) is tested as resting.
constexpr float kRestingMotionSquared = 1.1920929e-7f;
// Share of the depth a particle under water rises per iteration.
constexpr float kBuoyancy = 0.01f;
// The share of the velocity of the vehicle a ragdoll lies on that carries
// the ragdoll per frame.
constexpr float kRidingFactor = 0.033333335f;
// Slowest squared speed of an object that wakes a sleeping ragdoll.
constexpr float kWakeSpeedSquared = 0.001f;

// The object's collision when it has the ragdoll's level of detail.
physics::ICollisionMesh* ragDollCollisionOf(world::IObject* object)
{
    return physics::getCollisionMeshWithLod(object, kCollisionLod);
}

// Bones that skip the object collision at the lowest level of detail.
bool skipsObjectsAtLowLod(int bone)
{
    return bone == 2 || bone == 7 || bone == 16 || bone == 32 || bone == 47;
}

// The segment a particle is tested with: from where it was to its leading
// edge (its position plus its radius along the motion). A resting particle
// is tested from half its radius above it downward.
struct MotionSegment {
    Vec3 start;
    Vec3 end;
    Vec3 direction;
    float radius;
};

// False when the segment has no direction (a resting particle of radius 0).
bool motionSegmentOf(const RagDollParticle& particle, MotionSegment& segment)
{
    const Vec3& position = particle.position;
    segment.radius = particle.radius;
    segment.start = particle.oldPosition;
    if ((position - segment.start).lengthSquared() <= kRestingMotionSquared)
        segment.start = Vec3(position.x, position.y + 0.5f * segment.radius, position.z);
    segment.direction = position - segment.start;
    if (segment.direction.normalize() != 0)
        return false;
    segment.end = position + segment.direction * segment.radius;
    return true;
}

// Puts the particle back on the plane hit (normal, signed distance of the
// segment's end from it), less its radius, at rest.
void placeOnSurface(RagDollParticle& particle, const MotionSegment& segment, const Vec3& normal, float endDistance)
{
    particle.position = segment.end - normal * endDistance - segment.direction * segment.radius;
    particle.oldPosition = particle.position;
}

bool facesMotion(const Vec3& normal, const MotionSegment& segment)
{
    return -Vec3::dot(normal, segment.direction) > 0.0f;
}

} // namespace

RagDollObjectFilter::RagDollObjectFilter() : world::ObjectFlagFilter(world::OFHasCollision) {}

bool RagDollObjectFilter::test(world::IObject* object)
{
    if (!ragDollCollisionOf(object))
        return false;
    physics::IResponsePhysics* response = physics::getResponse(object);
    return response && !(response->getCollisionMask() & kRagDollPassesMask) && testFlags(object);
}

void RagDoll::gatherNearbyObjects()
{
    s_nearbyObjects.clear();
    const int mid = checkedMidParticle();
    world::IObjectManager* objects = world::g_objectManager;
    if (mid < 0 || !objects)
        return;
    const Vec3 centre = m_particles[static_cast<std::size_t>(mid)].position;
    const float radius = *RagDollSettings::get().completeCollRadius;
    RagDollObjectFilter filter;
    objects->querySphere(centre, radius, s_nearbyObjects, &filter, false);
    for (world::IObject*& object : s_nearbyObjects) {
        physics::ICollisionMesh* mesh = ragDollCollisionOf(object);
        if (!mesh) {
            object = nullptr;
            continue;
        }
        Vec3 local;
        object->getInvAbsoluteTransformation().rotateVector(
            centre - object->getAbsoluteTransformation().getTranslation(), local);
        if (!mesh->getBoundingBox(kCollisionLod).intersectsSphere(local, radius))
            object = nullptr;
    }
}

void RagDoll::collide()
{
    const RagDollSettings& settings = RagDollSettings::get();
    if (m_lod < 2)
        separateShins();
    if (*settings.useObjectCollision != 0)
        collideWithObjects();
    if (*settings.useLandCollision != 0)
        collideWithLand();
    if (m_lod < 2)
        collideCapsules();
}

void RagDoll::collideWithObjects()
{
    for (RagDollParticle& particle : m_particles) {
        particle.collided = false;
        if ((m_lod >= 2 && skipsObjectsAtLowLod(particle.bone)) || (m_linked && particle.networked))
            continue;
        MotionSegment segment;
        bool measured = false; // the segment is made for the first object tested
        for (world::IObject* object : s_nearbyObjects) {
            physics::ICollisionMesh* mesh = ragDollCollisionOf(object);
            if (!mesh)
                continue;
            if (!measured) {
                if (!motionSegmentOf(particle, segment))
                    break;
                measured = true;
            }
            Vec3 normal, point;
            float endDistance = 0.0f, distance = 0.0f;
            int material = 0;
            if (mesh->intersectRay(kCollisionLod, false, object->getAbsoluteTransformation(),
                                   object->getInvAbsoluteTransformation(), segment.start,
                                   segment.end - segment.start, normal, point, endDistance, distance, &material,
                                   nullptr, true, false) &&
                facesMotion(normal, segment)) {
                placeOnSurface(particle, segment, normal, endDistance);
                particle.collided = true;
                m_hadCollision = true;
                recordImpact(particle, normal, material);
                break;
            }
            // Something is near that the particle did not hit.
            if (!m_awake)
                wake();
        }
    }
}

void RagDoll::collideWithLand()
{
    physics::IHeightmapCluster* terrain = physics::g_heightmapCluster;
    if (!terrain)
        return;
    for (RagDollParticle& particle : m_particles) {
        if (particle.collided) {
            particle.collided = false;
            continue;
        }
        if (m_linked && particle.networked)
            continue;
        MotionSegment segment;
        Vec3 hit, normal;
        float endDistance = 0.0f;
        std::uint8_t material = 0;
        if (motionSegmentOf(particle, segment) &&
            terrain->rayTest(segment.start, segment.end, hit, endDistance, normal, material, true) &&
            material != kWaterMaterial && facesMotion(normal, segment)) {
            placeOnSurface(particle, segment, normal, endDistance);
            m_hadCollision = true;
            recordImpact(particle, normal, material);
            continue;
        }
        // Under water the particle rises a little, without velocity.
        const float water = terrain->getWaterHeight(particle.position);
        if (water > particle.position.y) {
            particle.position.y += kBuoyancy * (water - particle.position.y);
            particle.oldPosition = particle.position;
        }
    }
}

void RagDoll::collideCapsules()
{
    if (*RagDollSettings::get().useCapsuleCollision == 0)
        return;
    const std::size_t count = m_particles.size();
    for (world::IObject* object : s_nearbyObjects) {
        physics::ICollisionMesh* mesh = ragDollCollisionOf(object);
        if (!mesh)
            continue;
        for (const RagDollParticlePair& capsule : m_definition.capsules) {
            if (capsule.a < 0 || capsule.b < 0 || static_cast<std::size_t>(capsule.a) >= count ||
                static_cast<std::size_t>(capsule.b) >= count)
                continue;
            RagDollParticle& a = m_particles[static_cast<std::size_t>(capsule.a)];
            RagDollParticle& b = m_particles[static_cast<std::size_t>(capsule.b)];
            s_contactNormals.clear();
            s_contactPoints.clear();
            s_contactDepths.clear();
            mesh->collideCapsule(kCollisionLod, object->getAbsoluteTransformation(),
                                 object->getInvAbsoluteTransformation(), a.position, b.position - a.position,
                                 a.radius, s_contactNormals, s_contactPoints, s_contactDepths);
            for (std::size_t k = 0; k < s_contactDepths.size() && k < s_contactNormals.size(); ++k) {
                const float depth = s_contactDepths[k];
                if (!(depth < 0.0f))
                    continue;
                const Vec3 push = s_contactNormals[k] * -depth;
                a.position += push;
                b.position += push;
                a.oldPosition = a.position;
                b.oldPosition = b.position;
            }
        }
    }
}

void RagDoll::separateShins()
{
    const int knee = particleOfBone(2), foot = particleOfBone(4);
    const int otherKnee = particleOfBone(7), otherFoot = particleOfBone(9);
    if (knee < 0 || foot < 0 || otherKnee < 0 || otherFoot < 0)
        return;
    Vec3& p2 = m_particles[static_cast<std::size_t>(knee)].position;
    Vec3& p4 = m_particles[static_cast<std::size_t>(foot)].position;
    Vec3& p7 = m_particles[static_cast<std::size_t>(otherKnee)].position;
    Vec3& p9 = m_particles[static_cast<std::size_t>(otherFoot)].position;
    const float radius = *RagDollSettings::get().boneSize;
    Vec3 point, normal;
    float depth = 0.0f; // closest distance less twice the radius
    if (!physics::segmentCapsuleContact(p2, p4, p7, p9, radius, point, normal, depth))
        return;
    const Vec3 push = normal * (-depth * 0.25f);
    p2 += push;
    p4 += push;
    p7 -= push;
    p9 -= push;
}

void RagDoll::ride()
{
    const int mid = particleOfBone(RagDollDefinition::kMiddleBone);
    if (mid < 0)
        return;
    // The vehicle (not the owner) under the middle particle, and its
    // velocity where the ray met it.
    Vec3 velocity;
    world::IObject* vehicle = nullptr;
    if (!world::ObjectUtils::getGroundVelocity(m_particles[static_cast<std::size_t>(mid)].position, velocity,
                                               vehicle, getOwner()) ||
        !vehicle)
        return;
    const Vec3 shift = velocity * kRidingFactor;
    for (RagDollParticle& particle : m_particles) {
        particle.position += shift;
        particle.oldPosition += shift;
    }
}

bool RagDoll::isNearbyObjectMoving()
{
    gatherNearbyObjects();
    bool moving = false;
    for (world::IObject* object : s_nearbyObjects) {
        physics::IPhysicsNode* node = object ? physics::getPhysicsNode(object) : nullptr;
        if (node && !node->isSleeping() && node->isMobile() &&
            node->getVelocity().lengthSquared() >= kWakeSpeedSquared) {
            moving = true;
            break;
        }
    }
    s_nearbyObjects.clear();
    return moving;
}

} // namespace anim

// The terrain and water contacts of mesh responses, the contact records and
// their resolution at the end of a step, and the collision effect records.
#include "Physics/ResponsePhysics.h"

#include "Core/DebugMessage.h"
#include "Core/Math/Bounds.h"
#include "Core/Math/Random.h"
#include "Physics/HeightmapCluster.h"
#include "Physics/ICollisionMesh.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/MeshResponseServices.h"
#include "Physics/PhysicsSystem.h"
#include "Physics/PointPhysicsNode.h"
#include "Physics/ResponseManager.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldServices.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace physics {

namespace {

constexpr std::uint32_t kIgnoreTerrainMask = 1;
constexpr int kTerrainPointTestVertices = 10;
constexpr float kTerrainPointReach = 1.43f;
constexpr int kProbeVertexLimit = 3;
constexpr float kFloaterMinimum = 1.1920929e-7f;
constexpr float kBuoyancyMinimum = 0.01f;
constexpr std::uint8_t kSlidingGrip = 0x40;
constexpr float kSoundLift = 0.05f;
constexpr int kHeldBackSoundA = 61;
constexpr int kHeldBackSoundB = 67;
constexpr float kEffectTimeBase = 0.5f;
constexpr float kEffectFadeFactor = 4.0f;

math::RandomGenerator& effectRandom()
{
    static math::RandomGenerator generator(1);
    return generator;
}

// Gives the share of size that depth covers, capped at 1: depth 0.5 of size 2 gives 0.25, depth 3
// gives 1. A size near zero is never divided by; a positive depth then counts as full cover.
float ratioOrFull(float depth, float size)
{
    if (!(size > 1e-6f))
        return depth > 0.0f ? 1.0f : 0.0f;
    return std::min(depth / size, 1.0f);
}

} // namespace

// --- contact records ----------------------------------------------------------------------------

void ResponsePhysics::addContact(const math::Vec3& offset, const math::Vec3& velocity, const math::Vec3& normal,
                                 float depth, int material, int otherMaterial)
{
    if (!m_active)
        return;
    // The test comes before any member changes, because a single NaN would spread through the
    // running means and the merged correction and spoil the step's other contacts.
    if (!isFinite(offset) || !isFinite(velocity) || !isFinite(normal) || !std::isfinite(depth)) {
        reportNonFinite("A contact that is not a finite number was dropped");
        return;
    }
    const float elasticity = (materialElasticity(material) + materialElasticity(otherMaterial)) * 0.5f;
    const float friction = materialPairFriction(material, otherMaterial);
    ContactRecord record;
    record.offset = offset;
    record.normal = normal;
    record.reversedVelocity = -velocity;
    // Positive when the body moves against the normal: normal (0, 1, 0) and velocity (0, -4, 0)
    // give 4.
    record.approachSpeed = -math::Vec3::dot(normal, velocity);
    record.elasticity = elasticity;
    record.friction = friction;
    m_contacts.push_back(record);
    // Depth is negative below the surface, so the sign change makes the push point outwards: depth
    // -0.2 on an upward normal gives +0.2 in y.
    mergeCorrection(m_penetrationCorrection, normal * -depth);
    // The count passed here is the number of contacts already in the mean, so all three means must
    // be updated before m_contactCount is raised at the end.
    addToRunningMean(m_averageNormal, m_contactCount, normal);
    addToRunningMean(m_averageVelocity, m_contactCount, velocity);
    addToRunningMean(m_averageOffset, m_contactCount, offset);
    // Only the sliding bit survives from earlier contacts; the other bits are taken afresh from
    // getGrip.
    m_contactGrip = static_cast<std::uint8_t>(getGrip() | (m_contactGrip & kSlidingGrip));
    // Pair friction, elasticity and resistance hold the values of the latest contact, not a mean
    // like the vectors above.
    m_pairFriction = friction;
    m_elasticity = elasticity;
    m_resistance = (materialResistance(material) + materialResistance(otherMaterial)) * 0.5f;
    // Notes how far the root has been pushed so far, so that applyContacts can subtract it from a
    // spring part's own push. For the root itself the value is not set here.
    IResponsePhysics* root = getRootResponse();
    if (root && root != this)
        m_rootCorrection = root->getPenetrationCorrection();
    ++m_contactCount;
}

void ResponsePhysics::reportNonFinite(const char* what)
{
    // The flag is shared by addContact and applyContacts, so after a report from one of them the
    // other stays silent too.
    if (m_nonFiniteReported)
        return;
    m_nonFiniteReported = true;
    world::IObjectTemplate* t = m_object ? m_object->getTemplate() : nullptr;
    QV_DEBUG_MESSAGE(core::DLLog, "isFinite(contact)")
        << what << "; the object keeps its last finite state (object template: "
        << (t ? t->getName() : std::string("none")) << ")";
}

// --- terrain and water -----------------------------------------------------------------------------

void ResponsePhysics::handleTerrain(float)
{
    world::IObject* object = m_object;
    // Bit 0 of the collision mask opts the object out of terrain contacts. The mesh must have
    // level 1, since vertices, materials and box are all read from that level below. The early
    // returns leave the water depth and the terrain contact state of the previous call as they
    // were.
    if (!m_active || !object || (getCollisionMask() & kIgnoreTerrainMask) || !getCollisionMeshWithLod(object, 1))
        return;
    IHeightmapCluster* terrain = g_heightmapCluster;
    IPhysicsNode* node = getPhysicsNode(object);
    ICollisionMesh* mesh = physics::getCollisionMesh(object);
    if (!terrain || !node || !mesh)
        return;
    math::Vec3 position = object->getAbsolutePosition();
    const float ground = terrain->getHeight(position.x, position.z);
    if (position.y < ground) {
        // The origin is lifted before the matrix is read, so the vertices tested below already
        // include the lift. The local position is changed as well because the contact offsets are
        // measured from it.
        position.y = ground;
        object->setAbsolutePosition(position);
        // Held up by its origin, a body gathers no speed into the ground.
        if (!node->getParentNode()) {
            math::Vec3 velocity = node->getVelocity();
            if (velocity.y < 0.0f) {
                velocity.y = 0.0f;
                node->setVelocity(velocity);
            }
        }
    }
    // Contact velocities are read from the reference node, with the object's own node as the
    // fallback. Buoyancy further down applies only when the two are the same.
    IPhysicsNode* reference = node->getReferenceNode();
    if (!reference)
        reference = node;
    const int n = mesh->getVertexCount(1);
    float lowest = FLT_MAX;
    if (n <= 0)
        return;
    ResponsePhysicsManager::countStatistic(CSTerrainTests);

    math::Mat4 matrix = object->getAbsoluteTransformation();
    // A spring part takes the rotation of its root but keeps its own place, so a wheel's own
    // turning does not move the points that are tested against the ground.
    if (object->getTemplate() && object->getTemplate()->castToClass(world::kClassIdSpringTemplate)) {
        if (world::IObject* root = world::getRoot(object); root && root != object) {
            const math::Vec3 own = matrix.getTranslation();
            matrix = root->getAbsoluteTransformation();
            matrix.setTranslation(own);
        }
    }
    const math::AABB& box = mesh->getBoundingBox(1);
    bool testPoints = true;
    // Larger meshes get a cheap test first: if the front and back ends of the box both stand
    // higher above the ground than r, no vertex is tested. With x from -1 to 1 and y from -0.5 to
    // 1.5 the largest extent is 1.5 and r is 2.145.
    if (n > kTerrainPointTestVertices) {
        const math::Vec3& mn = box.getMin();
        const math::Vec3& mx = box.getMax();
        const float r = kTerrainPointReach * std::max(std::max(std::fabs(mn.x), std::fabs(mx.x)),
                                                      std::max(std::fabs(mn.y), std::fabs(mx.y)));
        const math::Vec3 forward = matrix.getRow(2);
        const math::Vec3 front = position + forward * mx.z;
        const math::Vec3 back = position + forward * mn.z;
        if (front.y - terrain->getHeight(front.x, front.z) > r && back.y - terrain->getHeight(back.x, back.z) > r)
            testPoints = false;
    }

    const math::Vec3* vertices = mesh->getVertices(1);
    int material = 0;
    bool materialRead = false;
    bool touches = false;
    math::Vec3 contactMean;
    int contactPoints = 0;
    for (int i = 0; i < n; ++i) {
        math::Vec3 p;
        matrix.transformPoint(vertices[i], p);
        // The lowest point is needed for the water part, so the loop visits the vertices even when
        // the terrain test is skipped.
        lowest = std::min(lowest, p.y);
        if (!testPoints)
            continue;
        material = mesh->getVertexMaterial(1, i);
        materialRead = true;
        math::Vec3 normal;
        std::uint8_t terrainMaterialByte = 0;
        float height = terrain->getHeightAndNormal(p.x, p.z, normal, terrainMaterialByte);
        int terrainMaterial = terrainMaterialByte;
        // For a floating point, water above the ground acts as the surface, with an upward normal
        // and the water material, so it yields an ordinary contact.
        if (material == kMaterialFloatingPoint) {
            const float water = terrain->getWaterHeight(p.x, p.z);
            if (water > height) {
                height = water;
                terrainMaterial = kMaterialWater;
                normal = math::Vec3(0.0f, 1.0f, 0.0f);
            }
        }
        const float depth = p.y - height;
        // Meshes of up to three vertices take a point only if it lies deeper than the upward
        // correction gathered so far: with 0.3 gathered, a depth of -0.2 is skipped and -0.4 is
        // taken. Larger meshes take each point at or below the surface. The negated form also
        // skips a NaN depth.
        if (!(depth <= 0.0f && (n > kProbeVertexLimit || -depth > m_penetrationCorrection.y)))
            continue;
        const math::Vec3 c(p.x, height, p.z);
        touches = true;
        const math::Vec3 offset = c - position;
        const math::Vec3 v = reference->getVelocityAtPoint(c);
        const float speedSquared = v.lengthSquared();
        const float limit = node->getHandleCollisionSpeed();
        if (speedSquared > limit)
            object->onHit(nullptr, v, normal, offset, material, terrainMaterial, nullptr, nullptr);
        reference->setStepDone(false);
        if (speedSquared >= limit * limit)
            recordCollisionEffect(material, terrainMaterial, v, speedSquared, c, normal);
        // Once the object has been righted, the matrix no longer matches it, so the remaining
        // vertices are not tested and this one adds no contact.
        if (material == kMaterialRoofPoint && placeUpright(object))
            break;
        addContact(offset, v, normal, depth, material, terrainMaterial);
        // This mean is of world positions, unlike m_averageOffset, and the post-increment passes
        // the count before this point.
        addToRunningMean(contactMean, contactPoints++, c);
    }

    // Water: the depth of the lowest point, a hit on entering and buoyancy.
    const float waterHeight = terrain->getWaterHeight(position.x, position.z);
    const float submersion = lowest - waterHeight;
    // A floating point has already met the water as a surface in the loop, so when the last tested
    // vertex is one, the water depth is set to 0 instead.
    if (submersion < 0.0f && !(materialRead && material == kMaterialFloatingPoint)) {
        // The depth still holds the previous step's value here, so the hit is reported on entering
        // only. It must be tested before the new depth is stored.
        if (node->getWaterDepth() <= 0.0f)
            object->onHit(nullptr, reference->getVelocity(), math::Vec3(0.0f, 1.0f, 0.0f),
                          math::Vec3(0.0f, waterHeight - position.y, 0.0f), mesh->getVertexMaterial(1, 0),
                          kMaterialWater, nullptr, nullptr);
        node->setWaterDepth(std::min(-submersion, 1.0f));
        node->setStepDone(false);
        const float floater = node->getFloaterMod();
        if (reference == node && std::fabs(floater) > kFloaterMinimum) {
            const math::Vec3 size = box.getMax() - box.getMin();
            // The y parts of the box axes tell how far each axis stands vertical; they weight how
            // much of the submerged depth counts against each box dimension.
            const float a0 = std::fabs(matrix.getRow(0).y);
            const float a1 = std::fabs(matrix.getRow(1).y);
            const float a2 = std::fabs(matrix.getRow(2).y);
            math::Vec3 up;
            // With world up turned into object space, a dot product gives each corner's height
            // above the origin without transforming the corner.
            object->getInvAbsoluteTransformation().rotateVector(math::Vec3(0.0f, 1.0f, 0.0f), up);
            float fmax = 0.0f;
            float sum = 0.0f;
            math::Vec3 weighted;
            for (int k = 0; k < 8; ++k) {
                const math::Vec3 corner = box.getCorner(k);
                const float h = math::Vec3::dot(corner, up) + (position.y - waterHeight);
                if (h > 0.0f)
                    continue;
                const float d = -h;
                // For an upright box a1 is 1 and the other weights are 0, so a corner 0.5 under
                // water on a box 2 high gives 0.25.
                const float f = a0 * ratioOrFull(d, size.x) + a2 * ratioOrFull(d, size.z) + a1 * ratioOrFull(d, size.y);
                fmax = std::max(fmax, f);
                sum += f;
                weighted += corner * f;
            }
            // Keeps the division below away from a sum near zero, when the box barely touches the
            // water.
            if (sum > kBuoyancyMinimum) {
                math::Vec3 centre;
                // The weighted mean of the corners lies towards the deeper ones, so the lift also
                // turns a tilted body. It is rotated only, as the force takes an offset from the
                // origin.
                matrix.rotateVector(weighted * (1.0f / sum), centre);
                // The lift follows the most submerged corner, not the sum. With fmax 0.5, floater
                // 2, gravity -10 and modifier 1 it is 10 upwards.
                const float lift = -(fmax * floater * currentGravity() * reference->getGravityModifier());
                node->addForceAtOffset(centre, math::Vec3(0.0f, lift, 0.0f));
            }
        }
    } else {
        // Clearing the depth lets the next entry into water report a hit again.
        node->setWaterDepth(0.0f);
    }
    m_touchesTerrain = touches;
    m_terrainContactPoint = contactMean;
}

// --- resolution ------------------------------------------------------------------------------------

void ResponsePhysics::applyContacts(IPhysicsNode* node)
{
    if (!m_active)
        return;
    // The counter falls by 1 each step and a deep push-out adds 2, so deep steps in a row gain 1
    // net. From -1 it goes to 1, 2 and 3, and the third such step sets the damage factor.
    m_stuckCounter = std::clamp(m_stuckCounter - 1, -1, 3);
    m_stuckDamageFactor = 0.0f;
    world::IObject* object = m_object;
    const bool spring = object && object->getTemplate() &&
                        object->getTemplate()->castToClass(world::kClassIdSpringTemplate);
    // A spring part is moved only along the mean normal, and only by what its root's correction
    // does not already cover: 0.3 against 0.1 gives a push of 0.2, and a larger root correction
    // gives none. No impulse is added here, and the means and count stay in place for applyGrip.
    if (spring && m_contactCount > 0) {
        math::Vec3 n = m_averageNormal;
        if (n.normalize() != 0)
            n = math::Vec3(0.0f, 1.0f, 0.0f);
        const float g = std::clamp(math::Vec3::dot(m_penetrationCorrection, n) - math::Vec3::dot(m_rootCorrection, n),
                                   0.0f, 1.0f);
        const math::Vec3 push = n * g;
        if (node && push != math::Vec3())
            node->setPosition(node->getPosition() + push);
    } else if (m_penetrationCorrection != math::Vec3() || !m_contacts.empty()) {
        math::Vec3 c = m_penetrationCorrection;
        if (!isFinite(c)) {
            reportNonFinite("A push-out that is not a finite number was dropped");
            // Only the push-out is dropped; the velocity changes of the records are still applied.
            c = math::Vec3();
        }
        if (c != math::Vec3() && world::isServerGame()) {
            const float m = c.lengthSquared();
            // Lengths are compared squared, so the limit is 0.25. In the factor the root is taken
            // first: a push-out of length 1, if the deepest so far, gives (1 - 0.5) * 100 = 50.
            if (m > kStuckDepth * kStuckDepth) {
                m_stuckCounter = std::min(m_stuckCounter + 2, 3);
                if (m_stuckCounter >= 3)
                    m_stuckDamageFactor = (std::sqrt(std::max(m_stuckMaximum, m)) - kStuckDepth) * kStuckDamageScale;
                m_stuckMaximum = std::max(m_stuckMaximum, m);
            }
        }
        // A part with a parent passes its push-out and impulses to the root's node, so the whole
        // tree moves instead of the part shifting within it.
        IPhysicsNode* target = node;
        if (object && object->getParent())
            target = getPhysicsNode(world::getRoot(object));
        if (target) {
            if (c != math::Vec3())
                target->setPosition(target->getPosition() + c);
            // Records without a push-out (such as the push of a light
            // object by a point object) still change the velocity.
            std::vector<math::Vec3> changes;
            // The changes are worked out for all contacts before the first impulse, and their
            // order must match the records, because the loop below pairs them by index.
            contactVelocityChanges(m_contacts, changes);
            // The changes are cut back where they would create energy.
            keepConservative(*target, m_contacts, changes);
            for (std::size_t i = 0; i < changes.size(); ++i)
                target->addImpulse(m_contacts[i].offset, changes[i]);
            if (target->isSmallObject() && m_contacts.size() >= 2)
                target->setIsSupported(true);
        }
        m_averageNormal = math::Vec3();
        m_averageVelocity = math::Vec3();
        m_averageOffset = math::Vec3();
        m_contactCount = 0;
    }
    // Both branches end here with empty records, so no contact is resolved twice.
    m_penetrationCorrection = math::Vec3();
    m_rootCorrection = math::Vec3();
    m_contacts.clear();

    IMeshResponseServices* services = getMeshResponseServices();
    if (m_effect.state == 1 && services && services->hasEffectTemplate(m_effect.material, m_effect.otherMaterial))
        m_effect.state = 2;
    if (m_sound.state == 1) {
        // A pending sound of these two materials is not played here; its record stays pending, and
        // updateEffects frees it when the timer runs out.
        if (m_sound.material == kHeldBackSoundA || m_sound.material == kHeldBackSoundB)
            return;
        if (services) {
            if (void* sound = services->getCollisionSound(m_sound.material, m_sound.otherMaterial)) {
                services->playCollisionSound(sound, m_sound.position + m_sound.normal * kSoundLift);
                m_sound.state = 2;
            }
            if (services->hasEffectTemplate(m_sound.material, m_sound.otherMaterial))
                m_effect.state = 2;
        }
    }
}

// --- collision effect records -------------------------------------------------------------------------

void ResponsePhysics::recordCollisionEffect(int material, int otherMaterial, const math::Vec3& velocity,
                                            float strength, const math::Vec3& point, const math::Vec3& normal)
{
    IMeshResponseServices* services = getMeshResponseServices();
    // Whether the material pair has a sound decides which record is used, so a collision with a
    // sound and one without do not compete.
    void* sound = services ? services->getCollisionSound(material, otherMaterial) : nullptr;
    CollisionRecord& record = sound ? m_sound : m_effect;
    // A record in use is not replaced even by a stronger collision. A freed one has strength 0, so
    // any positive strength can take it.
    if (record.state != 0 || !(record.strength < strength))
        return;
    record.state = 1;
    record.material = material;
    record.otherMaterial = otherMaterial;
    if (sound)
        record.sound = sound;
    record.strength = strength;
    const std::int32_t r = effectRandom().next();
    // For r from 0 to the largest 32-bit value the added part runs from just above 0 to about 1,
    // so the timer lies between about 0.5 and 1.5. For example, r = 1073741824 gives about 1.0.
    record.timer = kEffectTimeBase + (std::floor(static_cast<float>(r) / 256.0f) * 2.0f + 2.0f) / 16777216.0f;
    record.position = point;
    record.normal = normal;
    // The terrain passes the squared speed as strength, so this yields a unit vector: velocity (3,
    // 0, 4) with strength 25 becomes (0.6, 0, 0.8).
    record.direction = strength > 0.0f ? velocity * (1.0f / std::sqrt(strength)) : math::Vec3();
}

void ResponsePhysics::updateEffects(float dt)
{
    // Without contact records the timers run four times as fast: a timer of 1.0 then lasts 0.25.
    // applyContacts empties the records, so the slow rate applies only while a step's contacts are
    // still held.
    const float step = m_contacts.empty() ? kEffectFadeFactor * dt : dt;
    for (CollisionRecord* record : {&m_effect, &m_sound}) {
        if (!(record->timer > 0.0f))
            continue;
        record->timer -= step;
        // The record is freed whether it was played or is still pending; resetting the strength
        // lets a weaker collision take it next.
        if (record->timer <= 0.0f) {
            record->state = 0;
            record->strength = 0.0f;
        }
    }
}

} // namespace physics

/*
 * Gathers the contacts of a vehicle's legs and spends them on the vehicle's node. handleCollision
 * and handleTerrain turn accepted contacts into records, a merged position correction and merged
 * normals. applyContacts then moves the vehicle, applies the recorded impulses and empties the
 * correction and the records, while applyGrip uses the normals for the grip force and puts them
 * back to their defaults. The two handlers therefore have to run before the two apply methods in a
 * step. The contact lists are static and shared, so their data counts only within one handler
 * call.
 */
#include "Physics/MechLegsResponse.h"

#include "Core/Math/Matrix.h"
#include "Physics/ContactResolution.h"
#include "Physics/ICollisionMesh.h"
#include "Physics/IHeightmapCluster.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/PointPhysicsNode.h"
#include "Physics/ResponseServices.h"
#include "Physics/TyreGrip.h"
#include "Physics/VehiclePartServices.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace physics {

namespace {

// Compared with a squared length, so it stands for a length of about 0.00035.
constexpr float kDegenerateNormalSquared = 1.1920929e-7f;

// The contact lists shared by all legs responses; every query empties them
// first.
struct ContactLists {
    std::vector<math::Vec3> normals;
    std::vector<math::Vec3> points;
    std::vector<float> depths;
    std::vector<float> seconds;
    std::vector<int> materials;

    void clear()
    {
        normals.clear();
        points.clear();
        depths.clear();
        seconds.clear();
        materials.clear();
    }
};

ContactLists& contactLists()
{
    // Clearing keeps the vectors' capacity, so later queries seldom allocate. A reference into the
    // lists is good only until the next query clears them.
    static ContactLists lists;
    return lists;
}

math::Vec3 unitOrUp(math::Vec3 n)
{
    // Normalizing a vector this short would divide by almost zero; straight up takes its place.
    if (n.lengthSquared() < kDegenerateNormalSquared)
        return math::Vec3(0.0f, 1.0f, 0.0f);
    n.normalize();
    return n;
}

float meanElasticity(int a, int b)
{
    return (materialElasticity(a) + materialElasticity(b)) * 0.5f;
}

int classOf(IResponsePhysics* response)
{
    // Class 0 stands for a missing response, so callers can compare classes before they check the
    // pointer.
    return response ? response->getClassId() : 0;
}

} // namespace

MechLegsResponse::MechLegsResponse(IMechLegsPart* part) : m_part(part), m_contactNormal(0.0f, 1.0f, 0.0f) {}

MechLegsResponse::~MechLegsResponse() = default;

int MechLegsResponse::getClassId()
{
    return kClassIdMechLegsResponse;
}

void* MechLegsResponse::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdResponsePhysics)
        return static_cast<IResponsePhysics*>(this);
    return nullptr;
}

// m_records is left alone here; applyContacts empties it.
void MechLegsResponse::resetContacts()
{
    m_positionCorrection = math::Vec3();
    m_contactNormal = math::Vec3(0.0f, 1.0f, 0.0f);
    m_groundNormal = math::Vec3();
}

IPhysicsNode* MechLegsResponse::vehicleNode()
{
    if (!m_object || !m_object->getParent())
        return nullptr;
    return getPhysicsNode(world::getRoot(m_object));
}

void MechLegsResponse::addRecord(const math::Vec3& offset, const math::Vec3& normal, const math::Vec3& velocity,
                                 float weight, int material, int otherMaterial)
{
    // One NaN weight would spoil the weight sum that applyContacts shares among all records, so a
    // contact with a non-finite part is dropped whole.
    if (!isFinite(offset) || !isFinite(normal) || !isFinite(velocity) || !std::isfinite(weight))
        return;
    m_records.push_back({offset, normal, velocity, weight, meanElasticity(material, otherMaterial)});
}

void MechLegsResponse::handleCollision(world::IObject* self, world::IObject* other, float, bool)
{
    if (!isActive() || !self || !other || !m_part)
        return;
    IResponsePhysics* otherResponse = getResponse(other);
    const int otherClass = classOf(otherResponse);
    if (!otherResponse || otherClass == kClassIdMechLegsResponse)
        return;
    ICollisionMesh* mesh = getCollisionMeshWithLod(other, 1);
    if (!mesh)
        return;
    // Plain objects with a mesh radius under 0.5 don't obstruct the legs; static and other classes
    // count at whatever size.
    if (otherClass == kClassIdResponsePhysics && mesh->getRadius(1) < kMinObjectRadius)
        return;
    IPhysicsNode* vehicle = vehicleNode();
    IPhysicsNode* legs = getPhysicsNode(self);
    if (!vehicle || !legs)
        return;

    const math::Mat4& matrix = self->getAbsoluteTransformation();
    const math::Vec3 origin = matrix.getTranslation();
    const math::Vec3 up = matrix.getRow(1);
    const float length = m_part->getLength();
    const float stepHeight = m_part->getStepHeight();
    const float radius = m_part->getRadius();

    ContactLists& lists = contactLists();
    lists.clear();
    // The sphere's lowest point lies at the foot: with length 2 and radius 0.5 the centre is 1.5
    // below the origin and the sphere reaches down to 2.
    const math::Vec3 centre = origin - up * (length - radius);
    if (!mesh->collideSphere(1, 0, other->getAbsoluteTransformation(), other->getInvAbsoluteTransformation(), centre,
                             math::Vec3(), radius, lists.normals, lists.points, lists.depths, lists.seconds,
                             &lists.materials, nullptr))
        return;

    world::IObject* otherRoot = world::getRoot(other);
    IPhysicsNode* otherNode = getPhysicsNode(other);
    IPhysicsNode* otherRootNode = getPhysicsNode(otherRoot);
    const bool otherStatic = otherClass == kClassIdStaticResponse;
    const bool particle = templateClassOf(other) == kClassIdParticleTemplate;
    const math::Vec3 otherPosition = other->getAbsolutePosition();
    bool standing = false;

    // Normals, points and depths are read by one index, so the shortest list sets the limit.
    // Materials may be fewer; a missing one counts as 0.
    const size_t count = std::min({lists.normals.size(), lists.points.size(), lists.depths.size()});
    for (size_t i = 0; i < count; ++i) {
        const math::Vec3& queryNormal = lists.normals[i];
        const math::Vec3& point = lists.points[i];
        const float depth = lists.depths[i];
        const int material = i < lists.materials.size() ? lists.materials[i] : 0;
        if (math::Vec3::dot(queryNormal, up) < kMinUpDot)
            continue;
        const math::Vec3 offset = point - origin;
        math::Vec3 v = legs->getVelocityAtPoint(point);
        if (otherNode)
            v -= otherNode->getVelocityAtPoint(point);
        int hitMaterial = kHitMaterial;

        // The push runs from the contact towards the body origin; the mesh's own normal serves
        // just for the up test and the ground normal.
        math::Vec3 n = -offset;
        // A contact within a step height of the foot gets a steeper normal, so the legs climb low
        // obstacles instead of being stopped by them. With length 2 and step height 0.5, a contact
        // at (0.3, -1.8, 0) passes since 1.8 >= 1.5, and (-0.3, 1.8, 0) becomes (-0.3, 18, 0),
        // almost upright.
        if (-offset.y >= length - stepHeight)
            n.y *= kStepNormalFactor;
        // Plain objects push the legs sideways only. A contact straight below leaves a zero vector
        // here, which unitOrUp turns into up.
        if (otherClass == kClassIdResponsePhysics)
            n.y = 0.0f;
        n = unitOrUp(n);

        // Slow contacts, up to a relative speed of about 0.32, are resolved without a hit report
        // unless the material demands one.
        if (v.lengthSquared() > kHitSpeedSquared || material == kMaterialAlwaysHit) {
            if (v.length() >= kHardHitSpeed)
                hitMaterial = kHardHitMaterial;
            // Both sides are told before either answer is looked at, so the other object hears of
            // the hit even when the legs refuse it. One refusal drops the contact: no record, no
            // correction.
            const bool selfAccepts = self->onHit(other, v, n, offset, hitMaterial, material, nullptr, nullptr);
            const bool otherAccepts =
                other->onHit(self, -v, n, point - otherPosition, material, hitMaterial, nullptr, nullptr);
            if (!selfAccepts || !otherAccepts)
                continue;
        }
        // Contacts in the lowest half radius count as standing: with length 2 and radius 0.5,
        // those more than 1.75 below the origin. The flag then holds for the remaining contacts of
        // this call.
        if (offset.y < -(length - radius / 2.0f))
            standing = true;
        if (otherStatic)
            vehicle->setStepDone(false);

        // Negative while the legs approach, since n points back to the body: v = (0, -3, 0) with n
        // up gives -3. With a share of 0.5 the record's weight becomes 1.5, so a positive weight
        // means approach.
        const float vn = math::Vec3::dot(n, v);
        MassShares shares;
        // The masses are split with the root of the other object, because a part moves with its
        // whole tree. Without a node there is nothing to split with and the shares are fixed.
        if (otherRootNode)
            shares = splitByMass(*vehicle, *otherRootNode, false, otherStatic, particle, vn);
        else
            shares = MassShares{1.0f, 0.0f, 1.0f, 0.0f};
        if (shares.a != 0.0f)
            addRecord(offset, n, v * -shares.a, -(vn * shares.a), hitMaterial, material);
        if (shares.b != 0.0f)
            otherResponse->addContact(point - otherPosition, v * shares.b, n, shares.cb * depth, hitMaterial,
                                      material);

        mergeCorrection(m_contactNormal, n);
        // The ground normal starts at zero, so it takes upward-facing normals only and keeps the
        // most upright one.
        if (standing && queryNormal.y > m_groundNormal.y)
            m_groundNormal = queryNormal;
        // The correction is merged over several contacts, so a single non-finite depth would ruin
        // it for the whole step.
        if (std::isfinite(depth))
            mergeCorrection(m_positionCorrection, n * -depth);
    }
}

void MechLegsResponse::handleTerrain(float)
{
    if (!isActive() || !m_object || !m_part || !g_heightmapCluster)
        return;
    IPhysicsNode* legs = getPhysicsNode(m_object);
    if (!legs || !vehicleNode())
        return;
    const math::Mat4& matrix = m_object->getAbsoluteTransformation();
    const math::Vec3 origin = matrix.getTranslation();
    const math::Vec3 up = matrix.getRow(1);
    const math::Vec3 foot = origin - up * m_part->getLength();

    ContactLists& lists = contactLists();
    lists.clear();
    math::Vec3 hit;
    math::Vec3 hitNormal;
    float endDistance = 0.0f;
    std::uint8_t terrainMaterial = 0;
    // The probe starts a step above the foot. A foot pushed deeper than a
    // step into the ground (a hard landing, a push from above) would find no
    // ground there and the walker would sink through it: the probe then
    // starts at the body instead, so the ground still lifts it back up.
    bool touched = g_heightmapCluster->rayTest(foot + up * m_part->getStepHeight(), foot, hit, endDistance,
                                               hitNormal, terrainMaterial, false);
    if (!touched)
        touched = g_heightmapCluster->rayTest(origin, foot, hit, endDistance, hitNormal, terrainMaterial, false);
    // The single hit goes through the shared lists, so the loop below runs at most once; the ray's
    // end distance serves as the depth.
    if (touched) {
        lists.normals.push_back(hitNormal);
        lists.points.push_back(hit);
        lists.depths.push_back(endDistance);
        lists.seconds.push_back(endDistance);
        lists.materials.push_back(terrainMaterial);
    }
    for (size_t i = 0; i < lists.normals.size(); ++i) {
        const math::Vec3& queryNormal = lists.normals[i];
        const math::Vec3& point = lists.points[i];
        const float depth = lists.depths[i];
        const int material = lists.materials[i];
        if (math::Vec3::dot(queryNormal, up) < kMinUpDot)
            continue;
        const math::Vec3 offset = point - origin;
        const math::Vec3 v = legs->getVelocityAtPoint(point);
        // Both rays run along the legs' axis, so this normal follows that axis and not the slope.
        // The slope reaches the vehicle through m_groundNormal.
        const math::Vec3 n = unitOrUp(-offset);
        if (queryNormal.y > m_groundNormal.y)
            m_groundNormal = queryNormal;
        const int hitMaterial = v.length() >= kHardHitSpeed ? kHardHitMaterial : kHitMaterial;
        // The answer is ignored: unlike an object contact, a terrain contact can't be refused.
        // Terrain has no velocity and takes no share, so the record gets the full reversed
        // velocity.
        m_object->onHit(nullptr, v, n, offset, hitMaterial, material, nullptr, nullptr);
        addRecord(offset, n, -v, -math::Vec3::dot(n, v), hitMaterial, material);
        mergeCorrection(m_contactNormal, n);
        if (std::isfinite(depth))
            mergeCorrection(m_positionCorrection, n * -depth);
    }
}

void MechLegsResponse::addContact(const math::Vec3&, const math::Vec3&, const math::Vec3&, float, int, int) {}

// Works on the vehicle's node and ignores the node passed in. Without a position correction the
// records are dropped unused.
void MechLegsResponse::applyContacts(IPhysicsNode*)
{
    if (!isActive())
        return;
    IPhysicsNode* vehicle = vehicleNode();
    if (vehicle && m_positionCorrection != math::Vec3()) {
        const math::Vec3 position = vehicle->getPosition() + m_positionCorrection;
        if (isFinite(position))
            vehicle->setPosition(position);
        float sum = 0.0f;
        for (const Record& r : m_records)
            sum += std::max(r.weight, 0.0f);
        // Makes the impulses a weighted mean, so more contacts don't add up to a stronger push.
        // Weights 3 and 1 without elasticity give 3 * 3 / 4 = 2.25 and 1 * 1 / 4 = 0.25, while a
        // lone weight of 3 gives 3, its full approach speed. A sum too small to divide by is used
        // as the factor itself, which leaves next to nothing.
        const float k = sum > kMinWeightSum ? 1.0f / sum : sum;
        for (const Record& r : m_records) {
            // Separating contacts have a negative weight and get no impulse, so they never pull
            // the vehicle back.
            const float w = std::max(r.weight, 0.0f);
            const float s = w * r.weight * k * (1.0f + r.elasticity);
            const math::Vec3 dv = clampLength(r.normal * s, kMaxVelocityChange).v;
            if (isFinite(dv))
                vehicle->addImpulse(r.offset, dv);
        }
        // Separating contacts count towards the two records as well.
        if (vehicle->isSmallObject() && m_records.size() >= static_cast<size_t>(kSupportRecords))
            vehicle->setIsSupported(true);
    }
    // Emptied even when nothing was applied, so that old contacts can't act in a later step.
    m_positionCorrection = math::Vec3();
    m_records.clear();
}

void MechLegsResponse::applyGrip(IPhysicsNode*)
{
    if (!isActive())
        return;
    IPhysicsNode* vehicle = vehicleNode();
    if (vehicle && m_part) {
        const math::Vec3 relative = vehicle->getVelocity() - m_part->getGroundVelocity();
        const math::Vec3& n = m_contactNormal;
        // Takes out the part along the contact normal, leaving the slide: (3, -2, 0) with n up
        // gives (3, 0, 0).
        const math::Vec3 t = relative - n * math::Vec3::dot(relative, n);
        // Grip works against the slide and weakens on steep ground. A slide of 0.5 on a ground
        // normal with y 0.8 gives -0.4 and a force of -12; the limit of 1 caps the force at 30.
        // Without ground the normal is zero and so is the grip.
        const math::Vec3 g = clampLength(t * -m_groundNormal.y, kGripLimit).v;
        const math::Vec3 force = g * kGripScale;
        if (isFinite(force))
            vehicle->addForceAtPosition(m_object->getAbsolutePosition(), force);
        // Takes a quarter off the angular velocity per call, with or without ground contact: a
        // spin of 4 gets -1 added.
        vehicle->addAngularVelocity(vehicle->getAngularVelocity() * -kAngularDamping);
    }
    // Reset here and not in applyContacts, because the grip above still needs both normals.
    m_contactNormal = math::Vec3(0.0f, 1.0f, 0.0f);
    m_groundNormal = math::Vec3();
}

bool MechLegsResponse::getTerrainContact(math::Vec3& point)
{
    // Zeroed although the result is false, so a caller that ignores the result doesn't read an old
    // point.
    point = math::Vec3();
    return false;
}

} // namespace physics

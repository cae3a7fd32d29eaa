/*
 * Gathers what a soldier touches during a step and reduces it to one penetration correction, one
 * normal velocity and a mean contact velocity. handleCollision picks a test by the other
 * response's class and handleTerrain probes the heightmap; mesh, soldier and terrain tests report
 * through addSoldierContact. Projectiles differ: they are tested against the soldier's past pose,
 * and the contact goes to the projectile's response. The gathered state has to be reset before a
 * step's contacts and is used up afterwards by applyContacts and then applyGrip. Those re-run the
 * same tests with another scale, and a scale below one suppresses hit notices and water handling.
 */
#include "Physics/SoldierResponse.h"

#include "Core/DebugMessage.h"
#include "Core/Math/Matrix.h"
#include "Physics/ContactResolution.h"
#include "Physics/GeometricQueries.h"
#include "Physics/IHeightmapCluster.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/LatencyCompensation.h"
#include "Physics/PhysicsSystem.h"
#include "Physics/ResponseManager.h"
#include "Physics/ResponsePhysics.h"
#include "Physics/ResponseServices.h"
#include "Physics/SoldierServices.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectCollisionUtils.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace physics {

using math::Vec3;
using world::IObject;

namespace {

Vec3 velocityAtPoint(IPhysicsNode* node, const Vec3& point)
{
    return node ? node->getVelocityAtPoint(point) : Vec3();
}

IPhysicsNode* rootNodeOf(IObject* object)
{
    return getPhysicsNode(world::getRoot(object));
}

// The look-back time of the projectile's owner (0 without one).
float shooterLatencyTime(IObject* projectile)
{
    IResponseGameServices* services = getResponseGameServices();
    return services ? LatencyCompensation::getTime(services->getOwningLatencyPlayer(projectile)) : 0.0f;
}

// The projectile was fired from the tree of the soldier's root.
bool isFiredFrom(IObject* projectile, IObject* soldier)
{
    IResponseGameServices* services = getResponseGameServices();
    if (!services || !isProjectile(projectile))
        return false;
    IObject* vehicle = services->getShooterVehicle(projectile);
    return vehicle && world::getRoot(vehicle) == world::getRoot(soldier);
}

// The result is normalized after y is replaced, so y of 0 gives the horizontal direction: (0.6,
// 0.8, 0) becomes (1, 0, 0).
Vec3 withY(Vec3 v, float y)
{
    v.y = y;
    v.normalize();
    return v;
}

// A contact of the soldier's body spheres against a mesh.
struct SphereContacts {
    // All lists but centres run in parallel, one entry per contact. sphereOf links a contact to
    // its sphere, whose start position is the entry of that index in centres.
    std::vector<Vec3> normals;
    std::vector<Vec3> points;
    std::vector<float> depths;
    std::vector<float> seconds;
    std::vector<int> materials;
    std::vector<int> sphereOf;
    std::vector<Vec3> centres;

    void clear()
    {
        normals.clear();
        points.clear();
        depths.clear();
        seconds.clear();
        materials.clear();
        sphereOf.clear();
        centres.clear();
    }
};

// Shared by every soldier response; the collision pass is not reentrant.
SphereContacts g_contacts;

} // namespace

SoldierResponse::SoldierResponse() = default;
SoldierResponse::~SoldierResponse() = default;

int SoldierResponse::getClassId()
{
    return kClassIdSoldierResponse;
}

bool SoldierResponse::hasCollisionLodOf(IObject* object, int type)
{
    return getCollisionMeshWithLod(object, type) != nullptr;
}

// Has to agree with the heights in getBody: soldiers are tested against each other with these
// values, against meshes with those.
float SoldierResponse::poseHeight(int pose, float standHeight)
{
    switch (pose) {
    case 1:
    case 3:
        return 1.4f;
    case 2:
        return 0.8f;
    default:
        return standHeight;
    }
}

// Describes the body as a column of equal spheres that fills the pose's height. Standing 1.7 high
// with radius 0.25, the five centres are (1.7 - 0.5) / 4 = 0.3 apart; in poses 1 and 3 the three
// centres are 0.45 apart.
SoldierResponse::Body SoldierResponse::getBody()
{
    Body body;
    ISoldierServices* soldiers = getSoldierServices();
    int pose = 0;
    if (soldiers && m_object) {
        body.radius = soldiers->getCollisionRadius(m_object);
        body.height = soldiers->getStandHeight(m_object);
        pose = soldiers->getPose(m_object);
    }
    const float r = body.radius;
    switch (pose) {
    case 0:
        body.spheres = 5;
        body.spacing = (body.height - 2.0f * r) / 4.0f;
        break;
    case 1:
    case 3:
        body.height = 1.4f;
        body.spheres = 3;
        body.spacing = (body.height - 2.0f * r) / 2.0f;
        break;
    case 2:
        body.height = 0.8f;
        body.spheres = 1;
        body.spacing = 0.0f;
        break;
    default:
        // With no spheres, an unknown pose touches no mesh at all.
        body.spheres = 0;
        body.spacing = 0.0f;
        break;
    }
    return body;
}

void SoldierResponse::resetContacts()
{
    m_penetrationCorrection = Vec3();
    m_normalVelocity = Vec3();
    m_contactCount = 0;
    m_onGround = false;
    m_meanContactVelocity = Vec3();
    // Not a unit vector but a threshold: a contact becomes the ground only if its normal has a
    // larger y, so slopes of 60 degrees or more never count as ground.
    m_groundNormal = Vec3(0.0f, 0.5f, 0.0f);
}

// Resets only the search for ground; the correction, the normal velocity and the mean gathered so
// far are kept, unlike in resetContacts.
void SoldierResponse::beginContactStep()
{
    m_onGround = false;
    m_groundNormal = Vec3(0.0f, 0.5f, 0.0f);
}

void SoldierResponse::setLastCollisionFrame(int frame)
{
    m_soldierLastCollisionFrame = frame;
}

int SoldierResponse::getLastCollisionFrame()
{
    return m_soldierLastCollisionFrame;
}

// The point is the mean of the probes that touched in the last full-scale terrain test, and has a
// meaning only when true is returned.
bool SoldierResponse::getTerrainContact(Vec3& pointOut)
{
    pointOut = m_terrainContactPoint;
    return m_touchesTerrain;
}

std::uint8_t SoldierResponse::getGrip()
{
    return m_grip;
}

void SoldierResponse::setGrip(std::uint8_t grip)
{
    m_grip = grip;
}

// applyGrip clears this after using it, so a moving ground has to set it again for the next step.
void SoldierResponse::setGroundVelocity(const Vec3& velocity)
{
    m_groundVelocity = velocity;
}

const Vec3& SoldierResponse::getGroundVelocity()
{
    return m_groundVelocity;
}

const Vec3& SoldierResponse::getPenetrationCorrection()
{
    return m_penetrationCorrection;
}

void SoldierResponse::addContact(const Vec3&, const Vec3& velocity, const Vec3& normal, float depth, int material,
                                 int otherMaterial)
{
    addSoldierContact(velocity, normal, depth, material, otherMaterial);
}

// Merges one contact into the step's totals. The correction is the normal times the negated depth,
// so a normal of (0, 1, 0) with depth -0.02 lifts the soldier by 0.02; a positive depth moves him
// against the normal instead, as collideWithSoldier relies on.
void SoldierResponse::addSoldierContact(const Vec3& velocity, const Vec3& normal, float depth, int material,
                                        int otherMaterial)
{
    if (!m_active)
        return;
    mergeCorrection(m_penetrationCorrection, normal * -depth);
    // Keeps only the part of the velocity along the normal, reversed: (1, -3, 0) on level ground
    // gives (0, 3, 0). resolve turns it into the bounce.
    Vec3 away = -velocity;
    away.projectOnto(normal);
    mergeCorrection(m_normalVelocity, away);
    // The mean takes the number of earlier contacts, so the count may only go up after this call.
    addToRunningMean(m_meanContactVelocity, m_contactCount, velocity);
    ++m_contactCount;
    // The sticking bit survives a new contact, because applyGrip uses it to remember the state
    // between steps; the other bits follow m_grip.
    m_contactGrip = static_cast<std::uint8_t>(getGrip() | (m_contactGrip & kStickingBit));
    // Material 0 leaves the surface values of an earlier contact in force; otherwise the last
    // contact decides. Elasticity and resistance are averages, so 0.2 and 0.6 give 0.4.
    if (material != 0) {
        m_pairFriction = materialPairFriction(material, otherMaterial);
        m_elasticity = (materialElasticity(material) + materialElasticity(otherMaterial)) * 0.5f;
        m_resistance = (materialResistance(material) + materialResistance(otherMaterial)) * 0.5f;
    }
}

void SoldierResponse::handleCollision(IObject* self, IObject* other, float dt, bool)
{
    IResponsePhysics* response = getResponse(other);
    if (!self || !response)
        return;
    const int kind = response->getClassId();
    // An inactive soldier has no body contacts; only projectiles that services allow to hit such
    // soldiers are still tested.
    if (!m_active) {
        ISoldierServices* soldiers = getSoldierServices();
        if ((kind == kClassIdPointResponse || kind == kClassIdRotationalPointResponse) && isProjectile(other) &&
            soldiers && soldiers->canHitInactiveSoldiers(other))
            collideWithProjectile(self, other, dt);
        return;
    }
    switch (kind) {
    case kClassIdResponsePhysics:
    case kClassIdStaticResponse:
        collideWithMesh(self, other, dt, 1.0f, true);
        break;
    case kClassIdSoldierResponse:
        collideWithSoldier(self, other, dt, 1.0f);
        break;
    case kClassIdPointResponse:
    case kClassIdRotationalPointResponse:
        collideWithProjectile(self, other, dt);
        break;
    default:
        break;
    }
}

// Treats both soldiers as upright cylinders: their height ranges must overlap, then only the
// horizontal distance counts. Soldiers attached to a parent are left out.
void SoldierResponse::collideWithSoldier(IObject* self, IObject* other, float, float scale)
{
    IPhysicsNode* a = getPhysicsNode(self);
    IPhysicsNode* b = getPhysicsNode(other);
    auto* otherResponse = dynamic_cast<SoldierResponse*>(getResponse(other));
    if (!a || !b || !otherResponse || !a->isActive() || !b->isActive() || self->getParent() || other->getParent())
        return;
    ResponsePhysicsManager::countStatistic(CSSoldierTests);
    ISoldierServices* soldiers = getSoldierServices();
    auto extent = [soldiers](IObject* soldier, float& low, float& high) {
        const int pose = soldiers ? soldiers->getPose(soldier) : 0;
        const float stand = soldiers ? soldiers->getStandHeight(soldier) : 1.7f;
        low = soldier->getAbsolutePosition().y - kFeetBelowPosition;
        high = low + poseHeight(pose, stand);
    };
    float lowA, highA, lowB, highB;
    extent(self, lowA, highA);
    extent(other, lowB, highB);
    if (highA < lowB || highB < lowA)
        return;
    const Vec3 pa = self->getAbsolutePosition();
    const Vec3 pb = other->getAbsolutePosition();
    Vec3 u(pb.x - pa.x, 0.0f, pb.z - pa.z);
    const float r = soldiers ? soldiers->getCollisionRadius(self) : 0.25f;
    const float reach = r * scale * 2.0f;
    if (u.lengthSquared() > reach * reach)
        return;
    const float distance = u.length();
    // Nearly coincident soldiers give no usable direction, so a fixed one is taken to push them
    // apart.
    if (distance < 0.01f)
        u = Vec3(0.0f, 0.0f, 1.0f);
    else
        u.normalize();
    // Positive here, with u pointing from self to other. At radius 0.25, scale 1 and distance 0.4
    // the depth is 0.1: self is moved 0.1 against u, the other 0.1 along it.
    const float depth = reach - distance;
    addSoldierContact(Vec3(), u, depth, kSoldierMaterial, kSoldierMaterial);
    otherResponse->addSoldierContact(Vec3(), -u, depth, kSoldierMaterial, kSoldierMaterial);
}

// Tests the projectile's path in this step against the soldier as he stood at the shooter's
// look-back time. An active defense is tried first, then the bones. The soldier's own contact
// totals are not touched.
void SoldierResponse::collideWithProjectile(IObject* self, IObject* other, float dt)
{
    ISoldierServices* soldiers = getSoldierServices();
    IPhysicsNode* node = getPhysicsNode(self);
    IPhysicsNode* projectileNode = getPhysicsNode(other);
    auto* projectileResponse = dynamic_cast<PointResponse*>(getResponse(other));
    if (!node || !projectileNode || !projectileResponse)
        return;
    if (!m_active && soldiers) {
        world::IPlayer* occupant = soldiers->getOccupyingPlayer(self);
        if (occupant && !soldiers->isManDown(occupant))
            return;
    }
    if (isFiredFrom(other, self))
        return;
    const bool hasArmor = soldiers && soldiers->hasArmor(self);
    if (soldiers && !hasArmor && !m_missingArmorReported) {
        m_missingArmorReported = true;
        core::DebugMessage(core::DLLog, __FILE__, __LINE__, "armorGlComp").stream()
            << "A soldier without an armor component was hit; its armor is not told of hits.";
    }
    const Vec3 end = other->getAbsolutePosition();
    // Rebuilds the start of the step from its end: at 300 per second and dt of 0.02 the segment is
    // 6 long, so a fast projectile cannot jump over the body.
    const Vec3 start = end - projectileNode->getStepVelocity() * dt;
    int pose = -1;
    // The matrix and the pose come from the same past moment; updateAnimatedPose below gets that
    // pose so that the bones match the matrix they are tested with.
    const math::Mat4 matrix = node->getHistoricMatrix(shooterLatencyTime(other), &pose);
    const Vec3 centre = matrix.getTranslation();

    IResponseGameServices* game = getResponseGameServices();
    ActiveDefense defense;
    if (game && game->getActiveDefense(self, defense) && templateClassOf(other) == kClassIdGenericProjectileTemplate &&
        game->isActiveDefenseEnabled(other)) {
        Vec3 hit, normal;
        if (movingPointSphere(hit, normal, start, end, centre, defense.radius)) {
            const Vec3 relative = projectileNode->getVelocity() - node->getVelocityAtPoint(hit);
            // Stopped by the defense: returning here means that neither the near-miss notice nor
            // the armor hears of this projectile.
            projectileResponse->recordContact(other, self, hit, 0.0f, normal, defense.material, nullptr, relative);
            return;
        }
    }
    Vec3 entry, entryNormal;
    // Also sent for a projectile that goes on to hit a bone.
    if (soldiers && movingPointSphere(entry, entryNormal, start, end, centre, kNearMissRadius))
        soldiers->onProjectileNear(self, other, entry, entryNormal);

    const ICollisionBones* bones = soldiers ? soldiers->updateAnimatedPose(self, pose) : nullptr;
    if (!bones)
        return;
    ResponsePhysicsManager::countStatistic(CSSoldierTests);
    Vec3 point, normal;
    int material = 0;
    int bone = -1;
    if (!bones->intersectCollisionBones(&point, &normal, &material, &bone, start, end, matrix))
        return;
    if (hasArmor) {
        const float factor = isProjectile(other) ? soldiers->getDamageFactor(other) : 1.0f;
        soldiers->onArmorHit(self, bone, end - start, factor);
    }
    const Vec3 relative = projectileNode->getVelocity() - node->getVelocity();
    projectileResponse->recordContact(other, self, point, 0.0f, normal, material, nullptr, relative);
}

// Climbs from the soldier to the first player control object and takes its team. The result is 0
// when none is found, and teamPassesThrough lets team 0 through nothing.
int SoldierResponse::team()
{
    ISoldierServices* soldiers = getSoldierServices();
    for (IObject* o = m_object; o && soldiers; o = o->getParent())
        if (o->queryInterface(world::kIdPlayerControlObject))
            return soldiers->getTeam(o);
    return 0;
}

bool SoldierResponse::teamPassesThrough(std::uint32_t otherMask)
{
    const int t = team();
    return (t == 1 && (otherMask & kCollisionMaskTeam1PassThrough)) ||
           (t == 2 && (otherMask & kCollisionMaskTeam2PassThrough));
}

// Tests the sphere column against a mesh in a frame that moves with it, then turns each
// penetrating contact into hits, a push and a soldier contact. Returns the deepest penetration as
// a negative number, or 0 without one; resolve compares it with the crush depth.
float SoldierResponse::collideWithMesh(IObject* self, IObject* other, float, float scale, bool useContactNormals)
{
    IPhysicsNode* node = getPhysicsNode(self);
    IResponsePhysics* otherResponse = getResponse(other);
    if (!m_active || !node || !otherResponse)
        return 0.0f;
    // Done before the early returns, so a soldier with a parent or of a passing team still gets
    // the titan as ground object.
    if (hasCollisionLodOf(other, 5) && world::ObjectUtils::isPointInsideTitan(self->getAbsolutePosition(), other))
        node->setGroundObject(other);
    if (self->getParent())
        return 0.0f;
    if (teamPassesThrough(otherResponse->getCollisionMask()))
        return 0.0f;
    ICollisionMesh* mesh = otherResponse->getCollisionMesh();
    if (!hasCollisionLodOf(self, 1) || !hasCollisionLodOf(other, 2) || !mesh)
        return 0.0f;
    ResponsePhysicsManager::countStatistic(CSMeshTests);

    const Body body = getBody();
    const float r = body.radius;
    const Vec3 position = self->getAbsolutePosition();
    const Vec3 prev = node->getCollisionMatrix().getTranslation();
    auto* meshResponse = dynamic_cast<ResponsePhysics*>(otherResponse);
    Vec3 platform;
    if (meshResponse) {
        if (IPhysicsNode* otherNode = getPhysicsNode(other)) {
            math::Mat4 inverse;
            // Finds where the other object's motion would have carried the soldier's start point:
            // into its frame at the old matrix, then out at the present transform. A titan shifted
            // by 0.5 along x without turning gives a platform of (0.5, 0, 0).
            inverse.setInverseOrthonormal(otherNode->getCollisionMatrix());
            Vec3 local, carried;
            inverse.transformPoint(prev, local);
            other->getAbsoluteTransformation().transformPoint(local, carried);
            platform = carried - prev;
        }
    }
    const Vec3 m = position - prev - platform;
    Vec3 dir = m;
    dir.normalize();
    // The sweep starts this far behind the carried start point and is longer by the same amount,
    // so it still ends exactly at the present position. At radius 0.25 and scale 1 the extra is
    // 0.1125.
    const Vec3 ext = dir * (r * 0.9f * scale * 0.5f);
    const Vec3 sweep = m + ext;
    // Below 0.9 of a radius, 0.225 for 0.25, the spheres cannot skip far, and one test at rest at
    // the end position replaces the sweep.
    const bool swept = m.length() >= 0.9f * r;

    const math::Mat4& matrix = other->getAbsoluteTransformation();
    const math::Mat4& inverse = other->getInvAbsoluteTransformation();
    SphereContacts& c = g_contacts;
    c.clear();
    const Vec3 base = prev + platform - ext;
    for (int i = 0; i < body.spheres; ++i) {
        const Vec3 centre(base.x, base.y + body.sphereOffset(i), base.z);
        c.centres.push_back(centre);
        if (swept)
            mesh->collideSphere(2, 0, matrix, inverse, centre, sweep, r * scale, c.normals, c.points, c.depths,
                                c.seconds, &c.materials, nullptr);
        else
            mesh->collideSphere(2, 0, matrix, inverse, centre + sweep, Vec3(), r * scale, c.normals, c.points,
                                c.depths, c.seconds, &c.materials, nullptr);
        // resize fills only the new entries, so contacts of earlier spheres keep their index.
        c.sphereOf.resize(c.points.size(), i);
    }
    const std::size_t count = std::min({c.points.size(), c.normals.size(), c.depths.size(), c.seconds.size()});
    c.materials.resize(count, 0);
    if (count == 0)
        return 0.0f;

    // A vehicle the soldier just left (its no-collision object) lets it through
    // while it keeps touching.
    if (meshResponse) {
        // Re-tests only ask whether the period is running; the full-scale test is the one that
        // renews it.
        if (scale < 1.0f) {
            if (meshResponse->isNoCollisionPeriodRunning())
                return 0.0f;
        } else if (meshResponse->isNoCollisionObject(self)) {
            meshResponse->setNoCollisionObject(self);
            return 0.0f;
        }
    }


    // Contact adjustments by where each contact lies on the body.
    const float lowest = position.y + body.sphereOffset(0);
    const Vec3 startLowest = c.centres.empty() ? Vec3(prev.x, prev.y + body.sphereOffset(0), prev.z) : c.centres[0];
    float nearestBelow = std::numeric_limits<float>::max();
    bool firstBelow = true;
    for (std::size_t k = 0; k < count; ++k) {
        Vec3& n = c.normals[k];
        const Vec3& p = c.points[k];
        // Upward normals on the upper body are made horizontal so that it is pushed aside, not
        // lifted. Below, downward normals are flattened too, so that nothing presses the soldier
        // into the ground. With a spacing of 0.3, the upper body begins 0.15 above the lowest
        // centre.
        if (p.y >= lowest + body.spacing * 0.5f && n.y >= kWallNormalY)
            n = withY(n, 0.0f);
        else if (n.y < -kWallNormalY && p.y <= lowest + static_cast<float>(body.spheres) * body.spacing)
            n = withY(n, 0.0f);
        if (p.y < lowest && n.y > 0.0f) {
            const float d = distance(p, startLowest);
            if (d <= r) {
                if (firstBelow) {
                    firstBelow = false;
                    nearestBelow = d;
                } else if (d < nearestBelow) {
                    nearestBelow = d;
                    c.depths[k] = 1.0f;
                }
            }
        }
    }

    ISoldierServices* soldiers = getSoldierServices();
    const int pose = soldiers ? soldiers->getPose(self) : 0;
    IPhysicsNode* otherRoot = rootNodeOf(other);
    IObject* otherRootObject = world::getRoot(other);
    ICollisionMesh* ownMesh = getCollisionMesh();
    // Without vertices the material is 0, which makes addSoldierContact keep its earlier surface
    // values.
    const int ownMaterial = ownMesh && ownMesh->getVertexCount(1) > 0 ? ownMesh->getVertexMaterial(1, 0) : 0;
    const bool smallProjectile = isProjectile(other) && mesh->getRadius(2) < kSmallProjectileRadius;
    float result = 0.0f;
    for (std::size_t k = 0; k < count; ++k) {
        // Only negative depths are penetrations; entries given a depth of 1 above drop out here.
        if (!(c.depths[k] < 0.0f))
            continue;
        result = std::min(result, c.depths[k]);
        const Vec3& point = c.points[k];
        float d;
        Vec3 normal;
        if (useContactNormals) {
            d = c.depths[k];
            normal = c.normals[k];
            // In pose 2, floor-like contacts push straight up, so a slope does not shift the
            // soldier sideways.
            if (pose == 2 && normal.y > kWallNormalY)
                normal = Vec3(0.0f, 1.0f, 0.0f);
            const int sphere = c.sphereOf[k];
            // The normal should point from the surface towards the sphere's start. A positive
            // product means that the start lies behind the surface, and the contact would push the
            // wrong way.
            if (sphere >= 0 && static_cast<std::size_t>(sphere) < c.centres.size() &&
                Vec3::dot(point - c.centres[static_cast<std::size_t>(sphere)], normal) > 0.0f)
                continue;
        } else {
            // Later passes ignore the surface direction and push the soldier back against his own
            // motion.
            d = c.seconds[k];
            normal = -dir;
        }
        // Enlarges the push of a reduced test: at scale 0.5 a depth of -0.01 becomes -0.04.
        if (scale < 1.0f)
            d *= 2.0f / scale;
        const int otherMaterial = c.materials[k];
        Vec3 v = node->getVelocityAtPoint(point);
        // When the other root is the soldier's reference object, its velocity is not subtracted;
        // otherwise it is, which leaves the speed relative to the surface.
        if (node->getReferenceObject() != otherRootObject)
            v -= velocityAtPoint(otherRoot, point);
        const bool standing = point.y < lowest - kStandingMargin;
        if (scale >= 1.0f) {
            if (v.lengthSquared() > 0.0f || otherMaterial == kMaterialAlwaysHit) {
                // A false result from either onHit ends the loop, so this contact and the
                // remaining ones add nothing to the totals.
                if (!self->onHit(other, v, normal, point - position, ownMaterial, otherMaterial, nullptr, nullptr))
                    break;
            }
            if (v.lengthSquared() > 1.0f && soldiers)
                soldiers->setPushVelocity(self, velocityAtPoint(otherRoot, point) * kPushFactor);
            if (!other->onHit(self, -v, normal, point - other->getAbsolutePosition(), otherMaterial, ownMaterial,
                              nullptr, nullptr))
                break;
        }
        if (!smallProjectile) {
            addSoldierContact(v, normal, d, ownMaterial, otherMaterial);
            // Among contacts low enough to stand on, the most upright normal becomes the ground.
            if (standing && normal.y > m_groundNormal.y) {
                m_groundNormal = normal;
                m_onGround = true;
            }
        } else if (!isFiredFrom(other, self)) {
            otherResponse->addContact(point - other->getAbsolutePosition(), -v, normal, -d, ownMaterial,
                                      otherMaterial);
        }
    }
    return result;
}

void SoldierResponse::handleTerrain(float dt)
{
    collideWithTerrain(dt, 1.0f);
}

// Probes the heightmap under the first few vertices of collision type 1, then updates water and
// swimming in the full-scale test. Returns the deepest vertical penetration, negative or 0.
float SoldierResponse::collideWithTerrain(float, float scale)
{
    if (!m_active || (m_collisionMask & kCollisionMaskIgnoreTerrain) || !m_object || !hasCollisionLodOf(m_object, 1))
        return 0.0f;
    IPhysicsNode* node = getPhysicsNode(m_object);
    ICollisionMesh* mesh = getCollisionMesh();
    IHeightmapCluster* terrain = g_heightmapCluster;
    if (!node || !mesh || !terrain)
        return 0.0f;
    ResponsePhysicsManager::countStatistic(CSTerrainTests);
    const Vec3 position = m_object->getAbsolutePosition();
    const math::Mat4& matrix = m_object->getAbsoluteTransformation();
    const Vec3* vertices = mesh->getVertices(1);
    const int probes = vertices ? std::min(kFeetProbes, mesh->getVertexCount(1)) : 0;
    float result = 0.0f;
    float lowest = std::numeric_limits<float>::max();
    bool touches = false;
    Vec3 meanPoint;
    int points = 0;
    Vec3 lastPoint = position;
    for (int i = 0; i < probes; ++i) {
        Vec3 p;
        matrix.transformPoint(vertices[i] * scale, p);
        lowest = std::min(lowest, p.y);
        Vec3 normal;
        std::uint8_t terrainMaterial = 0;
        const float height = terrain->getHeightAndNormal(p.x, p.z, normal, terrainMaterial);
        float depth = p.y - height;
        if (!(depth <= 0.0f))
            continue;
        result = std::min(result, depth);
        if (scale < 1.0f)
            depth *= 2.0f / scale;
        const Vec3 c(p.x, height, p.z);
        touches = true;
        const Vec3 v = node->getVelocityAtPoint(c);
        const int ownMaterial = mesh->getVertexMaterial(1, i);
        if (v.lengthSquared() > 0.1f)
            m_object->onHit(nullptr, v, normal, c - position, ownMaterial, terrainMaterial, nullptr, nullptr);
        // Height difference times normal.y is the distance to the slope along its normal: 0.1
        // below ground with y of 0.8 gives -0.08.
        addSoldierContact(v, normal, normal.y * depth, ownMaterial, terrainMaterial);
        if (i == 0 && normal.y > m_groundNormal.y) {
            m_groundNormal = normal;
            m_onGround = true;
        }
        addToRunningMean(meanPoint, points, c);
        ++points;
        lastPoint = c;
    }
    // Re-tests stop here, so water forces, swimming and the stored terrain contact change only in
    // the full-scale test.
    if (scale < 1.0f)
        return result;

    const float waterHeight = terrain->getWaterHeight(position.x, position.z);
    const float s = lowest - waterHeight;
    if (probes > 0 && s < 0.0f) {
        // The water hit is reported only on entry, so the old depth has to be read before
        // setWaterDepth replaces it.
        if (node->getWaterDepth() <= 0.0f)
            m_object->onHit(nullptr, node->getVelocity(), Vec3(0.0f, 1.0f, 0.0f),
                            Vec3(0.0f, waterHeight - position.y, 0.0f), mesh->getVertexMaterial(1, 0),
                            kWaterMaterial, nullptr, nullptr);
        const float d = -s;
        node->setWaterDepth(d);
        if (d > kBuoyancyDepth) {
            // The lift opposes gravity and grows with the square of the depth up to 1, then
            // linearly: depths of 0.5, 1 and 2 give -0.25, -1 and -2, without a jump at 1.
            const float k = d < 1.0f ? -std::min(s * s, 1.0f) : s;
            node->addForceAtOffset(Vec3(), Vec3(0.0f, node->getGravityModifier() * currentGravity() * k, 0.0f));
        }
        // A depth between the two limits keeps the present state, so small waves of movement do
        // not switch swimming on and off.
        if (d >= kSwimStart)
            m_swimming = true;
        else if (d < kSwimEnd)
            m_swimming = false;
        if (m_swimming) {
            // Gives applyGrip a level surface with full friction to work against, as a swimmer may
            // touch no ground. If no probe touched, the velocity is taken at the soldier's own
            // position.
            m_groundNormal = Vec3(0.0f, 1.0f, 0.0f);
            m_pairFriction = 1.0f;
            m_meanContactVelocity = node->getVelocityAtPoint(lastPoint);
        }
    } else {
        node->setWaterDepth(0.0f);
        m_swimming = false;
    }
    m_touchesTerrain = touches;
    m_terrainContactPoint = meanPoint;
    return result;
}

} // namespace physics

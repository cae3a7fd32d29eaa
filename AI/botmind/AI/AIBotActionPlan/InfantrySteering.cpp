/*
 * Moves a soldier and finds a way round vehicles and obstacles in its path. The bot form of
 * findSidestep gathers the scene and a navigation mesh adapter and passes them to the scene form,
 * which picks the nearest blocking body, measures the free room on both sides of it and places a
 * point beside it. The scene form reaches the mesh only through SidestepMesh, so it can run
 * without one. The isSidestepValid checks then compare such a point with the obstacle's position,
 * while drive and updateZoom write the input record.
 */
#include "AI/AIBotActionPlan/InfantrySteering.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/AIPathFinding/NavMesh/IPathFinding.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFollower.h"
#include "AI/AIStrategicEntity/BotSquadMember.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/WeaponInformation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ai {

namespace {

constexpr float kSameTarget = 0.0001f;
constexpr float kNoneAhead = 99999.0f;
// Units more than this above or below the bot stand on another floor.
constexpr float kOtherFloor = 2.0f;
// How far the free room beside an obstacle is measured.
constexpr float kSideProbe = 15.0f;

// The bot's navigation-mesh walk: from the obstacle's path record on the
// bot's map, or from its position placed on that map.
class BotSidestepMesh final : public SidestepMesh {
public:
    BotSidestepMesh(IPathFinding* paths, int map, int kind) : m_paths(paths), m_map(map), m_kind(kind) {}

    // False means that the obstacle could not be placed on the mesh. A walk that ended on no
    // polygon still returns true, with the zero point as the sign for no room.
    bool walk(const GroundBody& obstacle, const math::Vec3& towards, math::Vec3& reached) override
    {
        reached = math::Vec3();
        int last = -1, material = 0;
        const ObjectInformation* object = plan::object(obstacle.handle);
        if (const MobileInformation* mobile = object ? object->getMobile() : nullptr) {
            m_paths->walkFromObject(mobile->getPathState(m_map), false, m_map, towards, reached, last, m_kind, -1,
                                    0.0f, -1, material, false);
            if (last == -1)
                reached = math::Vec3();
            return true;
        }
        int polygon = -1, island = -1;
        // Without a path record to start from, the position must first be matched to a polygon.
        if (!m_paths->findPolygon(obstacle.position, m_map, polygon, island, m_kind))
            return false;
        m_paths->walkLine(polygon, island, m_map, obstacle.position, towards, reached, last, m_kind, -1, 0.0f, -1,
                          material, false);
        if (last == -1)
            reached = math::Vec3();
        return true;
    }

private:
    IPathFinding* m_paths;
    int m_map;
    int m_kind;
};

// The free room from the obstacle towards the point: the distance to where
// the walk stopped, 0 when it reports the zero point. False when the
// obstacle cannot be placed on the mesh.
bool freeRoom(SidestepMesh* mesh, const GroundBody& obstacle, const math::Vec3& towards, float& room)
{
    room = 0.0f;
    if (!mesh)
        return true;
    math::Vec3 reached;
    if (!mesh->walk(obstacle, towards, reached))
        return false;
    if (reached.x == 0.0f && reached.y == 0.0f && reached.z == 0.0f)
        return true;
    const float d = (reached - obstacle.position).length();
    room = std::isfinite(d) ? d : 0.0f;
    return true;
}

// The vehicle an associated object sits in (an object that is a vehicle,
// or does not resolve, stays as it is).
int associatedVehicle(int handle, int side)
{
    const ObjectInformation* object = plan::object(handle);
    if (!object || object->isVehicle())
        return handle;
    // Soldiers are skipped as obstacles, so a handle of someone on board must become that of the
    // vehicle to match a nearby body.
    return object->getVehicleHandle(side);
}

} // namespace

void InfantryControl::drive(Bot& bot, PlayerInputRecord* record, const ControlInformation*, float maxSpeed,
                            bool sprint)
{
    // While the flag is set the bot crouches, and neither throttle nor sprint is written.
    if (bot.getArcFireFlag()) {
        if (PathFollower* follower = bot.getPathFollower())
            follower->restart();
        bot.requestStance(BSCrouch, true);
        return;
    }
    if (sprint) {
        setInputValue(record, game::PIThrottle, maxSpeed > 0.0f ? 1.0f : (maxSpeed < 0.0f ? -1.0f : 0.0f));
        setInputValue(record, game::PISprint, 1.0f);
        return;
    }
    // The walking speed is the squad member's (its squared distance to its
    // formation slot over its unit size, so a member far behind runs and
    // one in its slot stands). A soldier that follows no slot of its own (no
    // squad member, the lead slot, or no slot) walks at full throttle. A
    // maximum speed of 0 gives no throttle.
    float throttle = maxSpeed == 0.0f ? 0.0f : 1.0f;
    const BotSquadMember* member = bot.getSquadMember();
    if (maxSpeed != 0.0f && member && member->followsFormationSlot()) {
        // A member speed of 2 with a maximum of 4 gives 0.5. The quotient is not limited here, so
        // a member far behind can get more than 1.
        const float scaled = member->getMoveSpeed() / maxSpeed;
        throttle = std::isfinite(scaled) ? scaled : 1.0f;
    }
    setInputValue(record, game::PIThrottle, throttle);
    setInputValue(record, game::PISprint, 0.0f);
}

void InfantryControl::updateZoom(Bot& bot)
{
    const WeaponInformation* weapon = plan::activeWeapon(bot);
    if (!weapon)
        return;
    const int zoom = weapon->getZoomInput();
    if (zoom == kNoInput)
        return;
    PlayerInputRecord* record = bot.getPlayerInput();
    // The key is toggled, not held: a ready weapon gets 1 if the input reads 0 and 0 otherwise,
    // and a weapon that is not ready has the key released.
    if (weapon->isReadyToFire())
        setInputValue(record, zoom, getInputValue(record, zoom) == 0.0f ? 1.0f : 0.0f);
    else
        setInputValue(record, zoom, 0.0f);
}

// The return value does not tell whether a sidestep was found. True means the chosen obstacle
// could not be placed on the mesh; false covers a target too near, a clear path and a finished
// sidestep. After a search, a sidestepDistance above 0 marks a usable point.
bool InfantryControl::findSidestep(const SidestepScene& scene, const math::Vec2& target, MoveAvoidance& out,
                                   int ignoreObject, bool includeIgnored)
{
    const math::Vec2 P(scene.own.position.x, scene.own.position.z);
    const math::Vec2 d(target.x - P.x, target.y - P.y);
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Written as a negated comparison so that a NaN length also leaves here, before the division
    // and with out untouched.
    if (!(length >= kSameTarget) || !std::isfinite(length))
        return false;
    const math::Vec2 dir(d.x / length, d.y / length);
    // The sideways unit vector: walking along +z, it points along +x.
    const math::Vec2 p(dir.y, -dir.x);
    out.sidestepDistance = 0.0f;

    float best = kNoneAhead;
    const GroundBody* chosen = nullptr;
    for (std::size_t i = 0; i < scene.nearbyCount; ++i) {
        const GroundBody& body = scene.nearby[i];
        const bool obstacleObject = (body.types & informationTypeBit(ITObstacle)) != 0;
        // Besides the bot itself and the ignored object, this drops soldiers, bodies that neither
        // move nor are obstacles, and those on another floor. The negated height test also drops a
        // NaN height.
        if (body.handle == scene.own.handle || (body.handle == ignoreObject && !includeIgnored) || !body.hasPhysical ||
            body.isSoldier() || (!body.hasMobile && !obstacleObject) ||
            !(std::fabs(body.position.y - scene.own.position.y) <= kOtherFloor))
            continue;
        const bool special = body.handle != -1 &&
                             (body.handle == scene.associated[0] || body.handle == scene.associated[1]);
        const float r0 = body.radius;
        float R = r0;
        bool enlarged = false;
        if (obstacleObject || body.health < kWreckHealth) {
            // Obstacles and wrecks get a wider berth: radius 2 becomes 1.3 * 6 = 7.8, radius 8
            // becomes 13 and radius 12 becomes 15.6. The associated vehicles keep their own
            // radius, so the bot can get close to them.
            R = special ? r0 : 1.3f * std::max(r0, std::min(10.0f, r0 + 4.0f));
            enlarged = true;
        }
        // A radius beyond the float range counts as the largest float.
        R = std::min(R, std::numeric_limits<float>::max());
        const math::Vec2 rel(body.position.x - P.x, body.position.z - P.y);
        const float distance = std::sqrt(rel.x * rel.x + rel.y * rel.y);
        const float along = rel.x * dir.x + rel.y * dir.y;
        const float across = rel.x * p.x + rel.y * p.y;
        // The body must be within 1 of its radius and ahead by at least a tenth of its distance.
        // One exactly at the bot's position gives 0 / 0, which fails the test. The smallest
        // distance along the path wins, and on a tie the earlier body stays.
        if (distance <= R + 1.0f && along / distance >= 0.1f && std::fabs(across) < R + 1.0f && along < best) {
            best = along;
            chosen = &body;
            out.obstacle = body.handle;
            out.obstaclePoint = math::Vec2(body.position.x, body.position.z);
            out.obstacleRadius = R;
            out.enlarged = enlarged;
        }
    }
    if (!chosen)
        return false;

    const math::Vec3 side(p.x * kSideProbe, 0.0f, p.y * kSideProbe);
    float plus = 0.0f, minus = 0.0f;
    // On failure the obstacle fields in out are already filled while sidestepDistance is still 0.
    if (!freeRoom(scene.mesh, *chosen, chosen->position + side, plus) ||
        !freeRoom(scene.mesh, *chosen, chosen->position - side, minus))
        return true;

    const float R = out.obstacleRadius;
    const math::Vec2& O = out.obstaclePoint;
    // The sign of q tells on which side of the path the obstacle's centre lies; the other side is
    // the shorter way round. That side is taken if it has more than R + 1 of room or more than its
    // opposite. With R = 3 and q = 1, a minus room of 5 is enough even if plus has 15, but with
    // 3.5 the bot goes to plus.
    const float q = (O.x - P.x) * p.x + (O.y - P.y) * p.y;
    bool usePlus;
    if (q > 0.0f)
        usePlus = !(minus > R + 1.0f || minus > plus);
    else
        usePlus = plus > R + 1.0f || plus > minus;
    // The point lies at most R from the centre, and nearer if the mesh ends sooner. With no room
    // on either side it falls on the centre with distance 0.
    const float dist = std::min(usePlus ? plus : minus, R);
    const float s = usePlus ? dist : -dist;
    out.sidestep = math::Vec2(O.x + s * p.x, O.y + s * p.y);
    out.sidestepDistance = dist;
    return false;
}

bool InfantryControl::findSidestep(Bot& bot, const math::Vec2& target, MoveAvoidance& out, int ignoreObject,
                                   bool includeIgnored)
{
    GroundScene ground;
    GroundMemory memory;
    BotGroundServices services(bot);
    // An unreadable scene gives the same false as a clear path.
    if (!readGroundScene(bot, ground, memory, services))
        return false;
    SidestepScene scene;
    scene.own = ground.own;
    scene.nearby = ground.nearby;
    scene.nearbyCount = ground.nearbyCount;
    const int side = plan::sideOf(bot);
    scene.associated[0] = associatedVehicle(bot.getAssociatedObjectA(), side);
    scene.associated[1] = associatedVehicle(bot.getAssociatedObjectB(), side);
    IPathFinding* paths = pathFinding();
    BotSidestepMesh mesh(paths, services.map, services.kind);
    // The scene only borrows the mesh on this stack frame, so it must not be kept after the call.
    // Without path finding both rooms read 0 and no sidestep results.
    scene.mesh = paths ? &mesh : nullptr;
    return findSidestep(scene, target, out, ignoreObject, includeIgnored);
}

// Rejects a point in the ring from radius to radius + 1.5 around the obstacle, both edges
// included. For radius 3, a distance of 4 gives 16, which lies between 9 and 20.25, so the result
// is false; distances 2 and 5 give true.
bool InfantryControl::isSidestepValid(const math::Vec2& sidestep, const math::Vec3& obstaclePosition, float radius)
{
    const float dx = obstaclePosition.x - sidestep.x;
    const float dz = obstaclePosition.z - sidestep.y;
    const float e = dx * dx + dz * dz;
    const float far = radius + 1.5f;
    return e < radius * radius || e > far * far;
}

bool InfantryControl::isSidestepValid(const math::Vec2& sidestep, int obstacle, float radius)
{
    const ObjectInformation* object = plan::object(obstacle);
    // An obstacle that no longer resolves makes its sidestep invalid.
    if (!object)
        return false;
    return isSidestepValid(sidestep, object->getPosition(), radius);
}

} // namespace ai

/*
 * Gives path-following movements their shared behaviour: default answers for a movement without a
 * path, access to the bot's path follower that tolerates its absence, and direct steering round
 * one remembered obstacle. An interpreter asks computeSteering for a point, which the base itself
 * never supplies, and can pass a point to steerDirect for a unit direction or the news that the
 * movement ends. steerDirect reaches the game only through DirectSteeringWorld, which
 * BotDirectSteering answers for a real bot. The avoidance record lives in the statement, so the
 * obstacle, its sidestep and the last answer carry over from call to call.
 */
#include "AI/AIBotActionPlan/BAPAMoveStatement.h"

#include "AI/AIBotActionPlan/BAPCondition.h"
#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/InfantrySteering.h"
#include "AI/AIBotActionPlan/LookController.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIPathFinding/NavMesh/PathFollower.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ObjectInformation.h"

#include <cmath>

namespace ai {

namespace {

// Equals the spacing of floats between 1 and 2. From 2 upwards neighbouring floats lie further
// apart, so there any change of a coordinate counts as a difference.
constexpr float kPointEpsilon = 1.1920929e-7f;
// How far along the path the sidestep search looks.
constexpr float kSidestepLookAhead = 10.0f;

bool finite2(const math::Vec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

float dot2(const math::Vec2& a, const math::Vec2& b)
{
    return a.x * b.x + a.y * b.y;
}

float lengthSquared2(const math::Vec2& v)
{
    return dot2(v, v);
}

math::Vec2 minus2(const math::Vec2& a, const math::Vec2& b)
{
    return math::Vec2(a.x - b.x, a.y - b.y);
}

// The unit vector of v; zero when v is too short to have a direction.
math::Vec2 unit2(const math::Vec2& v)
{
    const float l = std::sqrt(lengthSquared2(v));
    // The negated comparison also catches a NaN length, which a plain l <= 1e-6f would let through
    // to the division.
    if (!(l > 1e-6f) || !std::isfinite(l))
        return math::Vec2();
    return math::Vec2(v.x / l, v.y / l);
}

// The vehicle of an object for the side (a vehicle is its own); -1 when it
// does not resolve.
int vehicleOfObject(int handle, int side)
{
    const ObjectInformation* object = plan::object(handle);
    if (!object)
        return -1;
    return object->isVehicle() ? handle : object->getVehicleHandle(side);
}

// The bot's side of the direct steering.
class BotDirectSteering final : public DirectSteeringWorld {
public:
    explicit BotDirectSteering(Bot& bot) : m_bot(bot) {}

    double now() override { return plan::now(); }
    bool ownPosition(math::Vec2& position) override
    {
        const ObjectInformation* own = plan::ownObject(m_bot);
        if (!own)
            return false;
        const math::Vec3 p = own->getPosition();
        position = math::Vec2(p.x, p.z);
        return true;
    }
    math::Vec2 pathPointAhead(float distance) override
    {
        const ObjectInformation* own = plan::ownObject(m_bot);
        const PathFollower* follower = m_bot.getPathFollower();
        const math::Vec3 from = own ? own->getPosition() : math::Vec3();
        // Without a follower the point ahead is the bot's own position.
        if (!follower)
            return math::Vec2(from.x, from.z);
        PathWaypoint out;
        const math::Vec3 p = follower->getLookAheadPoint(from, distance, out).point;
        return math::Vec2(p.x, p.z);
    }
    bool findSidestep(const math::Vec2& target, MoveAvoidance& out, int ignoreObject, bool includeIgnored) override
    {
        return InfantryControl::findSidestep(m_bot, target, out, ignoreObject, includeIgnored);
    }
    bool objectPosition(int handle, math::Vec2& position) override
    {
        const ObjectInformation* object = plan::object(handle);
        if (!object)
            return false;
        const math::Vec3 p = object->getPosition();
        position = math::Vec2(p.x, p.z);
        return true;
    }
    bool isExempt(int handle) override
    {
        const int side = plan::sideOf(m_bot);
        // Both objects are resolved to vehicles first, so a task object that is no vehicle exempts
        // the vehicle it reports. Unresolved ones give -1, which must never match a handle.
        const int change = vehicleOfObject(m_bot.getChangeVehicle(), side);
        const int task = vehicleOfObject(m_bot.getTaskObject(), side);
        return (change != -1 && change == handle) || (task != -1 && task == handle);
    }
    void setLookPoint(const math::Vec3& point) override
    {
        if (LookController* look = m_bot.getLookController())
            look->setLookTarget(point, look->getLookTargetHandle());
    }

private:
    Bot& m_bot;
};

} // namespace

bool movePointsDiffer(const math::Vec3& a, const math::Vec3& b)
{
    return std::fabs(a.x - b.x) > kPointEpsilon || std::fabs(a.y - b.y) > kPointEpsilon ||
           std::fabs(a.z - b.z) > kPointEpsilon;
}

BAPAMoveStatement::BAPAMoveStatement(Bot& bot, const math::Vec3& target, float paramA, float paramB,
                                     BAPCondition* endCondition, std::uint32_t maskLow, std::uint32_t maskHigh,
                                     int tag)
    : BAPStatement(tag), m_bot(bot), m_target(target), m_paramA(paramA), m_paramB(paramB),
      m_endCondition(adoptCondition(endCondition, this))
{
    // The cast comes before the shift because shifting a 32-bit value by 32 is undefined. With
    // maskHigh 1 and maskLow 2 the mask is 0x100000002.
    setInputMask(static_cast<std::uint64_t>(maskHigh) << 32 | maskLow);
    bot.reportMovementStart(0);
}

BAPAMoveStatement::~BAPAMoveStatement()
{
    // The statement owns the condition it adopted, so nobody else may delete it.
    delete m_endCondition;
}

bool BAPAMoveStatement::execute(Bot&, bool& ok, bool& finished)
{
    ok = false;
    finished = true;
    return ok;
}

int BAPAMoveStatement::getType() const
{
    return BAPSTMoveTo;
}

bool BAPAMoveStatement::wantsLook() const
{
    return m_lookEnabled;
}

bool BAPAMoveStatement::isDetouring() const
{
    return false;
}

math::Vec2 BAPAMoveStatement::getSteeringPoint() const
{
    return m_steeringPoint;
}

bool BAPAMoveStatement::computeSteering(math::Vec2&, bool&, bool&, float)
{
    // No point to steer to: a subclass has to override this before an interpreter can steer by it.
    return false;
}

bool BAPAMoveStatement::checkEnd(Bot& bot)
{
    return endConditionHolds(bot);
}

bool BAPAMoveStatement::nextPathPoint(math::Vec2&)
{
    return false;
}

bool BAPAMoveStatement::lookAheadAngle(float&, float)
{
    return false;
}

float BAPAMoveStatement::getRemainingPath() const
{
    return 0.0f;
}

int BAPAMoveStatement::getTargetHandle() const
{
    return -1;
}

float BAPAMoveStatement::distanceToTarget(Bot& bot)
{
    return std::sqrt(distanceToTargetSquared(bot));
}

float BAPAMoveStatement::distanceToTargetSquared(Bot& bot)
{
    const ObjectInformation* own = plan::ownObject(bot);
    // 0 also reads as standing on the target, so a caller that must tell the two apart checks for
    // the bot's object first.
    if (!own)
        return 0.0f;
    const math::Vec3 d = m_target - own->getPosition();
    return math::Vec3::dot(d, d);
}

bool BAPAMoveStatement::usesPathFinding() const
{
    return false;
}

bool BAPAMoveStatement::isInRange()
{
    return false;
}

bool BAPAMoveStatement::isPathStopped() const
{
    return false;
}

void BAPAMoveStatement::setLook(Bot& bot, bool enable, const math::Vec3& point, int handle)
{
    // Set even when the bot has no look controller, so wantsLook reports the request and not its
    // success. Disabling leaves the controller's present target alone.
    m_lookEnabled = enable;
    if (!enable)
        return;
    LookController* look = bot.getLookController();
    if (!look)
        return;
    if (handle == -1)
        look->setLookTarget(point, -1);
    else
        look->setLookTarget(math::Vec3(), handle);
}

bool BAPAMoveStatement::endConditionHolds(Bot& bot)
{
    return m_endCondition && m_endCondition->evaluate(bot);
}

PathFollower* BAPAMoveStatement::follower() const
{
    // Asked from the bot on every call and not kept, so each user has to deal with null.
    return m_bot.getPathFollower();
}

bool BAPAMoveStatement::followerNextPathPoint(math::Vec2& point) const
{
    const PathFollower* paths = follower();
    math::Vec3 next;
    if (!paths || !paths->getNextWaypointPoint(next))
        return false;
    point = math::Vec2(next.x, next.z);
    return true;
}

bool BAPAMoveStatement::followerLookAheadAngle(float& angle, float lookAheadTime) const
{
    PathFollower* paths = follower();
    return paths && paths->getCurvature(angle, lookAheadTime);
}

float BAPAMoveStatement::followerRemainingPath() const
{
    const PathFollower* paths = follower();
    return paths ? paths->getRemainingLength() : 0.0f;
}

bool BAPAMoveStatement::followerStopped() const
{
    // A missing follower does not count as stopped.
    const PathFollower* paths = follower();
    return paths && paths->isFailed();
}

bool BAPAMoveStatement::steerDirect(Bot& bot, const math::Vec2& point, math::Vec2& direction, int ignoreObject,
                                    bool includeIgnored)
{
    BotDirectSteering world(bot);
    return steerDirect(world, point, direction, ignoreObject, includeIgnored);
}

bool BAPAMoveStatement::steerDirect(DirectSteeringWorld& world, const math::Vec2& pointIn, math::Vec2& direction,
                                    int ignoreObject, bool includeIgnored)
{
    MoveAvoidance& a = m_avoidance;
    const double now = world.now();
    if (now < a.time) {
        direction = a.direction;
        return a.result;
    }
    a.time = now;
    // Set ahead of the early returns below, so each of them leaves "ended" on record; only the
    // last lines clear it.
    a.result = true;

    math::Vec2 P;
    // Nowhere to steer from, or to: the movement ends here.
    if (!world.ownPosition(P) || !finite2(P) || !finite2(pointIn))
        return true;

    math::Vec2 O = a.obstaclePoint;
    const math::Vec2 T(m_target.x, m_target.z);
    // Without path finding no search is made here, and only an obstacle already in the record is
    // steered round.
    if (usesPathFinding()) {
        bool search = a.obstacle == -1;
        if (!search) {
            math::Vec2 Q;
            search = world.objectPosition(a.obstacle, Q) &&
                     InfantryControl::isSidestepValid(a.sidestep, math::Vec3(Q.x, 0.0f, Q.y), a.obstacleRadius);
        }
        if (search && world.findSidestep(world.pathPointAhead(kSidestepLookAhead), a, ignoreObject, includeIgnored))
            return true;
        // The search may have written a new obstacle into the record, so the copy taken above is
        // refreshed.
        O = a.obstaclePoint;
    }

    math::Vec2 point = pointIn;
    math::Vec2 d = minus2(point, P);
    float dist = std::sqrt(lengthSquared2(d));
    bool passed = false;
    // Read after the search for the same reason.
    const float r = a.obstacleRadius;

    math::Vec2 Q;
    if (a.obstacle != -1 && !world.objectPosition(a.obstacle, Q))
        a.obstacle = -1;
    if (a.obstacle != -1) {
        const math::Vec2 toObstacle = minus2(O, P);
        const float obstacleSquared = lengthSquared2(toObstacle);
        // An obstacle more than 1 m outside its radius no longer matters: with a radius of 2 it is
        // forgotten once its centre is over 3 m away.
        if (obstacleSquared > (r + 1.0f) * (r + 1.0f)) {
            a.obstacle = -1;
        } else {
            const bool exempt = world.isExempt(a.obstacle);
            // A passed obstacle is not circled; the bot heads straight for the sidestep. Passed
            // means exempt, or, for one that is not enlarged, lying behind the way to the point:
            // obstacle offset (-1, 0) and way (3, 0) give -3. With an object to ignore, being at
            // least as near to the point as to the obstacle is enough too.
            passed = exempt || (!a.enlarged && (dot2(toObstacle, d) < 0.0f ||
                                                (ignoreObject != -1 && dist * dist <= obstacleSquared)));
            // The sidestep was chosen for the obstacle's old place. Once it has moved 0.5 m or
            // more (0.25 squared) the record is stale, and the bot steers for the original point.
            if (lengthSquared2(minus2(O, Q)) >= 0.25f) {
                a.obstacle = -1;
            } else {
                const float q = std::sqrt(lengthSquared2(minus2(Q, T)));
                // How near the bot can get to a target the obstacle covers. With radius 2 and the
                // target 0.5 m from its centre, reach is 2.3 m. Each use of near also asks for q
                // <= r, which keeps reach at 0.8 or more, so squaring it cannot hide a negative
                // value.
                const float reach = r - q + 0.8f;
                const bool near = lengthSquared2(minus2(T, P)) < reach * reach;
                const bool besideEnlarged =
                    a.sidestepDistance < r && obstacleSquared <= (r + 1.0f) * (r + 1.0f);
                const bool heldAtTarget = (a.enlarged && q <= r && (near || besideEnlarged)) ||
                                          ((!passed || exempt) && q <= r && near);
                if (heldAtTarget) {
                    // The movement ends here, yet a direction towards the point is still handed
                    // out and recorded.
                    const math::Vec2 u = unit2(d);
                    direction = lengthSquared2(u) > 0.0f ? u : math::Vec2(1.0f, 0.0f);
                    a.direction = direction;
                    return true;
                }
                point = a.sidestep;
                d = minus2(point, P);
                dist = std::sqrt(lengthSquared2(d));
            }
        }
    }

    // While an obstacle is held, point is the sidestep by now, so the bot looks where it walks. A
    // point at the origin counts as none.
    if (wantsLook() && std::fabs(point.x) + std::fabs(point.y) > kPointEpsilon) {
        m_lookEnabled = true;
        world.setLookPoint(math::Vec3(point.x, 0.0f, point.y));
    }

    bool steered = false;
    if (a.obstacle != -1) {
        // The sidestep is reached. Forgetting the obstacle lets the next call of a path-finding
        // form search afresh.
        if (dist < 0.3f)
            a.obstacle = -1;
        // Closer than 0.5 m to the sidestep, circling gives way to the straight line set further
        // down.
        if (a.obstacle != -1 && !passed && dist > 0.5f) {
            const math::Vec2 u = unit2(minus2(a.sidestep, P));
            const math::Vec2 v = unit2(minus2(O, P));
            math::Vec2 around;
            // The obstacle lies ahead when the two unit vectors are less than about 87 degrees
            // apart.
            if (dot2(v, u) > 0.05f) {
                // Round the obstacle: aim at the point of its circle of the
                // sidestep distance that faces the way to the sidestep.
                const math::Vec2 n = unit2(math::Vec2(P.x + u.x - O.x, P.y + u.y - O.y));
                // With the bot at (0, 0), the obstacle at (2, 0), the sidestep at (2, 2) and a
                // sidestep distance of 2, n is about (-0.88, 0.48). The aim is then (0.25, 0.96),
                // which turns the bot well clear of the straight diagonal.
                around = unit2(math::Vec2(O.x + a.sidestepDistance * n.x - P.x, O.y + a.sidestepDistance * n.y - P.y));
            } else {
                around = math::Vec2(d.x / dist, d.y / dist);
            }
            // unit2 gives zero when the bot already stands on the aim point; the straight line
            // then takes over.
            if (finite2(around) && lengthSquared2(around) > 0.0f) {
                direction = around;
                steered = true;
            }
        }
    }
    // A way too short to have a direction yields (1, 0), so the caller still gets a unit vector.
    if (!steered)
        direction = dist > 0.001f && std::isfinite(dist) ? math::Vec2(d.x / dist, d.y / dist) : math::Vec2(1.0f, 0.0f);

    a.direction = direction;
    a.result = false;
    return false;
}

} // namespace ai

/*
 * Turns what the world reports about one squad player into movement orders. An update samples the
 * player, drops stale orders, lets a bot run out of a marked area, settles a pending squad order
 * and then moves by formation slot or by squad order. Two flags tie these steps together:
 * m_orderGiven holds back a repeated squad move, and m_reissue asks for one more run to the slot.
 * Sampling has to come first, since the later steps read the stored view and position.
 */
#include "AI/AIStrategicEntity/BotSquadMember.h"

#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/AIStrategicEntity/BotSquad.h"
#include "AI/AIStrategicEntity/BotSquadManager.h"

#include <cmath>
#include <limits>

namespace ai {

namespace {

// Distances stay squared, so the limits compared with them are squares too: 0.01 means a tenth of
// a unit and 16 means four units.
float memberDistanceSquared(const math::Vec3& a, const math::Vec3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

float memberFlatDistanceSquared(const math::Vec3& a, const math::Vec3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

constexpr float kHoverArrival = 5.0f;
constexpr float kHoverHeight = 20.0f;
constexpr float kAircraftArrival = 30.0f;
constexpr float kAircraftHeight = 70.0f;

} // namespace

BotSquadMember::BotSquadMember(BotSquad& squad, int playerId, int sideIndex, bool isBot)
    : m_squad(&squad), m_playerId(playerId), m_sideIndex(sideIndex), m_isBot(isBot)
{
}

bool BotSquadMember::followsFormationSlot() const
{
    const SquadFormation& formation = m_squad->getFormation();
    return formation.slotOf(m_slotKey) > 0;
}

// Both flags are needed because the two ways of moving read different ones: a squad order move
// waits for m_orderGiven to be false, while a slot follower looks at m_reissue.
void BotSquadMember::reconsider()
{
    m_orderGiven = false;
    m_reissue = true;
}

// Without a usable position m_position keeps the last good value and only m_hasPosition turns
// false, so readers have to test that flag first. The first sample after such a gap does not count
// as a move.
bool BotSquadMember::samplePosition(SquadWorld& world)
{
    SquadPlayerView view;
    if (!world.viewPlayer(m_playerId, view))
        view = SquadPlayerView{};
    m_view = view;
    // followSlot() divides by the unit size, so zero, negative and non-finite sizes become 1.
    m_unitSize = std::isfinite(view.unitSize) && view.unitSize > 0.0f ? view.unitSize : 1.0f;
    if (!view.hasPosition || !std::isfinite(view.position.x) || !std::isfinite(view.position.y) ||
        !std::isfinite(view.position.z)) {
        m_view.hasPosition = false;
        m_hasPosition = false;
        m_moved = false;
        return false;
    }
    m_moved = m_hasPosition && memberDistanceSquared(view.position, m_position) > 0.01f;
    m_position = view.position;
    m_hasPosition = true;
    return true;
}

void BotSquadMember::update(SquadWorld& world, double t)
{
    samplePosition(world);

    if (t > m_lastStaleCheck + kStaleInterval) {
        // A target that changed since the last check gets its order given once more, and
        // m_issuedTarget then remembers it. Later checks see no difference and repeat the order
        // only for a bot with low urgency or one standing still away from its target.
        if (memberDistanceSquared(m_commandedTarget, m_issuedTarget) > 0.01f) {
            m_orderGiven = false;
            m_reissue = true;
            m_issuedTarget = m_commandedTarget;
        } else if (m_isBot && m_hasPosition) {
            // A bot resting near its target is left alone: 3 units away gives 9, below the limit
            // of 16.
            if (world.orderUrgency(m_playerId) < 0.5f ||
                (!m_moved && memberDistanceSquared(m_position, m_commandedTarget) > kStandingStillSquared)) {
                m_orderGiven = false;
                m_reissue = true;
            }
        }
        m_lastStaleCheck = t;
    }

    if (m_isBot && m_view.alive && m_hasPosition) {
        double age = 0.0;
        int markSide = 0;
        BotSquadManager& manager = m_squad->getManager();
        // An escape takes over the rest of the update: while the bot is still near a mark, no
        // pending order is accepted and no slot or squad move replaces the run. Leaving the mark
        // or losing path data clears the flag. If escape() finds no point, the update goes on as
        // usual.
        if (!m_view.hasPathData ||
            !manager.isNearMarkedArea(m_position.x, m_position.y, m_position.z, getSide(), age, markSide)) {
            m_orderReaction = false;
        } else if (m_orderReaction) {
            return;
        } else if (escape(world)) {
            return;
        }
    }

    if (m_squad->getOrderState() == SOSPending) {
        BotSquadMember* leader = m_squad->getLeader();
        // A living leader decides even when another member's update comes first. Without one, the
        // member being updated decides if it is alive; otherwise the order is left pending here.
        BotSquadMember* deciding = leader && leader->isAlive() ? leader : (m_view.alive ? this : nullptr);
        if (deciding) {
            const bool accepted = m_squad->acceptOrder(world, *deciding);
            world.memberNotice(accepted, m_squad->getGameSquad(), m_playerId);
        }
    }

    if (m_squad->getFormation().contains(m_slotKey))
        followSlot(world);
    else
        followOrder(world);
}

void BotSquadMember::followSlot(SquadWorld& world)
{
    SquadFormation& formation = m_squad->getFormation();
    math::Vec3 slot;
    if (!formation.slotPosition(world, m_slotKey, slot))
        return;
    if (m_hasPosition) {
        const float d = memberDistanceSquared(m_position, slot);
        // This is the squared distance to the slot divided by the unit size, not a velocity: 6
        // units away with size 4 gives 36 / 4 = 9.
        const float speed = d / m_unitSize;
        // Far apart on a huge map the square overflows: as far as a float goes.
        m_moveSpeed = std::isfinite(speed) ? speed : std::numeric_limits<float>::max();
        if (m_isBot) {
            const bool was = m_inSlot;
            m_inSlot = d <= kInSlotSquared;
            if (m_inSlot && !was)
                m_orderGiven = false;
        }
    }
    if (!m_isBot || !m_view.alive)
        return;

    // With an active order the lead waits until the formation is in place, then goes unless it was
    // already sent or is close to the target. Without one it moves only if the strategic AI does
    // not command the squad.
    if (formation.getLeadKey(0) == m_slotKey) {
        if (m_squad->hasActiveOrder() && formation.isAllInPlace()) {
            m_unitSize = formation.getMinUnitSize();
            const math::Vec3 target = m_squad->orderPositionFor(world, m_view.vehicleClass);
            if (m_orderGiven || (m_hasPosition && memberDistanceSquared(m_position, target) <= kNearTargetSquared))
                return;
            issueSquadOrderMove(world);
            return;
        }
        if (m_squad->hasActiveOrder() || m_orderGiven || m_squad->saiCommands(world))
            return;
        issueSquadOrderMove(world);
        return;
    }
    // One order uses up m_reissue, but m_infoWrapperFlag is not cleared here: while it is set, the
    // slot order is given again at each update and so tracks a moving slot.
    if (m_reissue || m_infoWrapperFlag) {
        m_reissue = false;
        issueMoveTo(world, slot);
    }
}

void BotSquadMember::followOrder(SquadWorld& world)
{
    if (!m_isBot || !m_view.alive)
        return;
    if (m_squad->hasActiveOrder() && !m_orderGiven &&
        (!m_hasPosition || memberDistanceSquared(m_position, m_squad->getOrderPosition()) > kNearTargetSquared))
        issueSquadOrderMove(world);
    // m_orderGiven is still false here when the move above was refused or the bot is already near;
    // a squad the strategic AI does not command then tries regardless of distance.
    if (!m_orderGiven && !m_squad->saiCommands(world))
        issueSquadOrderMove(world);
}

void BotSquadMember::giveAircraftMove(SquadWorld& world, const math::Vec3& target)
{
    const bool hover = (m_view.kindFlags & SquadWorld::kHover) != 0;
    math::Vec3 point = target;
    // The target's own height is ignored: over ground at 12 a hovering unit aims for 32 and other
    // aircraft for 82.
    point.y = world.groundHeight(target.x, target.z) + (hover ? kHoverHeight : kAircraftHeight);
    world.giveMoveOrder(m_playerId, point, hover ? kHoverArrival : kAircraftArrival);
}

void BotSquadMember::issueMoveTo(SquadWorld& world, const math::Vec3& point)
{
    m_orderGiven = true;
    m_commandedTarget = point;
    if (isAircraft())
        giveAircraftMove(world, point);
    else
        world.giveRouteOrder(m_playerId, point);
}

// Only the first bot to report on a new internal move is heard, because reporting clears the
// squad's flag. A human leaves the flag set for a bot to answer.
void BotSquadMember::report(SquadWorld& world, bool done)
{
    if (!m_squad->isInternalMoveNew() || !m_isBot)
        return;
    world.sendRadio(m_playerId, done ? 6 : 7);
    m_squad->clearInternalMoveNew();
}

// Tries the squad's marker first and its order second. m_orderGiven is set only where a move is
// handed out, so a bot whose target is unreachable can try again at a later update.
void BotSquadMember::issueSquadOrderMove(SquadWorld& world)
{
    if (!m_isBot || !m_view.hasUnit || !m_view.hasPathData)
        return;
    const int side = getSide();
    AIStrategicObject* objective = m_squad->getObjective();

    if (!isAircraft() && m_squad->getFormation().isFollowingMarker() && !m_squad->anyMemberNearObjective(world)) {
        math::Vec3 target = m_squad->getInternalMove();
        // A marker outside the objective is swapped for the order position of the most attractive
        // area, but only if that area really contains the marker; otherwise the bot runs to the
        // marker itself.
        if (objective && !world.areaContains(*objective, target)) {
            AIStrategicObject* area = world.mostAttractiveArea(target, side);
            if (area && world.areaContains(*area, target))
                target = world.areaOrderPosition(*area, side, m_view.vehicleClass);
        }
        if (world.isReachable(m_playerId, target)) {
            world.giveRouteOrder(m_playerId, target);
            m_orderGiven = true;
            m_commandedTarget = target;
            report(world, true);
            return;
        }
        report(world, false);
    }

    if (!m_squad->hasActiveOrder())
        return;
    math::Vec3 target = m_squad->orderPositionFor(world, m_view.vehicleClass);
    if (isAircraft()) {
        giveAircraftMove(world, target);
        m_orderGiven = true;
        m_commandedTarget = target;
        report(world, true);
        return;
    }
    if (!world.isReachable(m_playerId, target)) {
        report(world, false);
        return;
    }
    m_orderGiven = true;
    if (objective && world.sendAlongAreaRoute(m_playerId, *objective, side, m_position, target)) {
        m_commandedTarget = math::Vec3(target.x, objective->getHeight(), target.z);
        report(world, true);
        return;
    }
    if (!world.orderRunsTo(m_playerId, target))
        world.giveRouteOrder(m_playerId, target);
    m_commandedTarget = target;
    if (!objective)
        report(world, true);
}

// Sends the bot to a point just outside the mark, trying the straight way out first.
// m_commandedTarget is left alone, so the stale check goes on measuring against the last ordinary
// target.
bool BotSquadMember::escape(SquadWorld& world)
{
    BotSquadManager& manager = m_squad->getManager();
    double age = 0.0;
    int markSide = 0;
    if (!manager.isNearMarkedArea(m_position.x, m_position.y, m_position.z, getSide(), age, markSide))
        return false;
    const math::Vec3 centre = manager.getMark(markSide).position;
    float dx = m_position.x - centre.x;
    float dz = m_position.z - centre.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // A bot on the centre itself has no outward direction and would divide by zero, so it heads
    // along positive x.
    if (length > 1e-4f && std::isfinite(length)) {
        dx /= length;
        dz /= length;
    } else {
        dx = 1.0f;
        dz = 0.0f;
    }
    const float distance = manager.getMarkRadius() + kEscapeMargin;
    const bool soldier = (m_view.kindFlags & SquadWorld::kSoldier) != 0;
    float magnitude = 0.0f;
    bool found = false;
    bool rotated = false;
    math::Vec3 point;
    for (int attempt = 0; attempt < kEscapeTries; ++attempt) {
        // The tries fan out to alternating sides, ever wider. With random() at 0.5 each step adds
        // 0.7 radians, giving 0, -0.7, 1.4, -2.1 and 2.8.
        const float angle = (attempt % 2 == 1 ? -magnitude : magnitude);
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        const float rx = dx * c - dz * s;
        const float rz = dx * s + dz * c;
        point = math::Vec3(centre.x + distance * rx, 0.0f, centre.z + distance * rz);
        point.y = world.groundHeight(point.x, point.z);
        if (world.isReachable(m_playerId, point)) {
            found = true;
            rotated = true;
            break;
        }
        magnitude += 0.6f + 0.2f * world.random();
    }
    if (!found) {
        // With no reachable try, the bot falls back on the last point that worked for the same
        // mark side and soldier flag; if none is stored, the escape fails.
        const BotSquadManager::EscapePoint& stored = manager.escapePoint(markSide, soldier);
        if (!stored.valid)
            return false;
        point = stored.position;
    }
    m_orderGiven = true;
    m_orderReaction = true;
    world.giveRouteOrder(m_playerId, point);
    if (rotated) {
        BotSquadManager::EscapePoint& stored = manager.escapePoint(markSide, soldier);
        stored.valid = true;
        stored.position = point;
    }
    return true;
}

bool BotSquadMember::findReachablePointNear(SquadWorld& world, const math::Vec3& target, math::Vec3& out,
                                            bool passable)
{
    if (world.isReachable(m_playerId, target) && (!passable || world.isPassable(m_playerId, target))) {
        out = target;
        return true;
    }
    const int tries = passable ? 10 : kReachableTries;
    for (int i = 0; i < tries; ++i) {
        // random() at 0 gives an offset of -30 on an axis and 0.5 gives none, so the tries cover a
        // square around the target. When none fits, out keeps its old value.
        math::Vec3 point(target.x + (2.0f * world.random() - 1.0f) * kReachableHalfSize, 0.0f,
                         target.z + (2.0f * world.random() - 1.0f) * kReachableHalfSize);
        point.y = world.groundHeight(point.x, point.z);
        if (world.isReachable(m_playerId, point) && (!passable || world.isPassable(m_playerId, point))) {
            out = point;
            return true;
        }
    }
    return false;
}

bool BotSquadMember::isNearOrderPosition(float limitA, float limitB) const
{
    if (!m_squad || !m_squad->hasActiveOrder())
        return false;
    const float d = memberFlatDistanceSquared(m_squad->getOrderPosition(), m_position);
    return d < (m_squad->getOrderKind() == SOKDefend ? limitB : limitA);
}

bool BotSquadMember::isAtOrderPosition() const
{
    // m_objectiveRadius is compared with a squared distance, so its 900 means 30 units. Height
    // counts here, unlike in isNearOrderPosition().
    return m_squad && m_squad->hasActiveOrder() &&
           memberDistanceSquared(m_squad->getOrderPosition(), m_position) < m_objectiveRadius;
}

} // namespace ai

/*
 * Moves one titan by replaying a fixed-step steering simulation over two maps keyed by tick, one
 * of orders and one of states. simulateTick starts at the newest state before the requested tick,
 * finds the order in force, steps forward one tick at a time, and writes each result both into the
 * history and onto the scene body. A received state is compared with the local one of the same
 * tick and, on a difference, replaces it and everything computed after it. Only x and z are
 * simulated; the body keeps its height. Attached objects follow only when moveAttachments is
 * called.
 */
#include "Game/GameLogic/TitanPhysicsSync.h"

#include "Core/DebugMessage.h"
#include "Core/SimulationClock.h"
#include "Game/GameLogic/CombatArea.h"
#include "Game/GameLogic/CombatAreaManager.h"
#include "Game/GameLogic/ITitanWorld.h"
#include "Game/GameLogic/TitanManager.h"
#include "Game/GameLogic/TitanSyncState.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// One simulation step in seconds, as a float: every machine computes the
// same states.
constexpr float kTitanTickLength = 1.0f / 30.0f;

TitanXZ operator+(TitanXZ a, TitanXZ b)
{
    return {a.x + b.x, a.z + b.z};
}
TitanXZ operator-(TitanXZ a, TitanXZ b)
{
    return {a.x - b.x, a.z - b.z};
}
TitanXZ operator*(TitanXZ a, float s)
{
    return {a.x * s, a.z * s};
}

float titanLength(TitanXZ a)
{
    return std::sqrt(a.x * a.x + a.z * a.z);
}

// unit(0) is 0, so an order that lies exactly at the titan leaves every
// later state finite; a length that is not finite counts as 0 too.
TitanXZ titanUnit(TitanXZ a)
{
    const float length = titanLength(a);
    // The comparison is negated so that a NaN length, which fails every ordering test, also ends
    // here.
    if (!(length > 0.0f) || !std::isfinite(length))
        return {};
    return a * (1.0f / length);
}

// The point of segment a-b nearest to p.
TitanXZ titanNearestOnEdge(TitanXZ p, TitanXZ a, TitanXZ b)
{
    const TitanXZ ab = b - a;
    const float lengthSq = ab.x * ab.x + ab.z * ab.z;
    float t = 0.0f;
    // The clamp keeps the result on the segment: for a = (0, 0), b = (10, 0) and p = (14, 3), t is
    // 1.4 before it and 1 after, which gives b. A segment of length zero keeps t at 0 and gives a,
    // without a division by zero.
    if (lengthSq > 0.0f)
        t = std::clamp(((p.x - a.x) * ab.x + (p.z - a.z) * ab.z) / lengthSq, 0.0f, 1.0f);
    return a + ab * t;
}

// Area points are two-dimensional and their y is the world's z. The vector is cleared first, so
// one vector can serve several areas in turn.
void titanAreaEdges(const CombatArea& area, std::vector<std::pair<TitanXZ, TitanXZ>>& edges)
{
    edges.clear();
    if (area.usesPolygon()) {
        const auto& points = area.getPoints();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const math::Vec2& a = points[i];
            // The modulo joins the last point to the first, which closes the outline.
            const math::Vec2& b = points[(i + 1) % points.size()];
            edges.push_back({{a.x, a.y}, {b.x, b.y}});
        }
        return;
    }
    // The corners run around the rectangle, so that neighbours in the array form sides and not
    // diagonals.
    const TitanXZ corners[4] = {
        {area.min.x, area.min.y}, {area.max.x, area.min.y}, {area.max.x, area.max.y}, {area.min.x, area.max.y}};
    for (int i = 0; i < 4; ++i)
        edges.push_back({corners[i], corners[(i + 1) % 4]});
}

} // namespace

TitanPhysicsSync::TitanPhysicsSync(TitanManager& manager, int team) : m_manager(manager), m_team(team)
{
    // The objects have to be collected first, since getBody resolves through them. With a body,
    // the history then starts at tick 0 at rest, which gives simulateTick a state to begin from.
    refreshObjects();
    if (world::IObject* body = getBody()) {
        const math::Vec3 at = body->getAbsolutePosition();
        setState(0, TitanState{{}, {at.x, at.z}}, true);
    }
}

TitanPhysicsSync::~TitanPhysicsSync() = default;

void TitanPhysicsSync::refreshObjects()
{
    // Emptied before the world is asked, so without a world the titan has no object and getBody
    // returns null.
    m_objects.clear();
    ITitanWorld* world = m_manager.getWorld();
    if (!world)
        return;
    std::vector<world::IObject*> found;
    world->collectTitanObjects(m_team, found);
    for (world::IObject* o : found)
        if (o)
            m_objects.emplace_back(o->getHandle());
}

world::IObject* TitanPhysicsSync::getObject() const
{
    return m_objects.empty() ? nullptr : m_objects.front().get();
}

// What moves is the root above the first collected object, not that object itself.
world::IObject* TitanPhysicsSync::getBody() const
{
    world::IObject* reference = getObject();
    return reference ? world::getRoot(reference) : nullptr;
}

// Without a body this is the zero vector, which a caller can't tell from a titan standing at the
// origin.
math::Vec3 TitanPhysicsSync::getPosition() const
{
    world::IObject* body = getBody();
    return body ? body->getAbsolutePosition() : math::Vec3{};
}

void TitanPhysicsSync::setMoveTarget(unsigned tick, float x, float z)
{
    // The caller sends the record to the clients.
    issueOrder(tick, TitanXZ{x, z}, false);
}

// False leaves the record untouched. With an order but no state yet, the state fields go out as
// zeros.
bool TitanPhysicsSync::fillState(std::uint8_t (&record)[36])
{
    if (m_orders.empty())
        return false;
    TitanSyncState state;
    fillState(state);
    state.write(record);
    return true;
}

void TitanPhysicsSync::issueOrder(unsigned tick, const TitanXZ& target, bool send)
{
    addOrder(tick, target);
    if (m_orders.empty())
        return;
    TitanSyncState record;
    fillState(record);
    if (send)
        m_manager.sendSync(0, record);
    // With a history this rewrites its last entry unchanged, as fillState took the state from
    // there. With an empty one the record's defaults become a state at tick 0, at rest at the
    // origin.
    setState(record.stateTick, TitanState{{record.velocityX, record.velocityZ}, {record.positionX, record.positionZ}},
             true);
}

// emplace keeps an existing entry, so a second order for the same tick is ignored.
void TitanPhysicsSync::addOrder(unsigned tick, const TitanXZ& target)
{
    m_orders.emplace(tick, target);
}

// Finds the newest order at or before the tick. With orders at 60 and 120, tick 90 makes
// upper_bound point at 120 and the step back gives 60; tick 59 makes it point at the first entry,
// so no order is in force and the outputs stay as they were.
bool TitanPhysicsSync::findOrder(unsigned tick, unsigned& outTick, TitanXZ& outTarget) const
{
    auto it = m_orders.upper_bound(tick);
    if (it == m_orders.begin())
        return false;
    --it;
    outTick = it->first;
    outTarget = it->second;
    return true;
}

// With eraseLater the state at the tick and all later ones go, because they follow from a history
// that no longer holds. Without it a state already stored for the tick wins.
void TitanPhysicsSync::setState(unsigned tick, const TitanState& state, bool eraseLater)
{
    if (eraseLater)
        m_states.erase(m_states.lower_bound(tick), m_states.end());
    else if (m_states.count(tick))
        return;
    m_states[tick] = state;
}

bool TitanPhysicsSync::lastStateTick(unsigned& out) const
{
    if (m_states.empty())
        return false;
    out = m_states.rbegin()->first;
    return true;
}

bool TitanPhysicsSync::getState(unsigned tick, TitanState& out) const
{
    const auto it = m_states.find(tick);
    if (it == m_states.end())
        return false;
    out = it->second;
    return true;
}

// Drops the states after the tick by storing the one at the tick again. If there is no state for
// exactly this tick, nothing is dropped.
void TitanPhysicsSync::rewindTo(unsigned tick)
{
    TitanState state;
    if (getState(tick, state))
        setState(tick, state, true);
}

bool TitanPhysicsSync::applyStateAt(unsigned tick)
{
    TitanState state;
    if (!getState(tick, state))
        return false;
    applyState(state.position, state.velocity);
    return true;
}

void TitanPhysicsSync::applyState(const TitanXZ& position, const TitanXZ& velocity)
{
    world::IObject* body = getBody();
    ITitanWorld* world = m_manager.getWorld();
    if (!body || !world)
        return;
    // A state holds the centre of the body's box, while the scene places the body by its origin.
    // With a state x of 100 and an offset of 2, the body goes to 98.
    const math::Vec3 o = world->getBoxCenterOffset(body);
    const math::Vec3 current = body->getAbsolutePosition();
    body->setAbsolutePosition(math::Vec3{position.x - o.x, current.y, position.z - o.z});
    // A titan that is practically at rest wakes nothing, so objects beside it can stay asleep
    // while its state is applied tick after tick.
    if (std::fabs(velocity.x) + std::fabs(velocity.z) >= kWakeSpeed)
        world->wakeObjectsNear(body, math::Vec3{position.x, current.y + o.y, position.z},
                               m_manager.getObjectRadius(body));
    world->setLinearVelocity(body, math::Vec3{velocity.x, 0.0f, velocity.z});
}

void TitanPhysicsSync::fillState(TitanSyncState& record) const
{
    if (m_orders.empty())
        return;
    record.team = static_cast<std::uint8_t>(m_team);
    // The order with the highest tick, which need not be the one added last.
    const auto& order = *m_orders.rbegin();
    record.orderTick = order.first;
    record.orderX = order.second.x;
    record.orderZ = order.second.z;
    if (m_states.empty())
        return;
    const auto& state = *m_states.rbegin();
    record.stateTick = state.first;
    record.velocityX = state.second.velocity.x;
    record.velocityZ = state.second.velocity.z;
    record.positionX = state.second.position.x;
    record.positionZ = state.second.position.z;
}

// Removes this one tick from both histories; older ticks stay until they are pruned themselves.
void TitanPhysicsSync::pruneAt(unsigned tick)
{
    m_states.erase(tick);
    m_received.erase(tick);
}

// Compares at the lower of the two newest ticks: with local states up to 90 and received ones up
// to 60, that is 60. Nothing happens unless both maps hold exactly that tick. If a tick is
// received twice, the first state is kept.
void TitanPhysicsSync::onStateSync(unsigned tick, const TitanState& state)
{
    // 1.
    m_received.emplace(tick, state);
    // 2.
    if (m_states.empty())
        return;
    // 3.
    const unsigned t = std::min(m_states.rbegin()->first, m_received.rbegin()->first);
    // 4.
    const auto received = m_received.find(t);
    const auto local = m_states.find(t);
    if (received == m_received.end() || local == m_states.end())
        return;
    // 5.
    const TitanState& r = received->second;
    // r points into m_received and so survives the erasing in setState; l points into m_states and
    // must not be used after that call.
    const TitanState& l = local->second;
    // The tolerance is the float spacing at 1.0, so for values of magnitude 2 and above any
    // difference at all counts. Replacing the state drops the later ones, and the next
    // simulateTick computes forward from it.
    if (std::fabs(r.position.x - l.position.x) > kTolerance || std::fabs(r.position.z - l.position.z) > kTolerance ||
        std::fabs(r.velocity.x - l.velocity.x) > kTolerance || std::fabs(r.velocity.z - l.velocity.z) > kTolerance)
        setState(t, r, true);
}

// Gives a push of fixed length away from nearby borders of the titan areas, or zero when p is
// outside them all or no border is within reach.
TitanXZ TitanPhysicsSync::areaForce(const TitanXZ& p, float radius) const
{
    CombatAreaManager* areas = g_combatAreaManager;
    if (!areas || areas->getAreas().empty())
        return {};
    std::vector<CombatArea*> titanAreas;
    for (const auto& area : areas->getAreas())
        if (area->vehicles == 4)
            titanAreas.push_back(area.get());
    const math::Vec3 at{p.x, 0.0f, p.z};
    if (titanAreas.empty() || !CombatAreaManager::isPositionInAreas(at, titanAreas))
        return {};
    // The reach grows with the titan: a radius of 20 reacts to borders up to 25 away.
    const float reach = kAreaRange * radius;
    std::vector<std::pair<TitanXZ, TitanXZ>> edges;
    TitanXZ bestSum;
    // A negative distance means that no area has been measured yet.
    float bestDistance = -1.0f;
    for (CombatArea* area : titanAreas) {
        if (!area->contains(at))
            continue;
        titanAreaEdges(*area, edges);
        TitanXZ sum;
        float least = -1.0f;
        for (const auto& [a, b] : edges) {
            const TitanXZ toEdge = titanNearestOnEdge(p, a, b) - p;
            const float distance = titanLength(toEdge);
            if (least < 0.0f || distance < least)
                least = distance;
            if (distance <= reach)
                sum = sum + titanUnit(toEdge) * distance;
        }
        // Where areas overlap, the one whose border is nearest decides alone; the sums of
        // different areas are not mixed.
        if (least >= 0.0f && (bestDistance < 0.0f || least < bestDistance)) {
            bestDistance = least;
            bestSum = sum;
        }
    }
    // Borders that cancel out, such as two opposite ones at equal distance, leave no direction to
    // push in.
    if (bestDistance < 0.0f || bestDistance > reach || titanLength(bestSum) <= 0.0f)
        return {};
    // The sum points at the borders, so the minus sign turns it inwards.
    return titanUnit(bestSum) * -kAreaPush;
}

// Fills a gap of several ticks in one call and recomputes the tick itself if it already has a
// state. Armor and obstacles are read once, before the loop, and hold for all its steps.
void TitanPhysicsSync::simulateTick(unsigned tick)
{
    // 1.
    world::IObject* body = getBody();
    ITitanWorld* world = m_manager.getWorld();
    float armor = 0.0f;
    // Without an armor reading the previous answer stands. Exactly 60 percent doesn't count as
    // movable.
    if (body && world && world->getArmorPercent(body, armor))
        m_movable = armor > kMovableArmor;
    // 2.
    unsigned orderTick = 0;
    TitanXZ target;
    if (!findOrder(tick, orderTick, target)) {
        if (body) {
            // A server titan without any order gets one to stay where it is, 60 ticks ahead, which
            // is two seconds at 30 ticks per second. Since m_orders is then no longer empty, this
            // happens once.
            if (m_manager.isServerRole() && m_orders.empty()) {
                const math::Vec3 at = body->getAbsolutePosition();
                const TitanXZ here{at.x, at.z};
                const unsigned when = core::getTick() + kOrderDelayTicks;
                addOrder(when, here);
                setState(when, TitanState{{}, here}, true);
                TitanSyncState record;
                fillState(record);
                m_manager.sendSync(0, record);
            }
            return;
        }
        orderTick = 0;
        target = {};
    }
    // 3.
    auto latest = m_states.lower_bound(tick);
    if (latest == m_states.begin())
        return;
    --latest;
    const unsigned from = latest->first;
    TitanXZ v = latest->second.velocity;
    TitanXZ p = latest->second.position;
    // The body has to stand at the starting state before the obstacle search, which is handed the
    // body and not p.
    applyState(p, v);
    // 4.
    m_obstaclePositions.clear();
    m_obstacleRadii.clear();
    float radius = 0.0f;
    if (body) {
        m_manager.findObstaclesNear(body, kObstacleRange, m_obstaclePositions, m_obstacleRadii);
        radius = m_manager.getObjectRadius(body);
    }
    // 5.
    for (unsigned i = from + 1; i <= tick && i > from; ++i) {
        TitanXZ force;
        // The order was looked up for the final tick and may begin inside the gap. From state 50
        // with an order at 60, steps 51 to 59 run without steering and only lose speed to damping.
        if (i >= orderTick) {
            const TitanXZ d = target - p;
            // Steering fades out near the target: at distance 5.04 it is 5 * 0.04 = 0.2, from
            // about 5.066 on it is the full 0.33, and within 5 it is zero.
            const float distance = std::max(0.0f, titanLength(d) - kArriveDistance);
            const float a = m_movable ? std::min(kSteering, kSlowDownGain * distance) : 0.0f;
            force = titanUnit(d) * a;
        }
        TitanXZ push;
        for (std::size_t o = 0; o < m_obstaclePositions.size(); ++o) {
            const TitanXZ e = p - m_obstaclePositions[o];
            const float length = titanLength(e);
            // An obstacle centred exactly on the titan gives no direction, and dividing by its
            // length would not be finite.
            if (!(length > 0.0f))
                continue;
            // The gap runs from rim to rim. A gap of 20 pushes with (50 - 20) * 10 = 300, overlap
            // with the full 500, and a gap of 50 or more not at all.
            const float gap = length - (radius + m_obstacleRadii[o]);
            push = push + e * ((kObstacleRange - std::clamp(gap, 0.0f, kObstacleRange)) * kObstacleGain / length);
        }
        const TitanXZ area = areaForce(p, radius);
        TitanXZ total = force + push + area;
        const float totalLength = titanLength(total);
        // The sum is scaled back to the length of the steering force, so obstacles and borders
        // turn the titan but never speed it up. Once steering is zero, they don't move it either.
        if (totalLength > 0.0f && std::isfinite(totalLength))
            total = total * (titanLength(force) / totalLength);
        else
            total = {};
        force = total;
        // Velocity comes first and the position uses the new one; another order would give
        // different states from the same input. Damping limits the speed: under full steering it
        // settles near 1.089, where each step adds as much as it takes.
        const TitanXZ nextV = (v + force * kTitanTickLength) * kDamping;
        const TitanXZ nextP = p + nextV * kTitanTickLength;
        if (std::isfinite(nextV.x) && std::isfinite(nextV.z) && std::isfinite(nextP.x) && std::isfinite(nextP.z)) {
            v = nextV;
            p = nextP;
        } else if (!m_reportedNonFinite) {
            // The last finite state is kept.
            m_reportedNonFinite = true;
            QV_LOG << "Titan of team " << m_team << ": a state past the finite range at tick " << i
                   << "; the last finite state is kept";
        }
        // Stored even when the step was rejected, so the history has no hole at this tick.
        setState(i, TitanState{v, p}, true);
        applyState(p, v);
    }
}

// The offset is taken along the world axes, so an attached object follows the body's position but
// doesn't turn with it.
void TitanPhysicsSync::attach(world::IObject* object)
{
    world::IObject* body = getBody();
    if (!object || !body)
        return;
    const math::Vec3 at = object->getAbsolutePosition();
    const math::Vec3 base = body->getAbsolutePosition();
    m_attachments.push_back({world::ObjectHandlePtr(object->getHandle()),
                             math::Vec3{at.x - base.x, at.y - base.y, at.z - base.z}});
}

void TitanPhysicsSync::detach(world::IObject* object)
{
    for (std::size_t i = 0; i < m_attachments.size(); ++i) {
        if (m_attachments[i].object.get() != object)
            continue;
        // The last entry fills the hole, so the order of attachments isn't kept; the index is not
        // used after the removal.
        m_attachments[i] = std::move(m_attachments.back());
        m_attachments.pop_back();
        return;
    }
}

// simulateTick doesn't call this, so it has to run afterwards for attachments to reach the new
// position. Handles that no longer give an object are skipped.
void TitanPhysicsSync::moveAttachments()
{
    world::IObject* body = getBody();
    if (!body)
        return;
    const math::Vec3 base = body->getAbsolutePosition();
    for (const Attachment& a : m_attachments)
        if (world::IObject* o = a.object.get())
            o->setAbsolutePosition(math::Vec3{base.x + a.offset.x, base.y + a.offset.y, base.z + a.offset.z});
}

} // namespace game

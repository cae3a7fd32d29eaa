/*
 * Keeps the members of a squad in numbered slots behind a lead and works out where each should
 * stand. Slot 0 leads, and the other slots have offsets that are turned by the lead's heading and
 * added to the squad's position. As the lead moves, update drops a trail of its past points, which
 * slotPosition hands to members whose own point can't be reached. Slots refer to members by key,
 * so the squad must report removals through remove and renumberAfter. A change of lead is followed
 * by reanchor, which discards the old trail.
 */
#include "AI/AIStrategicEntity/SquadFormation.h"

#include "AI/AIStrategicEntity/BotSquad.h"
#include "AI/AIStrategicEntity/SquadWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ai {

namespace {

float formationDistanceSquared(const math::Vec3& a, const math::Vec3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// A vector shorter than about 0.03 counts as zero, and zero stands for a position that isn't known
// yet.
bool formationIsZero(const math::Vec3& v)
{
    return v.lengthSquared() < 0.001f;
}

// Compared with squared distances, so 900 means 30 units. Likewise the heading limit of 0.25 below
// means a speed of 0.5.
constexpr float kTakeSlotNearSquared = 900.0f;
constexpr float kWaitMinSpeed = 150.0f;
constexpr float kWaitMaxSpeed = 1500.0f;
constexpr float kHeadingSpeedSquared = 0.25f;

} // namespace

SquadFormation::SquadFormation(BotSquad& squad, int sideIndex, int slotCount)
    : m_squad(&squad), m_sideIndex(sideIndex)
{
    // At least one slot always exists, because layout writes slot 0 unconditionally and update
    // takes the trail's size minus one. The trail is as long as the slot list, so every slot can
    // have an entry of its own.
    const std::size_t count = static_cast<std::size_t>(std::max(1, slotCount));
    m_slots.resize(count);
    m_trail.resize(count);
    m_trailUsers.reserve(count);
    layout();
}

int SquadFormation::slotOf(int memberKey) const
{
    // Empty slots hold key -1, so a negative key must not be looked up.
    if (memberKey < 0)
        return -1;
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].occupied && m_slots[i].memberKey == memberKey)
            return static_cast<int>(i);
    return -1;
}

// Works for any slot, not just the lead. An empty or out-of-range slot gives -1, which callers
// pass straight to getMember and then test for null.
int SquadFormation::getLeadKey(int slot) const
{
    if (slot < 0 || slot >= getSlotCount() || !m_slots[static_cast<std::size_t>(slot)].occupied)
        return -1;
    return m_slots[static_cast<std::size_t>(slot)].memberKey;
}

int SquadFormation::lastOccupied() const
{
    for (int i = getSlotCount() - 1; i >= 0; --i)
        if (m_slots[static_cast<std::size_t>(i)].occupied)
            return i;
    return -1;
}

void SquadFormation::reconsiderSlot(int slot)
{
    if (BotSquadMember* member = m_squad->getMember(getLeadKey(slot)))
        member->reconsider();
}

bool SquadFormation::mayTakeSlot(SquadWorld& world, int memberKey) const
{
    const BotSquadMember* member = m_squad->getMember(memberKey);
    if (!member)
        return false;
    const SquadPlayerView& view = member->getView();
    if (!view.alive || (view.kindFlags & SquadWorld::kSoldier) == 0 || !view.hasUnit || !view.hasPathData)
        return false;
    // While an order with an objective is active, a member less than 30 units from its order
    // position gets no slot, as it has practically arrived.
    if (m_squad->hasActiveOrder() && m_squad->getObjective() && member->hasPosition())
        return formationDistanceSquared(member->getPosition(), m_squad->orderPositionFor(world, view.vehicleClass)) >=
               kTakeSlotNearSquared;
    return true;
}

bool SquadFormation::add(SquadWorld&, int memberKey)
{
    if (contains(memberKey))
        return true;
    // The first free slot is taken, which fills the formation from the front. A full formation
    // returns false, while a member who already has a slot counts as success.
    for (Slot& slot : m_slots) {
        if (slot.occupied)
            continue;
        slot.occupied = true;
        slot.memberKey = memberKey;
        slot.trailIndex = -1;
        slot.waiting = false;
        slot.waitUntil = 0.0;
        if (BotSquadMember* member = m_squad->getMember(memberKey))
            member->reconsider();
        return true;
    }
    return false;
}

// Exchanges the occupants and their waiting state. Offset, parent and trail index belong to the
// place and stay, so both members get new positions to go to.
void SquadFormation::swap(int i, int j)
{
    if (i == j || i < 0 || j < 0 || i >= getSlotCount() || j >= getSlotCount())
        return;
    Slot& a = m_slots[static_cast<std::size_t>(i)];
    Slot& b = m_slots[static_cast<std::size_t>(j)];
    std::swap(a.occupied, b.occupied);
    std::swap(a.memberKey, b.memberKey);
    std::swap(a.waiting, b.waiting);
    std::swap(a.waitUntil, b.waitUntil);
}

void SquadFormation::remove(SquadWorld&, int memberKey)
{
    const int s = slotOf(memberKey);
    if (s < 0)
        return;
    Slot& hole = m_slots[static_cast<std::size_t>(s)];
    hole.occupied = false;
    hole.memberKey = -1;
    hole.waiting = false;
    hole.waitUntil = 0.0;
    hole.trailIndex = -1;
    const int last = lastOccupied();
    // An empty next slot means the hole is at the end of the row, so there is nothing to close.
    if (s + 1 >= getSlotCount() || !m_slots[static_cast<std::size_t>(s + 1)].occupied)
        return;
    // Closes the gap with the last member: with slots 0 to 4 filled, removing slot 2 moves the
    // occupant of slot 4 there. The lead slot takes this way only if a single follower is left.
    if (s != 0 || last == 1) {
        swap(s, last);
        reconsiderSlot(s);
        if (s == 0)
            reanchor();
        return;
    }
    // The lead slot: the bot nearest to the order position takes it.
    int chosen = -1;
    float best = std::numeric_limits<float>::max();
    for (int j = 1; j <= last; ++j) {
        const BotSquadMember* member = m_squad->getMember(getLeadKey(j));
        // Humans, the squad leader and members without a position are passed over. If nobody
        // qualifies, the last member takes the lead.
        if (!member || !member->isBot() || member->isLeader() || !member->hasPosition())
            continue;
        const float d = formationDistanceSquared(member->getPosition(), m_squad->getOrderPosition());
        if (d < best) {
            best = d;
            chosen = j;
        }
    }
    if (chosen < 0)
        chosen = last;
    swap(0, chosen);
    reconsiderSlot(0);
    // Promoting a member from the middle moves the hole to its old slot, so the last member fills
    // that one in turn.
    if (chosen != last && chosen + 1 < getSlotCount() && m_slots[static_cast<std::size_t>(chosen + 1)].occupied) {
        swap(chosen, last);
        reconsiderSlot(chosen);
    }
    reanchor();
}

// Keys are indices into the squad's member list, so removing key 3 turns 5 into 4 and leaves 2
// alone. The slot of the removed key isn't touched here and must be freed through remove first.
void SquadFormation::renumberAfter(int removedKey)
{
    for (Slot& slot : m_slots)
        if (slot.occupied && slot.memberKey > removedKey)
            --slot.memberKey;
}

void SquadFormation::reset(SquadWorld& world)
{
    for (Slot& slot : m_slots) {
        slot.occupied = false;
        slot.memberKey = -1;
        slot.trailIndex = -1;
        slot.waiting = false;
        slot.waitUntil = 0.0;
    }
    const int members = m_squad->getMemberCount();
    // With as many members as slots or more, one slot is left free: 6 slots and 6 members consider
    // keys 0 to 4. Members turned down by mayTakeSlot aren't replaced by later ones, but next
    // keeps the filled slots without gaps.
    const int considered = members < getSlotCount() ? members : getSlotCount() - 1;
    std::size_t next = 0;
    for (int key = 0; key < considered; ++key) {
        if (!mayTakeSlot(world, key))
            continue;
        Slot& slot = m_slots[next++];
        slot.occupied = true;
        slot.memberKey = key;
    }
}

math::Vec3 SquadFormation::rotatedSlotPoint(int slot) const
{
    const math::Vec3& o = m_slots[static_cast<std::size_t>(slot)].offset;
    // Turns the offset so that its z axis points along the heading, which must have unit length to
    // keep distances. With heading (1, 0), an offset of x 2 and z -3 becomes x -3 and z -2.
    const float x = m_heading.y * o.x + m_heading.x * o.z;
    const float z = m_heading.y * o.z - m_heading.x * o.x;
    const math::Vec3& p = m_squad->getPosition();
    return math::Vec3(p.x + x, p.y + o.y, p.z + z);
}

// Tries a chain of places and returns the first that works: the slot's own point, the trail entry
// it holds, a free one, then the order position or the lead. False means there is nowhere to go.
bool SquadFormation::slotPosition(SquadWorld& world, int memberKey, math::Vec3& out)
{
    if (formationIsZero(m_squad->getPosition())) {
        const BotSquadMember* leader = m_squad->getLeader();
        if (!leader || !leader->hasPosition())
            return false;
        out = leader->getPosition();
        return true;
    }
    const int s = slotOf(memberKey);
    if (s < 0)
        return false;
    const math::Vec3 point = rotatedSlotPoint(s);
    if (s == 0) {
        out = point;
        return true;
    }
    Slot& slot = m_slots[static_cast<std::size_t>(s)];
    const int playerId = m_squad->getMember(memberKey)->getPlayerId();
    if (world.isReachable(playerId, point) && world.isPassable(playerId, point)) {
        // Once its own point is usable again, the slot gives up its trail entry so that another
        // member can take it.
        slot.trailIndex = -1;
        out = point;
        return true;
    }
    if (slot.trailIndex >= 0 && slot.trailIndex < static_cast<int>(m_trail.size()) &&
        m_trail[static_cast<std::size_t>(slot.trailIndex)].valid) {
        out = m_trail[static_cast<std::size_t>(slot.trailIndex)].position;
        return true;
    }
    for (std::size_t i = 0; i < m_trail.size(); ++i) {
        if (!m_trail[i].valid)
            continue;
        bool used = false;
        // An entry serves one slot at a time, which keeps two members from being sent to the same
        // point.
        for (std::size_t j = 0; j < m_slots.size() && !used; ++j)
            used = static_cast<int>(j) != s && m_slots[j].occupied && m_slots[j].trailIndex == static_cast<int>(i);
        if (used || !world.isReachable(playerId, m_trail[i].position))
            continue;
        slot.trailIndex = static_cast<int>(i);
        out = m_trail[i].position;
        return true;
    }
    if (m_squad->hasActiveOrder()) {
        if (m_squad->getOrderTarget() != 0)
            return false;
        out = m_squad->getOrderPosition();
        return true;
    }
    const BotSquadMember* lead = m_squad->getMember(getLeadKey(0));
    if (!lead || !lead->hasPosition())
        return false;
    out = lead->getPosition();
    return true;
}

void SquadFormation::reassignByProximity(SquadWorld&)
{
    if (formationIsZero(m_squad->getPosition()))
        return;
    // Slot 0 is left out on both sides, so the lead never changes here. Each swap takes effect at
    // once and is seen by the slots that follow.
    for (int i = 1; i < getSlotCount(); ++i) {
        if (!m_slots[static_cast<std::size_t>(i)].occupied)
            continue;
        const math::Vec3 point = rotatedSlotPoint(i);
        int nearest = -1;
        float best = std::numeric_limits<float>::max();
        for (int j = 1; j < getSlotCount(); ++j) {
            const BotSquadMember* member = m_squad->getMember(getLeadKey(j));
            if (!member || !member->hasPosition())
                continue;
            const float d = formationDistanceSquared(member->getPosition(), point);
            if (d < best) {
                best = d;
                nearest = j;
            }
        }
        if (nearest >= 0 && nearest != i)
            swap(i, nearest);
    }
}

// Needed after each change of lead, because the trail was left by the former one. Old entries
// would send members back along a path the new lead never took.
void SquadFormation::reanchor()
{
    m_leadPosition = m_squad->getPosition();
    m_lastTrailPosition = m_leadPosition;
    for (TrailEntry& entry : m_trail)
        entry = TrailEntry{};
    for (Slot& slot : m_slots)
        slot.trailIndex = -1;
}

float SquadFormation::memberUnitSize(int slot) const
{
    const BotSquadMember* member = m_squad->getMember(getLeadKey(slot));
    return member ? member->getUnitSize() : 0.0f;
}

void SquadFormation::layout()
{
    m_slots[0].offset = math::Vec3();
    m_slots[0].parent = 0;
    for (int s = 1; s < getSlotCount(); ++s) {
        Slot& slot = m_slots[static_cast<std::size_t>(s)];
        const float lateral = (s % 2 == 1) ? m_lateralSpacing : -m_lateralSpacing;
        // Slots 1 and 2 hang on the lead and each later one on the slot two before it, which makes
        // two arms: slot 5 follows 3, then 1, then 0. The parent's index is always lower, so its
        // offset is already computed.
        slot.parent = s <= 2 ? 0 : s - 2;
        if (!slot.occupied) {
            slot.offset = math::Vec3(lateral, 0.0f, m_depthSpacing);
            continue;
        }
        // Spacing grows with the sizes of the member and its parent: 2 and 3 give a factor of 15.
        // Empty slots use the plain spacing above instead.
        const float scale = 3.0f * memberUnitSize(s) + 3.0f * memberUnitSize(slot.parent);
        slot.offset = math::Vec3(scale * lateral, 0.0f, scale * m_depthSpacing) +
                      m_slots[static_cast<std::size_t>(slot.parent)].offset;
    }
}

void SquadFormation::maintainLeader(SquadWorld&)
{
    const BotSquadMember* leader = m_squad->getLeader();
    if (!leader)
        return;
    const int key = leader->getSlotKey();
    const int j = slotOf(key);
    // Without the follow marker the leader belongs in slot 0, but takes it only when near the
    // squad's position or when a regroup was requested. The request is used up by the swap.
    if (!m_followMarker && j > 0) {
        const bool near = leader->hasPosition() &&
                          formationDistanceSquared(leader->getPosition(), m_squad->getPosition()) < kLeaderNearSquared;
        if (near || m_regroup) {
            m_regroup = false;
            swap(0, j);
            reconsiderSlot(0);
            reconsiderSlot(j);
            reanchor();
        }
        return;
    }
    // With the follow marker set it is the other way round: a leader in slot 0 changes places with
    // the last member.
    if (m_followMarker && j == 0 && getSlotCount() > 1) {
        const int last = lastOccupied();
        if (last > 0) {
            swap(0, last);
            reconsiderSlot(0);
            reconsiderSlot(last);
            reanchor();
        }
        return;
    }
    // A leader without a slot can't lead the formation, so the first member of the same sort, bot
    // or human, goes in front if the current lead is of the other sort.
    if (j >= 0 || !leadOccupied() || getSlotCount() < 2)
        return;
    const BotSquadMember* lead = m_squad->getMember(getLeadKey(0));
    if (!lead || lead->isBot() == leader->isBot())
        return;
    for (int s = 1; s < getSlotCount(); ++s) {
        const BotSquadMember* member = m_squad->getMember(getLeadKey(s));
        if (!member || member->isBot() != leader->isBot())
            continue;
        swap(0, s);
        reconsiderSlot(0);
        reconsiderSlot(s);
        reanchor();
        return;
    }
}

void SquadFormation::waitForHumans(SquadWorld& world, double t)
{
    m_allInPlace = true;
    const math::Vec3& order = m_squad->getOrderPosition();
    const float squadDistance = formationDistanceSquared(m_squad->getPosition(), order);
    for (int s = 1; s < getSlotCount(); ++s) {
        Slot& slot = m_slots[static_cast<std::size_t>(s)];
        if (!slot.occupied)
            continue;
        const BotSquadMember* member = m_squad->getMember(slot.memberKey);
        // Only a moving human who is farther from the order position than the squad itself is
        // waited for. Someone standing still or moving faster than the upper limit isn't, nor is
        // the leader while the follow marker is set.
        const bool lagging = member && (!m_followMarker || !member->isLeader()) && !member->isBot() &&
                             member->getMoveSpeed() >= kWaitMinSpeed && member->getMoveSpeed() <= kWaitMaxSpeed &&
                             member->hasPosition() &&
                             squadDistance < formationDistanceSquared(member->getPosition(), order);
        if (!lagging) {
            slot.waitUntil = 0.0;
            slot.waiting = false;
            continue;
        }
        // A nonzero time means the wait has already begun. After it runs out the time is kept, so
        // the member gets no second wait until it has stopped lagging and the reset above has run.
        if (slot.waitUntil >= 0.01) {
            if (t > slot.waitUntil)
                slot.waiting = false;
            else
                m_allInPlace = false;
            continue;
        }
        // The wait lasts 10 plus up to 10 more by chance: at t 100, a random value of 0.5 gives
        // 115.
        slot.waitUntil = t + 10.0 + 10.0 * static_cast<double>(world.random());
        slot.waiting = true;
        m_allInPlace = false;
    }
}

void SquadFormation::update(SquadWorld& world, double t)
{
    const bool hasPosition = !formationIsZero(m_squad->getPosition());
    if (leadOccupied() && hasPosition)
        m_leadPosition = rotatedSlotPoint(0);

    float smallest = std::numeric_limits<float>::max();
    int occupied = 0;
    for (int s = 0; s < getSlotCount(); ++s) {
        if (!m_slots[static_cast<std::size_t>(s)].occupied)
            continue;
        ++occupied;
        smallest = std::min(smallest, memberUnitSize(s));
    }
    // Two or more occupants take nine tenths of the smallest size, so 4 and 6 give 3.6. A single
    // one counts in full, and an empty formation uses 5.
    m_minUnitSize = occupied == 0 ? 5.0f : (occupied >= 2 ? smallest * 0.9f : smallest);

    maintainLeader(world);
    waitForHumans(world, t);

    if (const BotSquadMember* lead = m_squad->getMember(getLeadKey(0))) {
        const math::Vec3& v = lead->getView().velocity;
        const float speedSquared = v.x * v.x + v.z * v.z;
        // Below this speed the old heading is kept, so a halted lead doesn't make the formation
        // spin and the division never meets a zero length.
        if (speedSquared > kHeadingSpeedSquared && std::isfinite(speedSquared)) {
            const float length = std::sqrt(speedSquared);
            m_heading = math::Vec2(v.x / length, v.z / length);
        }
    }

    if (!formationIsZero(m_leadPosition)) {
        // The first known lead point is only remembered. An entry is stored once the lead has
        // moved a full step from it, and it holds the point left behind, not the current one.
        bool place = formationIsZero(m_lastTrailPosition);
        if (!place && leadOccupied() &&
            formationDistanceSquared(m_leadPosition, m_lastTrailPosition) > kTrailStepSquared) {
            // Shifting from the back keeps the newest entry at index 0 and lets the oldest fall
            // off the end.
            for (std::size_t i = m_trail.size() - 1; i > 0; --i)
                m_trail[i] = m_trail[i - 1];
            m_trail[0] = TrailEntry{true, m_lastTrailPosition};
            place = true;
        }
        if (place)
            m_lastTrailPosition = m_leadPosition;
    }

    m_trailUsers.clear();
    for (int s = 0; s < getSlotCount(); ++s) {
        const Slot& slot = m_slots[static_cast<std::size_t>(s)];
        const BotSquadMember* member = m_squad->getMember(getLeadKey(s));
        // The comparison below uses both members without a null check, so slots without a member
        // must be kept out of the list.
        if (slot.trailIndex >= 0 && member)
            m_trailUsers.push_back(s);
    }
    std::sort(m_trailUsers.begin(), m_trailUsers.end(), [this](int a, int b) {
        const BotSquadMember* ma = m_squad->getMember(getLeadKey(a));
        const BotSquadMember* mb = m_squad->getMember(getLeadKey(b));
        return formationDistanceSquared(ma->getPosition(), m_leadPosition) <
               formationDistanceSquared(mb->getPosition(), m_leadPosition);
    });
    // Entries are dealt out again by distance, so the member nearest to the lead gets the newest.
    // There are never more users than slots, so the index stays within the trail.
    for (std::size_t i = 0; i < m_trailUsers.size(); ++i)
        m_slots[static_cast<std::size_t>(m_trailUsers[i])].trailIndex = static_cast<int>(i);

    // Offsets are recomputed only on every kLayoutEvery-th update, so a change of occupants or
    // unit sizes reaches the spacing with a delay.
    if (++m_layoutCounter > kLayoutEvery - 1) {
        m_layoutCounter = 0;
        layout();
    }
}

} // namespace ai

/*
 * Runs one squad from order to movement. setOrder either parks a commander's order as pending or
 * starts an internal move; acceptOrder turns the pending order into the active one, tied to an
 * area or a plain point, and confirm or refuse reports the outcome. Each update ends finished
 * orders, fills the formation, updates the members and picks the situation before it moves the
 * formation and refreshes the squad position that later distance tests use. Member index, slot key
 * and leader index all follow the order of one vector, so a removal has to renumber them together.
 */
#include "AI/AIStrategicEntity/BotSquad.h"

#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/AIStrategicEntity/SquadWorld.h"

#include <cmath>

namespace ai {

namespace {

// Limits compared with this are squares, which saves the root: kNearOrderSquared of 900 means 30
// units. Height counts here, unlike in the centre test of checkProgress.
float squadDistanceSquared(const math::Vec3& a, const math::Vec3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Guards stored points: a NaN coordinate would make later distance comparisons false without any
// visible error.
bool squadFinite(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Radio messages of the squad's bots.
constexpr int kRadioDone = 6;
constexpr int kRadioFailed = 7;
constexpr int kRadioNeedOrder = 14;
constexpr int kRadioDefend = 15;
constexpr int kRadioAttack = 16;
constexpr int kRadioMove = 17;
constexpr int kInboxLeaderCall = 12;

} // namespace

// The formation receives this squad while the fields declared after m_formation are not yet
// initialised, so its constructor must not read the order, leader or position.
BotSquad::BotSquad(BotSquadManager& manager, int squadIndex, int sideIndex, int slotCount)
    : m_manager(&manager), m_squadIndex(squadIndex), m_sideIndex(sideIndex),
      m_formation(std::make_unique<SquadFormation>(*this, sideIndex, slotCount))
{
    m_members.reserve(static_cast<std::size_t>(slotCount));
    m_drivers.reserve(static_cast<std::size_t>(slotCount));
}

BotSquad::~BotSquad() = default;

// --- members ------------------------------------------------------------------

BotSquadMember* BotSquad::getMember(int index) const
{
    if (index < 0 || index >= getMemberCount())
        return nullptr;
    return m_members[static_cast<std::size_t>(index)].get();
}

int BotSquad::findMemberIndex(int playerId) const
{
    for (std::size_t i = 0; i < m_members.size(); ++i)
        if (m_members[i]->getPlayerId() == playerId)
            return static_cast<int>(i);
    return -1;
}

BotSquadMember* BotSquad::getLeader() const
{
    return getMember(m_leaderIndex);
}

BotSquadMember* BotSquad::addMember(SquadWorld& world, int playerId)
{
    // The formation's slot count is also the limit on members.
    if (getMemberCount() >= m_formation->getSlotCount())
        return nullptr;
    // The key equals the index the member is about to get in m_members; removeMember keeps the two
    // equal afterwards.
    const int key = getMemberCount();
    auto member = std::make_unique<BotSquadMember>(*this, playerId, m_sideIndex, world.isBotPlayer(playerId));
    member->setSquadNumber(m_squadIndex);
    member->setSlotKey(key);
    BotSquadMember* added = member.get();
    m_members.push_back(std::move(member));
    // Sampled before refreshPosition below, which passes over members without a position.
    added->samplePosition(world);
    if (added->isBot())
        world.attachMember(playerId, added);
    // After the push both halves mean key < slots - 1, so the member who fills the squad gets no
    // slot: with 6 slots, keys 0 to 4 may join the formation and key 5 does not.
    if (getMemberCount() < m_formation->getSlotCount() || key < m_formation->getSlotCount() - 1)
        if (m_formation->mayTakeSlot(world, key))
            m_formation->add(world, key);
    refreshPosition();
    return added;
}

void BotSquad::removeMember(SquadWorld& world, int index)
{
    BotSquadMember* member = getMember(index);
    if (!member)
        return;
    // The formation still knows members by their old indices, so it lets go before the vector
    // shifts. The world's pointer is cleared before the erase too, because the erase destroys the
    // member.
    m_formation->remove(world, index);
    m_formation->renumberAfter(index);
    if (member->isBot())
        world.attachMember(member->getPlayerId(), nullptr);
    m_members.erase(m_members.begin() + index);
    for (std::size_t i = 0; i < m_members.size(); ++i)
        m_members[i]->setSlotKey(static_cast<int>(i));
    // With leader 3, removing member 1 makes the leader 2. Removing the leader leaves -1, which
    // electLeader treats as having had no leader.
    if (m_leaderIndex == index)
        m_leaderIndex = -1;
    else if (m_leaderIndex > index)
        --m_leaderIndex;
    refreshPosition();
}

// Refreshes every member's leader flag from the game and takes the first flagged member in joining
// order.
void BotSquad::electLeader(SquadWorld& world)
{
    const int old = m_leaderIndex;
    int elected = -1;
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        BotSquadMember& member = *m_members[i];
        member.setLeader(world.isSquadLeader(getGameSquad(), member.getPlayerId()));
        if (member.isLeader() && elected < 0)
            elected = static_cast<int>(i);
    }
    // If the game names nobody, the earlier index stays in force.
    if (elected >= 0)
        m_leaderIndex = elected;
    if (getMemberCount() == 1)
        m_formation->reanchor();
    // A first election or an unchanged leader ends here; only a real change regroups the formation
    // and may drop the order.
    if (elected < 0 || old < 0 || old == elected || m_members.empty())
        return;
    BotSquadMember* leader = getLeader();
    leader->samplePosition(world);
    m_formation->setRegroup();
    refreshPosition();
    reconsiderAll();
    // A lone member keeps the order, and so does a squad whose new leader is a bot while the
    // strategic AI does not command.
    if (getMemberCount() >= 2 && (saiCommands(world) || !leader->isBot()))
        clearOrder();
}

void BotSquad::reconsiderAll()
{
    for (auto& member : m_members)
        member->reconsider();
}

// The member in the lead slot gives the position, then the leader. If neither has one, the last
// known position stays, so it can be out of date.
void BotSquad::refreshPosition()
{
    const BotSquadMember* lead = getMember(m_formation->getLeadKey(0));
    if (!lead || !lead->hasPosition())
        lead = getLeader();
    if (lead && lead->hasPosition())
        m_squadPosition = lead->getPosition();
}

// Sums one of two strength values over living members that have a unit, skipping values that are
// not finite. Adding 0.5 before the cast rounds a positive sum: 2.6 becomes 3.
int BotSquad::strategicStrength(int index) const
{
    if (index < 0 || index > 1)
        return 0;
    float sum = 0.0f;
    for (const auto& member : m_members) {
        const SquadPlayerView& view = member->getView();
        if (view.alive && view.hasUnit && std::isfinite(view.strategicStrength[index]))
            sum += view.strategicStrength[index];
    }
    return static_cast<int>(0.5f + sum);
}

bool BotSquad::hasActivity(int target, int kind) const
{
    for (const auto& member : m_members)
        if (member->isActivity(target, kind))
            return true;
    return false;
}

bool BotSquad::hasPlayerClass(int playerClass) const
{
    for (const auto& member : m_members)
        if (member->getView().playerClass == playerClass)
            return true;
    return false;
}

// --- orders -------------------------------------------------------------------

bool BotSquad::saiCommands(SquadWorld& world) const
{
    return world.saiCommands(getSide());
}

math::Vec3 BotSquad::orderPositionFor(SquadWorld& world, int vehicleClass) const
{
    // Without an objective the order is a plain point, the same for each vehicle class.
    if (!m_objective)
        return m_orderPosition;
    return world.areaOrderPosition(*m_objective, getSide(), vehicleClass);
}

bool BotSquad::anyMemberNearObjective(SquadWorld& world) const
{
    if (!m_objective)
        return false;
    for (const auto& member : m_members) {
        if (!member->hasPosition())
            continue;
        // The order position depends on the vehicle class, so it is fetched for each member
        // instead of once.
        const math::Vec3 target = world.areaOrderPosition(*m_objective, getSide(), member->getView().vehicleClass);
        if (squadDistanceSquared(member->getPosition(), target) < kNearOrderSquared)
            return true;
    }
    return false;
}

// The limit 0.01 is squared, so points less than 0.1 apart count as the same. A matching internal
// move counts as current whatever kind and target are passed.
bool BotSquad::isCurrentOrder(int kind, const math::Vec3& point, int target) const
{
    if (m_orderState != SOSNone && m_orderKind == kind && m_orderTarget == target &&
        squadDistanceSquared(point, m_orderPosition) < 0.01f)
        return true;
    return m_internalMoveSet && squadDistanceSquared(point, m_internalMove) < 0.01f;
}

// Drops a pending order as well as an active one, since both live in m_orderState. The order
// position and the pending fields keep their old values, so check the state before reading them.
void BotSquad::clearOrder()
{
    m_orderKind = SOKNone;
    m_orderTarget = 0;
    m_orderState = SOSNone;
    m_objective = nullptr;
}

void BotSquad::reset(SquadWorld& world)
{
    clearOrder();
    m_pendingKind = SOKNone;
    m_pendingTarget = 0;
    m_pendingFromCommander = false;
    m_formation->followLeader();
    m_formation->reset(world);
    m_leaderMarkerSet = false;
    m_leaderMarkerUsed = false;
    m_internalMoveNew = false;
    m_internalMoveSet = false;
    m_situation = SSNormal;
    m_flankDone = false;
    // Restarts the wait in checkProgress from the last update's time, so a reset squad does not
    // ask for an order at once.
    m_lastProgressCheck = m_now;
}

void BotSquad::setLeaderMarker(const math::Vec3& point, double now)
{
    if (!squadFinite(point))
        return;
    m_leaderMarker = point;
    m_leaderMarkerSet = true;
    m_leaderMarkerUsed = false;
    // update drops the marker after this time: set at t = 100, it lasts until 160.
    m_leaderMarkerUntil = now + kLeaderMarkerLife;
}

void BotSquad::setOrder(SquadWorld& world, int kind, const math::Vec3& point, int target, bool fromCommander)
{
    // Kinds outside attack, defend and move are ignored, so SOKMarker and SOKNone cannot be
    // ordered.
    if (kind < SOKAttack || kind > SOKMove || !squadFinite(point))
        return;
    if (fromCommander) {
        // While the strategic AI commands, a pending or active order blocks a new one. Otherwise
        // the new order replaces the earlier one.
        if (saiCommands(world)) {
            if (m_orderState != SOSNone)
                return;
            if (m_objective && !world.areaOwned(*m_objective, getSide()) &&
                world.areaTakeable(*m_objective, getSide())) {
                for (const auto& member : m_members)
                    if (member->hasPosition() &&
                        squadDistanceSquared(member->getPosition(), m_orderPosition) < kNearOrderSquared)
                        return;
            }
        }
        // Only the pending fields change here; the order position and objective wait until a
        // member's acceptOrder has found a place for the order.
        m_orderState = SOSPending;
        m_pendingPosition = point;
        m_pendingKind = kind;
        m_pendingTarget = target;
        m_pendingFromCommander = true;
        return;
    }
    // An internal move is ignored for an empty squad, under a bot leader, or when it repeats the
    // last point to within 0.001. It leaves the commander's order state as it is.
    const BotSquadMember* leader = getLeader();
    if (m_members.empty() || (m_internalMoveSet && squadDistanceSquared(point, m_internalMove) < 1e-6f) ||
        (leader && leader->isBot()))
        return;
    m_internalMove = point;
    m_internalMoveSet = true;
    m_internalMoveNew = true;
    reconsiderAll();
    m_formation->setFollowMarker();
}

// Copies the pending kind, target and source, so call it only while they describe the order being
// taken. It always returns true, which lets acceptOrder set its flag from the call.
bool BotSquad::takeOrderAt(const math::Vec3& point, AIStrategicObject* objective)
{
    m_orderPosition = point;
    m_objective = objective;
    m_orderState = SOSActive;
    m_orderKind = m_pendingKind;
    m_orderTarget = m_pendingTarget;
    m_orderFromCommander = m_pendingFromCommander;
    m_flankDone = false;
    return true;
}

// One member decides for the whole squad. Once the order is taken or dropped, later callers only
// learn whether an order is active.
bool BotSquad::acceptOrder(SquadWorld& world, BotSquadMember& member)
{
    if (m_orderState != SOSPending)
        return m_orderState == SOSActive;
    const int side = getSide();
    const bool sai = saiCommands(world);
    m_objective = nullptr;
    AIStrategicObject* area = world.mostAttractiveArea(m_pendingPosition, side);
    // An attack on an area the side already owns is dropped without a refusal message, which frees
    // the squad for another order.
    if (sai && area && m_pendingKind == SOKAttack && world.areaOwned(*area, side)) {
        clearOrder();
        return false;
    }
    if (sai && !area && m_pendingKind == m_orderKind)
        return true;

    bool taken = false;
    if (area) {
        // The class passed is -1 because this point serves the whole squad; orderPositionFor asks
        // again with a real vehicle class.
        math::Vec3 position = world.areaOrderPosition(*area, side, -1);
        position.y = world.groundHeight(position.x, position.z);
        const float radius = world.areaOrderRadius(*area, side);
        // The area takes the order if it contains the point, or if it is not owned and the point
        // lies within its order radius. With radius 20, a point 15 away passes, as 225 <= 400. The
        // squad then heads for the area's position, not the requested point.
        if (world.areaContains(*area, m_pendingPosition) ||
            (squadDistanceSquared(m_pendingPosition, position) <= radius * radius && !world.areaOwned(*area, side)))
            taken = takeOrderAt(position, area);
    }
    if (!taken) {
        // An order no area takes goes to a reachable point near it.
        math::Vec3 point;
        if (member.findReachablePointNear(world, m_pendingPosition, point)) {
            taken = takeOrderAt(point, nullptr);
        } else {
            refuse(world, member);
            return false;
        }
    }
    confirm(world);
    return true;
}

// The radio message comes from any bot that fails, but the order is declined to the world only
// through the leader. The pending kind is used because it names the order being refused, which
// never became the active one.
void BotSquad::refuse(SquadWorld& world, BotSquadMember& member)
{
    if (member.isBot())
        world.sendRadio(member.getPlayerId(), kRadioFailed);
    if (member.isLeader() || getLeader() == &member)
        world.declineOrder(m_pendingKind, getGameSquad(), member.getPlayerId());
    clearOrder();
    reconsiderAll();
}

// A bot leader announces the order itself. For a human leader under the strategic AI a reply is
// queued with a delay of 3 seconds instead. Members reconsider their movement in either case.
void BotSquad::confirm(SquadWorld& world)
{
    const BotSquadMember* leader = getLeader();
    const bool sai = saiCommands(world);
    if (leader && leader->isBot()) {
        const int id = leader->getPlayerId();
        if (!sai)
            world.sendRadio(id, kRadioDone);
        world.setSquadOrder(m_orderKind, m_orderPosition, getGameSquad(), getSide());
        world.acceptOrder(m_orderKind, getGameSquad(), id);
        world.sendRadio(id, m_orderKind == SOKAttack ? kRadioAttack
                                                     : (m_orderKind == SOKDefend ? kRadioDefend : kRadioMove));
    } else if (leader && sai) {
        m_manager->queueReply(m_orderKind == SOKAttack ? 0 : 1, m_squadIndex, m_sideIndex,
                              kCommanderReplyDelay);
    }
    reconsiderAll();
}

// --- update -------------------------------------------------------------------

void BotSquad::endFinishedOrder(SquadWorld& world)
{
    // Orders to a plain point and orders given without the strategic AI are not ended here.
    if (!hasActiveOrder() || !saiCommands(world) || !m_objective)
        return;
    const int side = getSide();
    const bool owned = world.areaOwned(*m_objective, side);
    // An attack ends once the area is owned. A defence of an owned area ends while the other side
    // still owns a live control point; move orders match neither case.
    if (m_orderKind == SOKAttack && owned)
        clearOrder();
    else if (m_orderKind == SOKDefend && owned && world.ownsLiveControlPoint(side == 1 ? 2 : 1))
        clearOrder();
}

void BotSquad::update(SquadWorld& world, double t)
{
    m_now = t;
    endFinishedOrder(world);
    if (!m_members.empty()) {
        // Members that may take a slot hold one; the others leave theirs.
        const int slots = m_formation->getSlotCount();
        // The slot limit is the one in addMember: in a full squad the last key is not added to the
        // formation.
        for (int key = 0; key < getMemberCount(); ++key) {
            const bool may = m_formation->mayTakeSlot(world, key);
            if (!may && m_formation->contains(key))
                m_formation->remove(world, key);
            else if (may && !m_formation->contains(key) && (getMemberCount() < slots || key < slots - 1))
                m_formation->add(world, key);
        }
        m_formation->reassignByProximity(world);
        // A member may accept the pending order in its update, so the situation below is judged
        // with the new order in place.
        for (std::size_t i = 0; i < m_members.size(); ++i)
            m_members[i]->update(world, t);
        evaluateSituation(world);
        if (m_situation == SSConvoy)
            handleConvoy(world, t);
        else if (m_situation == SSApproach)
            handleApproach(world);
        m_formation->update(world, t);
        refreshPosition();
        if (m_leaderMarkerSet && t > m_leaderMarkerUntil) {
            m_leaderMarkerSet = false;
            m_leaderMarkerUsed = false;
        }
    }
    // Also runs for an empty squad, where the missing leader just restarts the wait.
    checkProgress(world, t);
    relayLeaderMessages(world);
}

// m_lastProgressCheck holds the last time the squad had no reason to ask for an order. Each early
// exit but the wait itself moves it to now, so only an unbroken stand adds up.
void BotSquad::checkProgress(SquadWorld& world, double t)
{
    if (saiCommands(world) || m_orderKind == SOKDefend) {
        m_lastProgressCheck = t;
        return;
    }
    const int side = getSide();
    if (m_objective && !world.areaOwned(*m_objective, side)) {
        const float radius = world.areaControlPointRadius(*m_objective);
        const math::Vec3 centre = m_objective->getReferencePoint(side);
        // One living member inside the control point radius of an area not yet owned counts as
        // progress. Height is left out of this test.
        for (const auto& member : m_members)
            if (member->isAlive() && member->hasPosition()) {
                const float dx = member->getPosition().x - centre.x;
                const float dz = member->getPosition().z - centre.z;
                if (dx * dx + dz * dz <= radius * radius) {
                    m_lastProgressCheck = t;
                    return;
                }
            }
    }
    const BotSquadMember* leader = getLeader();
    // Only a living bot leader that has not moved can ask, standing within 15 units of the order
    // position or with the objective already owned.
    const bool holds = leader && leader->isBot() && leader->isAlive() && !leader->hasMoved() &&
                       leader->hasPosition() &&
                       (squadDistanceSquared(leader->getPosition(), m_orderPosition) < kProgressNearSquared ||
                        (m_objective && world.areaOwned(*m_objective, side)));
    if (!holds) {
        m_lastProgressCheck = t;
        return;
    }
    // If the leader last made progress at t = 100, the request goes out on the first update after
    // 120, and again after another 20 seconds of standing.
    if (t - m_lastProgressCheck <= kProgressWait)
        return;
    world.requestOrder(getGameSquad(), leader->getPlayerId());
    world.sendRadio(leader->getPlayerId(), kRadioNeedOrder);
    m_lastProgressCheck = t;
}

void BotSquad::relayLeaderMessages(SquadWorld& world)
{
    const BotSquadMember* leader = getLeader();
    if (!leader)
        return;
    if (!leader->isBot()) {
        if (!m_formation->isFollowingMarker())
            return;
        // Only the first living bot in joining order is checked, so at most one bot answers the
        // human leader's call. The call ends marker following and puts the formation back on the
        // leader.
        for (const auto& member : m_members) {
            if (!member->isBot() || !member->isAlive())
                continue;
            if (world.firstInboxSender(member->getPlayerId(), kInboxLeaderCall) == leader->getPlayerId()) {
                m_formation->followLeader();
                world.sendRadio(member->getPlayerId(), kRadioDone);
                reconsiderAll();
            }
            return;
        }
        return;
    }
    if (saiCommands(world))
        return;
    // The two tables pair by index: unhandled messages of kind 19 get answer 9, those of kind 21
    // get 7. One answer covers however many were waiting.
    static constexpr int kInboxes[4] = {18, 19, 20, 21};
    static constexpr int kAnswers[4] = {8, 9, 9, 7};
    for (int i = 0; i < 4; ++i)
        if (world.takeUnhandled(leader->getPlayerId(), kInboxes[i]) > 0)
            world.sendRadio(leader->getPlayerId(), kAnswers[i]);
}

// --- situations ---------------------------------------------------------------

void BotSquad::evaluateSituation(SquadWorld& world)
{
    int drivers = 0;
    for (const auto& member : m_members) {
        const SquadPlayerView& view = member->getView();
        if (!member->isBot() || !view.alive || !view.drives || !member->hasPosition())
            continue;
        // Vehicles with any of these flags do not count towards a convoy.
        if ((view.kindFlags & (SquadWorld::kAir | SquadWorld::kHover | SquadWorld::kThirdVehicleFlag)) != 0)
            continue;
        if (squadDistanceSquared(member->getPosition(), m_squadPosition) <= kConvoySquared)
            ++drivers;
    }
    // Two drivers within 90 units of the squad position make a convoy, which takes precedence over
    // an approach.
    if (drivers > 1) {
        m_situation = SSConvoy;
        return;
    }
    if (hasActiveOrder() && m_orderFromCommander && m_objective && world.areaHostile(*m_objective, getSide())) {
        math::Vec3 order = m_orderPosition;
        order.y = world.groundHeight(order.x, order.z);
        const float d = squadDistanceSquared(order, m_squadPosition);
        // The approach band runs from 50 to about 173 units from the squad position, both ends
        // excluded.
        if (d > kApproachMinSquared && d < kApproachMaxSquared) {
            // Cleared only on entering the approach, so handleApproach rolls once per approach and
            // not on each update.
            if (m_situation != SSApproach)
                m_flankDone = false;
            m_situation = SSApproach;
            return;
        }
    }
    m_situation = SSNormal;
    // Releases bots that handleConvoy may have held back before the situation changed.
    for (const auto& member : m_members)
        if (member->isBot())
            world.setAdvance(member->getPlayerId(), true);
}

// Cycles through four phases: 0 may hold the first half of the drivers, 2 the second half, and 1
// and 3 let all of them drive. This opens gaps between the vehicles.
void BotSquad::handleConvoy(SquadWorld& world, double t)
{
    if (t < m_convoyNext)
        return;
    // Rebuilt on each pass, so pointers to members removed since the last pass are never followed.
    m_drivers.clear();
    for (const auto& member : m_members) {
        if (!member->isBot())
            continue;
        // Every pass first releases all bots; the loop below then holds back selected drivers
        // again.
        world.setAdvance(member->getPlayerId(), true);
        const SquadPlayerView& view = member->getView();
        if (view.alive && view.drives && member->hasPosition() &&
            squadDistanceSquared(member->getPosition(), m_squadPosition) <= kConvoySquared)
            m_drivers.push_back(member.get());
    }
    if (m_drivers.size() < 2) {
        m_convoyNext = t + kConvoyInterval;
        return;
    }
    // With 5 drivers half is 2: phase 0 looks at drivers 0 and 1, phase 2 at drivers 2 to 4.
    const std::size_t half = m_drivers.size() / 2;
    const bool consider = m_convoyPhase == 0 || m_convoyPhase == 2;
    const std::size_t from = m_convoyPhase == 0 ? 0 : half;
    const std::size_t to = m_convoyPhase == 0 ? half : m_drivers.size();
    if (consider) {
        for (std::size_t i = from; i < to; ++i) {
            BotSquadMember* driver = m_drivers[i];
            math::Vec3 target;
            if (!world.orderTarget(driver->getPlayerId(), target))
                continue;
            const math::Vec3& p = driver->getPosition();
            math::Vec3 direction(target.x - p.x, target.y - p.y, target.z - p.z);
            const float length = std::sqrt(direction.lengthSquared());
            // Skips a driver already on its target, as the division by length below would fail.
            if (length < 1e-4f)
                continue;
            const math::Vec3& forward = driver->getView().forward;
            const float facing = (forward.x * direction.x + forward.y * direction.y + forward.z * direction.z) / length;
            // Holds only drivers that face their target and are more than 40 units from it. At 50
            // units and facing 0.9, 2500 > 1600 holds the driver; at 30 units it keeps going.
            if (facing > kConvoyFacing && length * length > kConvoyFarSquared)
                world.setAdvance(driver->getPlayerId(), false);
        }
        m_convoyNext = t + 1.5;
    } else {
        // A random value of 0.5 gives a free run of 2 seconds.
        m_convoyNext = t + 1.0 + 2.0 * static_cast<double>(world.random());
    }
    m_convoyPhase = (m_convoyPhase + 1) % 4;
}

void BotSquad::handleApproach(SquadWorld& world)
{
    for (const auto& member : m_members)
        if (member->isBot())
            world.setAdvance(member->getPlayerId(), true);
    if (m_flankDone)
        return;
    // Set before the roll, so a failed roll is not repeated until a new approach or order clears
    // the flag.
    m_flankDone = true;
    if (!m_objective || world.random() >= kFlankChance)
        return;
    // The areas keep no flank points yet, so the request finds none.
    std::pair<math::Vec3, math::Vec3> pair;
    m_objective->findNearestPointPair(m_squadPosition, pair);
}

// --- activity coordination -----------------------------------------------------

float BotSquad::getOrderUrgency(const BotSquadMember& member, int target, int kind) const
{
    // A member already on this activity keeps the full value, whatever the other checks would say.
    if (member.isActivity(target, kind))
        return 1.0f;
    SquadWorld& world = m_manager->getWorld();
    const int side = getSide();
    const BotSquadMember* targetMember = m_manager->memberOfHandle(target, side);
    const int targetPlayer = world.playerOfHandle(target, side);
    const bool targetIsBot = targetPlayer >= 0 && world.isBotPlayer(targetPlayer);
    math::Vec3 targetPosition;
    // The comma expression copies the member's position and yields true. A target that cannot be
    // located gets distance 0 and so passes the distance limits below.
    const bool located = targetMember && targetMember->hasPosition()
                             ? (targetPosition = targetMember->getPosition(), true)
                             : world.handlePosition(target, side, targetPosition);
    const float distance = located ? squadDistanceSquared(m_squadPosition, targetPosition) : 0.0f;

    float urgency = 1.0f;
    if (!targetMember) {
        if (m_manager->isActivityTaken(target, kind, side))
            return 0.0f;
        // The distance is squared: the limit is about 141 units here and about 32 for members of
        // other squads below.
        if (distance > 20000.0f)
            urgency = 0.0f;
    } else if (targetMember->getSquad() == this) {
        const SquadPlayerView& view = targetMember->getView();
        if (targetMember != &member && view.unitValue > 0.001f &&
            ((kind == 4 && view.playerClass == 2) || (kind == 1 && view.playerClass == 5)))
            return 0.0f;
        for (const auto& other : m_members) {
            if (other.get() == &member || !other->isActivity(target, kind))
                continue;
            // Any other member on the same activity rules it out, except for kind 5, where each
            // one multiplies by 0.75: two others leave 0.5625.
            if (kind != 5)
                return 0.0f;
            urgency *= 0.75f;
        }
    } else if (kind == 1 || kind == 2 || kind == 4) {
        if (m_manager->isActivityTaken(target, kind, side) || distance >= 1000.0f)
            return 0.0f;
        // Pairs each kind with a player class. If the target's own squad has that class, the
        // urgency falls from 0.5 to 0.1, leaving the work to that squad.
        const int wanted = kind == 1 ? 5 : (kind == 2 ? 4 : 2);
        urgency = targetMember->getSquad()->hasPlayerClass(wanted) ? 0.1f : 0.5f;
    }
    // Doubles the value for targets that are not bots, including handles without a player: 0.5
    // becomes 1, and the highest result is 2.
    if (!targetIsBot)
        urgency *= 2.0f;
    return urgency;
}

} // namespace ai

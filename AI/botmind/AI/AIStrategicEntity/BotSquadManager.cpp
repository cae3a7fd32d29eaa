/*
 * Keeps a table of BotSquad objects per side in step with the game's squads and passes orders,
 * strike marks and strategic queries to them. Game events arrive through the on... methods;
 * membership changes made here go out through SquadWorld, which may report them back, so the
 * handlers accept a change already recorded. update() sets the clock m_now against which marks,
 * replies and unreachable entries are timed, so none of them age unless it runs. World and event
 * calls number sides 1 and 2 and squads from 1, while the arrays, BotSquad and PendingReply use
 * zero-based values.
 */
#include "AI/AIStrategicEntity/BotSquadManager.h"

#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/AIStrategicEntity/SquadWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ai {

BotSquadManager* BotSquadManager::s_instance = nullptr;

namespace {

// Height counts as well, so this is the full 3D distance, left squared. A caller has to compare it
// with a squared radius: 40 m means 1600.
float squadManagerFlatDistanceSquared(const math::Vec3& a, const math::Vec3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

// A squadCount of 1 or less leaves both tables empty; update() then handles only marks and
// replies, and lookups find nothing. The tables are filled here and never resized, so a BotSquad
// pointer stays good for the manager's lifetime even when its squad is empty.
BotSquadManager::BotSquadManager(SquadWorld& world, int squadCount, int slotCount)
    : m_world(&world), m_squadsPerSide(std::max(0, squadCount - 1)), m_slotCount(std::max(1, slotCount))
{
    for (int side = 0; side < 2; ++side) {
        m_squads[side].reserve(static_cast<std::size_t>(m_squadsPerSide));
        for (int i = 0; i < m_squadsPerSide; ++i)
            m_squads[side].push_back(std::make_unique<BotSquad>(*this, i, side, m_slotCount));
    }
    // queueReply() stops at the same limit, so this vector does not reallocate later.
    m_pendingReplies.reserve(kMaxReplies);
    m_scratchPlayers.reserve(64);
    if (!s_instance)
        s_instance = this;
    // Comes last because it walks the squads created above.
    reset();
}

// The world is still called here, so it must outlive the manager.
BotSquadManager::~BotSquadManager()
{
    // Bots keep no pointer to a member that is about to go.
    for (auto& side : m_squads)
        for (auto& squad : side)
            for (int i = 0; i < squad->getMemberCount(); ++i)
                m_world->attachMember(squad->getMember(i)->getPlayerId(), nullptr);
    if (s_instance == this)
        s_instance = nullptr;
}

// --- update -------------------------------------------------------------------

void BotSquadManager::update(double t)
{
    m_now = t;
    for (Mark& mark : m_marks) {
        // A mark set at 100 s still stands at t = 125 and goes on the first update after that.
        if (!mark.marked || mark.markTime + kMarkLifetime >= t)
            continue;
        mark.marked = false;
        // Squads of both sides reconsider, since a mark can influence the other side too once its
        // delay has passed.
        for (auto& side : m_squads)
            for (auto& squad : side)
                squad->reconsiderAll();
    }
    sendReplies();
    if (m_squadsPerSide == 0)
        return;
    // The flag starts true, so the first call handles slot 0 and the next one slot 1 with the same
    // squad index; only then does the index advance. With 3 squads per side a full round takes 6
    // calls.
    m_updateSide = !m_updateSide;
    if (m_nextSquad >= m_squadsPerSide)
        m_nextSquad = 0;
    if (!m_updateSide) {
        m_squads[0][static_cast<std::size_t>(m_nextSquad)]->update(*m_world, t);
        return;
    }
    m_squads[1][static_cast<std::size_t>(m_nextSquad)]->update(*m_world, t);
    if (++m_nextSquad >= m_squadsPerSide) {
        m_nextSquad = 0;
        // Runs once per full round, which keeps the reachability queries off the other frames.
        rebuildUnreachable();
    }
}

// Replies of a side whose saiEnabled() is off are dropped unsent, even if already due. The rest go
// out once m_now has passed dueTime, in the order they were queued among those due.
void BotSquadManager::sendReplies()
{
    for (int side = 1; side <= 2; ++side) {
        if (m_world->saiEnabled(side))
            continue;
        m_pendingReplies.erase(std::remove_if(m_pendingReplies.begin(), m_pendingReplies.end(),
                                              [side](const PendingReply& r) { return r.side == side - 1; }),
                               m_pendingReplies.end());
    }
    for (auto it = m_pendingReplies.begin(); it != m_pendingReplies.end();) {
        if (it->dueTime < m_now) {
            // The stored side is zero-based, while commanderSay() takes 1 or 2.
            m_world->commanderSay(it->kind, it->side + 1);
            it = m_pendingReplies.erase(it);
        } else {
            ++it;
        }
    }
}

// The first reply waiting for a squad wins: a later one is ignored even if its kind differs. When
// the queue is full, new replies are dropped rather than old ones.
void BotSquadManager::queueReply(int kind, int squadIndex, int sideIndex, double delay)
{
    for (const PendingReply& reply : m_pendingReplies)
        if (reply.squad == squadIndex && reply.side == sideIndex)
            return;
    if (m_pendingReplies.size() >= kMaxReplies)
        return;
    m_pendingReplies.push_back(PendingReply{kind, squadIndex, sideIndex, m_now + delay});
}

// Refreshes the map in two passes: the first adds or clears the listed humans, the second prunes
// entries whose player can no longer be viewed, is now an AI or is dead. The second pass is needed
// because a player who left the human list is not visited by the first.
void BotSquadManager::rebuildUnreachable()
{
    m_world->listHumanPlayers(m_scratchPlayers);
    for (int playerId : m_scratchPlayers) {
        SquadPlayerView view;
        // Reachable is the default, so a player who is dead, has no unit or lacks path data or a
        // position is not held to be unreachable.
        bool reachable = true;
        if (m_world->viewPlayer(playerId, view) && view.alive && view.hasUnit && view.hasPathData &&
            view.hasPosition)
            reachable = m_world->isReachable(playerId, view.position);
        if (reachable)
            m_unreachablePlayers.erase(playerId);
        else
            m_unreachablePlayers.emplace(playerId, Unreachable{m_now});
    }
    for (auto it = m_unreachablePlayers.begin(); it != m_unreachablePlayers.end();) {
        SquadPlayerView view;
        if (!m_world->viewPlayer(it->first, view) || view.isAI || !view.alive)
            it = m_unreachablePlayers.erase(it);
        else
            ++it;
    }
}

// Returns the first match in player id order, not the nearest. The entry must be more than
// kUnreachableWait old: one made at 100 s counts only after 160 s. x and z are written only on
// success.
bool BotSquadManager::findUnreachableEnemy(int side, float& x, float& z) const
{
    for (const auto& [playerId, entry] : m_unreachablePlayers) {
        SquadPlayerView view;
        if (!m_world->viewPlayer(playerId, view) || view.side == side || !validSide(view.side))
            continue;
        if (entry.since + kUnreachableWait >= m_now || !view.hasPosition)
            continue;
        x = view.position.x;
        z = view.position.z;
        return true;
    }
    return false;
}

// --- membership ---------------------------------------------------------------

BotSquad* BotSquadManager::getSquad(int squad, int side) const
{
    // Squad numbers start at 1; a number from an event may be anything.
    return squad > 0 ? getSquadAt(squad - 1, side) : nullptr;
}

BotSquad* BotSquadManager::getSquadAt(int index, int side) const
{
    // The side has to be checked before squadsOf(), because sideSlot() maps every value other than
    // 2 to slot 0 and would quietly pick side 1.
    if (!validSide(side) || index < 0 || index >= m_squadsPerSide)
        return nullptr;
    return squadsOf(side)[static_cast<std::size_t>(index)].get();
}

// Linear search through the side's squads. On failure squad and index keep the caller's values, so
// they may be used only after a true result.
bool BotSquadManager::locate(int playerId, int side, BotSquad*& squad, int& index) const
{
    if (!validSide(side))
        return false;
    for (const auto& s : squadsOf(side)) {
        const int i = s->findMemberIndex(playerId);
        if (i >= 0) {
            squad = s.get();
            index = i;
            return true;
        }
    }
    return false;
}

BotSquadMember* BotSquadManager::findMember(int playerId, int side) const
{
    BotSquad* squad = nullptr;
    int index = -1;
    return locate(playerId, side, squad, index) ? squad->getMember(index) : nullptr;
}

BotSquadMember* BotSquadManager::findMember(int playerId) const
{
    BotSquadMember* member = findMember(playerId, 1);
    return member ? member : findMember(playerId, 2);
}

BotSquadMember* BotSquadManager::findMemberByHandle(int handle, int side) const
{
    const int playerId = m_world->playerOfHandle(handle, side);
    return playerId < 0 ? nullptr : findMember(playerId, side);
}

BotSquadMember* BotSquadManager::memberOfHandle(int handle, int side) const
{
    return findMemberByHandle(handle, side);
}

// Asks the game first and changes nothing here if it refuses. An accepted join may already have
// come back through onMemberAssigned(), so the record is added only if absent; otherwise the
// player would be listed twice.
void BotSquadManager::joinTarget(BotSquad& squad, int playerId)
{
    if (!m_world->joinSquad(squad.getGameSquad(), playerId))
        return;
    // The game may have reported the join already.
    if (squad.findMemberIndex(playerId) < 0)
        squad.addMember(*m_world, playerId);
    squad.electLeader(*m_world);
}

// Joins the smallest squad that already has members, and opens the next empty one by splitting.
// With three squads and every join accepted, bots fill the first to 3; the fourth bot makes 3,0,0
// into 2,2,0. A player already in a squad of the side stays there and gets true.
bool BotSquadManager::addToSquad(int playerId, int side)
{
    if (!validSide(side) || m_squadsPerSide == 0)
        return false;
    if (findMember(playerId, side))
        return true;
    auto& squads = squadsOf(side);
    const int maxSize = m_slotCount;
    int chosen = -1;
    for (int i = 0; i < m_squadsPerSide; ++i) {
        const int count = squads[static_cast<std::size_t>(i)]->getMemberCount();
        // Empty squads are passed over so that players gather in existing ones. A squad holding
        // exactly maxSize still qualifies, as it may be split below.
        if (count < 1 || count > maxSize)
            continue;
        // The <= lets the later squad win a tie: counts 2, 3, 2 choose the third. That favours a
        // squad whose successor may still be empty.
        if (chosen < 0 || count <= squads[static_cast<std::size_t>(chosen)]->getMemberCount())
            chosen = i;
    }
    // With no candidate, the first squad is opened only if the whole side is empty.
    if (chosen < 0) {
        bool allEmpty = true;
        for (auto& squad : squads)
            allEmpty = allEmpty && squad->getMemberCount() == 0;
        if (!allEmpty)
            return false;
        chosen = 0;
    }
    BotSquad* target = squads[static_cast<std::size_t>(chosen)].get();
    if (chosen + 1 < m_squadsPerSide) {
        BotSquad& next = *squads[static_cast<std::size_t>(chosen + 1)];
        // Above two members, the last one moves over to the empty squad and the newcomer follows,
        // so neither starts alone: 3 and 0 become 2 and 2. At two or fewer the newcomer simply
        // joins the target.
        if (next.getMemberCount() == 0 && target->getMemberCount() > 2) {
            const int last = target->getMemberCount() - 1;
            const int moved = target->getMember(last)->getPlayerId();
            // The AI's record goes first: the game reports the leave back.
            target->removeMember(*m_world, last);
            m_world->leaveSquad(target->getGameSquad(), moved);
            target->electLeader(*m_world);
            joinTarget(next, moved);
            target = &next;
        }
    }
    joinTarget(*target, playerId);
    // joinTarget() reports no failure, so the result is read from the member list.
    return target->findMemberIndex(playerId) >= 0;
}

// Removes the record before telling the game, so a leave reported back finds nothing to remove.
// Unlike leaveSquad(), this does not find a new squad for a bot left alone.
void BotSquadManager::removePlayer(int playerId, int side)
{
    BotSquad* squad = nullptr;
    int index = -1;
    if (!locate(playerId, side, squad, index))
        return;
    squad->removeMember(*m_world, index);
    m_world->leaveSquad(squad->getGameSquad(), playerId);
    squad->electLeader(*m_world);
}

void BotSquadManager::removePlayer(int playerId)
{
    removePlayer(playerId, 1);
    removePlayer(playerId, 2);
}

void BotSquadManager::leaveSquad(int playerId, int squadNumber, int side)
{
    BotSquad* squad = getSquad(squadNumber, side);
    if (!squad)
        return;
    const int index = squad->findMemberIndex(playerId);
    if (index < 0)
        return;
    // The AI's record goes first: the game reports the leave back.
    squad->removeMember(*m_world, index);
    m_world->leaveSquad(squadNumber, playerId);
    squad->electLeader(*m_world);
    if (squad->getMemberCount() != 1 || !squad->getMember(0)->isBot())
        return;
    // A bot left alone looks for company.
    const int lone = squad->getMember(0)->getPlayerId();
    // The lone bot must be taken out first: addToSquad() returns at once for a player who is still
    // a member. If no other squad of the side has members, it ends up in the first squad.
    squad->removeMember(*m_world, 0);
    m_world->leaveSquad(squadNumber, lone);
    squad->electLeader(*m_world);
    addToSquad(lone, side);
}

void BotSquadManager::leaveSquad(int playerId, int side)
{
    BotSquad* squad = nullptr;
    int index = -1;
    if (locate(playerId, side, squad, index))
        leaveSquad(playerId, squad->getGameSquad(), side);
}

// Only records what the game has already done, so it makes no join or leave call to the world. A
// place of 0 is ignored, and so is a player already recorded in that squad, which covers the echo
// of joinTarget().
void BotSquadManager::onMemberAssigned(int playerId, int place, int squadNumber)
{
    SquadPlayerView view;
    if (place == 0 || !m_world->viewPlayer(playerId, view) || !validSide(view.side))
        return;
    BotSquad* squad = getSquad(squadNumber, view.side);
    if (!squad || squad->findMemberIndex(playerId) >= 0)
        return;
    // A player belongs to one squad of its side.
    BotSquad* old = nullptr;
    int index = -1;
    if (locate(playerId, view.side, old, index)) {
        old->removeMember(*m_world, index);
        old->electLeader(*m_world);
    }
    squad->addMember(*m_world, playerId);
    squad->electLeader(*m_world);
}

void BotSquadManager::onSquadChanged(int squadNumber)
{
    // Members the game no longer keeps in the squad leave it.
    for (int side = 1; side <= 2; ++side) {
        BotSquad* squad = getSquad(squadNumber, side);
        if (!squad)
            continue;
        // Runs from the back so that a removal does not shift members still to be checked. A
        // member goes when its player cannot be viewed or is now on another side.
        for (int i = squad->getMemberCount() - 1; i >= 0; --i) {
            SquadPlayerView view;
            const int playerId = squad->getMember(i)->getPlayerId();
            if (!m_world->viewPlayer(playerId, view) || view.side != side)
                squad->removeMember(*m_world, i);
        }
        squad->electLeader(*m_world);
    }
}

// The event carries no side, so the squad with this number elects again on both.
void BotSquadManager::onLeaderChanged(int squadNumber)
{
    for (int side = 1; side <= 2; ++side)
        if (BotSquad* squad = getSquad(squadNumber, side))
            squad->electLeader(*m_world);
}

// All squads are emptied before the first join, because addToSquad() chooses by the current member
// counts. The order of the list therefore decides who ends up together.
void BotSquadManager::rebuild(const std::vector<std::pair<int, int>>& bots)
{
    for (auto& side : m_squads)
        for (auto& squad : side) {
            while (squad->getMemberCount() > 0)
                squad->deleteMember(*m_world, squad->getMemberCount() - 1);
            squad->reset(*m_world);
        }
    for (const auto& [playerId, side] : bots)
        addToSquad(playerId, side);
}

// --- orders -------------------------------------------------------------------

void BotSquadManager::onSquadOrder(int kind, int playerId, bool fromCommander)
{
    if (kind < SOKAttack || kind > SOKMarker)
        return;
    BotSquad* squad = nullptr;
    int index = -1;
    int side = 1;
    // The event names only the player, so side 1 is searched first and then side 2; side ends up
    // as the one that matched and is used for the position query.
    if (!locate(playerId, side, squad, index)) {
        side = 2;
        if (!locate(playerId, side, squad, index))
            return;
    }
    math::Vec3 position;
    m_world->getOrderPosition(fromCommander, side, squad->getGameSquad(), position);
    // A NaN makes every distance comparison false and would spread through later arithmetic, so
    // such an order is dropped whole.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return;
    // A marker only records a position and time with the squad; its current order is left as it
    // was.
    if (kind == SOKMarker) {
        squad->setLeaderMarker(position, m_now);
        return;
    }
    squad->setOrder(*m_world, kind, position, 0, fromCommander);
}

// Issues the order that the squad holds as pending, provided it came from the commander and the
// side's saiEnabled() is on. Any kind other than attack is issued as defend. The spoken reply, 1
// for defend and 0 for attack, follows after kReplyDelay.
void BotSquadManager::answerOrderRequest(int side, int squadNumber)
{
    BotSquad* squad = getSquad(squadNumber, side);
    if (!squad || !m_world->saiEnabled(side) || squad->getOrderState() == SOSNone ||
        !squad->isPendingFromCommander())
        return;
    const bool defend = squad->getPendingKind() != SOKAttack;
    m_world->issueCommanderOrder(side, squadNumber, defend, squad->getPendingPosition());
    queueReply(defend ? 1 : 0, squad->getSquadIndex(), squad->getSideIndex(), kReplyDelay);
}

// Clears orders only; members, marks and waiting replies stay.
void BotSquadManager::resetSide(int side)
{
    if (!validSide(side))
        return;
    for (auto& squad : squadsOf(side))
        squad->clearOrder();
}

// The clock and the update turn are kept, so the round carries on with the squad that was next.
void BotSquadManager::reset()
{
    for (auto& side : m_squads)
        for (auto& squad : side)
            squad->reset(*m_world);
    m_pendingReplies.clear();
    m_unreachablePlayers.clear();
    m_marks[0] = Mark{};
    m_marks[1] = Mark{};
}

// --- marks --------------------------------------------------------------------

void BotSquadManager::markArea(float x, float y, float z, int side)
{
    if (!validSide(side) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return;
    Mark& mark = m_marks[sideSlot(side)];
    mark.marked = true;
    mark.markTime = m_now;
    mark.position = math::Vec3(x, y, z);
    // The other side learns of the mark between half and full lifetime if random() lies in 0 to 1:
    // a value of 0 gives 12.5 s, and 0.5 gives 18.75 s, leaving it 6.25 s before expiry.
    mark.delay = kMarkLifetime * 0.5 * (1.0 + static_cast<double>(m_world->random()));
    // Points of both marks are dropped, since one found earlier for the other mark may now lie
    // inside this area.
    for (Mark& any : m_marks) {
        any.soldierEscape.valid = false;
        any.otherEscape.valid = false;
    }
}

// The side's own mark is tested first and counts at once; the other side's counts only after its
// delay. Where both cover the point, the own mark is reported. age and markSide are written only
// on true.
bool BotSquadManager::isNearMarkedArea(float x, float y, float z, int side, double& age, int& markSide) const
{
    if (!validSide(side))
        return false;
    const math::Vec3 point(x, y, z);
    const float radiusSquared = kMarkRadius * kMarkRadius;
    const Mark& own = m_marks[sideSlot(side)];
    if (own.marked && squadManagerFlatDistanceSquared(point, own.position) <= radiusSquared) {
        age = m_now - own.markTime;
        markSide = side;
        return true;
    }
    const int other = side == 1 ? 2 : 1;
    const Mark& theirs = m_marks[sideSlot(other)];
    if (theirs.marked && squadManagerFlatDistanceSquared(point, theirs.position) <= radiusSquared &&
        m_now > theirs.markTime + theirs.delay) {
        age = m_now - theirs.markTime;
        markSide = other;
        return true;
    }
    return false;
}

// The reference points into m_marks, so writing through it updates the stored point, and a later
// markArea() or reset() changes what it shows. The side is not checked: anything but 2 selects
// side 1.
BotSquadManager::EscapePoint& BotSquadManager::escapePoint(int side, bool soldier)
{
    Mark& mark = m_marks[sideSlot(side)];
    return soldier ? mark.soldierEscape : mark.otherEscape;
}

// --- queries ------------------------------------------------------------------

float BotSquadManager::distanceToNearestSquad(const math::Vec3& point, int side)
{
    // Stands for no squad found, about 1.8e19. Taking the root of the largest float lets a caller
    // square the result without overflow.
    float best = std::sqrt(std::numeric_limits<float>::max());
    if (!validSide(side))
        return best;
    for (const auto& squad : squadsOf(side)) {
        const BotSquadMember* leader = squad->getLeader();
        if (squad->getMemberCount() == 0 || !leader || !leader->hasPosition())
            continue;
        best = std::min(best, std::sqrt(squadManagerFlatDistanceSquared(point, leader->getPosition())));
    }
    return best;
}

// Searches both sides, so the leader may be friend or enemy. Null when no leader has a position.
BotSquadMember* BotSquadManager::nearestSquadLeader(const math::Vec3& point) const
{
    BotSquadMember* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const auto& side : m_squads)
        for (const auto& squad : side) {
            BotSquadMember* leader = squad->getLeader();
            if (!leader || !leader->hasPosition())
                continue;
            const float d = squadManagerFlatDistanceSquared(point, leader->getPosition());
            if (d < bestDistance) {
                bestDistance = d;
                best = leader;
            }
        }
    return best;
}

// m_scratchPlayers is shared with rebuildUnreachable() and hasLivingPlayer(), so nothing called
// inside the loop may lead back into one of these while it is being walked.
bool BotSquadManager::anyPlayerNear(float x, float y, float z, float radius, int side) const
{
    if (!validSide(side))
        return false;
    const math::Vec3 point(x, y, z);
    // The humans and the bots of the side, in or out of squads.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0)
            m_world->listHumanPlayers(m_scratchPlayers);
        else
            m_world->listBots(side, m_scratchPlayers);
        for (int playerId : m_scratchPlayers) {
            SquadPlayerView view;
            if (!m_world->viewPlayer(playerId, view) || view.side != side || !view.hasPosition)
                continue;
            // Aircraft are skipped unless they also carry the hover flag.
            if ((view.kindFlags & SquadWorld::kAir) != 0 && (view.kindFlags & SquadWorld::kHover) == 0)
                continue;
            if (squadManagerFlatDistanceSquared(point, view.position) <= radius * radius)
                return true;
        }
    }
    return false;
}

// Adds up the strength of squads already under an active order for this area; free squads are not
// included.
int BotSquadManager::countAvailable(int side, int areaIndex, int strengthIndex)
{
    if (!validSide(side))
        return 0;
    int sum = 0;
    for (const auto& squad : squadsOf(side))
        if (squad->hasActiveOrder() && squad->getObjective() && squad->getObjective()->getIndex() == areaIndex)
            sum += squad->strategicStrength(strengthIndex);
    return sum;
}

// Picks the nearest free squad with members and positive strength, 0 being the attack strength
// index and 1 the other. Nothing is reserved, so the squad remains free until it gets an order.
// The outputs are written only on true.
bool BotSquadManager::selectSquadForArea(const AIStrategicObject& area, const math::Vec3& point, int side,
                                         bool attackMode, int& squadNumber, int& size)
{
    if (!validSide(side))
        return false;
    const int index = attackMode ? 0 : 1;
    (void)area;
    BotSquad* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    int bestStrength = 0;
    for (const auto& squad : squadsOf(side)) {
        if (!squad->isFree() || squad->getMemberCount() == 0)
            continue;
        const int strength = squad->strategicStrength(index);
        if (strength <= 0)
            continue;
        const float d = squadManagerFlatDistanceSquared(point, squad->getPosition());
        if (d < bestDistance) {
            bestDistance = d;
            best = squad.get();
            bestStrength = strength;
        }
    }
    if (!best)
        return false;
    squadNumber = best->getGameSquad();
    // The size reported is twice the strength: a strength of 3 gives 6.
    size = 2 * bestStrength;
    return true;
}

// Returns how many squads had their order cleared. A squad keeps its order only while the area is
// not owned but takeable and at least one member is within 30 m of the order position: 25 m away
// gives 625, below 900. Once the area is owned or cannot be taken, distance no longer matters.
int BotSquadManager::withdrawSquadsFromArea(int areaIndex, int side)
{
    if (!validSide(side))
        return 0;
    int count = 0;
    for (const auto& squad : squadsOf(side)) {
        AIStrategicObject* objective = squad->getObjective();
        if (!objective || objective->getIndex() != areaIndex)
            continue;
        bool near = false;
        if (!m_world->areaOwned(*objective, side) && m_world->areaTakeable(*objective, side))
            for (int i = 0; i < squad->getMemberCount() && !near; ++i) {
                const BotSquadMember* member = squad->getMember(i);
                near = member->hasPosition() && squadManagerFlatDistanceSquared(member->getPosition(),
                                                                                squad->getOrderPosition()) <
                                                    kWithdrawNearSquared;
            }
        if (near)
            continue;
        squad->clearOrder();
        ++count;
    }
    return count;
}

// Yields 0 for a null member, a member without a squad or an invalid side, so callers need not
// test first.
float BotSquadManager::getOrderUrgency(const BotSquadMember* member, int target, int kind, int side) const
{
    if (!member || !member->getSquad() || !validSide(side))
        return 0.0f;
    return member->getSquad()->getOrderUrgency(*member, target, kind);
}

bool BotSquadManager::isActivityTaken(int target, int kind, int side) const
{
    if (!validSide(side))
        return false;
    for (const auto& squad : squadsOf(side))
        if (squad->hasActivity(target, kind))
            return true;
    return false;
}

// Passes the target to the other bots of the player's squad. The sender is skipped by index, and
// humans are left out.
void BotSquadManager::shareTarget(int playerId, int side, int targetHandle)
{
    BotSquad* squad = nullptr;
    int index = -1;
    if (!locate(playerId, side, squad, index))
        return;
    for (int i = 0; i < squad->getMemberCount(); ++i) {
        const BotSquadMember* member = squad->getMember(i);
        if (i != index && member->isBot())
            m_world->shareTarget(member->getPlayerId(), targetHandle);
    }
}

// Counts humans only; a side with nothing but living bots gives false.
bool BotSquadManager::hasLivingPlayer(int side) const
{
    m_world->listHumanPlayers(m_scratchPlayers);
    for (int playerId : m_scratchPlayers) {
        SquadPlayerView view;
        if (m_world->viewPlayer(playerId, view) && !view.isAI && view.alive && view.side == side)
            return true;
    }
    return false;
}

} // namespace ai

// The strategic AI of a side: the staged update, force estimation, the
// condition tables, strategy selection, asset requests and own artillery.

#include "AI/AIStrategicEntity/SAI.h"

#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/AIStrategyManager.h"
#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/AIStrategicEntity/SAIWorld.h"
#include "AI/AIStrategicEntity/Strategy.h"
#include "Core/DebugMessage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace ai {

namespace {

using SC = StrategyCondition;

// The game's squad order types.
constexpr int kSaiGameAttack = 5;
constexpr int kSaiGameDefend = 6;
constexpr int kSaiGameMove = 4;

// Reply kinds of the refusals.
constexpr int kSaiReplySupply = 0;
constexpr int kSaiReplyStrikeRefused = 1;
constexpr int kSaiReplyStrikeUnavailable = 2;
constexpr int kSaiReplyReconRefused = 3;

// An area is on the front for a side when at least one neighbour is hostile to that side; the
// area's own status plays no part.
bool saiIsFront(const AIStrategicObject& area, int side)
{
    return area.hasNeighbourWithStatus(side, StatusMap::Hostile);
}

// Adds the area's type flags of an owned area to the table (22-32, and
// 33-37 on the front).
void saiAddTypeFlags(SAI::Table& table, const AIStrategicObject& area, bool front)
{
    using T = AIStrategicObject;
    const int five[5][2] = {{T::Flank, SC::Flank}, {T::Base, SC::Base}, {T::Close, SC::Close},
                            {T::Centre, SC::Centre}, {T::Remote, SC::Remote}};
    for (const auto& [flag, entry] : five) {
        if (!area.hasObjectTypeFlag(flag))
            continue;
        table[entry] += 1.0f;
        // The front entries must stand in the same order as the plain ones, because one fixed
        // offset leads from each to its partner: Base lands at FrontFlank + (Base - Flank).
        if (front)
            table[entry + (SC::FrontFlank - SC::Flank)] += 1.0f;
    }
    // Route and Bridge are tested twice.
    for (int pass = 0; pass < 2; ++pass) {
        // An area with the Route flag thus adds 2 to its entry, while a compass flag below adds 1.
        if (area.hasObjectTypeFlag(T::Route))
            table[SC::Route] += 1.0f;
        if (area.hasObjectTypeFlag(T::Bridge))
            table[SC::Bridge] += 1.0f;
    }
    const int compass[4][2] = {{T::North, SC::North}, {T::West, SC::West}, {T::South, SC::South}, {T::East, SC::East}};
    for (const auto& [flag, entry] : compass)
        if (area.hasObjectTypeFlag(flag))
            table[entry] += 1.0f;
}

} // namespace

// ---- Order issuer -----------------------------------------------------------

void SAIOrderIssuer::orderSquad(int squad, bool defend, const math::Vec3& point, const AIStrategicObject&)
{
    orderSquadTo(squad, defend, point);
}

void SAIOrderIssuer::orderSquadTo(int squad, bool defend, const math::Vec3& point)
{
    m_world.orderSquad(defend ? kSaiGameDefend : kSaiGameAttack, point, squad, m_side);
}

void SAIOrderIssuer::orderMove(int squad, const math::Vec3& point)
{
    m_world.orderSquad(kSaiGameMove, point, squad, m_side);
}

// ---- Construction -----------------------------------------------------------

SAI::SAI(SAIWorld& world, int side)
    : m_world(world), m_side(side), m_sideMask(1 << side), m_enemySideMask(side == 1 ? 1 << 2 : 1 << 1),
      m_orderIssuer(world, side)
{
    // Assets are numbered 0 to 3, and each has a first waiting time counted from construction, so
    // none can be used at the very start. Requests made before then are refused.
    const double now = world.now();
    m_assetNextTime[0] = now + 120.0;
    m_assetNextTime[1] = now + 90.0;
    m_assetNextTime[2] = now + 60.0;
    m_assetNextTime[3] = now + 35.0;
}

SAI::~SAI()
{
    // The bots leave every area set this side's records placed them in; the
    // bots themselves belong to the bot manager.
    for (const auto& [playerId, rec] : m_records)
        removeFromAreaSets(playerId, rec);
}

void SAI::reset()
{
    // The candidates and the active choice stay; only their weights are cleared, so the next
    // selection compares against zero.
    for (Candidate& c : m_candidates) {
        c.lastWeight = 0.0f;
        c.weight = 0.0f;
    }
    m_enemyForceStrength.fill(0.0f);
    m_ownForceStrength.fill(0.0f);
    m_enemyForceTypeCounts.fill(0.0f);
    m_ownForceTypeCounts.fill(0.0f);
    m_attackTotal = m_defenceTotal = m_unroledTotal = 0;
    m_gateTime = kGateStart;
    m_stage = kNoStage;
    // Together with kNoStage this drops a cycle that was under way; its remaining stages are not
    // finished.
    m_replan = true;
    m_delayedReplies.clear();
    const double now = m_world.now();
    m_assetNextTime[0] = now + 120.0;
    m_assetNextTime[2] = now + 60.0;
    m_assetNextTime[3] = now + 35.0;
    m_artilleryRetryTime = 0.0;
    m_needAreaRefresh = true;
    if (BotSquadManager* manager = squads())
        manager->reset();
}

AIStrategicObjectManager* SAI::areas() const
{
    return AIStrategicObjectManager::getInstance();
}

BotSquadManager* SAI::squads() const
{
    return BotSquadManager::instance();
}

// Null without an area manager, so callers have one case to test instead of two.
AIStrategicObject* SAI::area(int index) const
{
    AIStrategicObjectManager* manager = areas();
    return manager ? manager->getArea(index) : nullptr;
}

// ---- Candidates -------------------------------------------------------------

void SAI::addStrategy(Strategy* strategy)
{
    // A null strategy is dropped here because later code calls the stored pointers without testing
    // them. Adding one also makes the first candidate active again.
    if (!strategy)
        return;
    m_candidates.push_back(Candidate{0.0f, 0.0f, 0.0f, 1, strategy});
    m_activeCandidate = 0;
}

std::pair<float, float> SAI::getCandidate(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_candidates.size()))
        return {0.0f, 0.0f};
    const Candidate& c = m_candidates[static_cast<std::size_t>(index)];
    return {c.lastWeight, c.weight};
}

std::string SAI::listCandidates() const
{
    std::ostringstream out;
    for (std::size_t i = 0; i < m_candidates.size(); ++i)
        out << i << ' ' << m_candidates[i].strategy->getName() << '\n';
    return out.str();
}

Strategy* SAI::getCurrentStrategyId() const
{
    // A negative index means that no strategy is active; otherwise it has to be a valid position
    // in the candidate list.
    return m_activeCandidate >= 0 ? m_candidates[static_cast<std::size_t>(m_activeCandidate)].strategy : nullptr;
}

bool SAI::isEnemySide(int side) const
{
    // The range test comes before the shift: a negative count is undefined, and bit 31 would reach
    // the sign of the int mask.
    return side >= 0 && side < 31 && (m_enemySideMask & (1 << side)) != 0;
}

bool SAI::isOwnSide(int side) const
{
    return side >= 0 && side < 31 && (m_sideMask & (1 << side)) != 0;
}

// ---- Staged update ----------------------------------------------------------

void SAI::update(double slice)
{
    // Runs stages one after another until one asks to stop or 95 percent of the slice is used; a
    // slice of 2 allows 1.9. The clock is read between stages, so at least one runs per call and a
    // long one can overrun the budget.
    const double start = m_world.wallClock();
    sendDueReplies();
    const double budget = 0.95 * slice;
    for (;;) {
        // The stage number is copied because runStage() changes m_stage, and the time measured
        // belongs to the stage that just ran.
        const int stage = m_stage;
        const double before = m_world.wallClock();
        const bool goOn = runStage(stage);
        if (stage >= 0 && stage < 20)
            m_stageTimes[static_cast<std::size_t>(stage)] = m_world.wallClock() - before;
        if (!goOn)
            return;
        if (m_world.wallClock() - start > budget)
            return;
    }
}

// Each case does its work, names the next stage and returns true to go on within the same update
// or false to wait for the next one. While the AI is disabled the planning steps are skipped, but
// the stages still advance. An unknown stage does nothing and stops the update.
bool SAI::runStage(int stage)
{
    switch (stage) {
    case 19:
        m_stage = 0;
        return true;
    case 0:
        m_stage = 1;
        return true;
    case 1:
        estimateForces();
        m_stage = 2;
        return true;
    case 2:
        clearInactiveTables();
        m_stage = 3;
        return true;
    case 3:
        fillInactiveTables();
        m_stage = 4;
        return true;
    case 4: {
        // The gate opens once the update frequency has passed since it last
        // opened (it advances, so the frequency is the cycle's period).
        const double now = m_world.now();
        // While the gate is shut the stage stays at 4, so each update asks again. The tables were
        // filled before this wait, so the planning that follows works with the situation as it was
        // then.
        if (!(now - m_gateTime > static_cast<double>(m_world.updateFrequency())))
            return false;
        m_gateTime = now;
        // One line a cycle: the log shows the cycle's period.
        QV_LOG << "AI: side " << m_side << " strategic cycle at " << now << " s";
        cycleBookkeeping();
        m_stage = 6;
        return true;
    }
    case 6:
        if (!m_disabled) {
            // An unfinished pass leaves the stage at 6 and ends the update, so areas are handled
            // one per update and the artillery is planned once, after the last of them.
            if (!areaPassStep())
                return false;
            planArtillery();
        }
        m_stage = 7;
        return true;
    case 7:
        if (!m_disabled)
            selectStrategy();
        m_stage = 8;
        return true;
    case 8:
        // Without an active strategy or an area manager the areas keep the modifiers they have,
        // and the cycle goes on.
        if (Strategy* strategy = getCurrentStrategyId())
            if (AIStrategicObjectManager* manager = areas())
                for (int i = 0; i < manager->getObjectCount(); ++i)
                    if (AIStrategicObject* a = manager->getArea(i))
                        a->applyStrategyModifiers(*strategy, m_side);
        m_stage = 9;
        return true;
    case 9:
        reassignAreas();
        m_stage = 10;
        return true;
    case 10:
        if (!m_disabled)
            computeRoleTotals();
        m_stage = 11;
        return true;
    case 11:
        if (!m_disabled)
            assignRoles();
        // A side without an area skips defence and attack and goes to stage 15, where it falls
        // back. Returning false puts that off until the next update.
        if (!ownsAnyArea(m_side)) {
            m_stage = 15;
            return false;
        }
        m_stage = 12;
        return true;
    case 12:
        if (!m_disabled)
            planDefence();
        m_stage = 13;
        return true;
    case 13:
        if (!m_disabled)
            planAttack();
        m_stage = 14;
        return true;
    case 14:
        m_stage = kNoStage;
        return false;
    case 15:
        if (!m_disabled)
            fallBack();
        m_stage = kNoStage;
        return false;
    default:
        return false;
    }
}

// One area per call; true when the pass is finished.
bool SAI::areaPassStep()
{
    // With three areas the first two calls return false and the third returns true. Without areas
    // the first call finishes the pass. An empty position in the list still uses up a call.
    AIStrategicObjectManager* manager = areas();
    const int count = manager ? manager->getObjectCount() : 0;
    if (m_passStart) {
        m_areaChanged = false;
        m_areaCursor = 0;
        m_passStart = false;
    }
    if (m_areaCursor < count) {
        if (AIStrategicObject* a = manager->getArea(m_areaCursor)) {
            bool changed = false;
            a->updateSide(m_side, *this, changed);
            // One changed area is enough to mark the whole pass, whatever the later areas report.
            m_areaChanged = m_areaChanged || changed;
        }
        ++m_areaCursor;
    }
    if (m_areaCursor < count)
        return false;
    // Routes can run through any area, so a single change marks the routes of all areas dirty for
    // this side and withdraws its squads from each of them. This waits for the end of the pass,
    // when each area's update has run.
    if (m_areaChanged) {
        for (int i = 0; i < count; ++i)
            if (AIStrategicObject* a = manager->getArea(i))
                a->markRoutesDirty(m_side);
        for (int i = 0; i < count; ++i)
            withdrawSquads(i, m_side);
    }
    m_passStart = true;
    return true;
}

// ---- Force estimation and condition tables ------------------------------------

void SAI::estimateForces()
{
    // Units of any side other than this one count as the enemy's. The sums are not cleared between
    // cycles; new sightings are added to what is left of the old ones.
    m_world.forEachKnownUnit(m_side, [this](int unitSide, float w, const float* battle, int typeIndex) {
        const bool own = unitSide == m_side;
        std::array<float, 8>& strength = own ? m_ownForceStrength : m_enemyForceStrength;
        std::array<float, 8>& counts = own ? m_ownForceTypeCounts : m_enemyForceTypeCounts;
        // A value that is not finite would stay in the running sums for good, as halving never
        // removes it.
        if (!std::isfinite(w))
            return;
        for (int i = 0; i < 8; ++i)
            if (std::isfinite(battle[i]))
                strength[static_cast<std::size_t>(i)] += w * battle[i];
        if (typeIndex >= 0 && typeIndex < 8)
            counts[static_cast<std::size_t>(typeIndex)] += w;
    });
    // Halving after each addition makes a running average: a steady 8 per cycle gives 4, 6, 7 and
    // so on towards 8, and units no longer seen fade away. Values of 0.001 or less are left as
    // they are.
    for (std::array<float, 8>* table :
         {&m_ownForceStrength, &m_enemyForceStrength, &m_ownForceTypeCounts, &m_enemyForceTypeCounts})
        for (float& v : *table)
            if (v > 0.001f)
                v *= 0.5f;
}

void SAI::clearInactiveTables()
{
    // Work goes into the pair that is not active, so selectStrategy() can go on reading the other
    // one. This must run before fillInactiveTables(), which mostly adds to its entries.
    TablePair& pair = m_tables[1 - m_activePair];
    pair.friendly.fill(0.0f);
    pair.enemy.fill(0.0f);
    pair.friendly[SC::UnitConstant] = 1.0f;
    pair.enemy[SC::UnitConstant] = 1.0f;
}

// Describes the same situation twice, once from this side in f and once from the opponent in e,
// and then makes the new pair the active one.
void SAI::fillInactiveTables()
{
    TablePair& pair = m_tables[1 - m_activePair];
    Table& f = pair.friendly;
    Table& e = pair.enemy;
    const int s = m_side;
    const int o = s == 1 ? 2 : 1;
    const double now = m_world.now();
    f[SC::Ticket] = static_cast<float>(m_world.tickets(s));
    e[SC::Ticket] = static_cast<float>(m_world.tickets(o));
    f[SC::ControlPoint] = static_cast<float>(m_world.controlPoints(s));
    e[SC::ControlPoint] = static_cast<float>(m_world.controlPoints(o));
    f[SC::Time] = e[SC::Time] = static_cast<float>(now);
    // StartTime is the age of the active strategy in seconds, and only the friendly table gets it.
    if (m_activeCandidate >= 0)
        f[SC::StartTime] =
            static_cast<float>(now - m_candidates[static_cast<std::size_t>(m_activeCandidate)].selectedAt);
    AIStrategicObjectManager* manager = areas();
    const int count = manager ? manager->getObjectCount() : 0;
    for (int i = 0; i < count; ++i) {
        AIStrategicObject* a = manager->getArea(i);
        if (!a)
            continue;
        const AIStrategicObject::UnitSet* assigned = a->getAssignedUnitSet(s);
        if (assigned && !assigned->empty())
            e[a->getAttackMode(s) ? SC::Attacks : SC::Defences] += 1.0f;
        const StatusMap::Status status = a->getStatus(s);
        const bool frontForS = saiIsFront(*a, s);
        const bool frontForO = saiIsFront(*a, o);
        // An owned area is mirrored in the two tables: with a hostile neighbour it adds to
        // NumberOfFriendlyAreas and Front in f, and to NumberOfHostileAreas and EnemyObject in e.
        // Without one it counts as Safe and UnReachable instead.
        if (status == StatusMap::Owned) {
            f[SC::NumberOfFriendlyAreas] += 1.0f;
            e[SC::NumberOfHostileAreas] += 1.0f;
            saiAddTypeFlags(f, *a, frontForS);
            f[frontForS ? SC::Front : SC::Safe] += 1.0f;
            e[frontForS ? SC::EnemyObject : SC::UnReachable] += 1.0f;
        } else if (status == StatusMap::Neutral) {
            f[SC::NumberOfNeutralAreas] += 1.0f;
            e[SC::NumberOfNeutralAreas] += 1.0f;
            if (frontForS)
                f[SC::FrontNeutral] += 1.0f;
            if (frontForO)
                e[SC::FrontNeutral] += 1.0f;
        } else {
            // Any status other than owned or neutral ends here and is counted as the opponent's
            // area, with the front judged from the opponent's side.
            f[SC::NumberOfHostileAreas] += 1.0f;
            e[SC::NumberOfFriendlyAreas] += 1.0f;
            saiAddTypeFlags(e, *a, frontForO);
            e[frontForO ? SC::Front : SC::Safe] += 1.0f;
            f[frontForO ? SC::EnemyObject : SC::UnReachable] += 1.0f;
        }
    }
    // The swap comes last, so readers see a finished pair and never a half-filled one.
    m_activePair = 1 - m_activePair;
}

// ---- Strategy selection -------------------------------------------------------

void SAI::selectStrategy()
{
    // Weighs the candidates against the active tables and draws one at random in proportion to its
    // weight. A new draw takes place when a weight has changed enough or when the active strategy
    // has been held for its time.
    AIStrategyManager* manager = AIStrategyManager::getInstance();
    if (m_candidates.empty() || !manager)
        return;
    const TablePair& tables = m_tables[m_activePair];
    Strategy* current = getCurrentStrategyId();
    if (Strategy* forced = manager->getForcedStrategy(m_side)) {
        // The value is not used for the choice: a forced strategy wins even at 0. One that is not
        // among the candidates leaves the active strategy in place, and no draw follows.
        manager->evaluateStrategy(*forced, tables.friendly, tables.enemy, current, m_side);
        for (std::size_t i = 0; i < m_candidates.size(); ++i)
            if (m_candidates[i].strategy == forced) {
                if (static_cast<int>(i) != m_activeCandidate)
                    switchStrategy(static_cast<int>(i));
                break;
            }
        return;
    }
    bool changed = false;
    for (Candidate& c : m_candidates) {
        const float value = manager->evaluateStrategy(*c.strategy, tables.friendly, tables.enemy, current, m_side);
        // Negative values become 0, which keeps the sum and the draw below valid.
        c.weight = std::max(value, 0.0f);
        if (isWeightChanged(c.lastWeight, c.weight))
            changed = true;
    }
    const double now = m_world.now();
    if (!changed && m_activeCandidate >= 0) {
        Candidate& active = m_candidates[static_cast<std::size_t>(m_activeCandidate)];
        // Within its holding time the active strategy stays without a draw. Once that has passed,
        // the count goes up, which lengthens the hold if the same strategy wins again.
        if (now - active.selectedAt <= holdingTime(active.selectionCount, active.strategy->getTimeLimit()))
            return;
        ++active.selectionCount;
    }
    float sum = 0.0f;
    for (Candidate& c : m_candidates) {
        // lastWeight is the weight at the last draw, not in the last cycle, so slow changes add up
        // until they count as one.
        c.lastWeight = c.weight;
        if (c.weight > 0.0f)
            sum += c.weight;
    }
    double r = m_world.random() * sum;
    // The last candidate is the fallback when no weight is positive or rounding leaves r just
    // above zero.
    int winner = static_cast<int>(m_candidates.size()) - 1;
    for (std::size_t i = 0; i < m_candidates.size(); ++i) {
        if (m_candidates[i].weight <= 0.0f)
            continue;
        // With weights 1, 0 and 3 and random() at 0.5, r starts at 2. The first leaves 1, the
        // second is skipped and the third brings r to -2, so index 2 wins.
        r -= m_candidates[i].weight;
        if (r <= 0.0) {
            winner = static_cast<int>(i);
            break;
        }
    }
    // Winning again is no switch: the roles, the selection time and the count stay, so the holding
    // time still runs from the first selection.
    if (winner != m_activeCandidate)
        switchStrategy(winner);
}

bool SAI::isWeightChanged(float lastWeight, float weight)
{
    // Two zeros give a ratio of 1, meaning no change, and the test on weight avoids a division by
    // zero. A fall from 3 to 2 gives 1.5; a rise from zero and a fall to zero both give 0.
    const float ratio = weight == 0.0f ? (lastWeight != 0.0f ? 0.0f : 1.0f) : lastWeight / weight;
    return ratio <= kChangedLow || ratio >= kChangedHigh;
}

double SAI::holdingTime(int selectionCount, float timeLimit)
{
    // The factor is 1 for the first selection, then 1.5 and 1.75, and approaches 2, so repeated
    // wins extend the hold to at most twice the time limit.
    return (2.0 - 2.0 * std::pow(0.5, selectionCount)) * static_cast<double>(timeLimit);
}

void SAI::switchStrategy(int winner)
{
    // Roles are taken back first, while the old strategy is still the active one.
    unroleAll();
    m_activeCandidate = winner;
    Candidate& c = m_candidates[static_cast<std::size_t>(winner)];
    c.selectedAt = static_cast<float>(m_world.now());
    c.selectionCount = 1;
}

// ---- Commander assets ---------------------------------------------------------

void SAI::requestAsset(int asset, int requester, float x, float y, float z)
{
    // Grants or refuses an asset request: 0 and 1 are strikes, 2 is reconnaissance and 3 a supply
    // drop. A disabled AI, a number out of range or a point that is not finite gets no action and
    // no reply.
    if (m_disabled || asset < 0 || asset > 3)
        return;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return;
    // An unknown requester gets no action and no reply.
    if (!m_world.isKnownRequester(m_side, requester))
        return;
    const double now = m_world.now();
    if (asset < 2) {
        // Availability is tested before the waiting time, so a strike that is both missing and too
        // early gets the unavailable reply. A refusal does not start a new cooldown.
        if (!m_world.assetReady(asset, m_side)) {
            queueReply(kSaiReplyStrikeUnavailable, requester);
            return;
        }
        if (!(now > m_assetNextTime[asset])) {
            queueReply(kSaiReplyStrikeRefused, requester);
            return;
        }
        m_assetNextTime[asset] = now + kCooldown[asset];
        fireStrike(asset, requester, x, y, z);
        return;
    }
    if (!(now > m_assetNextTime[asset])) {
        queueReply(asset == 2 ? kSaiReplyReconRefused : kSaiReplySupply, requester);
        return;
    }
    // The waiting time starts before the asset is used, so a further request at the same moment is
    // refused.
    m_assetNextTime[asset] = now + kCooldown[asset];
    if (asset == 2)
        m_world.reconnaissance(m_side, requester, x, z);
    else
        m_world.supplyDrop(m_side, requester, x, z);
}

void SAI::fireStrike(int asset, int requester, float x, float y, float z)
{
    m_world.strike(asset, m_side, requester, x, z);
    // The strike itself takes no height, but the mark does. Marked areas are what
    // BotSquadMember::update() checks when it decides whether a bot must escape.
    if (BotSquadManager* manager = squads())
        manager->markArea(x, y, z, m_side);
}

void SAI::queueReply(int kind, int requester)
{
    // A refusal is answered 2 seconds later at the least, plus a random part: random() at 0.5
    // makes it 3.5 seconds.
    m_delayedReplies.push_back(DelayedReply{kind, m_world.now() + 2.0 + 3.0 * m_world.random(), requester});
}

void SAI::sendDueReplies()
{
    if (m_disabled) {
        m_delayedReplies.clear();
        return;
    }
    const double now = m_world.now();
    for (auto it = m_delayedReplies.begin(); it != m_delayedReplies.end();) {
        // Replies fall due in any order because of their random delays, so the whole list is
        // searched. erase() returns the next entry, which is why only the other branch advances.
        if (now > it->time) {
            m_world.reply(it->kind, m_side, it->requester);
            it = m_delayedReplies.erase(it);
        } else {
            ++it;
        }
    }
}

void SAI::resetAssetTimers()
{
    const double now = m_world.now();
    m_assetNextTime[0] = now + 120.0;
    m_assetNextTime[1] = now + 90.0;
    m_assetNextTime[2] = now + 60.0;
    m_assetNextTime[3] = now + 35.0;
}

void SAI::setDisabled(bool disabled)
{
    const bool was = m_disabled;
    m_disabled = disabled;
    if (disabled) {
        // Refusals queued for the strategic AI's time are never sent.
        m_delayedReplies.clear();
        return;
    }
    // Only a real change from disabled to enabled resets the squads and timers; enabling an AI
    // that is already running does not push its assets back.
    if (was) {
        if (BotSquadManager* manager = squads())
            manager->resetSide(m_side);
        resetAssetTimers();
    }
}

// ---- Own artillery ------------------------------------------------------------

void SAI::planArtillery()
{
    const double now = m_world.now();
    // Own artillery shares asset 0 and its waiting time with the strikes requested through
    // requestAsset(), so either use delays the other.
    if (m_world.countBots(m_side) < 1 || m_disabled || !m_world.assetReady(0, m_side) ||
        !(now > m_assetNextTime[0]) || !(now > m_artilleryRetryTime))
        return;
    // The retry time is set before the search, so an attempt that finds no target also waits
    // before the next one.
    m_artilleryRetryTime = now + kArtilleryRetry;
    BotSquadManager* manager = squads();
    const auto fire = [&](float x, float z) {
        const float y = m_world.groundHeight(x, z);
        // Nothing is fired, and no cooldown is spent, when anyPlayerNear() reports a player for
        // this side within the mark radius.
        if (manager && manager->anyPlayerNear(x, y, z, manager->getMarkRadius(), m_side))
            return false;
        m_assetNextTime[0] = now + kCooldown[0];
        // The requester -1 stands for the AI itself, as no player asked for this strike.
        fireStrike(0, -1, x, y, z);
        return true;
    };
    AIStrategicObject* target = nullptr;
    float x = 0.0f;
    float z = 0.0f;
    // If random() is spread evenly from 0 to 1, about one attempt in ten passes over the control
    // points. An unreachable enemy is then tried, as it is when no area qualifies or the chosen
    // point was called off.
    if (m_world.random() > 0.1 && findArtilleryTarget(target, x, z) && fire(x, z))
        return;
    if (manager && manager->findUnreachableEnemy(m_side, x, z))
        fire(x, z);
}

bool SAI::findArtilleryTarget(AIStrategicObject*& target, float& x, float& z)
{
    AIStrategicObjectManager* manager = areas();
    const int count = manager ? manager->getObjectCount() : 0;
    // The first area in list order that qualifies is taken: a control point this side is losing,
    // with a value below 0.75. A value that is not a number fails the test as well.
    for (int i = 0; i < count; ++i) {
        AIStrategicObject* a = manager->getArea(i);
        if (!a || !a->hasObjectTypeFlag(AIStrategicObject::ControlPoint) || !a->isLosingControlPoint(m_side))
            continue;
        if (!(m_world.controlPointValue(a->getControlPointId()) < 0.75f))
            continue;
        const math::Vec2 left = a->getTopLeft();
        const math::Vec2 centre = a->getCenterPosition();
        // Twice the way to the centre is the full width, so the point can lie anywhere in the
        // rectangle: with the corner at 100 and the centre at 150, random() at 0.5 gives 150 and
        // at 1 gives 200. The y of these corners is the world's z.
        x = left.x + (centre.x - left.x) * 2.0f * static_cast<float>(m_world.random());
        z = left.y + (centre.y - left.y) * 2.0f * static_cast<float>(m_world.random());
        target = a;
        return true;
    }
    return false;
}

// True when the point lies inside the radius of a control point whose area this side owns. found
// is set even when the answer is false, so callers must go by the return value.
bool SAI::findOwnControlPointArea(const math::Vec3& point, AIStrategicObject*& found)
{
    AIStrategicObjectManager* manager = areas();
    StrategicEntity* best = manager ? manager->getMostAttractiveObject(point, m_side) : nullptr;
    // The kind is tested before the cast, since the most attractive object need not be an area.
    auto* a = best && best->getEntityKind() == 0 ? static_cast<AIStrategicObject*>(best) : nullptr;
    found = a;
    if (!a || !a->hasObjectTypeFlag(AIStrategicObject::ControlPoint) || a->getStatus(m_side) != StatusMap::Owned)
        return false;
    math::Vec3 position;
    float radius = 0.0f;
    if (!m_world.controlPointInfo(a->getControlPointId(), position, radius))
        return false;
    const float dx = point.x - position.x;
    const float dy = point.y - position.y;
    const float dz = point.z - position.z;
    return dx * dx + dy * dy + dz * dz < radius * radius;
}

bool SAI::findChargeObjectiveToDetonate(AIStrategicObject*& objective, math::Vec3& point)
{
    AIStrategicObject* area = nullptr;
    float x = 0.0f;
    float z = 0.0f;
    // Cleared first, so a caller that gets false holds no objective from an earlier call.
    objective = nullptr;
    if (!findArtilleryTarget(area, x, z) || !area)
        return false;
    objective = area;
    point = math::Vec3(x, area->getHeight(), z);
    return true;
}

bool SAI::findChargeObjectiveNear(AIStrategicObject*& objective, const math::Vec3& position)
{
    AIStrategicObject* area = nullptr;
    // The finite test runs first and keeps a bad position out of the area search. An area found
    // without success is turned into null below.
    const bool found = math::isFiniteVector(position) && findOwnControlPointArea(position, area);
    objective = found ? area : nullptr;
    return found;
}

// ---- Area queries -------------------------------------------------------------

bool SAI::ownsAnyArea(int side) const
{
    // Without an area manager the answer is false, which sends the cycle to the fall-back stage.
    AIStrategicObjectManager* manager = areas();
    const int count = manager ? manager->getObjectCount() : 0;
    for (int i = 0; i < count; ++i)
        if (AIStrategicObject* a = manager->getArea(i); a && a->getStatus(side) == StatusMap::Owned)
            return true;
    return false;
}

bool SAI::ownsLiveControlPoint(int side) const
{
    return hasLiveControlPoint(side, true);
}

bool SAI::noOpposingLiveControlPoint(int side) const
{
    // Neutral areas count as opposing too, because the search takes any area this side does not
    // own.
    return !hasLiveControlPoint(side, false);
}

bool SAI::hasLiveControlPoint(int side, bool owned) const
{
    AIStrategicObjectManager* manager = areas();
    const int count = manager ? manager->getObjectCount() : 0;
    math::Vec3 position;
    float radius = 0.0f;
    for (int i = 0; i < count; ++i) {
        AIStrategicObject* a = manager->getArea(i);
        // A control point is live when its id is not negative and the world still has information
        // on it; the position and radius it returns are not used here.
        if (a && (a->getStatus(side) == StatusMap::Owned) == owned && a->getControlPointId() >= 0 &&
            m_world.controlPointInfo(a->getControlPointId(), position, radius))
            return true;
    }
    return false;
}

int SAI::withdrawSquads(int areaIndex, int side)
{
    BotSquadManager* manager = squads();
    // Returns what the squad manager reports, or 0 when there is no manager.
    return manager ? manager->withdrawSquadsFromArea(areaIndex, side) : 0;
}

} // namespace ai

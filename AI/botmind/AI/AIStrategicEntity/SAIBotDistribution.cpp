// The strategic AI's bookkeeping of its side's bots: records, the waiting,
// unroled and roled pools, the transfer queue and spawn counts, and the
// stages that place bots, give them roles and plan defences and attacks.

#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/AIStrategicEntity/SAI.h"
#include "AI/AIStrategicEntity/SAIWorld.h"
#include "AI/AIStrategicEntity/StrategicGameView.h"
#include "AI/AIStrategicEntity/Strategy.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ai {

namespace {

// Converts by truncation toward zero, so 2.9 becomes 2 and -2.9 becomes -2. NaN and infinities
// become 0, because converting them to int is undefined and one such strength would spoil a whole
// total.
int saiWhole(float value)
{
    return std::isfinite(value) ? static_cast<int>(value) : 0;
}

// Averages the attack and defence strengths, so 4 and 2 count as 3. computeRoleTotals and
// assignRoles must both use this measure, since one builds the unroled total and the other
// subtracts from it.
float saiMeanStrength(const SAIBotView& view)
{
    return 0.5f * (view.strategicStrength[0] + view.strategicStrength[1]);
}

// The most requests one heap loop makes: squads are ordered through the
// game's commander and stay free until the game answers, so a loop must not
// keep handing the same free squad out.
constexpr int kSaiMaxHeapRequests = 64;

} // namespace

// Returns a pointer into m_records, or null for a bot that cycleBookkeeping has not given a record
// yet. The pointer ends with the record when removeBot erases it.
SAI::BotRecord* SAI::record(int playerId)
{
    auto it = m_records.find(playerId);
    return it != m_records.end() ? &it->second : nullptr;
}

const SAI::BotRecord* SAI::record(int playerId) const
{
    auto it = m_records.find(playerId);
    return it != m_records.end() ? &it->second : nullptr;
}

std::vector<int> SAI::knownBots() const
{
    // A bot that is added again can sit in m_newBots while it still has a record. The set merges
    // the two and also returns the ids in ascending order.
    std::set<int> all(m_newBots.begin(), m_newBots.end());
    for (const auto& entry : m_records)
        all.insert(entry.first);
    return {all.begin(), all.end()};
}

AIStrategicObject* SAI::areaForBot(const SAIBotView& view) const
{
    AIStrategicObjectManager* manager = areas();
    if (!manager)
        return nullptr;
    // The manager may answer with another kind of strategic entity, or with none. Only kind 0 is
    // cast to an area, and in every other case the bot counts as having no area.
    StrategicEntity* best =
        manager->getMostAttractiveObjectForUnit(view.position, view.unitType, view.unitType, m_side);
    return best && best->getEntityKind() == 0 ? static_cast<AIStrategicObject*>(best) : nullptr;
}

// Sweeps all areas rather than just those the record names, so no set keeps the id even where the
// record's indices no longer match. The record itself is left as it was, and the caller resets or
// erases it.
void SAI::removeFromAreaSets(int playerId, const BotRecord&)
{
    AIStrategicObjectManager* manager = areas();
    const int count = manager ? manager->getObjectCount() : 0;
    for (int i = 0; i < count; ++i) {
        AIStrategicObject* a = manager->getArea(i);
        if (!a)
            continue;
        a->removePresentUnit(playerId, m_side);
        a->removeAvailableAttacker(playerId, m_side);
        a->removeAvailableDefender(playerId, m_side);
        if (AIStrategicObject::UnitSet* assigned = a->getAssignedUnitSet(m_side))
            assigned->erase(playerId);
    }
}

// Sets both sides of the home link, the index in the record and the id in the area's present set.
// It doesn't leave a former home, so a bot that already has another one must go through rehome.
void SAI::placeInArea(int playerId, BotRecord& rec, AIStrategicObject& home)
{
    rec.homeArea = home.getIndex();
    home.addPresentUnit(playerId, m_side);
}

void SAI::rehome(int playerId, BotRecord& rec, AIStrategicObject& to)
{
    AIStrategicObject* from = area(rec.homeArea);
    // The removals report whether the bot was in each set, which lets its free attacker or
    // defender role move along to the new home. Assigned sets and targetArea are left alone, so a
    // bot sent elsewhere keeps its task when it changes home.
    bool attacker = false;
    bool defender = false;
    if (from) {
        from->removePresentUnit(playerId, m_side);
        attacker = from->removeAvailableAttacker(playerId, m_side);
        defender = from->removeAvailableDefender(playerId, m_side);
    }
    placeInArea(playerId, rec, to);
    if (attacker)
        to.addAvailableAttacker(playerId, m_side);
    if (defender)
        to.addAvailableDefender(playerId, m_side);
}

// ---- Operations -----------------------------------------------------------------

void SAI::addBot(int playerId)
{
    SAIBotView view;
    m_world.viewBot(playerId, view);
    // A view left at its defaults also reads as not spawned, so the spawn choice is cleared for a
    // bot that can't be viewed.
    if (!view.spawned)
        m_world.clearSpawnChoice(playerId);
    m_world.joinSquad(playerId, m_side);
    // The bot is only queued here. Its record is made by the next cycleBookkeeping, and until then
    // the methods that look up a record do nothing for it. The search keeps a bot added twice from
    // being queued twice.
    if (std::find(m_newBots.begin(), m_newBots.end(), playerId) == m_newBots.end())
        m_newBots.push_back(playerId);
    m_world.attachListeners(playerId, *this);
}

// Takes a bot out of play: it leaves the areas and both role pools and joins the waiting pool. Its
// record stays, so placeBot can bring it back later.
void SAI::suspendBot(int playerId)
{
    BotRecord* rec = record(playerId);
    if (!rec)
        return;
    removeFromAreaSets(playerId, *rec);
    m_unroledBots.erase(playerId);
    m_roledBots.erase(playerId);
    // A bot that is already waiting keeps the kit set through setWaitingValue; otherwise the entry
    // starts with the default kit.
    auto waiting = m_waitingBots.find(playerId);
    const int kit = waiting != m_waitingBots.end() ? waiting->second.kit : kDefaultKit;
    m_waitingBots[playerId] = WaitingEntry{rec->targetArea, kit};
    m_world.clearSpawnChoice(playerId);
    // This reset has to follow the waiting entry above, which copies targetArea so that the spawn
    // choice can still be made for the area the bot was meant for.
    rec->targetArea = rec->reportedArea = rec->homeArea = -1;
}

void SAI::placeBot(int playerId)
{
    BotRecord* rec = record(playerId);
    if (!rec)
        return;
    // The flag makes the route refresh lazy: the first bot placed after it is set refreshes all
    // areas for this side, and later placements skip the loop.
    if (m_needAreaRefresh) {
        if (AIStrategicObjectManager* manager = areas())
            for (int i = 0; i < manager->getObjectCount(); ++i)
                if (AIStrategicObject* a = manager->getArea(i))
                    a->refreshRoutes(m_side);
        m_needAreaRefresh = false;
    }
    SAIBotView view;
    // A bot that hasn't spawned stays in the waiting pool, so the call can be repeated once it
    // has.
    if (!m_world.viewBot(playerId, view) || !view.spawned)
        return;
    if (AIStrategicObject* home = areaForBot(view)) {
        if (rec->homeArea >= 0 && rec->homeArea != home->getIndex())
            rehome(playerId, *rec, *home);
        else
            placeInArea(playerId, *rec, *home);
        // Keeps the two pools apart: a bot that still has a role must not enter the unroled pool,
        // or assignRoles would give it a second one.
        if (!m_roledBots.count(playerId))
            m_unroledBots.insert(playerId);
    }
    m_waitingBots.erase(playerId);
}

void SAI::returnToSquad(int playerId)
{
    if (record(playerId))
        m_world.joinSquad(playerId, m_side);
}

void SAI::removeBot(int playerId)
{
    m_newBots.erase(std::remove(m_newBots.begin(), m_newBots.end(), playerId), m_newBots.end());
    m_transferQueue.remove(playerId);
    m_waitingBots.erase(playerId);
    m_unroledBots.erase(playerId);
    m_roledBots.erase(playerId);
    if (BotRecord* rec = record(playerId)) {
        // The area sets are cleaned before the erase because rec refers into m_records and would
        // dangle afterwards.
        removeFromAreaSets(playerId, *rec);
        m_records.erase(playerId);
    }
}

// Takes the bot's role away so that assignRoles can choose afresh. A bot already in the unroled
// pool, or one without a record, only has its movement reconsidered.
void SAI::reconsiderBot(int playerId)
{
    m_world.reconsiderMovement(playerId);
    BotRecord* rec = record(playerId);
    if (!rec || m_unroledBots.count(playerId))
        return;
    // A roled bot is either assigned to a target area or available at its home, and each case has
    // its own sets to leave. With neither area known, the pools stay as they are.
    if (AIStrategicObject* target = area(rec->targetArea)) {
        if (AIStrategicObject::UnitSet* assigned = target->getAssignedUnitSet(m_side))
            assigned->erase(playerId);
        rec->targetArea = -1;
        m_roledBots.erase(playerId);
        m_unroledBots.insert(playerId);
    } else if (AIStrategicObject* home = area(rec->homeArea)) {
        home->removeAvailableAttacker(playerId, m_side);
        home->removeAvailableDefender(playerId, m_side);
        m_roledBots.erase(playerId);
        m_unroledBots.insert(playerId);
    }
    rec->lastOrderTime = m_world.now();
    // With -1 here the home index can't match, so assignRoles will order the bot into its home
    // area again.
    rec->reportedArea = -1;
    SAIBotView view;
    if (!m_world.viewBot(playerId, view) || !view.spawned)
        return;
    AIStrategicObject* here = areaForBot(view);
    // This runs after the role was dropped, so rehome finds no available role at the old home to
    // carry over.
    if (here && here->getIndex() != rec->homeArea)
        rehome(playerId, *rec, *here);
}

void SAI::setWaitingValue(int playerId, int kit)
{
    auto it = m_waitingBots.find(playerId);
    if (it != m_waitingBots.end())
        it->second.kit = kit;
}

// Ends a bot's assignment to an area and returns it to the unroled pool. Without a record it is
// only taken out of the sets, so a removed bot can't come back into the pool.
void SAI::releaseAssigned(int areaIndex, int playerId)
{
    AIStrategicObject* a = area(areaIndex);
    if (AIStrategicObject::UnitSet* assigned = a ? a->getAssignedUnitSet(m_side) : nullptr)
        assigned->erase(playerId);
    m_roledBots.erase(playerId);
    if (BotRecord* rec = record(playerId)) {
        // Zero makes the last order look old, so the interval test in reassignAreas no longer
        // holds back a new order once now() is past 35.
        rec->lastOrderTime = 0.0;
        rec->targetArea = -1;
        m_unroledBots.insert(playerId);
    }
}

// Records an assignment and returns the bot's home index, which is itself -1 for a bot with no
// home; an unknown bot or area also gives -1. No move order is issued here, and the role pools are
// left unchanged.
int SAI::sendBotToArea(int areaIndex, int playerId, bool attack)
{
    BotRecord* rec = record(playerId);
    AIStrategicObject* target = area(areaIndex);
    if (!rec || !target)
        return -1;
    rec->targetArea = rec->reportedArea = areaIndex;
    rec->lastOrderTime = m_world.now();
    if (AIStrategicObject* home = area(rec->homeArea)) {
        // Only the set for the requested role is left. The caller must pass the role the bot was
        // available in, or the bot stays available at home while it is also assigned.
        if (attack)
            home->removeAvailableAttacker(playerId, m_side);
        else
            home->removeAvailableDefender(playerId, m_side);
    }
    target->addAssignedUnit(playerId, m_side);
    return rec->homeArea;
}

void SAI::queueTransfer(int playerId)
{
    m_transferQueue.push_back(playerId);
}

// Missing points start at 0 through the map's operator[]. cycleBookkeeping zeroes the counts each
// round, so they cover one round only.
void SAI::countUp(int spawnPoint)
{
    ++m_spawnCounts[spawnPoint];
}

int SAI::getCount(int spawnPoint) const
{
    auto it = m_spawnCounts.find(spawnPoint);
    return it != m_spawnCounts.end() ? it->second : 0;
}

// Unknown bots give -22, which differs from the -1 of a known bot without a home. A caller that
// tests only for -1 would take an unknown bot for one with an area.
int SAI::getHomeArea(int playerId) const
{
    const BotRecord* rec = record(playerId);
    return rec ? rec->homeArea : -22;
}

// Unknown bots give -44, while -1 means a known bot that has no target.
int SAI::getTargetArea(int playerId) const
{
    const BotRecord* rec = record(playerId);
    return rec ? rec->targetArea : -44;
}

int SAI::getReportedArea(int playerId) const
{
    const BotRecord* rec = record(playerId);
    return rec ? rec->reportedArea : -1;
}

void SAI::unroleAll()
{
    AIStrategicObjectManager* manager = areas();
    const int count = manager ? manager->getObjectCount() : 0;
    for (int i = 0; i < count; ++i) {
        AIStrategicObject* a = manager->getArea(i);
        if (!a)
            continue;
        for (AIStrategicObject::UnitSet* set :
             {a->getAvailableAttackers(m_side), a->getAvailableDefenders(m_side), a->getAssignedUnitSet(m_side)}) {
            if (!set)
                continue;
            for (int playerId : *set) {
                m_roledBots.erase(playerId);
                if (BotRecord* rec = record(playerId)) {
                    // Only assigned bots have a target to forget; available ones merely lose their
                    // role. Homes are kept, so assignRoles can hand out roles again without
                    // placing the bots anew.
                    if (set == a->getAssignedUnitSet(m_side))
                        rec->targetArea = -1;
                    m_unroledBots.insert(playerId);
                }
            }
            // The set is emptied after the loop, because erasing ids during the walk would
            // invalidate its iterator.
            set->clear();
        }
    }
}

// ---- Stage 4 ----------------------------------------------------------------------

void SAI::cycleBookkeeping()
{
    // The queue is moved out first, so a bot added while this loop runs lands in the fresh queue
    // for the next round. The clear is needed because a moved-from vector has no guaranteed
    // contents.
    const std::vector<int> added = std::move(m_newBots);
    m_newBots.clear();
    for (int playerId : added) {
        // The record must exist before placeBot, which ignores unknown bots. A bot that is added
        // again starts over with an empty record.
        m_records[playerId] = BotRecord{};
        SAIBotView view;
        m_world.viewBot(playerId, view);
        if (!view.spawned) {
            m_waitingBots[playerId] = WaitingEntry{-1, kDefaultKit};
            m_world.clearSpawnChoice(playerId);
            m_world.markWaitingToSpawn(playerId);
        } else {
            placeBot(playerId);
        }
    }
    for (auto& entry : m_spawnCounts)
        entry.second = 0;
    const std::list<int> transfers = std::move(m_transferQueue);
    m_transferQueue.clear();
    for (int playerId : transfers) {
        if (!record(playerId))
            continue;
        const int point = m_world.chooseSpawnPoint(m_side, playerId);
        // Only 0, a side without spawn points, cancels the transfer, and the request is then gone
        // from the queue. A result of -1 still goes on to the calls below.
        if (point == 0)
            continue;
        // Suspending comes first because it clears the spawn choice. In the reverse order it would
        // wipe the point that transferToSpawnPoint has just set.
        suspendBot(playerId);
        m_world.transferToSpawnPoint(playerId, point);
    }
    // The force totals are rebuilt from nothing each round and count only spawned bots with a
    // unit. Non-finite strengths are skipped, since one NaN would stick in the sum.
    m_ownForceStrength.fill(0.0f);
    m_ownForceTypeCounts.fill(0.0f);
    for (const auto& entry : m_records) {
        SAIBotView view;
        if (!m_world.viewBot(entry.first, view) || !view.spawned || !view.hasUnit)
            continue;
        for (int i = 0; i < 8; ++i)
            if (std::isfinite(view.battleStrength[i]))
                m_ownForceStrength[static_cast<std::size_t>(i)] += view.battleStrength[i];
        if (view.typeIndex >= 0 && view.typeIndex < 8)
            m_ownForceTypeCounts[static_cast<std::size_t>(view.typeIndex)] += 1.0f;
    }
    // Works on a copy because entries are erased from m_waitingBots inside the loop. Entries
    // without a record are dropped even when spawn choice is switched off.
    std::vector<std::pair<int, int>> waiting;
    for (const auto& entry : m_waitingBots)
        waiting.emplace_back(entry.first, entry.second.area);
    const bool choose = m_world.spawnChoiceEnabled();
    for (const auto& [playerId, areaIndex] : waiting) {
        if (!record(playerId)) {
            m_waitingBots.erase(playerId);
            continue;
        }
        if (choose)
            m_world.chooseSpawnForWaitingBot(areaIndex, playerId);
    }
}

// ---- Stage 9 ----------------------------------------------------------------------

void SAI::reassignAreas()
{
    AIStrategicObjectManager* manager = areas();
    const int count = manager ? manager->getObjectCount() : 0;
    const double now = m_world.now();
    for (int i = 0; i < count; ++i) {
        AIStrategicObject* a = manager->getArea(i);
        if (!a)
            continue;
        // A copy is needed because rehome takes bots out of this very set while the loop runs.
        const AIStrategicObject::UnitSet present = *a->getPresentUnits(m_side);
        for (int playerId : present) {
            BotRecord* rec = record(playerId);
            SAIBotView view;
            if (!rec || !m_world.viewBot(playerId, view) || !view.hasUnit)
                continue;
            // The current area sets the mark to beat, and a neighbour must be strictly more
            // attractive, so a tie keeps the bot where it is. Only direct neighbours are compared,
            // but a moved bot is tested again if the outer loop reaches its new area later in the
            // same call.
            float best = a->getAttraction(view.position, m_side);
            AIStrategicObject* winner = a;
            const int group = strategic::vehicleGroupOfUnit(view.unitType);
            for (AIStrategicObject* n : a->getNeighbours()) {
                if (!n->isVehicleGroupAllowed(group) || n->isExpelled(view.unitType) ||
                    n->isLandingZoneUnit(view.unitType))
                    continue;
                const float attraction = n->getAttraction(view.position, m_side);
                if (attraction > best) {
                    best = attraction;
                    winner = n;
                }
            }
            if (winner != a)
                rehome(playerId, *rec, *winner);
        }
        std::vector<int> refresh;
        for (AIStrategicObject::UnitSet* set :
             {a->getAssignedUnitSet(m_side), a->getAvailableAttackers(m_side), a->getAvailableDefenders(m_side)})
            refresh.insert(refresh.end(), set->begin(), set->end());
        for (int playerId : refresh) {
            BotRecord* rec = record(playerId);
            SAIBotView view;
            if (!rec || !m_world.viewBot(playerId, view))
                continue;
            const double interval = view.reportsOwnObject ? 20.0 : 35.0;
            // Renews an order that has gone stale. With an interval of 20 and a last order at 100,
            // nothing happens at 120 but 120.5 qualifies. A bot with two or more current targets
            // is not disturbed, and one outside this area is skipped.
            if (view.routeOrderActive && now - rec->lastOrderTime > interval && view.currentTargets < 2 &&
                a->isPresent(playerId, m_side)) {
                m_world.orderIntoArea(*a, playerId, m_side);
                rec->lastOrderTime = now;
            }
        }
    }
}

// ---- Stages 10 and 11 -------------------------------------------------------------

void SAI::computeRoleTotals()
{
    AIStrategicObjectManager* manager = areas();
    const int count = manager ? manager->getObjectCount() : 0;
    int attack = 0;
    int defence = 0;
    int unroled = 0;
    float countedMeans = 0.0f;
    for (int i = 0; i < count; ++i) {
        AIStrategicObject* a = manager->getArea(i);
        if (!a)
            continue;
        // Either empties the set into the unroled pool, adding nothing to the totals, or adds up
        // the chosen strength. The drop flags come from the previous assignRoles, so this is where
        // its decision to release a role takes effect.
        const auto roleSet = [&](AIStrategicObject::UnitSet& set, bool drop, int strength, int& total) {
            if (drop) {
                for (int playerId : set) {
                    m_roledBots.erase(playerId);
                    if (record(playerId))
                        m_unroledBots.insert(playerId);
                }
                set.clear();
                return;
            }
            for (int playerId : set) {
                SAIBotView view;
                if (!m_world.viewBot(playerId, view))
                    continue;
                total += saiWhole(view.strategicStrength[strength]);
                countedMeans += saiMeanStrength(view);
            }
        };
        roleSet(*a->getAvailableAttackers(m_side), m_dropAttackers, 0, attack);
        roleSet(*a->getAvailableDefenders(m_side), m_dropDefenders, 1, defence);
        // Assigned bots have no role flag of their own, so the mode of the area they are assigned
        // to decides which total they join.
        const bool attackMode = a->getAttackMode(m_side);
        for (int playerId : *a->getAssignedUnitSet(m_side)) {
            SAIBotView view;
            if (!m_world.viewBot(playerId, view))
                continue;
            if (attackMode)
                attack += saiWhole(view.strategicStrength[0]);
            else
                defence += saiWhole(view.strategicStrength[1]);
            countedMeans += saiMeanStrength(view);
        }
        for (int playerId : *a->getPresentUnits(m_side)) {
            SAIBotView view;
            if (m_world.viewBot(playerId, view))
                unroled += saiWhole(saiMeanStrength(view));
        }
    }
    m_attackTotal = attack;
    m_defenceTotal = defence;
    // Present bots include those with roles, so the roled share is taken off again. Two present
    // bots with a mean of 2.5 add 2 each; if one has a role, 4 - 2 leaves 2. Rounding per bot
    // makes this an estimate.
    m_unroledTotal = unroled - saiWhole(countedMeans);
}

void SAI::assignRoles()
{
    const Table& friendly = m_tables[m_activePair].friendly;
    // The wanted attack share, from 0 to 1 in the fixed cases. With no friendly area everyone
    // attacks, with nothing neutral or hostile left everyone defends, and otherwise the current
    // strategy decides, or an even split without one.
    float a = 0.5f;
    if (friendly[StrategyCondition::NumberOfFriendlyAreas] == 0.0f) {
        a = 1.0f;
    } else if (friendly[StrategyCondition::NumberOfNeutralAreas] == 0.0f && friendly[StrategyCondition::NumberOfHostileAreas] == 0.0f) {
        a = 0.0f;
    } else if (Strategy* strategy = getCurrentStrategyId()) {
        a = strategy->getAggression();
    }
    const float d = 1.0f - a;
    const double now = m_world.now();
    bool handled = false;
    bool lastAttacker = false;
    // The loop erases from m_unroledBots, so it walks a copy of the pool.
    const std::vector<int> pool(m_unroledBots.begin(), m_unroledBots.end());
    for (int playerId : pool) {
        BotRecord* rec = record(playerId);
        SAIBotView view;
        if (!rec || !m_world.viewBot(playerId, view) || !view.exists)
            continue;
        AIStrategicObject* home = area(rec->homeArea);
        if (!home) {
            if (!view.hasUnit)
                continue;
            home = areaForBot(view);
            if (!home)
                continue;
            placeInArea(playerId, *rec, *home);
        }
        // The order is given only when the home differs from the area last reported, which spares
        // a bot the same order in every cycle.
        if (home->getIndex() != rec->reportedArea) {
            m_world.orderIntoArea(*home, playerId, m_side);
            rec->reportedArea = home->getIndex();
            rec->lastOrderTime = now;
        }
        const int sum = m_attackTotal + m_defenceTotal;
        bool attack;
        // Steers the running totals toward the wanted share. With a at 0.6, totals of 3 and 3 give
        // 0.5, so the bot attacks; 5 and 3 give 0.625, so it defends. The totals change with each
        // bot, so pool order matters. At zero strength a alone decides.
        if (sum == 0)
            attack = a >= 0.5f;
        else
            attack = !(a <= 0.0f || (d > 0.0f && static_cast<float>(m_attackTotal) / static_cast<float>(sum) > a));
        if (attack) {
            m_attackTotal += saiWhole(view.strategicStrength[0]);
            home->addAvailableAttacker(playerId, m_side);
        } else {
            m_defenceTotal += saiWhole(view.strategicStrength[1]);
            home->addAvailableDefender(playerId, m_side);
        }
        m_unroledTotal -= saiWhole(saiMeanStrength(view));
        m_unroledBots.erase(playerId);
        m_roledBots.insert(playerId);
        handled = true;
        lastAttacker = attack;
    }
    const int total = m_attackTotal + m_defenceTotal + m_unroledTotal;
    // Avoids dividing by zero below, and clears old flags so that the next computeRoleTotals drops
    // nobody.
    if (total == 0) {
        m_dropAttackers = m_dropDefenders = false;
        return;
    }
    const float t = static_cast<float>(total);
    // A role is marked for release when its share exceeds its wanted part by the factor
    // kChangedHigh. The conditions on the last role given exclude each other, so at most one flag
    // is set. Both are acted on in the next computeRoleTotals and in the planning stages.
    m_dropAttackers = static_cast<float>(m_attackTotal) / t > kChangedHigh * a && handled && lastAttacker;
    m_dropDefenders = static_cast<float>(m_defenceTotal) / t > kChangedHigh * d && (!handled || !lastAttacker);
    if (m_dropAttackers || m_dropDefenders)
        m_replan = true;
}

// ---- Stages 12, 13 and 15 ---------------------------------------------------------

std::vector<std::vector<AIStrategicObject*>> SAI::planningLists() const
{
    // Gives one list per category, or a single list of all areas when there are no categories.
    // Each list is planned separately, so the strategy's numbers of attacks and defences apply per
    // list, not to the side as a whole.
    std::vector<std::vector<AIStrategicObject*>> lists;
    AIStrategicObjectManager* manager = areas();
    if (!manager)
        return lists;
    const auto asArea = [](StrategicEntity* e) {
        return e && e->getEntityKind() == 0 ? static_cast<AIStrategicObject*>(e) : nullptr;
    };
    if (manager->getCategoryCount() > 0) {
        for (int c = 0; c < manager->getCategoryCount(); ++c) {
            std::vector<AIStrategicObject*> list;
            for (StrategicEntity* e : manager->getCategoryTable(c))
                if (AIStrategicObject* a = asArea(e))
                    list.push_back(a);
            lists.push_back(std::move(list));
        }
        return lists;
    }
    std::vector<AIStrategicObject*> all;
    for (int i = 0; i < manager->getObjectCount(); ++i)
        if (AIStrategicObject* a = manager->getArea(i))
            all.push_back(a);
    lists.push_back(std::move(all));
    return lists;
}

void SAI::serveHeap(std::vector<AIStrategicObject*> heap)
{
    const int side = m_side;
    const auto lower = [side](AIStrategicObject* x, AIStrategicObject* y) {
        // Lowest coverage on top.
        return x->getAssignmentRatio(side) > y->getAssignmentRatio(side);
    };
    // The standard heap keeps its greatest element on top, so the reversed comparison brings up
    // the area with the lowest ratio.
    std::make_heap(heap.begin(), heap.end(), lower);
    int requests = 0;
    while (!heap.empty() && requests < kSaiMaxHeapRequests) {
        // The area leaves the heap before it is served, because a ratio that changed inside the
        // heap would break its order. If areas stand at 0.2 and 0.5 and serving lifts the first to
        // 0.6, the second is next. An area that gets nothing is not put back.
        std::pop_heap(heap.begin(), heap.end(), lower);
        AIStrategicObject* a = heap.back();
        heap.pop_back();
        ++requests;
        if (a->assignUnits(1, side, *this) > 0) {
            heap.push_back(a);
            std::push_heap(heap.begin(), heap.end(), lower);
        }
    }
}

void SAI::planDefence()
{
    Strategy* strategy = getCurrentStrategyId();
    const int n = strategy ? strategy->getNumberOfDefences() : 0;
    if (n <= 0)
        return;
    for (const auto& list : planningLists())
        planDefenceIn(list, n);
}

void SAI::planDefenceIn(const std::vector<AIStrategicObject*>& list, int n)
{
    int withdrawn = 0;
    RatedAreas candidates;
    for (AIStrategicObject* a : list) {
        // Three bands apply: above 0.1 the area competes, at or below zero its defending squads
        // are withdrawn, and in between it is left alone.
        const float value = a->getDefenceValue(m_side);
        if (value > 0.1f)
            candidates.emplace_back(value, a);
        else if (value <= 0.0f && !a->getAttackMode(m_side))
            withdrawn += withdrawSquads(a->getIndex(), m_side);
    }
    // The limit equals the list size, so only the 0.9 share can cut. With n at 2 and a fourth
    // value of 5.0, the list ends at the first area below 4.5.
    withdrawn += sortAndCut(candidates, static_cast<std::size_t>(2 * n), 0.9f, candidates.size(), false);
    if (candidates.empty())
        return;
    // Squads withdrawn just now are free again, so areas are served even while defenders are being
    // dropped. Otherwise one area gives up its squads instead.
    if (!m_dropDefenders || m_replan || withdrawn > 0) {
        std::vector<AIStrategicObject*> chosen;
        for (std::size_t i = 0; i < candidates.size() && static_cast<int>(i) < n; ++i) {
            candidates[i].second->setAttackMode(m_side, false);
            chosen.push_back(candidates[i].second);
        }
        serveHeap(std::move(chosen));
        return;
    }
    withdrawFromFirst(candidates, false);
}

void SAI::planAttack()
{
    Strategy* strategy = getCurrentStrategyId();
    const int m = strategy ? strategy->getNumberOfAttacks() : 0;
    if (m <= 0)
        return;
    for (const auto& list : planningLists())
        planAttackIn(list, m);
}

void SAI::planAttackIn(const std::vector<AIStrategicObject*>& list, int m)
{
    RatedAreas candidates;
    for (AIStrategicObject* a : list) {
        const float value = a->getAttackValue(m_side);
        if (value > 0.001f)
            candidates.emplace_back(value, a);
    }
    const std::size_t mm = static_cast<std::size_t>(m);
    // Keeps at least m areas if there are that many and at most 2m. With m at 2 and a second value
    // of 10, areas three and four stay only at 8 or more.
    const int withdrawn = sortAndCut(candidates, mm, 0.8f, 2 * mm, true);
    if (candidates.empty())
        return;
    if (!m_dropAttackers || m_replan || withdrawn > 0) {
        std::vector<AIStrategicObject*> chosen;
        // Areas already under attack are picked first, so a running attack isn't abandoned for a
        // slightly better rated one. New areas fill what remains of the m + 1 places.
        for (const auto& c : candidates)
            if (chosen.size() < mm + 1 && c.second->getAttackMode(m_side))
                chosen.push_back(c.second);
        for (const auto& c : candidates)
            if (chosen.size() < mm + 1 && !c.second->getAttackMode(m_side))
                chosen.push_back(c.second);
        for (AIStrategicObject* a : chosen) {
            // The mode is set before units are assigned, since it decides whether an area's
            // assigned units count as attackers or defenders.
            a->setAttackMode(m_side, true);
            a->assignUnitsUntilSatisfied(m_side, *this);
        }
        serveHeap(std::move(chosen));
        return;
    }
    withdrawFromFirst(candidates, true);
}

// Sorts by falling value, cuts the weak tail and returns how many squads that freed. The first
// keep entries are never cut, and equal values keep their list order.
int SAI::sortAndCut(RatedAreas& candidates, std::size_t keep, float share, std::size_t limit, bool attackMode)
{
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& x, const auto& y) { return x.first > y.first; });
    int withdrawn = 0;
    if (keep == 0 || candidates.size() <= keep)
        return withdrawn;
    const float v = candidates[keep - 1].first;
    for (std::size_t i = keep; i < candidates.size(); ++i) {
        if (i >= limit || candidates[i].first < share * v) {
            // Because the list is sorted, everything after the first failing entry is cut with it.
            // Squads are withdrawn only where the mode matches, so a defence cut doesn't pull
            // squads out of an attack.
            for (std::size_t j = i; j < candidates.size(); ++j)
                if (candidates[j].second->getAttackMode(m_side) == attackMode)
                    withdrawn += withdrawSquads(candidates[j].second->getIndex(), m_side);
            candidates.resize(i);
            break;
        }
    }
    return withdrawn;
}

// Goes down from the highest rated area and stops at the first that really gives up squads, so one
// call frees the squads of one area at most.
void SAI::withdrawFromFirst(const RatedAreas& candidates, bool attackMode)
{
    for (const auto& c : candidates)
        if (c.second->getAttackMode(m_side) == attackMode && withdrawSquads(c.second->getIndex(), m_side) > 0)
            break;
}

void SAI::fallBack()
{
    for (const auto& list : planningLists())
        fallBackIn(list);
}

void SAI::fallBackIn(const std::vector<AIStrategicObject*>& list)
{
    // No rating is used here: each area in turn, in list order, is set to defend if the side owns
    // it and to attack otherwise, then asks for units.
    for (AIStrategicObject* a : list) {
        a->setAttackMode(m_side, a->getStatus(m_side) != StatusMap::Owned);
        a->assignUnits(2, m_side, *this);
    }
}

} // namespace ai

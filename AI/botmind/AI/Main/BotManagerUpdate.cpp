// The bot manager's step: the pending amounts, one bot's messaging, the
// first pass over the bots, path-follower upkeep, then the rotating passes
// (decisions, path searches, noise, sensing), each within its share of the
// budget on the wall clock.

#include "AI/Interface/IAIArmament.h"
#include "AI/Interface/IAIGameEffector.h"
#include "AI/Interface/IAIMobile.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIObjectEnvironment.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIWeaponInformation.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotPeerServices.h"
#include "AI/Main/BotWorld.h"

#include <algorithm>
#include <map>

namespace ai {

namespace {

// The standard heap functions take a less-than and keep the greatest element on top, so this
// compares with < and the record with the highest priority comes out first.
bool higherDecision(const BotScheduleRecord* a, const BotScheduleRecord* b)
{
    return a->decisionPriority < b->decisionPriority;
}

bool higherSensing(const BotScheduleRecord* a, const BotScheduleRecord* b)
{
    return a->sensingPriority < b->sensingPriority;
}

// A record's priority must not change while it sits in a heap, or the heap order breaks. The first
// pass therefore raises priorities before it pushes, and the later passes set them to zero only
// after popping.
void pushHeap(std::vector<BotScheduleRecord*>& heap, BotScheduleRecord* record,
              bool (*less)(const BotScheduleRecord*, const BotScheduleRecord*))
{
    heap.push_back(record);
    std::push_heap(heap.begin(), heap.end(), less);
}

// The heap must not be empty; the callers test that first. pop_heap moves the greatest record to
// the back, where it can be removed cheaply.
BotScheduleRecord* popHeap(std::vector<BotScheduleRecord*>& heap,
                           bool (*less)(const BotScheduleRecord*, const BotScheduleRecord*))
{
    std::pop_heap(heap.begin(), heap.end(), less);
    BotScheduleRecord* top = heap.back();
    heap.pop_back();
    return top;
}

double managerWallClock()
{
    return botWorld().getRealTime();
}

// A weapon is heard this long (game seconds) after its last shot.
constexpr double kWeaponNoiseSeconds = 3.0;

// How far an object is heard: the loudest of its weapons that fired within
// the window, or its vehicle's noise when that is larger.
float noiseRadiusOf(IAIObject& source, double gameTime)
{
    float radius = 0.0f;
    if (IAIArmament* armament = source.getArmament()) {
        for (IAIWeaponInformation* weapon : armament->getWeapons()) {
            if (!weapon)
                continue;
            const double fired = weapon->getLastFireTime();
            const double since = gameTime - fired;
            // A negative fire time does not count, nor does one that lies ahead of the game clock.
            // At game time 20 a shot fired at 17.5 is still heard, one fired at 16 is not.
            if (fired >= 0.0 && since >= 0.0 && since <= kWeaponNoiseSeconds)
                radius = std::max(radius, weapon->getSoundSphereRadius());
        }
    }
    // The larger radius wins, they are not added: a weapon of 40 in a vehicle of 60 gives 60. With
    // neither, the result stays 0, which the noise pass takes as silence.
    if (IAIMobile* mobile = source.getMobile())
        radius = std::max(radius, mobile->getSoundSphereRadius());
    return radius;
}

} // namespace

bool BotManager::objectResolves(const Bot& bot) const
{
    return botWorld().hasRecord(bot.getVehicleHandle());
}

// Stuck means that the bot's path failed and it hardly moves. The limit is a squared speed, so
// 0.25 stands for 0.5 units per second and no root is needed. A bot whose velocity cannot be read
// counts as stuck too, and the first pass kills the bots named here.
bool BotManager::isStuck(Bot& bot) const
{
    if (bot.isAutoController() || !botPeers().isPathFailed(bot))
        return false;
    math::Vec3 velocity;
    if (!botWorld().getVelocity(bot.getVehicleHandle(), velocity))
        return true;
    return velocity.lengthSquared() <= kStuckSpeedSquared;
}

void BotManager::update(double budget)
{
    // 1. Every pass hands back the clock it read last, so the clock is read
    // about once per bot call.
    double now = managerWallClock();
    // The clock is not read again before the first pass, so the total below is the whole budget,
    // and the time taken by the pending amounts and the messaging comes out of the first pass's
    // half.
    const double end = now + budget;
    // 2, 3.
    reportPendingAmounts();
    messagingStep(botWorld().getGameTime());
    // 4.
    const double total = end - now;
    firstPass(total * kFirstPassShare, now);
    // 5.
    if (botPeers().hasPathFinding())
        maintainPathFollowers();
    // 6.
    int reached = 0;
    for (; reached < 5; ++reached) {
        if (end - now <= 0.0)
            break;
        const int kind = m_taskOrder[reached];
        // A share is taken from the whole budget but cut to what is left. Of 10 ms, path searches
        // get at most 3 ms, or 1 ms if only 1 ms remains. Together with the first pass the shares
        // add up to 1.175, so the last kinds can go without in a busy step; the rotation below
        // makes up for that.
        auto slice = [&](double factor) { return std::min(total * factor, end - now); };
        switch (kind) {
        case TKDecisions:
            decisionPass(slice(kDecisionShare), now);
            break;
        case TKPathSearches:
            if (botPeers().hasPathFinding()) {
                pathPass(slice(kPathShare));
                // The path pass does not hand its clock back. Without this reading the next slice
                // would be cut from time the searches have already used.
                now = managerWallClock();
            }
            break;
        case TKNoise:
            noisePass(slice(kNoiseShare), now);
            break;
        case TKSensing:
            sensingPass(slice(kSensingShare), now);
            break;
        default:
            break;
        }
    }
    // 7. The first kind the walk did not reach runs first next time.
    if (reached > 0 && reached < 5) {
        // If the order is 0, 1, 2, 3, 4 and time ran out before noise, reached is 3 and the next
        // step walks 3, 4, 0, 1, 2. When all five were reached, or none, the order stays as it is.
        std::rotate(std::begin(m_taskOrder), std::begin(m_taskOrder) + reached, std::end(m_taskOrder));
        m_taskOrderView.assign(std::begin(m_taskOrder), std::end(m_taskOrder));
    }
}

// Hands each bot's pending amount to the game once. Only a positive amount on a bot that is not
// inactive is reported, but every non-zero amount is cleared, so nothing is carried into the next
// step.
void BotManager::reportPendingAmounts()
{
    IAIGameEffector* game = nullptr;
    for (BotScheduleRecord* record : m_records) {
        if (record->pendingAmount == 0.0f)
            continue;
        Bot* bot = record->bot;
        if (!game)
            game = AIInterfaceTable::get<IAIGameEffector>(AIInterfaceTable::IAIGameEffector);
        if (game && bot && !bot->isInactive() && record->pendingAmount > 0.0f) {
            Bot* source = getBotChecked(record->pendingSource);
            IAIObject* object = bot->getPlayer() ? bot->getPlayer()->getVehicleAIObject() : nullptr;
            // An amount without a source bot is reported with player -1 and team -1.
            game->reportAmount(object, source ? source->getPlayerIndex() : -1, source ? source->getTeam() : -1,
                               record->pendingAmount);
        }
        record->pendingAmount = 0.0f;
    }
}

// Serves at most one bot per step and moves the cursor just past it, so the bots take turns. With
// four bots, the cursor at 1 and bot 1 inactive, bot 2 is served and the next search begins at 3.
// If no bot qualifies, the cursor stays.
void BotManager::messagingStep(double gameTime)
{
    const std::size_t n = m_records.size();
    for (std::size_t looked = 0; looked < n; ++looked) {
        const std::size_t at = (m_messagingCursor + looked) % n;
        Bot* bot = m_records[at]->bot;
        if (!bot || bot->isAutoController() || bot->isInactive() || bot->getUseGlobalDefaultBehaviour() ||
            botPeers().isPathFailed(*bot))
            continue;
        botPeers().updateMessaging(*bot, gameTime);
        m_messagingCursor = (at + 1) % n;
        return;
    }
}

// Updates about half of the bots and refills the three heaps, which start empty in every step. The
// decision and sensing passes can thus pick only bots visited here, and must run after it.
void BotManager::firstPass(double budget, double& now)
{
    // 1.
    const double deadline = now + budget;
    m_plannedQueue.clear();
    m_unplannedQueue.clear();
    m_sensingQueue.clear();
    const std::size_t n = m_records.size();
    const bool wasOdd = m_oddStep;
    m_oddStep = !m_oddStep;
    if (n == 0)
        return;
    // Two successive steps cover all bots. With five bots the count alternates between 2 and 3;
    // with four it is 3 each time. It never exceeds n, so no record enters a heap twice in one
    // step.
    std::size_t count = std::min(n, n / 2 + 1);
    if (wasOdd && n % 2 == 1)
        --count;
    // The number of records may have dropped since the last step, so the cursor is wrapped before
    // it is used as an index.
    m_updateCursor %= n;
    const double tick = botWorld().getTickLength();
    // 2. The clock is read once per bot: the end of one update is the
    // start of the next.
    std::size_t done = 0;
    bool leftEarly = false;
    for (; done < count; ++done) {
        BotScheduleRecord* record = m_records[m_updateCursor];
        Bot* bot = record->bot;
        const std::size_t next = (m_updateCursor + 1) % n;
        // 1, 2.
        if (!bot || bot->isInactive() || !bot->isEnabled() || (!bot->getSquadMember() && !bot->isAutoController()) ||
            !objectResolves(*bot)) {
            // A bot passed over still uses up one of the turns in count, so the loop is bounded
            // even when no bot can be updated.
            m_updateCursor = next;
            continue;
        }
        // 3.
        if (isStuck(*bot)) {
            if (auto* game = AIInterfaceTable::get<IAIGameEffector>(AIInterfaceTable::IAIGameEffector))
                game->killPlayer(bot->getPlayer());
            bot->noteSkippedUpdate(false);
            m_updateCursor = next;
            continue;
        }
        // 4. Items are used only from an armament (the bot finds none
        // without one).
        bot->useItemsPeriodically();
        // The waiting time grows by one tick per visit, even if the deadline then keeps the bot
        // from being updated. The priorities below rise only with a real update.
        record->sinceDecision += tick;
        bool updated = false;
        if (now < deadline) {
            const double start = now;
            bot->update(0.0f);
            now = managerWallClock();
            ++record->updateCount;
            record->updateTime += now - start;
            updated = true;
            record->decisionPriority += m_priorityIncrement;
            record->sensingPriority += m_priorityIncrement;
        }
        // 5.
        if (bot->isPlanRunning() && !bot->isDefaultPlan()) {
            // A bot running a plan of its own waits for the planned threshold, by default 0.5,
            // while others are queued after 0.3. The two heaps exclude each other, so a bot is
            // never picked twice for a decision.
            if (record->sinceDecision > m_plannedDecisionThreshold)
                pushHeap(m_plannedQueue, record, &higherDecision);
        } else if (record->sinceDecision > m_unplannedDecisionThreshold) {
            pushHeap(m_unplannedQueue, record, &higherDecision);
        }
        // Sensing has no threshold: each bot that gets this far competes, and priority alone
        // decides.
        pushHeap(m_sensingQueue, record, &higherSensing);
        // 6.
        bot->noteSkippedUpdate(!updated);
        // 7.
        if (!updated) {
            // The cursor is left on this bot, so the next step starts with it. It is already
            // queued and may still decide or sense in this step.
            leftEarly = true;
            break;
        }
        m_updateCursor = next;
    }
    // 3. The records the loop did not reach this step.
    if (leftEarly) {
        // Starts at 1 because the bot at the cursor was told above. With a count of 5 and the loop
        // left at done 2, this reaches the last two records.
        for (std::size_t k = 1; k < count - done; ++k) {
            if (Bot* bot = m_records[(m_updateCursor + k) % n]->bot)
                bot->noteSkippedUpdate(false);
        }
    }
}

void BotManager::maintainPathFollowers()
{
    const std::size_t n = m_records.size();
    if (n == 0)
        return;
    // Ten bots give one follower per step, forty give three. Bots passed over do not count toward
    // this number, and the bound on looked ends the search when too few qualify.
    const std::size_t wanted = n / 16 + 1;
    std::size_t monitored = 0;
    for (std::size_t looked = 0; looked < n && monitored < wanted; ++looked) {
        Bot* bot = m_records[m_maintenanceCursor % n]->bot;
        m_maintenanceCursor = (m_maintenanceCursor + 1) % n;
        if (!bot || bot->isInactive() || bot->isAutoController() || bot->getUseGlobalDefaultBehaviour())
            continue;
        botPeers().maintainPathFollower(*bot);
        ++monitored;
    }
}

void BotManager::decisionPass(double budget, double& now)
{
    const double deadline = now + budget;
    // 1.
    m_selection.clear();
    const std::size_t planned = m_plannedQueue.size();
    // Places the planned heap cannot fill go to unplanned bots. With both interleaves at 2 and one
    // planned bot waiting, up to 3 unplanned bots are taken and then the planned one. The reverse
    // does not happen: free unplanned places stay empty.
    const std::size_t k =
        (m_plannedInterleave > planned ? m_plannedInterleave - planned : 0) + m_unplannedInterleave;
    while (m_selection.size() < k && !m_unplannedQueue.empty())
        m_selection.push_back(popHeap(m_unplannedQueue, &higherDecision));
    for (unsigned i = 0; i < m_plannedInterleave && !m_plannedQueue.empty(); ++i)
        m_selection.push_back(popHeap(m_plannedQueue, &higherDecision));
    // 2.
    if (m_selection.empty())
        return;
    const double slice = budget / static_cast<double>(m_selection.size());
    // 3.
    for (BotScheduleRecord* record : m_selection) {
        Bot* bot = record->bot;
        if (bot && !bot->isInactive() && objectResolves(*bot)) {
            const double start = now;
            record->decisionScore += bot->decide(slice);
            now = managerWallClock();
            ++record->decisionCount;
            record->decisionTime += now - start;
            record->sinceDecision = 0.0;
        }
        // Cleared even when the bot could not decide, so a record without a usable object does not
        // keep the top place.
        record->decisionPriority = 0;
        // Checked after the work, so at least one selected record is handled. Those not reached
        // keep their priority and waiting time and stand higher when they are queued again.
        if (now > deadline)
            break;
    }
}

void BotManager::sensingPass(double budget, double& now)
{
    const double deadline = now + budget;
    m_selection.clear();
    while (m_selection.size() < static_cast<std::size_t>(kSensingPicks) && !m_sensingQueue.empty()) {
        BotScheduleRecord* record = popHeap(m_sensingQueue, &higherSensing);
        // A bot whose object does not resolve is dropped without using up one of the picks.
        if (record->bot && objectResolves(*record->bot))
            m_selection.push_back(record);
    }
    if (m_selection.empty())
        return;
    const double slice = budget / static_cast<double>(m_selection.size());
    for (BotScheduleRecord* record : m_selection) {
        const double start = now;
        // With 1.5 ms for two bots, each has 0.75 ms, and the default quotients of 0.5 give 0.375
        // ms to sensing and as much to memory.
        record->bot->updateSensing(slice * m_sensingQuotient);
        record->bot->updateSensingMemory(slice * m_memoryUpdateQuotient);
        now = managerWallClock();
        ++record->sensingCount;
        record->sensingTime += now - start;
        record->sensingPriority = 0;
        if (now > deadline)
            break;
    }
}

void BotManager::pathPass(double budget)
{
    // 1.
    const double now = managerWallClock();
    const double end = now + budget;
    // The first tenth goes to follower steps, most of the rest to the searches. Of 3 ms, 0.3 ms is
    // for the steps and 2.7 * 0.9 = 2.43 ms for the searches, leaving some for the loop at the
    // end.
    const double softEnd = now + budget * 0.1;
    BotPeerServices& peers = botPeers();
    auto wantsSearch = [&](Bot* bot) {
        return bot && !bot->isInactive() && bot->isEnabled() && bot->getSquadMember() && !bot->isAutoController() &&
               peers.wantsPathSearch(*bot);
    };
    // 2.
    const std::size_t n = m_records.size();
    // The clock is tested before each bot, and the cursor persists, so bots not reached now come
    // first in the next pass.
    for (std::size_t looked = 0; looked < n && managerWallClock() <= softEnd; ++looked) {
        Bot* bot = m_records[m_pathCursor % n]->bot;
        m_pathCursor = (m_pathCursor + 1) % n;
        if (!wantsSearch(bot))
            continue;
        IAIObject* object = bot->getPlayer() ? bot->getPlayer()->getVehicleAIObject() : nullptr;
        IAIMobile* mobile = object ? object->getMobile() : nullptr;
        if (!mobile || mobile->vehicleNumber() < 0)
            continue;
        bool busy = false, slotUnavailable = false;
        bot->pathFollowerStep(busy, slotUnavailable);
    }
    // 3.
    peers.runPathSearches((end - softEnd) * 0.9);
    // 4.
    for (BotScheduleRecord* record : m_records) {
        // Asked afresh, because the searches may have changed the answer. This loop is not cut off
        // by the clock.
        if (!wantsSearch(record->bot))
            continue;
        bool busy = false, slotUnavailable = false;
        record->bot->pathFollowerStep(busy, slotUnavailable);
    }
}

void BotManager::noisePass(double budget, double& now)
{
    const double deadline = now + budget;
    auto* environment = AIInterfaceTable::get<IAIObjectEnvironment>(AIInterfaceTable::IAIObjectEnvironment);
    if (!environment)
        return;
    std::map<int, IAIObject*> noisy;
    environment->collectControlledAIObjectsByPlayer(noisy, nullptr);
    // The map is ordered by player id, so the copy is too, which gives the walk a stable order to
    // resume in.
    m_noiseObjects.assign(noisy.begin(), noisy.end());
    const std::size_t n = m_noiseObjects.size();
    if (n == 0)
        return;
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Resumes by id, not by index, since players come and go between steps. If that player is
        // gone, the walk starts at the front.
        if (m_noiseObjects[i].first == m_noiseResumeId) {
            start = i;
            break;
        }
    }
    const double gameTime = botWorld().getGameTime();
    std::size_t looked = 0;
    for (; looked < n; ++looked) {
        IAIObject* source = m_noiseObjects[(start + looked) % n].second;
        const int side = source ? source->getTeam() : 0;
        // 1. A sided object's recent gunfire or vehicle noise.
        const float radius = source && side != 0 ? noiseRadiusOf(*source, gameTime) : 0.0f;
        if (!(radius > 0.1f))
            continue;
        // 2.
        const math::Vec3 at = source->getPosition();
        for (const auto& entry : m_noiseObjects) {
            Bot* bot = findBotByObject(entry.second);
            if (!bot || bot->isInactive() || bot->getUseGlobalDefaultBehaviour() || bot->getTeam() == side)
                continue;
            // Both sides are squared: a radius of 20 reaches a bot whose squared distance is at
            // most 400.
            if ((entry.second->getPosition() - at).lengthSquared() <= radius * radius)
                botPeers().heardObject(*bot, source->getKnowledgeHandle(bot->getTeam()));
        }
        // 3.
        now = managerWallClock();
        // Tested only after all listeners of a source were served, so no source is left half done.
        // With ids 3, 7 and 9 and time running out after 7, looked is stepped past it and the next
        // pass resumes at 9.
        if (now > deadline) {
            ++looked;
            break;
        }
    }
    // 4.
    m_noiseResumeId = m_noiseObjects[(start + looked) % n].first;
}

} // namespace ai

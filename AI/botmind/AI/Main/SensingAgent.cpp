/*
 * Finds and tracks targets for one bot, by sight, by hearing and from reported threats, asking the
 * sensing world for objects, rays and time. Scanning sweeps a view cone in resumable stages and
 * puts targets with a clear ray on the visible list; hearing fills the notice queue. Upkeep then
 * ages both and adds up the threats. The map of records, keyed by handle, is shared by all of
 * these: the visible list links entries inside that map, so a record has to be unlinked before it
 * is erased. Work is limited by real time, while ages of sightings and threats use game time.
 */
#include "AI/Main/SensingAgent.h"

#include "AI/Main/AutoControllerTemplateManager.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotMessaging.h"
#include "AI/Main/RecentEventRegistry.h"

#include <algorithm>
#include <cmath>

namespace ai {

namespace {

// Null until setLibrarySensingWorld is called; nothing here deletes it.
SensingWorld* g_librarySensingWorld = nullptr;

constexpr float kPi = 3.14159265358979f;
// 300 squared, because it is compared with squared distances.
constexpr float kStaticRangeSquared = 90000.0f;
// The recent-event kind an auto controller that engages only reported
// targets asks the registry about.
constexpr int kControllerEventKind = 0;

float toRadians(float degrees)
{
    return degrees * kPi / 180.0f;
}

} // namespace

// Full angles in radians: row 0 is 100, 60 and 30 degrees, row 1, used for infantry, is 75, 45 and
// 15. The column is the sweep phase, so a steady view narrows step by step.
const float SensingAgent::kFieldOfView[2][3] = {{1.7453293f, 1.0471976f, 0.5235988f},
                                                {1.3089969f, 0.7853982f, 0.2617994f}};

SensingWorld* librarySensingWorld()
{
    return g_librarySensingWorld;
}

void setLibrarySensingWorld(SensingWorld* world)
{
    g_librarySensingWorld = world;
}

// The cosine is kept beside the angle for contains; set the angle through here, or the two
// disagree.
void SensingCone::setFov(float radians)
{
    fov = radians;
    cosHalfFov = std::cos(radians * 0.5f);
}

// Gives the ground rectangle, in x and z, around the cone. From the origin along +z with a far
// distance of 100 and a 60 degree field, the spread is 50, so x runs from -50 to 50 and z from -50
// to 150. This may be larger than the cone but does not cut it.
void SensingCone::bounds(float& minX, float& minZ, float& maxX, float& maxZ) const
{
    // Every point of the cone lies within far of the apex, and (for a field
    // of view up to 180 degrees) within far x sin(fov / 2) of the axis
    // between the apex and the axis' far end.
    float spread = farDistance;
    const float half = fov * 0.5f;
    if (half <= 1.5707964f)
        spread = farDistance * std::sin(half);
    const float endX = apex.x + direction.x * farDistance;
    const float endZ = apex.z + direction.z * farDistance;
    // Beyond 180 degrees the cone also reaches behind the apex, so the box covers the full circle
    // of the far distance.
    if (half > 1.5707964f) {
        minX = apex.x - farDistance;
        maxX = apex.x + farDistance;
        minZ = apex.z - farDistance;
        maxZ = apex.z + farDistance;
        return;
    }
    minX = std::min(apex.x, endX) - spread;
    maxX = std::max(apex.x, endX) + spread;
    minZ = std::min(apex.z, endZ) - spread;
    maxZ = std::max(apex.z, endZ) + spread;
}

bool SensingCone::contains(const math::Vec3& point) const
{
    const math::Vec3 offset = point - apex;
    const float lengthSquared = math::Vec3::dot(offset, offset);
    if (lengthSquared > farDistance * farDistance)
        return false;
    // So close to the apex a direction means little, so the point counts as inside whatever its
    // bearing.
    if (lengthSquared < nearDistance * nearDistance)
        return true;
    const float along = math::Vec3::dot(offset, direction);
    // Compares cosines without dividing by the length, which may be 0. The direction must have
    // unit length for this to hold.
    return along >= cosHalfFov * std::sqrt(lengthSquared);
}

bool acceptTarget(const TargetFilter& filter, const SensingTarget& target)
{
    // This mode looks only at side and aircraft: the checks below for side 0, health and range do
    // not apply to it.
    if (filter.aircraftOnly)
        return target.side != filter.side && target.aircraft;
    if (target.side == 0 || target.side == filter.side)
        return false;
    if (target.hasHealth && target.health <= 0.0f)
        return false;
    const float d2 = math::distanceSquared(target.position, filter.position);
    if (d2 > filter.rangeSquared)
        return false;
    if (filter.staticOnly)
        return d2 <= kStaticRangeSquared;
    // A vehicle with visibility data must also lie within its own visible range, on top of the
    // filter's range.
    if (target.vehicle && target.hasVisibility)
        return d2 <= target.visibleRange * target.visibleRange;
    return true;
}

SensingAgent::SensingAgent(Bot& bot, SensingWorld& world) : m_bot(bot), m_world(world) {}

// Clearing withdraws attack marks through the world and reads the bot's team, so both must outlive
// the agent.
SensingAgent::~SensingAgent()
{
    clear();
}

// Cosine of a quarter of the field of view, the turn that scan tolerates before it restarts the
// sweep. Phase 1 of kind 0 has 60 degrees, so the limit is 15 degrees. An invalid kind or phase
// gives 1.
float SensingAgent::sweepCosine(int kind, int phase)
{
    if (kind < 0 || kind > 1 || phase < 0 || phase > 2)
        return 1.0f;
    return std::cos(kFieldOfView[kind][phase] * 0.25f);
}

// More rays for targets that look larger: size 2 at distance 16 gives 3.75, cut to 3. The result
// is at least 1 and at most kMaxRays. The negated comparisons send a distance of 0 or a value that
// is not a number to kMaxRays, before the conversion to int.
int SensingAgent::rayCount(float size, float distance)
{
    if (!(distance > 0.0f))
        return kMaxRays;
    const float n = size / distance * 30.0f;
    if (!(n < static_cast<float>(kMaxRays)))
        return kMaxRays;
    return std::max(1, static_cast<int>(n));
}

const AutoControllerTemplate* SensingAgent::controllerTemplate() const
{
    return m_bot.getAutoControllerTemplate();
}

bool SensingAgent::isAutoController() const
{
    return m_bot.isAutoController();
}

// For kContactGate after the bot's contact query time, detectionChance gives 0, hear returns early
// and scan collects nothing.
bool SensingAgent::inContactGate(double now) const
{
    return now < m_bot.getContactQueryTime() + kContactGate;
}

TargetRecord* SensingAgent::getRecord(int handle) const
{
    auto it = m_records.find(handle);
    return it == m_records.end() ? nullptr : const_cast<TargetRecord*>(&it->second);
}

// Finds or makes the record for a handle. The flags and side matter just for a new record; an
// existing one comes back unchanged, so callers set the flags they need again.
TargetRecord& SensingAgent::takeRecord(int handle, int flags, double now, int targetSide)
{
    auto inserted = m_records.try_emplace(handle);
    TargetRecord* slot = &inserted.first->second;
    if (inserted.second) {
        slot->handle = handle;
        slot->flags = flags;
        // The side is asked for when the caller does not know it. A target that no longer resolves
        // counts as side 0 and does not get TFHadSide.
        if (targetSide == kSideUnknown) {
            SensingTarget target;
            targetSide = m_world.getTarget(handle, m_bot.getTeam(), target) ? target.side : 0;
        }
        if (targetSide != 0)
            slot->set(TFHadSide);
        // A record that starts out of sight needs a lost time, because visibilityUpkeep measures
        // its drop delays from it.
        if (flags & TFOutOfSight) {
            slot->reason = TRLost;
            slot->lostTime = now;
        }
    }
    return *slot;
}

void SensingAgent::deleteRecordIfUnused(int handle)
{
    auto it = m_records.find(handle);
    // A listed record must stay whatever its flags say, since its list neighbours and the cursor
    // may point to it.
    if (it != m_records.end() && it->second.isDeletable() && !it->second.listed)
        m_records.erase(it);
}

// Appends at the tail, so the list runs from the longest ago linked to the latest. The record must
// not be listed already, as its old links are overwritten.
void SensingAgent::link(TargetRecord& record, double now)
{
    record.listed = true;
    record.listedTime = now;
    record.nextListed = nullptr;
    record.previousListed = m_visibleTail;
    if (m_visibleTail)
        m_visibleTail->nextListed = &record;
    else
        m_visibleHead = &record;
    m_visibleTail = &record;
    ++m_visibleCount;
}

void SensingAgent::unlink(TargetRecord& record)
{
    if (!record.listed)
        return;
    // Moving the cursor on keeps the round of visibilityUpkeep valid when the record it would
    // visit next is taken out.
    if (m_visibleCursor == &record)
        m_visibleCursor = record.nextListed;
    (record.previousListed ? record.previousListed->nextListed : m_visibleHead) = record.nextListed;
    (record.nextListed ? record.nextListed->previousListed : m_visibleTail) = record.previousListed;
    record.previousListed = record.nextListed = nullptr;
    record.listed = false;
    --m_visibleCount;
}

// The attacked flag pairs this with the earlier setAttacked(true), so the world is told of the end
// once per start.
void SensingAgent::untellAttacked(TargetRecord& record)
{
    if (!record.attacked)
        return;
    m_world.setAttacked(record.handle, m_bot.getTeam(), false);
    record.attacked = false;
}

// Takes the target off the visible list, withdraws the attack mark and clears TFVisible before
// asking whether the record can go. The record may be erased here, so pointers to it must not be
// used afterwards.
void SensingAgent::dropVisible(int handle)
{
    if (TargetRecord* record = getRecord(handle)) {
        unlink(*record);
        untellAttacked(*record);
        record->clear(TFVisible);
    }
    deleteRecordIfUnused(handle);
}

// Makes one random attempt and returns 0 for a miss or the strength p for a hit; it does not
// return the odds of a hit. The noise and visibility shares are distances over ranges, and the
// smaller one, m, counts. With m = 0.4, hearingA 0.8 and hearingB 0.2, p is 0.56; at half of top
// speed a roll up to 0.28 is a hit and returns 0.56.
float SensingAgent::detectionChance(int, const SensingTarget& target, const SensingViewer& viewer)
{
    const double now = m_world.getGameTime();
    if (viewer.vehicleHandle < 0 || inContactGate(now))
        return 0.0f;
    if (target.hasHealth && target.health <= 0.0f)
        return 0.0f;
    if (!target.hasNoise && !target.hasVisibility)
        return 0.0f;
    const float d = std::sqrt(math::distanceSquared(target.position, viewer.position));
    float g = 1.0f;
    if (target.hasNoise && now - target.lastNoiseTime < kNoiseFresh && target.noiseRange > 0.0f &&
        d <= target.noiseRange)
        g = d / target.noiseRange;
    float h = 1.0f;
    if (target.hasVisibility && target.visibleRange > 0.0f && d <= target.visibleRange)
        h = d / target.visibleRange;
    const float m = std::min(g, h);
    // A share of 1 means the target is within neither range, or just at the edge. The negated form
    // also refuses a value that is not a number.
    if (!(m < 1.0f))
        return 0.0f;
    float s = 0.0f;
    float p = 1.0f;
    if (viewer.hasMobile) {
        if (viewer.maxSpeed > 0.0f)
            s = std::min(1.0f, viewer.speed / viewer.maxSpeed);
        p = viewer.hearingB * m + viewer.hearingA * (1.0f - m);
    }
    const float r = m_world.random();
    return r <= (1.0f - s) * p ? p : 0.0f;
}

// Restricts just those auto controllers whose template asks for recently reported objects; for
// them nothing is acceptable while there is no registry. The registry works in real time, hence
// getRealTime.
bool SensingAgent::isAcceptable(const SensingTarget& target) const
{
    if (!isAutoController())
        return true;
    const AutoControllerTemplate* settings = controllerTemplate();
    if (!settings || !settings->m_onlyAttackNetworkQuarryboundObjects)
        return true;
    const RecentEventRegistry* registry = RecentEventRegistry::getInstance();
    return registry &&
           registry->wasRecent(m_bot.getTeam(), kControllerEventKind, target.gameObjectId, m_world.getRealTime());
}

bool SensingAgent::isInFront(const SensingTarget& target, const SensingViewer& viewer) const
{
    return target.vehicle && target.exposedSeatFacing &&
           math::distanceSquared(target.position, viewer.eye) < kInFrontRangeSquared;
}

// Tries to detect a target without a view ray. A success makes or refreshes its record, tells the
// world and puts the handle in the notice queue, where memoryCheck later retries it.
void SensingAgent::hear(int handle)
{
    SensingViewer viewer;
    if (!m_world.getViewer(m_bot, viewer))
        return;
    const double now = m_world.getGameTime();
    if (inContactGate(now) || handle == viewer.vehicleHandle)
        return;
    const int side = m_bot.getTeam();
    SensingTarget target;
    if (!m_world.getTarget(handle, side, target) || target.side == side)
        return;
    // A viewer that is not infantry does not hear infantry.
    if (!viewer.infantry && target.infantry)
        return;
    const float chance = detectionChance(handle, target, viewer);
    if (chance <= 0.0f)
        return;
    // The set mirrors the queue: a handle already in it is not queued again, which would make
    // memoryCheck visit it twice per round.
    const bool known = !m_noticed.insert(handle).second;
    TargetRecord& record = takeRecord(handle, TFNoticed | TFOutOfSight | TFRedetected, now, target.side);
    record.set(TFNoticed);
    record.reason = TRHeard;
    record.storePosition(target.position, now);
    record.lastSeenTime = now;
    // The strength passed on is at least 0.1, so a chance of 0.03 is reported as 0.1.
    m_world.noteNoticed(handle, side, now, std::max(chance, 0.1f));
    if (!known)
        m_noticeQueue.push_back({now, handle});
}

// Puts a target on the visible list, or refreshes it. An own sighting brings a listed target that
// was out of sight back into view and marks it as attacked. A report from elsewhere leaves a
// listed record alone and lists a new one as out of sight, to be confirmed by this agent's upkeep.
TargetRecord* SensingAgent::insertTarget(int handle, const math::Vec3& position, int value, bool ownSighting,
                                         bool direct, int targetSide)
{
    const double now = m_world.getGameTime();
    const int side = m_bot.getTeam();
    if (TargetRecord* record = getRecord(handle); record && record->listed) {
        if (!record->has(TFOutOfSight) || !ownSighting)
            return record;
        // Linking again moves the record to the tail and renews its listed time.
        unlink(*record);
        link(*record, now);
        if (!record->attacked) {
            m_world.setAttacked(handle, side, true);
            record->attacked = true;
        }
        record->reportedPosition = position;
        record->reportValue = value;
        record->storePosition(position, now);
        record->lastSeenTime = now;
        record->clear(TFOutOfSight);
        return record;
    }
    TargetRecord& record = takeRecord(handle, TFVisible | TFOutOfSight, now, targetSide);
    record.set(TFVisible);
    record.reason = TRVisible;
    record.storePosition(position, now);
    // takeRecord gives new records TFOutOfSight, so it is cleared for a target this agent saw
    // itself.
    if (ownSighting) {
        record.clear(TFOutOfSight);
        if (!record.attacked) {
            BotMessaging* messaging = m_bot.getMessaging();
            // The bot reports an enemy when it enters the list by its own sighting; auto
            // controllers stay silent.
            if (messaging && !isAutoController())
                messaging->reportEnemy(handle);
            m_world.setAttacked(handle, side, true);
            record.attacked = true;
        }
    }
    if (!direct) {
        record.set(TFIndirect);
        record.reason = TRIndirect;
    }
    record.lastSeenTime = now;
    record.reportedPosition = position;
    record.reportValue = value;
    link(record, now);
    return &record;
}

void SensingAgent::forgetTarget(int handle)
{
    if (!getRecord(handle))
        return;
    dropVisible(handle);
}

// Takes ownership of the event and keeps it even when the source is unknown, friendly or not
// acceptable. Otherwise the source is also listed as a target, but not as an own sighting.
void SensingAgent::addThreat(std::unique_ptr<ThreatEvent> event, int sourceHandle)
{
    if (!event)
        return;
    m_threatEvents.emplace_back(std::move(event), sourceHandle);
    const int side = m_bot.getTeam();
    SensingTarget source;
    if (sourceHandle < 0 || !m_world.getTarget(sourceHandle, side, source) || source.side == side ||
        !isAcceptable(source))
        return;
    if (TargetRecord* record = insertTarget(sourceHandle, math::Vec3(), -1, false, true, source.side))
        record->reportTime = m_world.getGameTime();
}

// The key is the source handle. The times come from sumThreats, so a threat just added shows up
// after the next upkeep.
bool SensingAgent::getLatestThreatTime(int key, double& time) const
{
    auto it = m_latestThreatBySource.find(key);
    if (it == m_latestThreatBySource.end()) {
        time = kNoThreatTime;
        return false;
    }
    time = it->second->time;
    return true;
}

void SensingAgent::setCone(const SensingViewer& viewer)
{
    float fov;
    if (isAutoController()) {
        const AutoControllerTemplate* settings = controllerTemplate();
        fov = toRadians(settings ? settings->m_fov : 0.0f);
        m_sightRange = settings ? settings->m_viewDistance : 0.0f;
    } else {
        // The sweep phase chosen by scan picks the angle; vision states 1 to 3 replace the
        // viewer's own view distance with a short fixed one.
        fov = kFieldOfView[m_isInfantry ? 1 : 0][m_sweepPhase];
        float range = viewer.viewDistance;
        if (viewer.visionState == 1)
            range = 30.0f;
        else if (viewer.visionState == 2)
            range = 5.0f;
        else if (viewer.visionState == 3)
            range = 0.5f;
        // The range is measured along the axis here and turned back into the slanted edge length
        // below. A view distance of 100 at 60 degrees gives a sight range of 86.6 and a far
        // distance of 100 again.
        m_sightRange = range * std::cos(fov * 0.5f);
    }
    const float cosHalf = std::cos(fov * 0.5f);
    m_cone.apex = viewer.eye;
    m_cone.direction = viewer.viewDirection;
    m_cone.setFov(fov);
    m_cone.nearDistance = 0.01f;
    // Above 180 degrees the cosine is negative and the division would turn the distance round, so
    // the plain range is used.
    m_cone.farDistance = cosHalf > 0.0f ? m_sightRange / cosHalf : m_sightRange;
}

// Asks the world for objects in the cone, removes those that do not qualify and leaves handles
// with squared distances for scan to sort and test.
void SensingAgent::collectCandidates(const SensingViewer& viewer)
{
    const int side = m_bot.getTeam();
    TargetFilter filter;
    filter.side = side;
    filter.position = viewer.position;
    filter.rangeSquared = m_sightRange * m_sightRange;
    filter.staticOnly = viewer.isStatic;
    filter.aircraftOnly = isAutoController() && viewer.antiAircraftOnly;
    std::vector<int>& found = m_found;
    found.clear();
    m_world.findInCone(m_cone, filter, found);
    const bool autoController = isAutoController();
    const AutoControllerTemplate* settings = controllerTemplate();
    const float playerRange = autoController ? (settings ? settings->m_discoverCloakedEnemiesDistance : 0.0f)
                                             : m_world.getPlayerSensingRange();
    m_candidates.clear();
    std::vector<int>& attached = m_attached;
    for (int handle : found) {
        SensingTarget target;
        if (!m_world.getTarget(handle, side, target))
            continue;
        // A camouflaged living player is found only within the player sensing range; auto
        // controllers use their template's distance for cloaked enemies instead.
        const float d2 = math::distanceSquared(target.position, viewer.position);
        if (target.playerIndex >= 0 && target.playerAlive && target.camouflaged &&
            d2 > playerRange * playerRange)
            continue;
        // Targets already listed are left to upkeep.
        if (isVisible(handle) || !isAcceptable(target))
            continue;
        // Beyond the sight range a target still passes when it is very close or exposes a seat.
        // With a viewer of size 4, close means nearer than 12, and it counts only if one of the
        // two is infantry or the viewer is an auto controller.
        if (d2 > m_sightRange * m_sightRange) {
            const float near = 3.0f * viewer.size;
            const bool close = (target.infantry || viewer.infantry || autoController) && d2 < near * near;
            if (!close && !isInFront(target, viewer))
                continue;
        }
        m_candidates.push_back({handle, d2});
        // Attached objects take their carrier's distance, so sorting keeps them near it. They skip
        // the checks above, but testCandidate still requires them to be targetable.
        attached.clear();
        m_world.getAttached(handle, side, attached);
        for (int other : attached)
            m_candidates.push_back({other, d2});
    }
    m_scanIndex = 0;
    m_lastScanTime = m_world.getGameTime();
}

// Casts rays from the eye until one is clear, and that single ray is enough to list the target.
// The sighting is then passed to the agents that share with this bot.
bool SensingAgent::testCandidate(const Candidate& candidate, const SensingViewer& viewer)
{
    const int side = m_bot.getTeam();
    SensingTarget target;
    if (!m_world.getTarget(candidate.handle, side, target) || !target.targetable)
        return false;
    m_ignore.clear();
    // The target, the vehicle it sits in and the viewer's own vehicle must not block the ray, or a
    // passenger could not be seen and the viewer's hull would hide the view.
    m_ignore.push_back(candidate.handle);
    if (target.infantry && target.vehicleHandle >= 0)
        m_ignore.push_back(target.vehicleHandle);
    m_ignore.push_back(viewer.vehicleHandle);
    const int rays = rayCount(target.size, std::sqrt(candidate.distanceSquared));
    for (int ray = 0; ray < rays; ++ray) {
        const math::Vec3 point =
            target.infantry || target.vehicle ? m_world.samplePoint(candidate.handle, side, ray) : target.position;
        // Set anew for each ray, because isRayClear receives it by reference and an earlier
        // blocked ray may have changed it.
        bool direct = true;
        if (!m_world.isRayClear(viewer.eye, point, m_ignore, kScanRayThreshold, direct))
            continue;
        insertTarget(candidate.handle, target.position, 0, true, direct, target.side);
        m_sharing.clear();
        m_world.getSharingAgents(m_bot, m_sharing);
        // Others get it as a report and not as their own sighting, so it starts out of sight for
        // them and is not passed on further.
        for (SensingAgent* other : m_sharing)
            if (other && other != this)
                other->insertTarget(candidate.handle, target.position, 0, false, direct, target.side);
        return true;
    }
    return false;
}

// Runs as a state machine that continues where the last call stopped: stage 0 collects, 1 sorts by
// distance, 2 tests and 3 is finished. The budget is in real time and is checked after a step, so
// a call may overrun it by one step but still makes progress. Returns how many candidates it went
// through.
int SensingAgent::scan(double budget)
{
    const double start = m_world.getRealTime();
    SensingViewer viewer;
    if (!m_world.getViewer(m_bot, viewer))
        return 0;
    m_isInfantry = viewer.infantry;
    if (m_scanStage == 3) {
        m_scanStage = 0;
        // The phase goes 0, 1, 2 and back to 0, one step per finished scan.
        m_sweepPhase = (m_sweepPhase + 1) % 3;
        const float agreement = math::Vec3::dot(viewer.viewDirection, m_previousDirection);
        // Turning by a quarter of the new field or more since the last call makes the narrow views
        // useless, so the sweep starts again with the widest.
        if (agreement <= sweepCosine(m_isInfantry ? 1 : 0, m_sweepPhase))
            m_sweepPhase = 0;
    }
    // Set before the contact gate, because visibilityUpkeep also reads the cone and the sight
    // range.
    setCone(viewer);
    m_previousDirection = viewer.viewDirection;
    if (inContactGate(m_world.getGameTime()))
        return 0;
    int tested = 0;
    auto outOfTime = [&] { return m_world.getRealTime() - start > budget; };
    while (m_scanStage < 3) {
        if (m_scanStage == 0) {
            collectCandidates(viewer);
            m_scanStage = 1;
        } else if (m_scanStage == 1) {
            std::sort(m_candidates.begin(), m_candidates.end(),
                      [](const Candidate& a, const Candidate& b) { return a.distanceSquared < b.distanceSquared; });
            m_scanStage = 2;
        } else {
            while (m_scanIndex < m_candidates.size()) {
                // The index moves on before the test, so a call that runs out of time resumes with
                // the next candidate.
                const Candidate candidate = m_candidates[m_scanIndex++];
                // The target may have been listed since the candidates were collected. It is
                // tested again only when out of sight, so that insertTarget can bring it back.
                if (!isVisible(candidate.handle) || getRecord(candidate.handle)->has(TFOutOfSight))
                    testCandidate(candidate, viewer);
                ++tested;
                // Time is not checked after the last candidate, so the stage can move to 3 rather
                // than leave an empty round for the next call.
                if (m_scanIndex < m_candidates.size() && outOfTime())
                    return tested;
            }
            m_scanStage = 3;
            break;
        }
        if (outOfTime())
            break;
    }
    return tested;
}

// Goes once round the notice queue, at most until the deadline. Handles still of interest return
// to the back, so an interrupted round continues with the ones not yet visited.
void SensingAgent::memoryCheck(double deadline, const SensingViewer* viewer, double now)
{
    const int side = m_bot.getTeam();
    // Fixing the count first keeps handles pushed back during the loop from being visited again in
    // this call.
    std::size_t count = m_noticeQueue.size();
    while (count-- > 0 && !m_noticeQueue.empty() && m_world.getRealTime() <= deadline) {
        const int handle = m_noticeQueue.front().handle;
        m_noticeQueue.pop_front();
        TargetRecord* record = getRecord(handle);
        SensingTarget target;
        const bool resolves = m_world.getTarget(handle, side, target) && (target.hasNoise || target.hasVisibility);
        if (!record || !resolves) {
            m_noticed.erase(handle);
            if (record) {
                // The flag must be cleared before deletion is considered, since the record is no
                // longer held by the queue.
                record->clear(TFNoticed);
                deleteRecordIfUnused(handle);
            }
            continue;
        }
        const float chance = viewer ? detectionChance(handle, target, *viewer) : 0.0f;
        if (chance > 0.0f) {
            record->lastSeenTime = now;
            record->set(TFRedetected);
            record->reason = TRRedetected;
            m_world.noteNoticed(handle, side, now, std::max(chance, 0.1f));
            std::vector<int> attached;
            m_world.getAttached(handle, side, attached);
            for (int other : attached)
                m_world.noteNoticed(other, side, now, std::max(chance, 0.1f));
            m_noticeQueue.push_back({now, handle});
        } else if (record->has(TFRedetected)) {
            record->lastSeenTime = now;
            record->clear(TFRedetected);
            m_noticeQueue.push_back({now, handle});
        } else if (now - record->lastSeenTime > kForgetHeardAfter) {
            m_noticed.erase(handle);
            record->clear(TFNoticed);
            deleteRecordIfUnused(handle);
        } else {
            m_noticeQueue.push_back({now, handle});
        }
    }
}

// Adds up the threat values and keeps the newest event per source. The total covers six types, the
// vehicle sum just the viewer's armour type, and strong events count ten times in both. Old events
// are erased on the way, after being counted one last time.
void SensingAgent::sumThreats(const SensingViewer* viewer, double now)
{
    m_threatTotal = 0.0f;
    m_threatToVehicle = 0.0f;
    const std::size_t armour = viewer ? static_cast<std::size_t>(std::max(0, viewer->armourType)) : 0;
    // The window shrinks as events pile up: up to 12 events keep 5 seconds, 20 events keep 3.
    const double window =
        std::min(5.0, 60.0 / static_cast<double>(std::max<std::size_t>(1, m_threatEvents.size())));
    for (auto it = m_threatEvents.begin(); it != m_threatEvents.end();) {
        ThreatEvent* event = it->first.get();
        const int key = it->second;
        const float factor = event->strong ? 10.0f : 1.0f;
        for (std::size_t type = 0; type < 6; ++type)
            m_threatTotal += event->valueAt(type, now) * factor;
        m_threatToVehicle += event->valueAt(armour, now) * factor;
        auto latest = m_latestThreatBySource.find(key);
        if (now - event->time < window) {
            if (latest == m_latestThreatBySource.end() || event->time >= latest->second->time)
                m_latestThreatBySource[key] = event;
            // An event past the window stays while it is its source's latest, because
            // m_latestThreatBySource holds a plain pointer to it.
            ++it;
        } else if (latest != m_latestThreatBySource.end() && latest->second == event) {
            ++it;
        } else {
            it = m_threatEvents.erase(it);
        }
    }
    m_lingeringThreat = 0.0f;
    // A single source lingers for 30 seconds; two or more linger for 15 each.
    const double linger =
        std::max(15.0, 30.0 / static_cast<double>(std::max<std::size_t>(1, m_latestThreatBySource.size())));
    for (auto it = m_latestThreatBySource.begin(); it != m_latestThreatBySource.end();) {
        if (now - it->second->time < linger) {
            m_lingeringThreat += it->second->valueAt(armour, now);
            ++it;
        } else {
            // Removes just the pointer; the event itself is freed by a later call, once nothing
            // refers to it.
            it = m_latestThreatBySource.erase(it);
        }
    }
}

// Tries one ray at the target's position first, lowered for a crouching or lying soldier, and
// casts the sampled rays only if that fails. Targets that are neither infantry nor vehicles get
// the single ray.
bool SensingAgent::upkeepSees(int handle, const SensingTarget& target, const SensingViewer& viewer, bool& direct)
{
    math::Vec3 aim = target.position;
    if (target.infantry) {
        if (target.stance == 2)
            aim.y -= kCrouchLowering;
        else if (target.stance == 3 || target.stance == 4)
            aim.y -= kLieLowering;
    }
    m_ignore.clear();
    m_ignore.push_back(handle);
    if (target.infantry && target.vehicleHandle >= 0)
        m_ignore.push_back(target.vehicleHandle);
    m_ignore.push_back(viewer.vehicleHandle);
    direct = true;
    if (m_world.isRayClear(viewer.eye, aim, m_ignore, kUpkeepRayThreshold, direct))
        return true;
    if (!target.infantry && !target.vehicle)
        return false;
    const int rays = rayCount(target.size, std::sqrt(math::distanceSquared(target.position, viewer.eye)));
    for (int ray = 0; ray < rays; ++ray) {
        direct = true;
        if (m_world.isRayClear(viewer.eye, m_world.samplePoint(handle, m_bot.getTeam(), ray), m_ignore,
                               kScanRayThreshold, direct))
            return true;
    }
    return false;
}

// Goes round the visible list from the cursor and checks whether each target is still seen. A seen
// record moves to the tail; an unseen one is first marked as lost, and a later visit may drop it
// once its delay has passed.
void SensingAgent::visibilityUpkeep(double start, double share, const SensingViewer& viewer, double now)
{
    const int side = m_bot.getTeam();
    const bool autoController = isAutoController();
    const AutoControllerTemplate* settings = controllerTemplate();
    const float playerRange = autoController ? (settings ? settings->m_discoverCloakedEnemiesDistance : 0.0f)
                                             : m_world.getPlayerSensingRange();
    // Each record at most once per call, however generous the share.
    std::size_t count = m_visibleCount;
    while (count-- > 0 && m_visibleCount > 0 && m_world.getRealTime() - start < share) {
        if (!m_visibleCursor)
            m_visibleCursor = m_visibleHead;
        TargetRecord* record = m_visibleCursor;
        // The cursor moves on first, because the record may be relinked or erased below.
        m_visibleCursor = record->nextListed;
        const int handle = record->handle;
        SensingTarget target;
        if (!m_world.getTarget(handle, side, target) || !target.targetable) {
            dropVisible(handle);
            continue;
        }
        bool seen = false;
        bool direct = true;
        // Targets on the bot's own side or without health left count as unseen and so leave
        // through the lost path.
        if (target.side != side && !(target.hasHealth && target.health <= 0.0f)) {
            const float d2 = math::distanceSquared(target.position, viewer.position);
            // With a target of size 3 and a viewer of size 1, near is 9.
            const float near = 2.0f * target.size + 3.0f * viewer.size;
            bool candidate = (target.attackable || target.infantry) &&
                             (now - record->reportTime < kReportedRecently ||
                              (viewer.infantry && !autoController && d2 < near * near) ||
                              m_cone.contains(target.position) ||
                              (target.hasNoise && target.noiseRange * target.noiseRange >= d2));
            // A static viewer also keeps targets with an exposed seat facing. The sight range on
            // the next line limits these too.
            candidate = candidate || (viewer.isStatic && isInFront(target, viewer));
            candidate = candidate && d2 <= m_sightRange * m_sightRange;
            if (candidate && target.infantry && target.vehicleHandle < 0 && target.camouflaged &&
                math::distanceSquared(target.position, viewer.eye) > playerRange * playerRange)
                candidate = false;
            seen = candidate && upkeepSees(handle, target, viewer, direct);
        }
        if (seen) {
            unlink(*record);
            link(*record, now);
            record->storePosition(target.position, now);
            record->reportedPosition = target.position;
            record->lastSeenTime = now;
            record->clear(TFOutOfSight);
            if (!direct) {
                record->set(TFIndirect);
                record->reason = TRIndirect;
            }
            continue;
        }
        // The lost time is set on the first miss alone; setting it again on later misses would
        // keep the target listed for good.
        if (!record->has(TFOutOfSight)) {
            record->set(TFOutOfSight);
            record->reason = TRLost;
            record->lostTime = now;
        } else {
            const double lost = now - record->lostTime;
            bool drop;
            if (autoController) {
                drop = lost > (settings ? settings->m_targetLostTimeout : 0.0f);
            } else {
                // Bots drop a target after kDropAfter, or at once if it cannot be attacked. The
                // shorter kDropArmedAfter applies without a mobile, with ammunition against a
                // vehicle, or when the bot's fire flag A is set.
                drop = lost > kDropAfter || !target.attackable ||
                       (lost > kDropArmedAfter && (!viewer.hasMobile ||
                                                   (viewer.armamentHasAmmunition && target.vehicle) ||
                                                   m_bot.getFireFlagA()));
            }
            if (drop) {
                dropVisible(handle);
                continue;
            }
        }
        // An auto controller withdraws the attack mark at the first miss, while a bot waits for
        // kUntellAttackAfter.
        if (record->attacked && (autoController || now - record->lostTime > kUntellAttackAfter))
            untellAttacked(*record);
    }
}

// Splits one real-time budget: heard targets may use the first tenth, and visible ones run until
// nine tenths have passed since the start. Without a viewer, heard targets still age and threats
// are still summed. Returns the number of entries waiting at the start, not the number handled.
int SensingAgent::upkeep(double budget)
{
    const double start = m_world.getRealTime();
    const double now = m_world.getGameTime();
    SensingViewer viewer;
    const bool hasViewer = m_world.getViewer(m_bot, viewer);
    const std::size_t before = m_noticeQueue.size() + m_visibleCount;
    memoryCheck(start + 0.1 * budget, hasViewer ? &viewer : nullptr, now);
    sumThreats(hasViewer ? &viewer : nullptr, now);
    if (hasViewer)
        visibilityUpkeep(start, budget * 0.9, viewer, now);
    return static_cast<int>(before);
}

// Withdraws the attack marks while the records still exist, then empties everything that points
// into them. The sweep phase and the last view direction are kept.
void SensingAgent::clear()
{
    for (auto& entry : m_records)
        untellAttacked(entry.second);
    m_records.clear();
    m_visibleHead = m_visibleTail = m_visibleCursor = nullptr;
    m_visibleCount = 0;
    m_noticed.clear();
    m_noticeQueue.clear();
    m_latestThreatBySource.clear();
    m_threatEvents.clear();
    m_candidates.clear();
    m_scanIndex = 0;
    m_scanStage = 0;
    m_lastScanTime = kNeverScanned;
    m_threatTotal = m_threatToVehicle = m_lingeringThreat = 0.0f;
}

} // namespace ai

/*
 * Chooses where and with which kit a bot spawns, and sums the value of free vehicles.
 * chooseSpawnForWaitingBot is the entry for a bot without a spawn point: it takes the usable point
 * nearest a given area or leaves the choice to chooseSpawnPoint, then picks a kit and stores the
 * result in the world. chooseSpawnPoint prefers a point near the squad and otherwise draws one at
 * random by weight. Chosen points are counted in the side's SAI when there is one.
 */
#include "AI/AIBotActionPlan/SpawnChoice.h"

#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/AIStrategicEntity/SAI.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/UnitInformation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ai {

// ---- Spawn point ------------------------------------------------------------------

int SpawnChoice::chooseSpawnPoint(int side, AIStrategicObject*& area, int playerId)
{
    const std::vector<int> points = m_world.spawnPoints(side);
    // 0 means the side has no points at all and leaves area untouched; -1 further down means no
    // point qualified.
    if (points.empty())
        return 0;
    SAI* sai = m_world.sai(side);
    SpawnSquadView squad;
    m_world.squadView(playerId, squad);
    // A bot without a squad member measures from its own position.
    const math::Vec3 squadPos = squad.hasMember ? squad.squadPosition : m_world.botPosition(playerId);
    m_candidates.clear();

    const double r = m_world.random();
    // With a human leader the draw does not matter; with an AI leader a uniform draw from 0 to 1
    // passes about 70% of the time. The bot must not be the leader, who has to be alive and not
    // down.
    const bool nearSquad = squad.hasMember && squad.hasLeader && (r > 0.3 || !squad.leaderIsAI) && !squad.isLeader &&
                           squad.leaderAlive && !squad.leaderManDown;
    if (nearSquad) {
        area = nullptr;
        float best = std::numeric_limits<float>::max();
        int bestPoint = -1;
        for (int point : points) {
            if (!m_world.isSpawnPointUsable(side, point))
                continue;
            const math::Vec3 pos = m_world.spawnPointPosition(point);
            const float dx = pos.x - squadPos.x;
            const float dy = pos.y - squadPos.y;
            const float dz = pos.z - squadPos.z;
            // Squared distances are enough for finding the nearest point.
            const float d = dx * dx + dy * dy + dz * dz;
            if (d < best && m_world.onSpawnMap(pos)) {
                best = d;
                bestPoint = point;
            }
        }
        // When no point qualifies near the squad, control falls through to the weighted draw.
        if (bestPoint != -1) {
            if (sai)
                sai->countUp(bestPoint);
            return bestPoint;
        }
    }

    // A point whose group value is -1 is skipped, unless every usable point
    // has -1 (a game whose groups carry no such value): then all count, or
    // no bot of the side could ever spawn.
    bool anyValued = false;
    for (int point : points)
        if (m_world.isSpawnPointUsable(side, point) && m_world.spawnGroupValue(point, side) != -1)
            anyValued = true;
    for (int point : points) {
        if (!m_world.isSpawnPointUsable(side, point))
            continue;
        const math::Vec3 pos = m_world.spawnPointPosition(point);
        if (anyValued && m_world.spawnGroupValue(point, side) == -1)
            continue;
        AIStrategicObject* found = m_world.mostAttractiveArea(pos, side);
        // Overwritten for each point looked at, so it is set again from the chosen candidate at
        // the end.
        area = found;
        if (!found)
            continue;
        SpawnCandidate c;
        c.spawnPoint = point;
        c.temperature = found->getTemperature(side);
        c.freeVehicleValue = m_world.freeVehicleValue(pos, kQueryRadius, side);
        c.area = found;
        const math::Vec2 reference = found->getPosition(side);
        const float dx = reference.x - squadPos.x;
        const float dz = reference.y - squadPos.z;
        c.distance = std::sqrt(dx * dx + dz * dz);
        m_candidates.push_back(c);
    }
    if (m_candidates.empty())
        return -1;
    double total = 0.0;
    for (SpawnCandidate& c : m_candidates) {
        // Free vehicles scale the area's temperature and distance subtracts from it: vehicle value
        // 30, temperature 50 and distance 200 give 1.99 * 50 - 20 = 79.5.
        float w = (c.freeVehicleValue * 0.033f + 1.0f) * c.temperature - c.distance * 0.1f;
        // Below 1 (or not a number) the point still counts once.
        if (!(w >= 1.0f))
            w = 1.0f;
        c.weight = w;
        total += w;
    }
    // Draws a candidate in proportion to its weight. With weights 1 and 3 and a draw of 0.5, x
    // starts at 2, drops to 1, then to -2, and the second is chosen. The last candidate is the
    // default in case rounding leaves x just above 0.
    double x = total * m_world.random();
    const SpawnCandidate* chosen = &m_candidates.back();
    for (const SpawnCandidate& c : m_candidates) {
        x -= c.weight;
        if (x <= 0.0) {
            chosen = &c;
            break;
        }
    }
    if (sai)
        sai->countUp(chosen->spawnPoint);
    area = chosen->area;
    return chosen->spawnPoint;
}

bool SpawnChoice::chooseSpawnForWaitingBot(int areaIndex, int playerId)
{
    if (m_world.hasSpawnPoint(playerId))
        return true;
    const int side = m_world.botSide(playerId);
    SAI* sai = m_world.sai(side);
    // About one uniform draw in five uses the given area; the rest, or an area that does not
    // resolve, go through chooseSpawnPoint.
    AIStrategicObject* reference = m_world.random() > 0.8 ? m_world.areaAt(areaIndex) : nullptr;
    const std::vector<int> points = m_world.spawnPoints(side);
    if (points.empty()) {
        // The failure is stored too, with -1 for area and point, so the world does not keep an
        // earlier choice.
        m_world.setSpawnChoice(playerId, -1, -1, kNoPointKit);
        return false;
    }
    int point = -1;
    AIStrategicObject* spawnArea = nullptr;
    if (reference) {
        const math::Vec2 target = reference->getPosition(side);
        double best = 1e15;
        for (int candidate : points) {
            if (!m_world.isSpawnPointUsable(side, candidate))
                continue;
            const math::Vec3 pos = m_world.spawnPointPosition(candidate);
            const double dx = pos.x - target.x;
            // The area position is two-dimensional, and its y holds the world's z.
            const double dz = pos.z - target.y;
            const double d = std::sqrt(dx * dx + dz * dz);
            if (d < best) {
                best = d;
                point = candidate;
            }
        }
        if (point == -1) {
            m_world.setSpawnChoice(playerId, -1, -1, kNoPointKit);
            return false;
        }
        if (sai)
            sai->countUp(point);
        spawnArea = m_world.mostAttractiveArea(m_world.spawnPointPosition(point), side);
    } else {
        point = chooseSpawnPoint(side, spawnArea, playerId);
    }
    const int kit = chooseKit(playerId);
    m_world.setSpawnChoice(playerId, spawnArea ? spawnArea->getIndex() : -1, point, kit);
    return true;
}

int SpawnChoice::chooseKit(int playerId)
{
    // The min keeps a draw of exactly 1 from giving the index kKits, one past the last kit.
    const int kit = std::min(static_cast<int>(kKits * m_world.random()), kKits - 1);
    std::array<int, 4> level{0, 0, 0, 0};
    std::vector<std::array<int, 4>> humans;
    m_world.humanItemLevels(kit, humans);
    for (const auto& h : humans)
        for (int k = 0; k < 4; ++k)
            level[static_cast<std::size_t>(k)] = std::max(level[static_cast<std::size_t>(k)], h[static_cast<std::size_t>(k)]);
    // Bots get one level above the best human in each slot, at most 4: humans with {1, 0, 3, 4}
    // and {2, 0, 1, 0} give {3, 1, 4, 4}. With no humans each slot is 1.
    for (int& l : level)
        l = std::min(l + 1, 4);
    m_world.equipKit(playerId, kit, level);
    return kit;
}

// ---- Filter ---------------------------------------------------------------------

bool SpawnValueFilter::accept(const ObjectInformation& record)
{
    if (!record.getUnit() || !record.getMobile())
        return false;
    const std::uint32_t types = record.getTypes();
    if (types & (informationTypeBit(ITNaval) | informationTypeBit(ITSoldier)))
        return false;
    float sum = 0.0f;
    bool found = false;
    const auto count = [&](const ObjectInformation& object) {
        const UnitInformation* unit = object.getUnit();
        if (!unit || unit->hasControllingPlayer())
            return;
        const float value = object.getTemperature();
        // A value that is not finite is left out of the sum, but the free seat still counts as
        // found.
        if (std::isfinite(value))
            sum += value;
        found = true;
    };
    count(record);
    int cursor = record.beginOccupants();
    // The walk ends when the cursor becomes -1, not at the first handle that fails to resolve. The
    // record itself is skipped, as it was counted above.
    for (int h = record.firstOccupantHandle(cursor, m_side); cursor != -1; h = record.nextOccupantHandle(cursor, m_side))
        if (const ObjectInformation* occupant = objectInformationOf(h); occupant && occupant != &record)
            count(*occupant);
    if (!found)
        return false;
    // The total builds up over all records accepted by this filter; rejected ones add nothing.
    m_total += sum;
    return true;
}

} // namespace ai

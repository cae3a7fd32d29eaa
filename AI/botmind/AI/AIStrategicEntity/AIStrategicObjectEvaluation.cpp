// The evaluation of a strategic area for one side: temperatures and the
// friendly and hostile strengths of the objects inside it, its status and
// whether it changed hands, the strength the side wants there, the values
// the side ranks areas by, and the squads and units assigned to it.

#include "AI/AIStrategicEntity/AIStrategicObject.h"

#include "AI/AIStrategicEntity/StrategicGameView.h"
#include "AI/AIStrategicEntity/StrategicSide.h"
#include "AI/AIStrategicEntity/Strategy.h"
#include "AI/Main/InformationEnvironment.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/PredefinedCurves.h"
#include "AI/Main/UnitInformation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace ai {

namespace {

constexpr int kCombatTypes = 8;
// Both strengths are picked by index: index 0 in attack mode and index 1 otherwise, when
// updateSide counts squads and when releaseSurplusUnit weighs a unit. SideTally picks by the
// status of the area instead.
constexpr int kStrategicTypes = 2;
// More squad requests than this in one assignment means the squads answer
// the same squad again and again.
constexpr int kMaxSquadRequests = 1024;
// Returned by getAttackValue's distance step when there are no squads to ask. It lies beyond the
// 100000 limit there, so such an area ranks by its threat alone.
constexpr float kNoSquadDistance = std::numeric_limits<float>::max();

// A strength used as a whole number; 0 for a value that is not finite.
int whole(double value)
{
    if (!std::isfinite(value))
        return 0;
    // The clamp comes before the cast because casting a double that does not fit an int is
    // undefined. The cast cuts towards zero: 18.75 gives 18, -2.9 gives -2, and 5e9 gives
    // 1000000000.
    return static_cast<int>(std::clamp(value, -1.0e9, 1.0e9));
}

float curve(float x)
{
    return PredefinedCurves::sampleThird(x);
}

int otherSide(int side)
{
    // Side 1 gives 2; side 2, and any other value, gives 1.
    return side == 1 ? 2 : 1;
}

// What one update gathers from the objects in the rectangle for a side.
// The sums run in the order the objects are met, each unit's strengths in
// their own order, so the same objects always give the same sums.
class SideTally {
public:
    // owned: the side held the area before the update.
    SideTally(const IStrategicSide& sai, bool owned) : m_sai(sai), m_owned(owned)
    {
        // Each slot starts as not yet asked, so a tally asks the side about a kept team once. The
        // answers last as long as the tally, which is one update.
        std::fill(std::begin(m_relations), std::end(m_relations), kUnknown);
    }

    // Adds one object: a collected one, or an occupant of one (which always
    // counts in the head counts). Inline: it runs for every object of every
    // area of every update.
    [[gnu::always_inline]] void add(const ObjectInformation& record, bool occupant)
    {
        // The record's temperature is its value; records carry no weight
        // of their own, so every object weighs 1.
        const float v = record.getTemperature();
        // Added before any test, so unarmed objects, units without a controlling player and units
        // of neither side still heat the area. The tests below only decide what else the object
        // counts towards.
        temperatureSum += v;
        const UnitInformation* unit = record.getUnit();
        if (!unit) {
            unarmedSum += v;
            return;
        }
        // A unit nobody controls belongs to no side's strength or head count, but its temperature
        // has already been added.
        if (!unit->hasControllingPlayer())
            return;
        const int relation = relationOf(record.getSide());
        if (relation == kNeither)
            return;
        // A flying object counts for the strengths but not for the head count.
        const int counted = occupant || (record.getTypes() & informationTypeBit(ITAir)) == 0 ? 1 : 0;
        const std::vector<float>& battle = unit->getStrengthPerCombatType();
        if (relation == kFriendly) {
            friendlyCount += counted;
            // The strength is weighted by the object's temperature: battle strengths that add up
            // to 3 on an object of temperature 2 add 6.
            friendlySum += sumOf(battle) * v;
        } else {
            hostileCount += counted;
            hostileSum += addByType(battle) * v;
            // Only hostileSum is weighted by temperature. The type sums, the strategic sums and
            // the wanted strength take the hostile unit's strengths as they are.
            addHostile(record, *unit);
        }
    }

    float temperatureSum = 0.0f;
    float unarmedSum = 0.0f;
    float friendlySum = 0.0f;
    float hostileSum = 0.0f;
    int friendlyCount = 0;
    int hostileCount = 0;
    float typeSums[kCombatTypes] = {};
    int typeCounts[kCombatTypes] = {};
    float strategicSums[kStrategicTypes] = {};
    int stateCounts[kStrategicTypes] = {};
    // The hostile units' strategic strengths at the area's index, each
    // truncated; wider than the field so that many strong units cannot
    // overflow it.
    long long wanted = 0;

private:
    enum : signed char { kUnknown = -1, kNeither = 0, kFriendly = 1, kHostile = 2 };
    // Teams below this have their answer kept for the update.
    static constexpr int kKeptTeams = 8;

    // The side's answer for the team, the friendly test first.
    int relationOf(int team)
    {
        // Only teams 0 to 7 have a slot. A negative team would index before the array and a team
        // from 8 up past its end, so those are asked afresh for each object.
        if (team >= 0 && team < kKeptTeams) {
            signed char& kept = m_relations[team];
            if (kept == kUnknown)
                kept = static_cast<signed char>(ask(team));
            return kept;
        }
        return ask(team);
    }
    int ask(int team) const
    {
        if (m_sai.isOwnSide(team))
            return kFriendly;
        return m_sai.isEnemySide(team) ? kHostile : kNeither;
    }

    // The sum of the unit's battle strengths (at most eight).
    static float sumOf(const std::vector<float>& battle)
    {
        const float* b = battle.data();
        float strength = 0.0f;
        // Both branches add in the same order. A list longer than eight counts with its first
        // eight entries, a shorter one with what it has.
        if (battle.size() >= static_cast<std::size_t>(kCombatTypes)) {
            for (int t = 0; t < kCombatTypes; ++t)
                strength += b[t];
        } else {
            for (std::size_t t = 0; t < battle.size(); ++t)
                strength += b[t];
        }
        return strength;
    }
    // As sumOf, adding each strength to its type's sum as well (the type
    // sums are independent of one another, so they go in a loop of their
    // own).
    float addByType(const std::vector<float>& battle)
    {
        const float* b = battle.data();
        const std::size_t types = std::min(battle.size(), static_cast<std::size_t>(kCombatTypes));
        if (types == static_cast<std::size_t>(kCombatTypes)) {
            // Copied first: the sums cannot then share memory with them.
            float strengths[kCombatTypes];
            std::copy(b, b + kCombatTypes, strengths);
            for (int t = 0; t < kCombatTypes; ++t)
                typeSums[t] += strengths[t];
        } else {
            for (std::size_t t = 0; t < types; ++t)
                typeSums[t] += b[t];
        }
        return sumOf(battle);
    }
    // The hostile unit's class count, strategic sums, state count and
    // wanted strength.
    void addHostile(const ObjectInformation& record, const UnitInformation& unit)
    {
        // A unit without physical information, or with a strength type outside 0 to 7, is left out
        // of the class counts, yet its strengths still enter the sums.
        const PhysicalInformation* physical = record.getPhysical();
        const int type = physical ? physical->getStrengthType() : -1;
        if (type >= 0 && type < kCombatTypes)
            ++typeCounts[type];
        const std::vector<float>& strategic = unit.getStrengthPerStrategicType();
        const std::size_t kinds = std::min(strategic.size(), static_cast<std::size_t>(kStrategicTypes));
        for (std::size_t t = 0; t < kinds; ++t)
            strategicSums[t] += strategic[t];
        // m_owned is fixed for the tally, so within one update one of the two counts can grow and
        // the other stays 0.
        ++stateCounts[m_owned ? 0 : 1];
        // An owned area is measured by index 1 and any other by index 0. A hostile unit with
        // strategic strengths 3.7 and 5.2 adds 5 to an owned area and 3 to one that is not owned.
        const std::size_t wantedIndex = m_owned ? 1 : 0;
        if (wantedIndex < strategic.size())
            wanted += whole(strategic[wantedIndex]);
    }

    const IStrategicSide& m_sai;
    const bool m_owned;
    signed char m_relations[kKeptTeams];
};

} // namespace

// Gives null for a side that isSide refuses. The public methods test for that, which keeps a bad
// side number from indexing m_evaluation.
AIStrategicObject::SideEvaluation* AIStrategicObject::evaluation(int side)
{
    return isSide(side) ? &m_evaluation[side] : nullptr;
}

const AIStrategicObject::SideEvaluation* AIStrategicObject::evaluation(int side) const
{
    return isSide(side) ? &m_evaluation[side] : nullptr;
}

// The flag alone is not enough: an area can carry it before a control point has been found for it,
// and until then its status follows the head counts.
bool AIStrategicObject::hasControlPoint() const
{
    return hasObjectTypeFlag(ControlPoint) && m_controlPointId >= 0;
}

// Gathers the objects in the area's rectangle for one side and derives strengths, status and
// wanted strength from them, in that order, since each step reads the one before. It reads spare
// but does not set it. For a side that isSide refuses it returns early and leaves changed as the
// caller had it.
void AIStrategicObject::updateSide(int side, IStrategicSide& sai, bool& changed)
{
    SideEvaluation* e = evaluation(side);
    if (!e)
        return;
    // 1.
    const StatusMap::Status previous = m_status[side];
    IAreaSquads* squads = strategic::areaSquads();
    // This fresh count replaces what orderSquads and releaseSurplusUnit added or took away since
    // the last update. Without squads to ask it becomes 0.
    e->assignedStrength = squads ? squads->countAvailable(side, m_index, e->attackMode ? 0 : 1) : 0;

    // 2. The information environment joins side 0's grids to every side's
    // queries, so the side's two lists (units, other objects) visit each
    // grid once and no object twice; asking side 0 as well would count its
    // objects again.
    const math::Vec2 far(2.0f * m_position[side].x - m_topLeft.x, 2.0f * m_position[side].y - m_topLeft.y);
    // The far corner is the top left mirrored through the centre: with a left edge at 30 and a
    // centre at 50 it is 2 * 50 - 30 = 70. Taking the smaller and larger values keeps low below
    // high even if the stored corner is the larger one.
    const math::Vec3 low(std::min(m_topLeft.x, far.x), 0.0f, std::min(m_topLeft.y, far.y));
    const math::Vec3 high(std::max(m_topLeft.x, far.x), 0.0f, std::max(m_topLeft.y, far.y));
    // Kept between updates so that an update allocates nothing.
    static std::vector<const ObjectInformation*> records;
    // The list is shared by all areas and sides, so it has to be emptied first, and two updates
    // must not run at the same time. The pointers in it serve this call only.
    records.clear();
    if (InformationEnvironment* environment = InformationEnvironment::instance()) {
        environment->queryRectangleRecords(records, low, high, side, true);
        environment->queryRectangleRecords(records, low, high, side, false);
    }

    // 3. The status is still the one from before the update.
    SideTally tally(sai, m_status[side] == StatusMap::Owned);
    for (const ObjectInformation* record : records) {
        tally.add(*record, false);
        // Occupants are handed over as such, so they enter the head counts even when the object
        // that carries them is flying and does not.
        record->forEachOccupant(side, [&tally](const ObjectInformation& occupant) { tally.add(occupant, true); });
    }
    // The sum of the hostile units' strengths, kept within what whole()
    // allows.
    e->wantedStrength = whole(static_cast<double>(tally.wanted));

    // 4.
    const float total = tally.friendlySum + tally.hostileSum;
    // With 30 friendly and 10 hostile the share is 30 / 40 = 0.75. The test avoids a division by
    // zero when neither side has any strength here, and the share is then 0.
    e->friendlyShare = total > 0.0f ? tally.friendlySum / total : 0.0f;
    // Both temperatures are written afresh from the sums, so the factors from
    // applyStrategyModifiers do not pile up from one update to the next. That method therefore has
    // to run after this one.
    m_temperature[side] = tally.temperatureSum + m_basicTemperature;
    e->unarmedTemperature = tally.unarmedSum + m_basicTemperature;
    e->friendlyStrength = tally.friendlySum;
    e->hostileStrength = tally.hostileSum;

    // 5. and 6.
    const bool controlPoint = hasControlPoint();
    bool flipped = false;
    if (controlPoint) {
        const int owner = strategic::controlPointTeam(m_controlPointId);
        if (owner == side)
            m_status[side] = StatusMap::Owned;
        else if (owner == otherSide(side))
            m_status[side] = StatusMap::Hostile;
        else
            m_status[side] = StatusMap::Neutral;
        // An owned area whose point has gone neutral counts as changed at once. losingControlPoint
        // keeps its earlier value on this path, and orderSquads reads it to choose between
        // defending and attacking.
        if (previous == StatusMap::Owned && m_status[side] == StatusMap::Neutral) {
            flipped = true;
        } else {
            e->losingControlPoint = false;
            // A point still held but below 0.9 is treated as slipping away: at 0.85 the area turns
            // Neutral with the flag set. Once the value is back at 0.9 or more, the next update
            // makes it Owned again and reports a change.
            if (m_status[side] == StatusMap::Owned && getControlPointValue() < 0.9f) {
                e->losingControlPoint = true;
                m_status[side] = StatusMap::Neutral;
            }
            // With a control point, a change means entering or leaving Owned. Going from Neutral
            // to Hostile is not reported.
            flipped = previous == StatusMap::Owned ? m_status[side] != StatusMap::Owned
                                                   : m_status[side] == StatusMap::Owned;
        }
    } else {
        // An area that is empty, or that holds both friendly and hostile heads, keeps the status
        // it had. It goes to a side only when that side is there alone and may take it.
        if (tally.friendlyCount >= 1 || tally.hostileCount >= 1) {
            if (m_takeable[side] && tally.friendlyCount >= 1 && tally.hostileCount == 0)
                m_status[side] = StatusMap::Owned;
            else if (m_takeable[otherSide(side)] && tally.hostileCount >= 1 && tally.friendlyCount == 0)
                m_status[side] = StatusMap::Hostile;
        }
        // Without a control point only a direct swap between Owned and Hostile is a change, so
        // taking a Neutral area is not reported.
        flipped = (previous == StatusMap::Owned && m_status[side] == StatusMap::Hostile) ||
                  (previous == StatusMap::Hostile && m_status[side] == StatusMap::Owned);
    }
    m_changed = flipped;
    changed = flipped;

    // 7.
    e->hostileStrengthByType.addSample(tally.typeSums, tally.typeCounts);
    e->hostileStrategicStrength.addSample(tally.strategicSums, tally.stateCounts);

    // 8.
    const int m = std::max(e->wantedStrength, 1);
    // Up to here wantedStrength is the raw hostile strength, and m lifts it to at least 1 so that
    // an empty area can still ask for something. If m is 10 and the curve gives 0.5, an owned area
    // wants 1.5 * 10 = 15, and any other wants 1.5 * 10 * 1.25 = 18.75, cut to 18.
    if (m_status[side] == StatusMap::Owned)
        e->wantedStrength = whole((2.0f - curve(e->spare)) * static_cast<float>(m));
    else
        e->wantedStrength = whole((2.0f - curve(e->friendlyShare)) * static_cast<float>(m) * 1.25f);
}

// Multiplies both temperatures by the strategy's factors in three steps: one for each type flag
// the area has, one for its situation, and one for this very area. Temperature 10 with factors 2,
// 1.5 and 0.5 ends at 15. Run it once after each updateSide, as a second run would apply the
// factors again.
float AIStrategicObject::applyStrategyModifiers(const Strategy& strategy, int side)
{
    SideEvaluation* e = evaluation(side);
    if (!e)
        return 0.0f;
    const Strategy::ObjectModifierRow& row = strategy.getObjectModifierRow(m_status[side]);
    auto scale = [&](float factor) {
        m_temperature[side] *= factor;
        e->unarmedTemperature *= factor;
    };
    for (int type = 0; type <= 20; ++type)
        if (hasObjectTypeFlag(type))
            scale(row[static_cast<std::size_t>(type)]);
    // One situation factor applies. An owned area is Front when a neighbour is Hostile and Safe
    // otherwise; the other statuses do not look at the neighbours.
    switch (m_status[side]) {
    case StatusMap::Owned:
        scale(row[hasNeighbourWithStatus(side, StatusMap::Hostile) ? Front : Safe]);
        break;
    case StatusMap::Hostile:
        scale(row[Enemy]);
        break;
    default:
        scale(row[Neutral]);
        break;
    }
    scale(strategy.getSpecificObjectModifier(m_index));
    return m_temperature[side];
}

bool AIStrategicObject::isLost(int side) const
{
    // Each change updateSide reports either starts or ends at Owned, so a change with any other
    // status now means the area was lost. m_changed is one value for the whole area, so ask before
    // updateSide runs for another side.
    return isSide(side) && m_changed && m_status[side] != StatusMap::Owned;
}

float AIStrategicObject::getControlPointValue() const
{
    // An area without the flag reads as 1, which lies above the 0.9 limit used in updateSide.
    return hasObjectTypeFlag(ControlPoint) ? strategic::controlPointValue(m_controlPointId) : 1.0f;
}

bool AIStrategicObject::isControlPointTakeable() const
{
    if (!hasControlPoint())
        return false;
    math::Vec3 position;
    float radius = 0.0f;
    bool takeable = false;
    // Asks the game for the present state instead of reading m_takeable. If the point's
    // information cannot be had, the answer is false.
    return strategic::controlPointInfo(m_controlPointId, position, radius, takeable) && takeable;
}

bool AIStrategicObject::isOrderPositionOutsideControlPoint(int vehicleClass, int, float radius) const
{
    if (!hasObjectTypeFlag(ControlPoint))
        return false;
    math::Vec3 point;
    float pointRadius = 0.0f;
    bool takeable = false;
    if (!strategic::controlPointInfo(m_controlPointId, point, pointRadius, takeable))
        return false;
    const math::Vec3 order = getOrderPosition(vehicleClass);
    const float dx = order.x - point.x, dy = order.y - point.y, dz = order.z - point.z;
    // The order position counts as a sphere of the given radius, and it is outside only when no
    // part of it reaches the point's sphere. With radius 3 and point radius 10, a distance of 14
    // is outside (11 > 10) and 13 is not.
    return std::sqrt(dx * dx + dy * dy + dz * dz) - radius > pointRadius;
}

bool AIStrategicObject::isLosingControlPoint(int side) const
{
    const SideEvaluation* e = evaluation(side);
    return e && e->losingControlPoint;
}

float AIStrategicObject::getDefenceValue(int side) const
{
    const SideEvaluation* e = evaluation(side);
    if (!e || m_status[side] != StatusMap::Owned)
        return 0.0f;
    // With a curve value of 0.5, hostile strength 20 and temperature 10 this is 1.5 * 30 = 45. A
    // Hostile neighbour raises it to 67.5; the Neutral factor is tried only when there is none, so
    // the two do not stack.
    float value = (2.0f - curve(e->spare)) * (e->hostileStrength + m_temperature[side]);
    if (hasNeighbourWithStatus(side, StatusMap::Hostile))
        value *= 1.5f;
    else if (hasNeighbourWithStatus(side, StatusMap::Neutral))
        value *= 1.25f;
    return value;
}

float AIStrategicObject::getAttackValue(int side) const
{
    const SideEvaluation* e = evaluation(side);
    if (!e)
        return 0.0f;
    const float threat = getThreatValue(side);
    // An area the side already owns, or one that borders none of its areas, is no target. It gets
    // only the negated threat, which places it below a target with the same threat and a positive
    // gain.
    if (m_status[side] == StatusMap::Owned || !hasNeighbourWithStatus(side, StatusMap::Owned))
        return -threat;
    float d = (e->spare + 1.0f) * m_temperature[side];
    if (!hasNeighbourWithStatus(side, StatusMap::Hostile))
        d *= hasNeighbourWithStatus(side, StatusMap::Neutral) ? 1.5f : 1.25f;
    math::Vec3 point = getReferencePoint(side);
    float ground = 0.0f;
    if (strategic::terrainHeight(point.x, point.z, ground))
        point.y = ground;
    IAreaSquads* squads = strategic::areaSquads();
    const float f = squads ? squads->distanceToNearestSquad(point, side) : kNoSquadDistance;
    // The gain falls with the distance of the nearest squad: at distance 200, with d 30 and threat
    // 5, the value is 100 / 200 * 30 - 5 = 10. Distances up to 1 are left out, which also keeps
    // the division away from zero.
    if (f > 1.0f && f < 100000.0f)
        return 100.0f / f * d - threat;
    return -threat;
}

float AIStrategicObject::getThreatValue(int side) const
{
    const SideEvaluation* e = evaluation(side);
    if (!e)
        return 0.0f;
    const WeightedAverageArray& record = e->hostileStrategicStrength;
    // Index 1 is read only if the record has more than one value. Otherwise x is -1: with spare 1
    // and a friendly share of 0.5 the threat is -1 * 1 * 1.5 = -1.5, which raises the attack value
    // since that subtracts it.
    const float x = record.getCount() > 1 ? record.getValuesA()[1] : -1.0f;
    return x * (1.5f - 0.5f * e->spare) * (e->friendlyShare + 1.0f);
}

// Shared by assignUnitsUntilSatisfied and assignUnits. It indexes m_evaluation directly, so the
// caller must have checked the side.
int AIStrategicObject::orderSquads(int side, IStrategicSide& sai, int limit, bool untilSatisfied)
{
    SideEvaluation& e = m_evaluation[side];
    const math::Vec3 point(m_position[side].x, m_height, m_position[side].y);
    refreshRoutes(side);
    IAreaSquads* squads = strategic::areaSquads();
    if (!squads)
        return 0;
    const bool owned = m_status[side] == StatusMap::Owned;
    // An owned area is defended in either case. So is one that reads Neutral only because its
    // control point is slipping; all others are attacked.
    const bool defend = (owned && !e.losingControlPoint) ||
                        (e.losingControlPoint && (owned || m_status[side] == StatusMap::Neutral));
    int obtained = 0;
    while (obtained < limit && !(untilSatisfied && e.assignedStrength >= e.wantedStrength)) {
        int squad = -1;
        int size = 0;
        if (!squads->selectSquadForArea(*this, point, side, e.attackMode, squad, size))
            break;
        sai.getOrderIssuer().orderSquad(squad, defend, point, *this);
        // Adding the size is what ends the loop: with 12 wanted and squads of 5 the total goes 5,
        // 10, 15 and stops after three. The figure holds until updateSide counts again.
        e.assignedStrength += size;
        ++obtained;
    }
    return obtained;
}

bool AIStrategicObject::assignUnitsUntilSatisfied(int side, IStrategicSide& sai)
{
    SideEvaluation* e = evaluation(side);
    if (!e)
        return false;
    if (e->assignedStrength >= e->wantedStrength)
        return true;
    // One squad at a time until the area is satisfied or no squad is free.
    orderSquads(side, sai, kMaxSquadRequests, true);
    return e->assignedStrength >= e->wantedStrength;
}

int AIStrategicObject::assignUnits(int count, int side, IStrategicSide& sai)
{
    if (!isSide(side) || count <= 0)
        return 0;
    return orderSquads(side, sai, std::min(count, kMaxSquadRequests), false);
}

// Lets go of at most one unit per call. The result tells whether the area has all it wants, not
// whether a unit was released, so it is true even when no unit could be chosen.
bool AIStrategicObject::releaseSurplusUnit(int side, IStrategicSide& sai)
{
    SideEvaluation* e = evaluation(side);
    if (!e)
        return false;
    if (e->assignedStrength < e->wantedStrength)
        return false;
    const std::size_t strengthIndex = e->attackMode ? 0 : 1;
    int candidate = -1;
    float candidateStrength = 0.0f;
    bool candidatePresent = true;
    for (auto it = e->assignedUnitSet.begin(); it != e->assignedUnitSet.end();) {
        ObjectInformation* record = strategic::playerRecord(*it, side);
        if (!record) {
            // Units without a record are dropped from the set on the way. erase returns the next
            // entry, which is why the loop head does not advance the iterator.
            it = e->assignedUnitSet.erase(it);
            continue;
        }
        const UnitInformation* unit = record->getUnit();
        const std::vector<float>* strategic = unit ? &unit->getStrengthPerStrategicType() : nullptr;
        if (strategic && strengthIndex < strategic->size()) {
            const float strength = (*strategic)[strengthIndex];
            const bool present = e->presentUnits.count(*it) != 0;
            // Units from elsewhere go first; present ones only when all are.
            const bool better = candidate < 0 || (candidatePresent && !present) ||
                                (candidatePresent == present && strength < candidateStrength);
            // A unit from elsewhere with strength 9 is chosen before a present one with strength
            // 2. Between two units in the same situation the weaker goes, which costs the area
            // least.
            if (better) {
                candidate = *it;
                candidateStrength = strength;
                candidatePresent = present;
            }
        }
        ++it;
    }
    if (candidate < 0)
        return true;
    const int strength = whole(candidateStrength);
    const double remaining = static_cast<double>(e->assignedStrength) - strength;
    // Nothing wanted: any surplus is unbounded.
    const double r = e->wantedStrength == 0 ? std::numeric_limits<double>::infinity()
                                            : remaining / static_cast<double>(e->wantedStrength);
    // The release must leave at least a tenth more than is wanted, so that the area does not ask
    // for a squad right after. With 20 wanted and a unit of 3, an assigned 26 leaves 23 / 20 =
    // 1.15 and the unit goes; 24 leaves 1.05 and it stays.
    if (r >= 1.1) {
        e->assignedStrength -= strength;
        sai.releaseAssigned(m_index, candidate);
    }
    return true;
}

bool AIStrategicObject::isUnitUsable(int playerIndex, int side)
{
    const ObjectInformation* record = strategic::playerRecord(playerIndex, side);
    return record && record->getMobile() && record->getUnit();
}

float AIStrategicObject::getUnarmedTemperature(int side) const
{
    return read(side, &SideEvaluation::unarmedTemperature, 0.0f);
}

float AIStrategicObject::getFriendlyShare(int side) const
{
    return read(side, &SideEvaluation::friendlyShare, 0.0f);
}

float AIStrategicObject::getFriendlyStrength(int side) const
{
    return read(side, &SideEvaluation::friendlyStrength, 0.0f);
}

float AIStrategicObject::getHostileStrength(int side) const
{
    return read(side, &SideEvaluation::hostileStrength, 0.0f);
}

int AIStrategicObject::getWantedStrength(int side) const
{
    return read(side, &SideEvaluation::wantedStrength, 0);
}

int AIStrategicObject::getAssignedStrength(int side) const
{
    return read(side, &SideEvaluation::assignedStrength, 0);
}

// The value lasts until the next updateSide, which counts the squads again.
void AIStrategicObject::setAssignedStrength(int side, int strength)
{
    if (SideEvaluation* e = evaluation(side))
        e->assignedStrength = strength;
}

bool AIStrategicObject::getAttackMode(int side) const
{
    return read(side, &SideEvaluation::attackMode, false);
}

// The mode decides which strategic strength is counted and released, but assignedStrength is not
// recounted here. It follows the new mode from the next updateSide on.
void AIStrategicObject::setAttackMode(int side, bool attack)
{
    if (SideEvaluation* e = evaluation(side))
        e->attackMode = attack;
}

const WeightedAverageArray* AIStrategicObject::getHostileStrengthByType(int side) const
{
    const SideEvaluation* e = evaluation(side);
    return e ? &e->hostileStrengthByType : nullptr;
}

const WeightedAverageArray* AIStrategicObject::getHostileStrategicStrength(int side) const
{
    const SideEvaluation* e = evaluation(side);
    return e ? &e->hostileStrategicStrength : nullptr;
}

float AIStrategicObject::getAssignmentRatio(int side) const
{
    const SideEvaluation* e = evaluation(side);
    // With nothing wanted the area counts as exactly satisfied, which also avoids dividing by
    // zero. Otherwise 15 assigned of 20 wanted gives 0.75.
    if (!e || e->wantedStrength == 0)
        return 1.0f;
    return static_cast<float>(e->assignedStrength) / static_cast<float>(e->wantedStrength);
}

int AIStrategicObject::withdrawSquads(int side, IStrategicSide& sai)
{
    if (!isSide(side) || sai.isDisabled())
        return 0;
    return sai.withdrawSquads(m_index, side);
}

// The member pointer chooses one of the evaluation's sets, so one test of the side serves them
// all. The set still belongs to the evaluation.
AIStrategicObject::UnitSet* AIStrategicObject::unitSet(int side, UnitSet SideEvaluation::*set)
{
    SideEvaluation* e = evaluation(side);
    return e ? &(e->*set) : nullptr;
}

void AIStrategicObject::addAvailableAttacker(int playerIndex, int side)
{
    if (UnitSet* set = getAvailableAttackers(side))
        set->insert(playerIndex);
}

void AIStrategicObject::addAvailableDefender(int playerIndex, int side)
{
    if (UnitSet* set = getAvailableDefenders(side))
        set->insert(playerIndex);
}

void AIStrategicObject::addPresentUnit(int playerIndex, int side)
{
    if (UnitSet* set = getPresentUnits(side))
        set->insert(playerIndex);
}

void AIStrategicObject::addAssignedUnit(int playerIndex, int side)
{
    if (UnitSet* set = getAssignedUnitSet(side))
        set->insert(playerIndex);
}

bool AIStrategicObject::removeAvailableAttacker(int playerIndex, int side)
{
    UnitSet* set = getAvailableAttackers(side);
    return set && set->erase(playerIndex) != 0;
}

bool AIStrategicObject::removeAvailableDefender(int playerIndex, int side)
{
    UnitSet* set = getAvailableDefenders(side);
    return set && set->erase(playerIndex) != 0;
}

// A unit that is no longer present but still assigned becomes a preferred choice for
// releaseSurplusUnit.
void AIStrategicObject::removePresentUnit(int playerIndex, int side)
{
    if (UnitSet* set = getPresentUnits(side))
        set->erase(playerIndex);
}

bool AIStrategicObject::isPresent(int playerIndex, int side) const
{
    const SideEvaluation* e = evaluation(side);
    return e && e->presentUnits.count(playerIndex) != 0;
}

} // namespace ai

/*
 * Rates a candidate vehicle or seat for a bot as health times a weighted sum of firepower and
 * transport use. scoreVehicle first runs a row of refusals that return 0, then lets
 * isNearObjective decide which of weaponValue and transportValue still count. Squad, danger and
 * unit knowledge come from one shared context pointer, which has to be installed beforehand for
 * them to have any effect. A candidate may be an occupant or seat, so the helpers resolve it to
 * its vehicle where speed, position or armour matter.
 */
#include "AI/AIBotActionPlan/VehicleScoring.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/AIStrategicEntity/StrategicGameView.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/TargetRecord.h"
#include "AI/Main/UnitInformation.h"
#include "AI/Main/WeaponInformation.h"

#include <cmath>

namespace ai {

namespace vehicle_scoring {

namespace {
// Null until setContext is called; the functions below test it before each use.
IVehicleScoringContext* g_context = nullptr;
}

void setContext(IVehicleScoringContext* context)
{
    g_context = context;
}

IVehicleScoringContext* context()
{
    return g_context;
}

} // namespace vehicle_scoring

namespace {

// A unit's time stamp for a side younger than this holds a ground vehicle
// back (and an idle transport's older one makes it useless).
constexpr double kRecentUseSeconds = 7.0;
constexpr float kLedgeHeight = 8.0f;
// A threshold of 0.5 drops to 0.15 for the vehicle the bot already has.
constexpr float kCurrentVehicleHealthFactor = 0.3f;
constexpr float kTransportFactor = 0.3f;
// Makes a bot stick to its claim: a claimed vehicle worth 10 counts as 11.5, so a rival must beat
// it by more than 15 percent.
constexpr float kClaimedBonus = 1.15f;
constexpr int kCombatTypes = 8;

// These are matched against getStrengthType in weaponValue, so the numbers must stay in step with
// it; types without a name here get no armour bonus.
enum CombatStrengthType {
    CSTLightArmour = 1,
    CSTHeavyArmour = 2,
    CSTNavalArmour = 3,
    CSTHelicopter = 4,
    CSTAirPlane = 5,
};

bool hasType(const ObjectInformation& record, InformationType type)
{
    return (record.getTypes() & informationTypeBit(type)) != 0;
}

// The vehicle of the record for the side; the record itself when it sits
// in none (or the handle does not resolve).
ObjectInformation& vehicleOf(ObjectInformation& record, int side)
{
    ObjectInformation* vehicle = objectInformationOf(record.getVehicleHandle(side));
    return vehicle ? *vehicle : record;
}

// A record without physical information has health 0, which brings its whole score to 0.
float healthOf(const ObjectInformation& record)
{
    const PhysicalInformation* physical = record.getPhysical();
    return physical ? physical->getHealthShare() : 0.0f;
}

// Left squared to save the root, so limits must be squared too: 2500 stands for a distance of 50.
float squaredDistance(const math::Vec3& a, const math::Vec3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

const AIStrategicObject* squadObjective(const Bot& bot)
{
    IVehicleScoringContext* context = vehicle_scoring::context();
    return context ? context->getSquadObjective(bot) : nullptr;
}

} // namespace

float scoreVehicle(const Bot& bot, ObjectInformation& candidate, bool excludeControlled,
                   const ObjectInformation* currentObject, int side)
{
    ObjectInformation& c = candidate;
    const UnitInformation* unit = c.getUnit();
    if (!unit)
        return 0.0f;
    const bool air = hasType(c, ITAir);
    const bool soldier = hasType(c, ITSoldier);
    const double now = plan::now();
    const int playerId = bot.getPlayerIndex();
    // 1. A ground vehicle its side used moments ago.
    if (c.isVehicle() && !air && now - unit->getValueByType(side) < kRecentUseSeconds)
        return 0.0f;
    // 2.
    if (c.isClaimed() && !c.isClaimedBy(playerId))
        return 0.0f;
    // 3. Parked on a ledge.
    if (&c != currentObject && !air) {
        const math::Vec3 position = c.getPosition();
        float ground = 0.0f;
        // When no terrain height is found the candidate is not refused. With ground at 20, a
        // vehicle at 30 is out (10 > 8) and one at 27 stays in.
        if (strategic::terrainHeight(position.x, position.z, ground) && position.y - ground > kLedgeHeight)
            return 0.0f;
    }
    // 4. and 5.
    if (excludeControlled && unit->hasControllingPlayer())
        return 0.0f;
    if (!unit->isOpenToSide(side))
        return 0.0f;
    // 6. and 7. The vehicle the bot already drives may be more worn.
    float threshold = BotManager::getVehicleHealthThreshold();
    if (!soldier && c.isVehicle() && currentObject && c.getOwnHandle() == currentObject->getOwnHandle())
        threshold *= kCurrentVehicleHealthFactor;
    const float health = healthOf(c);
    // Soldiers skip the threshold, but their health still scales the final score.
    if (!soldier && health < threshold)
        return 0.0f;
    // 8.
    ObjectInformation& vehicle = vehicleOf(c, side);
    const MobileInformation* mobile = vehicle.getMobile();
    bool atControlPoint = false;
    bool near = false;
    bool objectiveReached = false;
    if (!soldier && isNearObjective(c, side, bot, atControlPoint, near)) {
        // An occupant or seat counts as arrived as soon as isNearObjective says so; a vehicle
        // itself needs one of the two further reasons below.
        if (!c.isVehicle()) {
            objectiveReached = true;
        } else {
            const AIStrategicObject* objective = squadObjective(bot);
            IVehicleScoringContext* context = vehicle_scoring::context();
            const bool danger = context && context->hasSensedDanger(bot);
            objectiveReached =
                (objective && mobile && c.getPhysical() &&
                 objective->isOrderPositionOutsideControlPoint(mobile->getVehicleNumber(), side,
                                                               c.getCollisionRadius())) ||
                (danger && !c.getArmament());
        }
    }
    // 9. to 11.
    const bool useWeapons = !objectiveReached || atControlPoint;
    // near alone is enough to drop the transport share, even when a vehicle did not count as
    // arrived above.
    const bool useTransport = !objectiveReached && mobile && !near;
    const float w = useWeapons ? weaponValue(bot, c, side) : 0.0f;
    const float t = useTransport ? transportValue(c, side, bot) * kTransportFactor : 0.0f;
    const float k = !soldier && c.getArmament() ? 2.0f : 1.0f;
    // With w 10, a transport value of 20 (t = 6) and an armed vehicle the total is 26; a claim by
    // this bot makes it 29.9, and health 0.5 gives a score of 14.95.
    float total = k * w + t;
    // 12.
    if (c.isClaimed() && c.isClaimedBy(playerId))
        total *= kClaimedBonus;
    // 13. Game data could make a strength negative or not finite.
    const float score = health * total;
    // The finite test also turns a NaN into 0, so callers can compare scores safely when looking
    // for the highest.
    return std::isfinite(score) && score > 0.0f ? score : 0.0f;
}

// Only atControlPoint is cleared on entry; near is written in the last step alone, so the caller
// must initialise it.
bool isNearObjective(ObjectInformation& candidate, int side, const Bot& bot, bool& atControlPoint, bool& near)
{
    // 1. and 2.
    atControlPoint = false;
    ObjectInformation& vehicle = vehicleOf(candidate, side);
    // A soldier on foot resolves to its own record and leaves here, as do aircraft and anything
    // without mobile information.
    if (hasType(vehicle, ITSoldier) || hasType(vehicle, ITAir) || hasType(vehicle, ITHelicopter) ||
        !vehicle.getMobile())
        return false;
    IVehicleScoringContext* context = vehicle_scoring::context();
    const AIStrategicObject* objective = context ? context->getSquadObjective(bot) : nullptr;
    // This also covers a missing context, as objective is then null; the context is used unchecked
    // after this point.
    if (!objective || !objective->isControlPointTakeable() || objective->getStatus(side) == StatusMap::Owned)
        return false;
    // 3. and 4.
    math::Vec3 member;
    if (!context->getSquadMemberPosition(bot, member))
        return false;
    const math::Vec3 orderPos1 = objective->getOrderPosition(1);
    const math::Vec3 orderPos0 = objective->getOrderPosition(0);
    // 5.
    const math::Vec3 position = vehicle.getPosition();
    math::Vec3 point;
    float radius = 0.0f;
    bool takeable = false;
    if (strategic::controlPointInfo(objective->getControlPointId(), point, radius, takeable)) {
        const float reach = vehicle.getCollisionRadius() + radius;
        // The vehicle's own radius widens the control point: radii 3 and 10 give a reach of 13,
        // compared as 169.
        atControlPoint = squaredDistance(position, point) < reach * reach;
    }
    // 6. and 7.
    const float dVeh = squaredDistance(orderPos1, position);
    const float dBot = squaredDistance(member, orderPos0);
    ObjectInformation* own = plan::ownObject(bot);
    // The vehicle the bot already sits in has to be within 5 of the order position, and this path
    // leaves near as it was.
    if (own && &vehicleOf(*own, side) == &vehicle)
        return dVeh < 25.0f;
    // 8.
    near = dBot < 2500.0f || dVeh < 2500.0f || (dBot < 4900.0f && dBot < dVeh);
    return near;
}

float transportValue(ObjectInformation& candidate, int side, const Bot& bot)
{
    float f = 1.0f;
    ObjectInformation& vehicle = vehicleOf(candidate, side);
    const int playerId = bot.getPlayerIndex();
    const UnitInformation* unit = vehicle.getUnit();
    if (candidate.isVehicle()) {
        f = 1.5f;
    } else if (unit) {
        // 2.1 An idle vehicle nobody claimed for someone else.
        const bool controlled = unit->hasControllingPlayer();
        if (!controlled && (!vehicle.isClaimed() || vehicle.isClaimedBy(playerId)) &&
            plan::now() - unit->getValueByType(plan::sideOf(bot)) >= kRecentUseSeconds)
            return 0.0f;
        // 2.2 The player who has the vehicle.
        int holder = -1;
        // The controlling player comes before the claimant; with neither, holder stays -1 and the
        // squad check is skipped.
        if (controlled) {
            if (const ObjectInformation* controller = objectInformationOf(unit->getControllerHandle(side)))
                holder = controller->getPlayerId();
        } else if (vehicle.isClaimed()) {
            holder = vehicle.getClaimingPlayer();
        }
        // 2.3 to 2.5 Their squad member record.
        IVehicleScoringContext* context = vehicle_scoring::context();
        IVehicleScoringContext::Member member;
        if (holder != -1 && context && context->findMember(holder, side, bot, member)) {
            // A ride is worth nothing when its holder is this bot or belongs to a squad with
            // another objective.
            if (member.playerId == playerId || member.objective != context->getSquadObjective(bot))
                return 0.0f;
            if (member.inBotsSquad)
                f = 5.0f;
        }
    }
    const MobileInformation* mobile = vehicle.getMobile();
    // At top speed 20 a vehicle gives 20 * 1.5 * 0.5 = 15, and a seat with a squad mate gives 50;
    // scoreVehicle then takes 0.3 of that.
    return mobile ? mobile->getMaxSpeed() * f * 0.5f : 0.0f;
}

float weaponValue(const Bot& bot, ObjectInformation& candidate, int side)
{
    // 1.
    ObjectInformation* own = plan::ownObject(bot);
    const UnitInformation* unit = candidate.getUnit();
    const bool exposed = unit && unit->getHasExposedSoldier();
    // 2.
    ArmamentInformation* armament = candidate.getArmament();
    // A candidate without weapons can borrow those of the bot's own object, provided the context's
    // query agrees.
    if (!armament) {
        IVehicleScoringContext* context = vehicle_scoring::context();
        if (!context || !context->unitKnowledgeQuery(candidate) || !own || !own->getArmament())
            return 0.0f;
        armament = own->getArmament();
    }
    // 3.
    const bool allTypes = !hasType(candidate, ITSoldier) && candidate.getMobile();
    const std::map<int, TargetRecord>* sensed = bot.getSensingRecords();
    float sum = 0.0f;
    for (int handle : armament->getWeaponHandles()) {
        const WeaponInformation* weapon = plan::weapon(handle);
        if (!weapon)
            continue;
        if (allTypes)
            for (int type = 0; type < kCombatTypes; ++type)
                sum += weapon->getStrength(type);
        if (sensed) {
            // Each sensed record adds its own share, so two targets of one type count twice;
            // handles that no longer resolve are skipped.
            for (const auto& entry : *sensed) {
                const ObjectInformation* target = objectInformationOf(entry.second.handle);
                if (const PhysicalInformation* physical = target ? target->getPhysical() : nullptr)
                    sum += weapon->getStrength(physical->getStrengthType());
            }
        }
    }
    // 4.
    if (own == &candidate || sum == 0.0f)
        return sum;
    // 5.
    const PhysicalInformation* physical = vehicleOf(candidate, side).getPhysical();
    if (!physical)
        return sum;
    switch (physical->getStrengthType()) {
    case CSTLightArmour:
    case CSTNavalArmour:
    case CSTHelicopter:
    case CSTAirPlane:
        return sum + (exposed ? 2.0f : 4.0f);
    case CSTHeavyArmour:
        // A sum of 12 becomes 22 in a closed heavy vehicle and 17 in one with an exposed soldier.
        return sum + (exposed ? 5.0f : 10.0f);
    default:
        return sum;
    }
}

} // namespace ai

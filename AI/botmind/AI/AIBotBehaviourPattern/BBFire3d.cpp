/*
 * Scores the enemies a vehicle bot could fight and hands the best one, with the weapon slot to
 * use, to the fire pattern. A full pass fills one ScoreContext from the bot's own vehicle, scores
 * the remembered targets with it, and turns to the environment's manned enemies only if the
 * current target was not among those scored. A score is a product of factors, so a single zero
 * rules a target out. The target lives in the Behaviour base and the weapon in m_weaponChoice,
 * both per bot slot. A pass that is not full only checks that the target still exists.
 */
#include "AI/AIBotBehaviourPattern/BBFire3d.h"

#include "AI/AIBotActionPlan/OccupancyTests.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/FireQueries.h"
#include "AI/AIBotBehaviourPattern/PatternQueries.h"
#include "AI/AIBotBehaviourPattern/VehicleFirePatterns.h"
#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/Interface/IAIInformationEnvironment.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/PredefinedCurves.h"
#include "AI/Main/TargetRecord.h"
#include "AI/Main/UnitInformation.h"
#include "AI/Main/UrgencyState.h"
#include "AI/Main/WeaponInformation.h"

#include <algorithm>
#include <cmath>

namespace ai {

namespace {

bool f3Carries(const ObjectInformation& object, InformationType type)
{
    return (object.getTypes() & informationTypeBit(type)) != 0;
}

// An object without physical information counts as type 0, which is also a valid index into the
// strength tables.
int f3StrengthType(const ObjectInformation& object)
{
    const PhysicalInformation* physical = object.getPhysical();
    return physical ? physical->getStrengthType() : 0;
}

// A Unit's strength against a combat type; 0 outside the table or when it
// is not a number.
float f3UnitStrength(const UnitInformation* unit, int type)
{
    if (!unit)
        return 0.0f;
    const std::vector<float>& strengths = unit->getStrengthPerCombatType();
    if (type < 0 || static_cast<std::size_t>(type) >= strengths.size())
        return 0.0f;
    const float value = strengths[static_cast<std::size_t>(type)];
    return std::isfinite(value) ? value : 0.0f;
}

// Keeps NaN and infinity out of the scoring, where one such value would spread through the sums
// and products and spoil the whole score.
float f3Finite(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// The record a handle names; null for -1 or a handle naming none.
inline const ObjectInformation* f3Object(int handle)
{
    return handle == -1 ? nullptr : objectInformationOf(handle);
}

// The first strongest loaded weapon against a type: its strength (0
// without one) and slot (-1 without).
void f3StrongestLoaded(const BBFire3d::ScoreContext& context, int type, float& strongest, int& weapon)
{
    strongest = 0.0f;
    weapon = -1;
    for (int u = 0; u < context.weaponCount; ++u) {
        // This test also guards the pointer: an empty slot never has its loaded flag set, so
        // weapons[u] below is not null.
        if (!context.loaded[u])
            continue;
        const float strength = f3Finite(context.weapons[u]->getStrength(type), 0.0f);
        // The comparison is strict and starts at 0, so the lowest slot wins a tie and a weapon
        // without positive strength is never chosen.
        if (strength > strongest) {
            strongest = strength;
            weapon = u;
        }
    }
}

// The same for a combat type (0 to 7), found once per pass.
void f3FindStrongest(BBFire3d::ScoreContext& context, int type)
{
    // The type must be 0 to 7, since it indexes the arrays and picks the bit without a check;
    // scoreTarget tests the range before it calls.
    f3StrongestLoaded(context, type, context.strongest[type], context.strongestWeapon[type]);
    context.strongestRead |= 1u << type;
}


// Asks the information environment on the bot's behalf.
class F3BotAsker final : public IInformationAsker {
public:
    F3BotAsker(int handle, int side) : m_handle(handle), m_side(side) {}
    int getObjectHandle() const override { return m_handle; }
    int getSide() const override { return m_side; }

private:
    int m_handle;
    int m_side;
};

// The urgency state's factor when the bot's weight table belongs to the
// behaviour and is enabled; 1 otherwise.
float f3UrgencyFactor(const Bot& bot)
{
    // Only a missing state gives 1 here. The weight table conditions are tested by the callers, so
    // a new caller has to test them as well.
    const UrgencyState* state = bot.getUrgencyState();
    return state ? state->valueB : 1.0f;
}

} // namespace

BBFire3d::BBFire3d(int index, int evaluationLevel, BehaviourPatternWithArrays* pattern, UrgencyCurve* curve,
                   BehaviourWeights modifiers, int slotCount)
    : Behaviour(std::move(modifiers), curve, slotCount)
{
    setIdentity(index, evaluationLevel, pattern);
    keepTargets();
    if (pattern)
        pattern->setBehaviour(this);
    // Every slot starts at -1, the same value getWeaponChoice returns for a bot without a slot.
    m_weaponChoice.assign(static_cast<std::size_t>(getSlotCount()), -1);
}

int BBFire3d::choiceSlot(const Bot& bot)
{
    const int slot = slotOf(bot);
    if (slot < 0)
        return -1;
    // Grows the list for a slot beyond the count given at construction and fills the new entries
    // with -1. The const getter cannot grow it and returns -1 instead.
    if (m_weaponChoice.size() <= static_cast<std::size_t>(slot))
        m_weaponChoice.resize(static_cast<std::size_t>(slot) + 1, -1);
    return slot;
}

int BBFire3d::getWeaponChoice(const Bot& bot) const
{
    const int slot = botSlotIn(m_weaponChoice.size(), bot);
    return slot >= 0 ? m_weaponChoice[static_cast<std::size_t>(slot)] : -1;
}

float BBFire3d::disengage(Bot& bot)
{
    getPattern()->deactivateFor(bot);
    setUrgency(bot, 0.0f);
    // With the target at -1, the next full pass that finds nothing sees no lost target and does
    // not ask for a new plan again.
    setTarget(bot, -1);
    return 0.0f;
}

bool BBFire3d::makeContext(Bot& bot, ScoreContext& context)
{
    const ObjectInformation* own = plan::ownObject(bot);
    if (!own)
        return false;
    context.own = own;
    // From here on the context is filled in place and some fields are not reset, such as the
    // loaded flag of an empty slot. Pass in a freshly constructed context, not one from an earlier
    // pass.
    context.position = own->getPosition();
    context.forward = own->getForwardAxis();
    context.velocity = patterns::velocityOf(*own);
    context.maxSpeed = patterns::maxSpeed(own);
    context.armament = own->getArmament();
    context.mobile = own->getMobile();
    context.unit = own->getUnit();
    context.side = plan::sideOf(bot);
    context.ownType = f3StrengthType(*own);
    context.ownAir = f3Carries(*own, ITAir);
    context.antiAircraft = context.armament && context.armament->isAntiAircraft() != 0;
    context.now = plan::now();
    context.weaponCount = 0;
    context.reach = 0.0f;
    if (context.armament) {
        const std::vector<int>& handles = context.armament->getWeaponHandles();
        // Handles beyond the eighth are ignored, because the context's weapon arrays have
        // kWeaponSlots entries.
        context.weaponCount = static_cast<int>(std::min<std::size_t>(handles.size(), kWeaponSlots));
        for (int u = 0; u < context.weaponCount; ++u) {
            const WeaponInformation* weapon = plan::weapon(handles[static_cast<std::size_t>(u)]);
            context.weapons[u] = weapon;
            if (!weapon)
                continue;
            const int ammunition = weapon->getAmmoCount();
            // An ammunition count of -1 passes as loaded although it is below 1; a count of 0 does
            // not.
            context.loaded[u] = ammunition == -1 || ammunition > 0;
            // The reach takes in weapons without ammunition too, so it can be longer than the
            // range of the weapon finally chosen.
            context.reach = std::max(context.reach, f3Finite(weapon->getMaxRange(), 0.0f));
        }
    }
    context.strongestRead = 0;
    context.crewRead = false;
    // Without an assigned objective the factor stays 1. With one, a bot outside its area has all
    // its scores cut to 0.75, which lowers its urgency without changing which target wins.
    context.objective = fire::assignedObjective(bot).area;
    context.objectiveFactor =
        context.objective && !context.objective->isPointInside(context.position) ? kObjectiveFactor : 1.0f;
    context.counter = 0;
    return true;
}

bool BBFire3d::isHuntedBy(const Bot& bot, const ObjectInformation& target) const
{
    if (!f3Carries(target, ITAir))
        return false;
    const BotManager* bots = BotManager::instance();
    // A target whose player id has no Bot can't be checked for its selected object, so it never
    // counts as hunting this bot.
    const Bot* pilot = bots ? bots->getBotByPlayerId(target.getPlayerId()) : nullptr;
    if (!pilot)
        return false;
    const ObjectInformation* picked = f3Object(pilot->getSelectedObject());
    return picked && picked->getPlayerId() == bot.getPlayerIndex();
}

float BBFire3d::evaluateUrgency(Bot& bot, bool full, float scale)
{
    BehaviourPattern* pattern = getPattern();
    // 1. The cheap pass keeps what the last full pass found while the
    // target still exists.
    if (!full) {
        // An inactive pattern has no target to look after, so the cheap pass reports 0 and leaves
        // the search to the next full pass.
        if (!pattern->isActiveFor(bot)) {
            setReplan(bot, false);
            setUrgency(bot, 0.0f);
            return 0.0f;
        }
        // The handle is looked up again because the object may be gone since the last full pass.
        // If it still exists, the stored urgency is returned without scoring anything.
        if (f3Object(getTarget(bot))) {
            setReplan(bot, false);
            return getUrgency(bot);
        }
        setReplan(bot, true);
        pattern->deactivateFor(bot);
        setUrgency(bot, 0.0f);
        return 0.0f;
    }
    // 2. A stick that both flies and aims fights only in the air.
    ScoreContext context;
    if (!makeContext(bot, context))
        return disengage(bot);
    const ControlInformation* control = context.own->getControlInfo();
    if (control && (control->getAimControls() & control->getDriveControls()) != 0 && !bot.isAirborne())
        return disengage(bot);
    // 3.
    const int slot = choiceSlot(bot);
    // Read before any scoring, because consider() overwrites the stored target each time it finds
    // a better one.
    const int current = getTarget(bot);
    // A bot without a slot always reads -1 here. That never equals a winning weapon slot, so each
    // of its successful passes counts as a new choice and sets the replan flag.
    const int currentWeapon = slot >= 0 ? m_weaponChoice[static_cast<std::size_t>(slot)] : -1;
    // 4. The remembered targets.
    float best = 0.0f;
    int bestWeapon = -1;
    bool kept = false;
    float keptScore = 0.0f;
    auto consider = [&](int handle, const ObjectInformation& target, double lostTime) {
        // This return comes before the check for the current target, so a current target skipped
        // here leaves kept false and the search goes on to the manned enemies.
        if (isHuntedBy(bot, target))
            return;
        int weapon = -1;
        const float score = scoreTarget(handle, target, lostTime, bot, context, weapon);
        // The score is noted even when it is 0. A current target that has become worthless still
        // counts as found, but any positive score then replaces it.
        if (handle == current) {
            keptScore = score;
            kept = true;
        }
        if (score > best) {
            best = score;
            setTarget(bot, handle);
            bestWeapon = weapon;
        }
    };
    if (const std::map<int, TargetRecord>* records = bot.getSensingRecords()) {
        for (const auto& entry : *records) {
            const TargetRecord& record = entry.second;
            // A record needs at least one of the two flags to be scored; with neither it is passed
            // over, even if it names the current target.
            if (!record.has(TFVisible) && !record.has(TFHadSide))
                continue;
            const ObjectInformation* target = f3Object(record.handle);
            if (!target)
                continue;
            // Only a record flagged out of sight passes on its lost time. The others pass 0, which
            // scoreTarget takes as in view and does not fade.
            consider(record.handle, *target, record.has(TFOutOfSight) ? record.lostTime : 0.0);
        }
    }
    // 5. Without the current target among them, the manned enemies around.
    if (!kept) {
        auto* environment =
            AIInterfaceTable::get<IAIInformationEnvironment>(AIInterfaceTable::IAIInformationEnvironment);
        if (environment) {
            std::vector<int> manned;
            environment->findMannedEnemies(manned, F3BotAsker(plan::ownHandle(bot), plan::sideOf(bot)), -1.0f);
            // These handles carry no sensing record here, so they are scored as if in view. One
            // that was already scored above can only win again with a strictly higher score.
            for (int handle : manned)
                if (const ObjectInformation* target = f3Object(handle))
                    consider(handle, *target, 0.0);
        }
    }
    if (!(best > 0.0f)) {
        // 7. Only a target lost asks for a new plan (see the infantry fire
        // behaviour).
        setReplan(bot, !kept && current != -1);
        return disengage(bot);
    }
    // 6.1. Keep the target unless another scores 1.2 times as much or wants
    // another weapon.
    if (!kept || keptScore * kKeepFactor <= best || currentWeapon != bestWeapon) {
        if (slot >= 0)
            m_weaponChoice[static_cast<std::size_t>(slot)] = bestWeapon;
        // From here on kept means that neither target nor weapon changed; the replan flag below is
        // set from its opposite.
        kept = false;
    } else {
        // Puts the old target back, since consider() may have stored a slightly better one. With a
        // kept score of 10, a rival at 11 stays under 12 and loses, while one at 13 takes over,
        // provided the weapon slot is the same.
        setTarget(bot, current);
        if (slot >= 0)
            m_weaponChoice[static_cast<std::size_t>(slot)] = currentWeapon;
    }
    // 6.2.
    const int target = getTarget(bot);
    bot.setSelectedObject(target);
    static_cast<BehaviourPatternWithArrays*>(pattern)->setTargetObject(bot, target, bestWeapon);
    // 6.3.
    if (bot.isWeightTableBehaviour(getIndex()) && bot.isWeightTableEnabled() && bot.getIdList(getIndex()).empty())
        best *= f3UrgencyFactor(bot);
    // 6.4.
    setReplan(bot, !kept);
    // The curve is read at twice the best score, so 0.3 is looked up at 0.6, and the pass's scale
    // is applied to the result.
    setUrgency(bot, PredefinedCurves::sampleFirst(2.0f * best) * scale);
    return getUrgency(bot);
}

float BBFire3d::scoreTarget(int handle, const ObjectInformation& target, double lostTime, Bot& bot,
                            ScoreContext& context, int& weapon) const
{
    weapon = -1;
    const int side = context.side;
    // 1. An enemy, and the vehicle that carries it.
    if (target.getSide() == side)
        return 0.0f;
    // For a target inside a vehicle, position, speed and flight are read from the carrier, while
    // health and strength type still come from the target itself.
    const ObjectInformation* carrier = f3Object(target.getVehicleHandle(side));
    const ObjectInformation& vehicle = carrier ? *carrier : target;
    // 2. A living thing that gives off heat.
    const PhysicalInformation* physical = target.getPhysical();
    // The negated comparison also turns away a health share that is NaN.
    if (!physical || f3Carries(target, ITNoTemperature) || !(physical->getHealthShare() > 0.0f))
        return 0.0f;
    const int targetType = physical->getStrengthType();
    // 4. Where it will be now, and the way to it.
    const MobileInformation* vehicleMobile = vehicle.getMobile();
    const math::Vec3 aimed = vehicleMobile ? vehicleMobile->getPredictedPositionNow() : vehicle.getPosition();
    math::Vec3 toward = aimed - context.position;
    const float length = std::sqrt(toward.lengthSquared());
    if (!std::isfinite(length))
        return 0.0f;
    // The distance is held at 0.5 or more, but the direction is divided by the true length. At
    // almost no distance the direction becomes the zero vector, which gives a neutral heading of 1
    // further down.
    const float d = std::max(0.5f, length);
    if (length > 0.00001f)
        toward = toward / length;
    else
        toward = math::Vec3();
    // 5. The strongest weapon with ammunition; the farthest reach of all.
    float strongest = 0.0f;
    const float reach = context.reach;
    if (targetType >= 0 && targetType < kCombatTypes) {
        // The strongest weapon depends only on the target's type, so it is searched once per type
        // and pass and then read from the context.
        if ((context.strongestRead & (1u << targetType)) == 0)
            f3FindStrongest(context, targetType);
        strongest = context.strongest[targetType];
        weapon = context.strongestWeapon[targetType];
    } else {
        f3StrongestLoaded(context, targetType, strongest, weapon);
    }
    // Without a loaded weapon that hurts this type the target can't win, so the costlier steps
    // below are skipped.
    if (!(strongest > 0.0f)) {
        weapon = -1;
        return 0.0f;
    }
    // 6. Sight: how long ago it went out of view.
    float sight = 1.0f;
    if (lostTime > 0.0) {
        const double away = std::max(0.0, context.now - lostTime);
        // The factor halves after 20 seconds out of view: 1 / (20 * 0.05 + 1) = 0.5. A lost time
        // in the future counts as no time at all.
        sight = static_cast<float>(1.0 / (away * kSightFade + 1.0));
    }
    // 7. Motion.
    math::Vec3 velocity = vehicleMobile ? vehicleMobile->getVelocity() : math::Vec3();
    if (!math::isFiniteVector(velocity))
        velocity = math::Vec3();
    const float speed = std::sqrt(velocity.lengthSquared());
    const bool antiAircraft = context.antiAircraft;
    const bool ownAir = context.ownAir;
    const bool vehicleAir = f3Carries(vehicle, ITAir);
    bool general = true;
    float motion = 1.0f;
    if (vehicleAir && !antiAircraft) {
        // The weapon may already be set when this returns 0. That does no harm, because the caller
        // takes the weapon only along with a score above its best.
        if (vehicle.getHeightAboveGround() > kLowFlight)
            return 0.0f;
        // A motion of 0 makes the whole score 0. With a reach of 200, a low aircraft 120 away is
        // dropped because 120 is over 100; a near and slow one goes on to the general rule below.
        if (d > 0.5f * reach || speed > kFastAircraft) {
            motion = 0.0f;
            general = false;
        }
    } else if (vehicleAir && antiAircraft && !ownAir && d < 0.9f * reach) {
        // A ground-based anti-aircraft vehicle ignores the aircraft's speed inside 90 percent of
        // its reach, so with a reach of 200 that holds up to 180.
        motion = 1.0f;
        general = false;
    }
    if (general) {
        if (!vehicleMobile) {
            motion = 1.0f;
        } else if (d <= reach) {
            // Within reach a faster target is worth less: one at speed 10 gets 1 / (5 + 1), about
            // 0.17, and one standing still gets 1.
            motion = 1.0f / (0.5f * speed + 1.0f);
        } else {
            const math::Vec3& ownVelocity = context.velocity;
            const float ownMax = context.maxSpeed;
            // Beyond reach a target at most 5 faster at top speed than the bot's vehicle gets a
            // flat 0.25, whatever its present speed.
            if (patterns::maxSpeed(&vehicle) - ownMax <= kChaseSpeedMargin) {
                motion = 0.25f;
            } else {
                const math::Vec3 sideAxis = math::Vec3::cross(math::Vec3(0.0f, 1.0f, 0.0f), toward);
                const float a = std::max(0.0f, math::Vec3::dot(toward, velocity) - math::Vec3::dot(toward, ownVelocity));
                const float b =
                    std::max(0.0f, math::Vec3::dot(sideAxis, velocity) - math::Vec3::dot(sideAxis, ownVelocity));
                // A target that can outrun the bot loses more the faster it pulls away. With a =
                // 10, b = 0 and speed 20 this gives 0.25 / (20 + 10 + 1), about 0.008.
                motion = 0.25f / (2.0f * (a + b) + 0.5f * speed + 1.0f);
            }
        }
    }
    // 8. Off the bot's objective.
    float factor = context.objectiveFactor;
    // Multiplies with the bot's own factor, so a bot and a target both outside the area give 0.75
    // * 0.75 = 0.5625.
    if (context.mobile && !ownAir && context.objective && !context.objective->isPointInside(aimed))
        factor *= kObjectiveFactor;
    // 9. Only a manned target counts. Its vehicle is the target itself when
    // it has seats, else the carrier found above.
    const bool targetIsVehicle = target.isVehicle();
    if (!target.getUnit())
        return 0.0f;
    const ObjectInformation* mannedVehicle = targetIsVehicle ? &target : carrier;
    const UnitInformation* vehicleUnit = mannedVehicle ? mannedVehicle->getUnit() : nullptr;
    // The controlling player on the vehicle's unit is the quick test; the helper is asked only
    // when that fails.
    if (!(vehicleUnit && vehicleUnit->hasControllingPlayer()) &&
        !hasControllingPlayerInVehicle(target, mannedVehicle, side))
        return 0.0f;
    // 10. The crew: what it can do against the bot, what the bot can do
    // against it, and how warm it is.
    if (!context.crewRead) {
        // Read once per pass for this bot and this behaviour. The context keeps a pointer to the
        // bot's id list, so it must not be used for another bot or kept after the pass.
        context.crewRead = true;
        context.listed = bot.isWeightTableBehaviour(getIndex()) && bot.isWeightTableEnabled();
        context.ids = &bot.getIdList(getIndex());
        context.outsideListFactor = f3UrgencyFactor(bot);
        context.crewThreshold = static_cast<float>(bot.getValueB());
        AISettings* settings = AISettings::instance();
        context.typeWeights = settings ? settings->getFloatTable() : nullptr;
    }
    const float* weights = context.typeWeights;
    // A type outside 0 to 7, or missing settings, gives a weight of 0. That makes the crew total,
    // and with it the score, 0.
    const float weight = weights && targetType >= 0 && targetType < kCombatTypes
                             ? f3Finite(weights[targetType], 0.0f)
                             : 0.0f;
    const bool listed = context.listed;
    const std::vector<int>& ids = *context.ids;
    const float ownStrength = f3UnitStrength(context.unit, targetType);
    float sum = 0.0f;
    float total = 0.0f;
    // The target first, then each occupant record for the side other than
    // it (the walk reads ahead by one handle).
    const ObjectInformation* member = &target;
    int memberHandle = handle;
    int cursor = targetIsVehicle ? 0 : -1;
    int ahead = target.firstOccupantHandle(cursor, side);
    while (member) {
        const float against = f3UnitStrength(member->getUnit(), context.ownType);
        sum += against;
        float c = 1.0f;
        // The counter runs across all targets of the pass, so with three ids at most three
        // unlisted members get the factor. An empty list gives it to none; evaluateUrgency then
        // applies the factor to the best score instead.
        if (listed && context.counter < static_cast<int>(ids.size()) &&
            std::find(ids.begin(), ids.end(), memberHandle) == ids.end()) {
            ++context.counter;
            c = context.outsideListFactor;
        }
        // For example, strengths of 2 and 3, a temperature of 1, a weight of 0.5 and a factor of
        // 0.75 add 6 * 0.5 * 0.75 = 2.25.
        total += (against + ownStrength + f3Finite(member->getTemperature(), 0.0f)) * weight * c * factor;
        member = nullptr;
        // Skips handles that name no object as well as the target itself, which was counted first.
        // When the cursor reaches -1 without a find, member stays null and ends the outer loop.
        while (cursor != -1) {
            const int h = ahead;
            ahead = target.nextOccupantHandle(cursor, side);
            const ObjectInformation* occupant = f3Object(h);
            if (occupant && occupant != &target) {
                member = occupant;
                memberHandle = h;
                break;
            }
        }
    }
    // 11. Range.
    float range = 0.0f;
    if (vehicleAir) {
        // Falls to 0 at 1.5 times the reach: with a reach of 200, a distance of 150 gives 0.5.
        range = reach > 0.0f ? std::max(0.0f, 1.0f - d / (1.5f * reach)) : 0.0f;
        if (antiAircraft)
            total *= 2.0f;
    } else {
        // A ground target counts out to three times the reach: with a reach of 200, a distance of
        // 150 gives 0.75.
        range = reach > 0.0f ? 1.0f - std::min(1.0f, d / (3.0f * reach)) : 0.0f;
    }
    // 12. Heading: ahead counts twice, behind half.
    const float heading = std::max(0.5f, math::Vec3::dot(toward, context.forward) + 1.0f);
    // 3. Recency of the latest threat from it (read last: only a target
    // that scores needs it).
    float recency = 1.0f;
    double threatTime = 0.0;
    if (bot.sensingTest(handle, threatTime)) {
        const double age = std::clamp((context.now - threatTime) / kRecencySpan, 0.0, 1.0);
        // A threat sensed just now gives 1.5, one 15 seconds old 1.25, and one of 30 seconds or
        // more 1, the same as no threat at all.
        recency = 1.5f - 0.5f * static_cast<float>(std::isfinite(age) ? age : 1.0);
    }
    // 13.
    float score = heading * range * 0.5f * total * motion * sight * strongest * recency;
    // The sum holds only what the crew can do against the bot's type. A crew at or below the bot's
    // threshold keeps a hundredth of its score, so it can still win when nothing else scores.
    if (context.crewThreshold >= sum)
        score *= kCrewDiscount;
    // Anything that is not a positive finite number becomes 0, so the caller can compare scores
    // directly.
    return std::isfinite(score) && score > 0.0f ? score : 0.0f;
}

namespace {

class Fire3dBuilder final : public BehaviourBuilder {
public:
    Behaviour* build(int index, const std::string& patternTypeName, int evaluationLevel, UrgencyCurve* curve,
                     BehaviourWeights modifiers) const override
    {
        // An unknown pattern name yields no pattern and therefore no behaviour, so the result of
        // build has to be checked for null.
        VehicleFirePattern* pattern = makeVehicleFirePattern(patternTypeName, index);
        if (!pattern)
            return nullptr;
        return new BBFire3d(index, evaluationLevel, pattern, curve, std::move(modifiers), behaviourSlotCount());
    }
    bool accepts(const std::string& patternTypeName) const override
    {
        return isVehicleFirePatternName(patternTypeName);
    }
};

} // namespace

std::unique_ptr<BehaviourBuilder> makeFire3dBuilder()
{
    return std::make_unique<Fire3dBuilder>();
}

} // namespace ai

/*
 * Scores the bot's sensed targets, picks one with a weapon for it and hands both to the fire
 * pattern. The full pass lists the usable weapons once, multiplies range, motion, sight, strength
 * and threat factors into a score per target, and keeps the highest; the current target may still
 * be held if its score comes close enough. Target, weapon choice, replan flag and urgency are
 * stored per bot, and the target must be stored before the pattern is activated, because
 * activation reads it back. The cheap pass scores nothing and only checks that an engaged target
 * still exists.
 */
#include "AI/AIBotBehaviourPattern/BBFire.h"

#include "AI/AIBotActionPlan/OccupancyTests.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/FirePattern.h"
#include "AI/AIBotBehaviourPattern/FireQueries.h"
#include "AI/AIBotBehaviourPattern/InfantryFirePattern.h"
#include "AI/AIPathFinding/NavMesh/IPathFinding.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/AutoControllerTemplateManager.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/TargetRecord.h"
#include "AI/Main/UnitInformation.h"
#include "AI/Main/UrgencyState.h"
#include "AI/Main/WeaponInformation.h"

#include <algorithm>
#include <cmath>

namespace ai {

namespace {

constexpr float kObjectiveFactor = 0.5f;
constexpr float kOutsideObjectiveFactor = 0.85f;
constexpr int kSwimmingPose = 4;

bool has(const ObjectInformation& object, InformationType type)
{
    return (object.getTypes() & informationTypeBit(type)) != 0;
}

// Whether a target standing on the polygon its path state names on the
// map may be reached by the equipment type: always without the path-finding
// service or for the same type, else when the type passes the polygon's
// material.
bool materialPasses(const MobilePathRecord& path, int map, int targetEquipment, int ownEquipment)
{
    IPathFinding* paths = pathFinding();
    if (!paths || targetEquipment == ownEquipment)
        return true;
    int material = 0;
    if (!paths->getPolygonMaterial(map, path.idA, path.idB, material))
        return false;
    AISettings* settings = AISettings::instance();
    return settings && settings->isMaterialPassable(ownEquipment, material);
}

// Gives -1 for an object without a unit. Two such objects compare as equal in materialPasses and
// so pass.
int equipmentOf(const ObjectInformation& object)
{
    const UnitInformation* unit = object.getUnit();
    return unit ? unit->getEquipmentType() : -1;
}

} // namespace

// The pattern is held a second time as a FirePattern, since the activation calls need that type.
// The base class is constructed before the members, so getSlotCount() is already valid when
// m_weaponChoice is sized.
BBFire::BBFire(int index, int evaluationLevel, FirePattern* pattern, UrgencyCurve* curve, BehaviourWeights modifiers,
               int slotCount)
    : Behaviour(std::move(modifiers), curve, slotCount), m_firePattern(pattern),
      m_weaponChoice(static_cast<std::size_t>(getSlotCount()), -1)
{
    setIdentity(index, evaluationLevel, pattern);
    keepTargets();
}

bool BBFire::isAllowedFor(ObjectInformation*, Bot&)
{
    return true;
}

// The weapon choice belongs to this class, so the base reset does not cover it and it is cleared
// separately.
void BBFire::resetFor(Bot& bot)
{
    Behaviour::resetFor(bot);
    setWeaponChoice(bot, -1);
}

int BBFire::getWeaponChoice(const Bot& bot) const
{
    // Bounded by the array's present size, so reading before the array has grown gives -1 and not
    // an access past its end.
    const int slot = botSlotIn(m_weaponChoice.size(), bot);
    return slot >= 0 ? m_weaponChoice[static_cast<std::size_t>(slot)] : -1;
}

void BBFire::setWeaponChoice(const Bot& bot, int index)
{
    // Uses the behaviour's slot count and not the array size, so a valid slot beyond the present
    // end makes the array grow, with -1 in the new entries.
    const int slot = slotOf(bot);
    if (slot < 0)
        return;
    if (static_cast<std::size_t>(slot) >= m_weaponChoice.size())
        m_weaponChoice.resize(static_cast<std::size_t>(getSlotCount()), -1);
    m_weaponChoice[static_cast<std::size_t>(slot)] = index;
}

// Ends firing at once and asks for a new plan. The stored target is not cleared here, so a later
// full pass still sees it as the current one.
float BBFire::kill(Bot& bot)
{
    setReplan(bot, true);
    m_firePattern->deactivateFor(bot);
    setUrgency(bot, 0.0f);
    return 0.0f;
}

void BBFire::activateForPosition(int objectHandle, const math::Vec3* position, Bot& bot, int weaponIndex)
{
    bot.setSelectedObject(objectHandle);
    // A null position is passed to the pattern as a default vector, so callers may leave it out.
    m_firePattern->activateForPosition(bot, objectHandle, position ? *position : math::Vec3(), weaponIndex);
}

// Takes the target from the bot's stored value, so setTarget must have run first. The selected
// object and the pattern then refer to the same handle.
void BBFire::activateForTarget(Bot& bot, int weaponIndex, int valueA, int valueB)
{
    const int target = getTarget(bot);
    bot.setSelectedObject(target);
    m_firePattern->activateForTarget(bot, target, weaponIndex, valueA, valueB);
}

// Reads a strength from the game at most once per weapon and target type in a pass. Bit n of
// strengthsRead tells that strength[n] is filled; clearing the mask makes the old values invalid.
// The type must be a valid index of that array, and weapon must be set, which holds for usable
// entries.
float BBFire::ArmedWeapon::strengthAgainst(int targetType)
{
    const unsigned bit = 1u << targetType;
    if (!(strengthsRead & bit)) {
        strength[targetType] = fire::finiteOr(weapon->getStrength(targetType), 0.0f);
        strengthsRead |= bit;
    }
    return strength[targetType];
}

// The scale argument is unused: an engaged bot gets the fixed kEngagedUrgency, and scores only
// decide between targets.
float BBFire::evaluateUrgency(Bot& bot, bool full, float)
{
    // 1. A damaged vehicle, or a controller told to fire simply.
    const AutoControllerTemplate* controller = bot.isAutoController() ? bot.getAutoControllerTemplate() : nullptr;
    if (bot.isVehicleDamaged() || (controller && controller->m_simpleFirePlan))
        return dropWork(bot);
    ObjectInformation* own = plan::ownObject(bot);
    // 2. A kind-3 weapon in its held state keeps its target harder.
    float keepBand = kKeepBand;
    if (own) {
        const WeaponInformation* active = plan::activeWeaponOf(*own);
        // Must be settled before the target comparison at the end, where the band multiplies the
        // current target's score.
        if (active && active->getWeaponKind() == 3 && fire::kindThreeState(*active))
            keepBand = kKindThreeKeepBand;
    }
    // 3. The cheap pass.
    if (!full) {
        // An active pattern whose target object is gone is ended with a request to replan. An
        // inactive one reports 0 without such a request.
        if (m_firePattern->isActiveFor(bot)) {
            if (plan::object(getTarget(bot))) {
                setReplan(bot, false);
                return getUrgency(bot);
            }
            return kill(bot);
        }
        setReplan(bot, false);
        setUrgency(bot, 0.0f);
        return 0.0f;
    }
    if (!own)
        return kill(bot);
    // 4.
    const double now = plan::now();
    const int side = plan::sideOf(bot);
    const float* weights = fire::typeWeights();
    const math::Vec3 p = own->getPosition();
    // 5. A swimming soldier does not fire.
    if (has(*own, ITSoldier) && !has(*own, ITAir) && !has(*own, ITNaval) && own->isVehicle() &&
        own->getSoldierPose() == kSwimmingPose)
        return kill(bot);
    // 6.
    const UnitInformation* ownUnit = own->getUnit();
    ArmamentInformation* armament = own->getArmament();
    const MobileInformation* ownMobile = own->getMobile();
    const ControlInformation* ownControl = own->getControlInfo();
    const int ownEquipment = equipmentOf(*own);
    const int ownType = fire::strengthTypeOf(*own);
    int exposedType = 0;
    // Stays 0 for auto-controlled bots and for units without an exposed soldier; the threat sum
    // below uses it as a second strength type.
    if (ownUnit && ownUnit->getHasExposedSoldier() && !bot.isAutoController())
        exposedType = fire::playerVehicleStrengthType(bot, side);
    // 7. The objective the side's strategy gives the bot.
    float objectiveFactor = kObjectiveFactor;
    const fire::Objective objective = fire::assignedObjective(bot);
    // Without an objective the factor stays 0.5. A bot outside its objective gets 0.85 instead,
    // which raises the weight of targets to which the factor is applied.
    if (objective.exists() && !objective.contains(p))
        objectiveFactor = kOutsideObjectiveFactor;

    float best = 0.0f;
    float bestDistance = 0.0f;
    bool kept = false;
    float keptScore = 0.0f;
    // Read before the loop, because setTarget inside it overwrites the stored target with each new
    // best.
    const int current = getTarget(bot);
    // 8.
    setWeaponChoice(bot, -1);
    const std::map<int, TargetRecord>* records = bot.getSensingRecords();
    const bool pathService = pathFinding() != nullptr;
    const math::Vec3 ownVelocity = ownMobile ? fire::finiteOr(ownMobile->getVelocity()) : math::Vec3();
    const float ownMaxSpeed = ownMobile ? fire::finiteOr(ownMobile->getMaxSpeed(), 0.0f) : 0.0f;
    const math::Vec3 forward = fire::finiteOr(own->getForwardAxis());
    const int ownVehicleNumber = ownMobile ? ownMobile->getVehicleNumber() : 0;
    // One scratch vector is reused between passes to save allocations. Clearing it before the
    // resize gives fresh entries, so nothing from a previous bot remains.
    std::vector<ArmedWeapon>& arms = m_arms;
    arms.clear();
    if (armament) {
        const int activeIndex = armament->getCurrentWeaponIndex();
        const std::vector<int>& handles = armament->getWeaponHandles();
        // Entries keep the order of the weapon handles, and unusable weapons keep their place. An
        // index into this list is therefore also the armament index stored as the weapon choice.
        arms.resize(handles.size());
        for (std::size_t i = 0; i < handles.size(); ++i) {
            const WeaponInformation* w = plan::weapon(handles[i]);
            if (!w)
                continue;
            ArmedWeapon& a = arms[i];
            a.type = w->getWeaponType();
            const int ammo = w->getAmmoCount();
            // An ammo count of -1 passes as well as any positive one; 0 or another negative value
            // makes the weapon unusable.
            a.usable = fire::isFireType(a.type) && (ammo > 0 || ammo == -1);
            if (!a.usable)
                continue;
            a.emp = w->isEmpWeapon();
            a.active = static_cast<int>(i) == activeIndex;
            a.maxRange = fire::finiteOr(w->getMaxRange(), 0.0f);
            a.weapon = w;
            // Marks all cached strengths as unread, so strengthAgainst fetches them anew in this
            // pass.
            a.strengthsRead = 0;
        }
    }
    // What the loop reads of the bot for every target, read once.
    const int controllerValue = bot.getControllerValue();
    const bool autoController = bot.isAutoController();
    const bool ownAir = has(*own, ITAir);
    const bool ownFixedWing = ownAir && !has(*own, ITHelicopter);
    const bool weighted = bot.isWeightTableEnabled() && bot.isWeightTableBehaviour(getIndex());
    const std::size_t listed = weighted ? bot.getIdList(getIndex()).size() : 0;
    const UrgencyState* urgencyState = weighted ? bot.getUrgencyState() : nullptr;
    const float outsideListFactor = urgencyState ? urgencyState->valueB : 1.0f;
    const float crewThreshold = static_cast<float>(bot.getValueB());
    // Here -1 means not asked yet. The armament is asked at the first air target, and the answer
    // serves the remaining ones.
    int antiAircraft = -1;
    if (records) {
        for (const auto& entry : *records) {
            const TargetRecord& r = entry.second;
            // 8.1
            if (!r.has(TFVisible))
                continue;
            // A marked record with a negative fire value is skipped; without the mark the value is
            // ignored.
            if (r.has(TFFireMark) && r.fireValue < 0)
                continue;
            ObjectInformation* t = plan::object(r.handle);
            if (!t)
                continue;
            // 8.2 (the checks that read no game data first)
            const PhysicalInformation* physical = t->getPhysical();
            if (!physical || has(*t, ITNoTemperature) || t->getSide() == side)
                continue;
            // Skips the object whose player is the bot's own controller value. The test for -1
            // keeps objects without a player from matching a controller value of -1.
            const int playerId = t->getPlayerId();
            if (playerId != -1 && playerId == controllerValue)
                continue;
            // Written as a negated comparison so that a NaN health share is skipped too.
            if (!(physical->getHealthShare() > 0.0f))
                continue;
            // 8.4
            const MobileInformation* tMobile = t->getMobile();
            // Mobile targets are judged at their predicted position, and every distance and
            // direction below refers to that point.
            const math::Vec3 q = tMobile ? tMobile->getPredictedPositionNow() : t->getPosition();
            if (!math::isFiniteVector(q))
                continue;
            math::Vec3 dir = q - p;
            float d = std::sqrt(dir.lengthSquared());
            if (!std::isfinite(d))
                continue;
            // The direction is normalised with the true distance before that is raised to at least
            // 1. For a target 0.4 m away, dividing by the raised value would leave a vector of
            // length 0.4 and distort the angle tests.
            if (d > 0.0001f)
                dir = dir / d;
            d = std::max(d, 1.0f);
            // The target's path state on the bot's map and its velocity,
            // read only where a rule needs them.
            const MobilePathRecord* tPath = nullptr;
            // A separate flag is needed because null is a valid result: without it, a target with
            // no path state would be looked up again at each call.
            bool pathRead = false;
            auto pathState = [&]() -> const MobilePathRecord* {
                if (!pathRead) {
                    pathRead = true;
                    if (tMobile && ownMobile)
                        tPath = &tMobile->getPathState(ownVehicleNumber);
                }
                return tPath;
            };
            math::Vec3 tVelocity;
            bool velocityRead = false;
            auto velocity = [&]() -> const math::Vec3& {
                if (!velocityRead) {
                    velocityRead = true;
                    if (tMobile)
                        tVelocity = fire::finiteOr(tMobile->getVelocity());
                }
                return tVelocity;
            };
            // 8.5
            float sight = 1.0f;
            if (r.has(TFOutOfSight)) {
                if (ownMobile) {
                    const MobilePathRecord* path = pathState();
                    // A hidden target is only worth keeping if the bot could go to it, so it needs
                    // a polygon on the bot's map and a material the bot's equipment passes.
                    if (!path || path->idB == -1)
                        continue;
                    if (pathService && !materialPasses(*path, ownVehicleNumber, equipmentOf(*t), ownEquipment))
                        continue;
                    // The factor fades with the time since the target was lost: 1 / 1.5 = 0.67 at
                    // once, 1 / 2 = 0.5 after 10 time units and 1 / 3 after 30.
                    sight = static_cast<float>(1.0 / ((now - r.lostTime) * 0.05 + 1.5));
                    if (!std::isfinite(sight) || sight < 0.0f)
                        sight = 0.0f;
                } else {
                    // A bot that cannot move goes on with a hidden target only when
                    // auto-controlled. The aim limits are tested against the recorded position,
                    // and fixed-wing aircraft are exempt from them.
                    if (!autoController)
                        continue;
                    if (!ownFixedWing && !(ownControl && ownControl->isPointInAimLimits(r.position)))
                        continue;
                    sight = 0.5f;
                }
            } else if (!ownMobile) {
                // The same aim-limit rule for a target in sight: a bot without mobile information
                // cannot turn itself towards it.
                if (!ownFixedWing && !(ownControl && ownControl->isPointInAimLimits(r.position)))
                    continue;
            }
            // 8.6
            const int targetType = fire::strengthTypeOf(*t);
            const Bot* targetBot = fire::botOfPlayer(playerId);
            // Targets played by auto-controlled bots count half in every weapon strength, which
            // makes other targets of equal strength preferable.
            const bool halved = targetBot && targetBot->isAutoController();
            float emp = 0.0f;
            bool empRead = false;
            float sBest = 0.0f;
            int wBest = -1;
            float maxRange = 0.0f;
            for (std::size_t i = 0; i < arms.size(); ++i) {
                ArmedWeapon& a = arms[i];
                if (!a.usable)
                    continue;
                // Type 9 needs the target within about 26 degrees of the forward axis (cosine 0.9)
                // and the indirect flag.
                if (a.type == 9 && !(fire::dot(dir, forward) >= 0.9f && r.has(TFIndirect)))
                    continue;
                // Against a mobile target type 5 is used only at a speed of at most 4, since 4
                // squared is 16. Targets without mobile information skip the test.
                if (a.type == 5 && tMobile &&
                    !(std::fabs(fire::dot(velocity(), forward)) <= 4.0f && velocity().lengthSquared() <= 16.0f))
                    continue;
                float s = a.strengthAgainst(targetType);
                if (halved)
                    s *= 0.5f;
                if (a.emp) {
                    // The factor depends on the target alone, so it is read once and shared by all
                    // such weapons.
                    if (!empRead) {
                        emp = empFactor(*t);
                        empRead = true;
                    }
                    s *= emp;
                }
                // A 3% bonus stops needless switching: an active weapon of strength 10 counts as
                // 10.3, so one of 10.2 does not replace it.
                if (a.active)
                    s *= 1.03f;
                if (s > sBest) {
                    sBest = s;
                    wBest = static_cast<int>(i);
                }
                // This is the longest range among the weapons that have any effect, not the range
                // of wBest. With a strong weapon reaching 50 and a weak one reaching 200, the
                // target is treated as in range up to 200; chooseWeapon settles the weapon for the
                // distance afterwards.
                if (s != 0.0f)
                    maxRange = std::max(maxRange, a.maxRange);
            }
            // 8.7
            if (!(sBest > 0.0f))
                continue;
            // The target's speed, taken only where a rule reads it.
            auto vT = [&velocity] { return velocity().length(); };
            // 8.8
            float targetFactor = objectiveFactor;
            // The two factors multiply: 0.5 x 0.85 = 0.425 when only the target is outside the
            // objective, 0.85 x 0.85 = 0.7225 when the bot is outside too.
            if (ownMobile && !ownAir && objective.exists() && !objective.contains(q))
                targetFactor = objectiveFactor * kOutsideObjectiveFactor;
            // 8.9
            float motion = 1.0f;
            bool general = true;
            if (has(*t, ITAir)) {
                if (antiAircraft == -1)
                    antiAircraft = armament ? armament->isAntiAircraft() : 0;
                // Weak or missing anti-air strength drops aircraft more than 5 above the ground.
                // Lower ones that are far or fast get motion 0, hence score 0, but can still be
                // recognised as the current target. Slow, near ones go through the general rule.
                if (antiAircraft == 0 || sBest < 3.0f) {
                    if (t->getHeightAboveGround() > 5.0f)
                        continue;
                    if (d > 0.5f * maxRange || vT() > 5.0f) {
                        motion = 0.0f;
                        general = false;
                    }
                } else if (d < 0.9f * maxRange) {
                    // A capable bot within 90% of its range takes full motion and keeps the
                    // objective factor, which the general rule would replace with 0.5.
                    motion = 1.0f;
                    general = false;
                }
            }
            if (general) {
                if (!tMobile || d <= maxRange) {
                    // In range, or for a target without mobile information, this replaces the
                    // objective product. The objective therefore affects only targets beyond range
                    // and the aircraft case above.
                    targetFactor = 0.5f;
                    motion = 1.0f;
                } else {
                    const float lead = fire::finiteOr(tMobile->getMaxSpeed(), 0.0f) - ownMaxSpeed;
                    // A target at most 5 faster than the bot can be followed, so its current
                    // movement does not lower the factor.
                    if (lead <= 5.0f) {
                        motion = 0.25f;
                    } else {
                        const math::Vec3& v = velocity();
                        const math::Vec3 sideAxis(dir.z, 0.0f, -dir.x);
                        // Relative speed away from the bot, and below it sideways along the
                        // horizontal perpendicular. Negative parts count as 0, so an approaching
                        // target gets no extra reduction.
                        const float a = std::max(0.0f, fire::dot(dir, v) - fire::dot(dir, ownVelocity));
                        const float b = std::max(0.0f, fire::dot(sideAxis, v) - fire::dot(sideAxis, ownVelocity));
                        // With a = 6, b = 0 and a target speed of 8 this is 0.25 / (12 + 4 + 1),
                        // about 0.015. The denominator is at least 1, so the result never exceeds
                        // 0.25.
                        motion = 0.25f / (2.0f * (a + b) + 0.5f * vT() + 1.0f);
                    }
                }
            }
            // 8.10
            if (d > maxRange) {
                const MobilePathRecord* path = pathState();
                if (!tMobile || !ownMobile || !path || path->idB == -1)
                    continue;
                if (pathService && !materialPasses(*path, ownVehicleNumber, equipmentOf(*t), ownEquipment))
                    continue;
                // The gap to firing range may be at most what the bot covers in 5 time units at
                // full speed: with range 100 and speed 10, targets beyond 150 are skipped.
                if (d - maxRange > 5.0f * ownMaxSpeed)
                    continue;
            }
            // 8.11 A target that can never be out-ranged by 1.2 x 0 reads as
            // out of range (no division by 0).
            const float rangeShare = maxRange > 0.0f ? std::max(0.0f, 1.0f - d / (1.2f * maxRange)) : 0.0f;
            float score = 0.0f;
            if (t->getUnit() && hasControllingPlayerInVehicle(*t, side)) {
                // 8.3 How recently it threatened the bot.
                float recency = 1.0f;
                double seen = 0.0;
                // A threat seen just now triples the score; after 4 time units the factor is 2,
                // and from 8 on it is 1, the same as for a target that never threatened the bot.
                if (bot.sensingTest(r.handle, seen))
                    recency = 3.0f - 2.0f * std::clamp(static_cast<float>((now - seen) * 0.125), 0.0f, 1.0f);
                // Two sums start from the best strength: sum collects plain strengths for the crew
                // threshold, total the weighted value for the score.
                float sum = sBest;
                float total = sBest;
                std::size_t counted = 0;
                // Outside types 0 to 7, or without a weight table, the weight is 0. Each unit then
                // adds nothing to total, which keeps just sBest.
                const float weight = (targetType >= 0 && targetType < 8 && weights) ? weights[targetType] : 0.0f;
                const float ownValue = ownUnit ? fire::strengthValue(*ownUnit, targetType) : 0.0f;
                const bool onFoot = has(*t, ITSoldier);
                // Adds one unit of the target, the vehicle or an occupant, to both sums. The plain
                // strength enters sum before exposure and doubling change it.
                auto add = [&](const ObjectInformation& o, int handle) {
                    const UnitInformation* u = fire::unitFor(o, side);
                    if (!u)
                        return;
                    float x = fire::strengthValue(*u, ownType);
                    sum += x;
                    float c = 1.0f;
                    // The factor reaches at most as many units as the bot's list has entries. With
                    // 2 entries, the first two units not in the list get it and a third keeps 1.
                    if (weighted && counted < listed && !bot.weightTableListContains(getIndex(), handle)) {
                        ++counted;
                        c = outsideListFactor;
                    }
                    // The exposed soldier only matters where he is the
                    // stronger threat.
                    const float exposed = fire::strengthValue(*u, exposedType);
                    if (exposed > x && u->getHasExposedSoldier())
                        x = exposed;
                    // Depends on the target and not on the unit being added, so an occupant's
                    // strength is doubled along with the vehicle's.
                    if (!onFoot)
                        x *= 2.0f;
                    // The target factor is applied here and again in the final score, so it counts
                    // squared for these parts and once for the initial sBest.
                    total += (ownValue + o.getTemperature() + x) * c * targetFactor * weight;
                };
                add(*t, r.handle);
                int cursor = t->beginOccupants();
                for (int h = t->firstOccupantHandle(cursor, side); cursor != -1;
                     h = t->nextOccupantHandle(cursor, side)) {
                    ObjectInformation* o = plan::object(h);
                    // An occupant handle may lead back to the target itself, which has already
                    // been added; the comparison prevents counting it twice.
                    if (o && o != t)
                        add(*o, h);
                }
                // The range share is squared, so distance weighs more than in the branch below: at
                // half share this keeps a quarter, that one a half.
                score = rangeShare * rangeShare * total * motion * targetFactor * sBest * sight * recency;
                // A target whose summed strength does not exceed the bot's threshold keeps only a
                // third of its score.
                if (crewThreshold >= sum)
                    score *= 0.33f;
            } else {
                // Targets without a controlling player skip threat, objective and recency, and use
                // the fixed factor 5.
                score = rangeShare * motion * sBest * sight * 5.0f;
            }
            // An infinite score would win and could not be beaten by later targets, and NaN would
            // spoil the keep comparison, so both become 0.
            if (!std::isfinite(score))
                score = 0.0f;
            // The current target's score is noted even when it is not the best, as the keep band
            // needs it after the loop.
            if (r.handle == current) {
                keptScore = score;
                kept = true;
            }
            // The comparison is strict: on equal scores the earlier record stays, and a score of 0
            // is never chosen.
            if (score > best) {
                best = score;
                setTarget(bot, r.handle);
                setWeaponChoice(bot, wBest);
                bestDistance = d;
            }
        }
    }
    // 9. Losing the target asks for a new plan; a bot that had none and
    // still finds none does not (else it would decide again at every
    // update and the urgency band could never hold).
    if (best <= 0.0f) {
        setReplan(bot, !kept && current != -1);
        m_firePattern->deactivateFor(bot);
        setUrgency(bot, 0.0f);
        setTarget(bot, -1);
        return 0.0f;
    }
    // 10, 11.
    if (kept && keptScore * keepBand > best && getTarget(bot) != current) {
        setTarget(bot, current);
        float distance = 0.0f;
        // bestDistance belongs to the target just turned down, so the distance to the current one
        // is measured again for the weapon choice.
        if (const ObjectInformation* c = plan::object(current)) {
            const math::Vec3 at = c->getMobile() ? c->getMobile()->getPredictedPositionNow() : c->getPosition();
            distance = (at - p).length();
        }
        if (!std::isfinite(distance))
            distance = 0.0f;
        const int weapon = chooseWeapon(bot, current, distance);
        if (weapon != -1)
            setWeaponChoice(bot, weapon);
    } else {
        // From here on kept means that the band holds for the current target. If it does not, a
        // replan is requested below.
        if (!(kept && keptScore * keepBand > best))
            kept = false;
        // The loop's weapon came from strength alone; this choice also gets the distance. A result
        // of -1 leaves the loop's weapon in place.
        const int weapon = chooseWeapon(bot, getTarget(bot), bestDistance);
        if (weapon != -1)
            setWeaponChoice(bot, weapon);
    }
    // 12.
    activateForTarget(bot, getWeaponChoice(bot), 0, 0);
    setReplan(bot, !kept);
    setUrgency(bot, kEngagedUrgency);
    return kEngagedUrgency;
}

// ---- Builders.

namespace {

// Builds the given fire behaviour together with a new pattern of its own, both with the same index
// and slot count. An unknown pattern name yields null before anything is allocated.
template <class Fire>
class FireBuilder final : public BehaviourBuilder {
public:
    Behaviour* build(int index, const std::string& patternTypeName, int evaluationLevel, UrgencyCurve* curve,
                     BehaviourWeights modifiers) const override
    {
        if (!accepts(patternTypeName))
            return nullptr;
        auto* pattern = new BBPFireInfantery(index, behaviourSlotCount());
        return new Fire(index, evaluationLevel, pattern, curve, std::move(modifiers), behaviourSlotCount());
    }
    bool accepts(const std::string& patternTypeName) const override { return patternTypeName == "BBPFireInfantery"; }
};

} // namespace

std::unique_ptr<BehaviourBuilder> makeFireBuilder()
{
    return std::make_unique<FireBuilder<BBFire>>();
}

// Differs from makeFireBuilder in the behaviour class alone; both accept the same pattern name and
// create the same pattern type.
std::unique_ptr<BehaviourBuilder> makeFireInfanteryBuilder()
{
    return std::make_unique<FireBuilder<BBFireInfantery>>();
}

} // namespace ai

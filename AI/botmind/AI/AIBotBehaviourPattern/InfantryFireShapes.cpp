// The infantry fire pattern's three plan shapes for objects that move: the
// shared-controls shape (aiming and driving share inputs: stop or move to a
// chosen distance and fire while the aim is valid), the charge shape (move
// to the target, place one or two charges, withdraw, detonate) and the
// aim-while-driving shape (keep firing while moving).

#include "AI/AIBotActionPlan/BAPAMergeSoldierInputs.h"
#include "AI/AIBotActionPlan/BAPASoldierPose.h"
#include "AI/AIBotActionPlan/BAPATrigger.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPConditionObjectValidAiming.h"
#include "AI/AIBotActionPlan/BAPConditionSharedCondition.h"
#include "AI/AIBotActionPlan/BAPConditionTime.h"
#include "AI/AIBotActionPlan/BAPFireConditions.h"
#include "AI/AIBotActionPlan/BAPIf.h"
#include "AI/AIBotActionPlan/BAPOneStepCommands.h"
#include "AI/AIBotActionPlan/BAPParallel.h"
#include "AI/AIBotActionPlan/BAPPlanControl.h"
#include "AI/AIBotActionPlan/BAPSpatialConditions.h"
#include "AI/AIBotActionPlan/BAPStateConditions.h"
#include "AI/AIBotActionPlan/BAPWeaponConditions.h"
#include "AI/AIBotActionPlan/BAPWhile.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/AIBotBehaviourPattern/FireQueries.h"
#include "AI/AIBotBehaviourPattern/InfantryFirePlans.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/Bot.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/TargetRecord.h"
#include "AI/Main/UnitInformation.h"
#include "AI/Main/WeaponInformation.h"

#include <algorithm>
#include <cmath>

namespace ai::fireplan {

namespace {

constexpr int kCrouching = 2;

// The movement step 11 of both moving shapes: with an objective the move
// to it or the move, else the move, or with hold the move to the squad
// waypoint with fire flag A set.
void addMovement(FireBuild& b, BAPParallel* combat, BAPStatement* move, BAPConditionSharedCondition* objective,
                 const math::Vec3& objectivePoint)
{
    // An objective takes precedence, and the ordinary move is handed to it, possibly as null. At
    // most one movement statement joins the parallel.
    if (objective) {
        add(combat, objectiveMove(b, objective, objectivePoint, move));
        return;
    }
    if (move) {
        add(combat, move);
        return;
    }
    // This is reached when the caller built no move. An all-zero waypoint counts as none, so
    // neither the flag nor a movement is set for it, and a shape without hold adds nothing here.
    if (b.hold && b.wpValid && !(b.wp == math::Vec3())) {
        b.bot->setFireFlagA(true);
        add(combat, moveFinding(b, b.wp, 0.0f, 0.0f));
    }
}

// Missing physical information or a radius that is not finite counts as 0, so the sum in
// chargeShape stays finite and its lower limit of 3 can take over.
float boundsOf(const ObjectInformation& object)
{
    const PhysicalInformation* physical = object.getPhysical();
    return physical ? fire::finiteOr(physical->getBoundsRadius(), 0.0f) : 0.0f;
}

} // namespace

// Builds one aim test that both the fire branch and the movement branch consult, so that the bot
// drives when it cannot aim and fires when it can. All of it runs beside the sensing step, inside
// the whileAlive loop.
void sharedControlsShape(FireBuild& b, BAPParallel* all)
{
    const WeaponInformation& w = *b.weapon;
    const ObjectInformation& t = *b.target;
    const int type = w.getWeaponType();
    const bool thrown = w.isThrown();
    // 1.
    const float dh = t.getPosition().y - b.own->getPosition().y;
    // A target more than 30 above the bot counts as high, except for sniper and thrown weapons. A
    // missing record counts as in sight.
    const bool high = type != fire::WTSniper && !thrown && dh > 30.0f;
    const bool outOfSight = b.record && b.record->has(TFOutOfSight);
    // With lobA the plan drops the line of fire test, the range test and the chase. It takes an
    // explosive weapon, kind 0 and a soldier as target who is out of sight or high up.
    const bool lobA = b.bot->isCloseRangeFire() && fire::finiteOr(w.getExplosionRadius(), 0.0f) != 0.0f &&
                      b.kind == 0 && isSoldier(t) && (outOfSight || high);
    // 2.
    float maxR = fire::finiteOr(w.getMaxRange(), 0.0f);
    // Height above the bot stretches the maximum range: with dh 20 and a range of 100 the result
    // is 100 + 1.25 * 20 = 125. Targets below the bot change nothing.
    if (dh > 5.0f && type != fire::WTCloseCombat && !thrown)
        maxR += 1.25f * dh;
    float minR = fire::finiteOr(w.getMinRange(), 0.0f);
    // For a lobbed throw at a higher target, 5 replaces the weapon's own minimum, whether that was
    // larger or smaller.
    if (dh > 3.0f && lobA && thrown)
        minR = 5.0f;
    // 3.
    add(all, sensing(b));
    // 4.
    auto* aimTests = new BAPConditionAnd();
    if (b.weaponIndex != -1 && b.kind == 0)
        aimTests->addCondition(new BAPConditionObjectValidAiming(b.h, b.ownHandle, b.vF, b.vU, lobA));
    if (!lobA)
        aimTests->addCondition(new BAPConditionObjectLineOfFire(b.h));
    // The shared condition itself goes to the evaluate step in combat. The fire and move
    // conditions get references made with create, so both branches follow the same aim result.
    auto* sharedAim = new BAPConditionSharedCondition(aimTests);
    // 5.
    math::Vec3 objectivePoint;
    // No objective is looked up while holding, nor for a soldier with a close combat weapon, who
    // has to reach the target itself.
    BAPConditionSharedCondition* objective =
        objectiveCondition(b, (!isSoldier(*b.own) || type != fire::WTCloseCombat) && !b.hold, objectivePoint);
    // 6.
    auto* fireCond = new BAPConditionAnd();
    fireCond->addCondition(BAPConditionSharedCondition::create(*sharedAim));
    // Firing tolerates a tenth beyond the limits used for moving: with minR 10 and maxR 100 it is
    // allowed from 9 to 110. This keeps small drifts at the edge from interrupting fire.
    if (!lobA)
        fireCond->addCondition(rangeOrObjective(distanceRange(b.h, 0.9f * minR, 1.1f * maxR), objective));
    // 7.
    BAPStatement* fireIf =
        new BAPIf(fireCond, b.weaponIndex != -1 ? aimAndFire(b, b.kind) : nullptr, aimAt(b), b.tag, true, false);
    // 8.
    BAPParallel* combat = parallel(b.tag, true, 4);
    add(combat, b.kind == 0 ? aimingWrapper(b) : lookAtWrapper(b, b.vZ2));
    // 9.
    BAPStatement* move = nullptr;
    // While holding, move stays null, which lets addMovement choose the squad waypoint instead.
    if (!b.hold) {
        auto* moveCond = new BAPConditionOr();
        // A constant false keeps a lobbing bot out of the chase branch, since it needs no line of
        // fire. It still adjusts its distance through rangeIf.
        if (lobA) {
            moveCond->addCondition(new BAPConditionFalse());
        } else {
            moveCond->addCondition(new BAPConditionNot(BAPConditionSharedCondition::create(*sharedAim)));
            moveCond->addCondition(new BAPConditionNot(new BAPConditionAllowFire()));
        }
        // The template value is a percentage of the span from minR to maxR. Lower skill shortens
        // the distance, with a skill floor of 0.2 and a random factor from 0.8 to 1.2. With 50
        // percent, skill 0.5, r 0.2, minR 10 and maxR 110, q is 0.5 * 0.5 * 1.0 = 0.25 and dist is
        // 10 + 100 * 0.25 = 35. Close combat uses the percentage unscaled.
        const float p = fire::finiteOr(w.getTemplateFloatA(), 0.0f) * 0.01f;
        float q = p;
        if (type != fire::WTCloseCombat) {
            AIRandomGenerator* random = aiRandom();
            const float r = random ? random->nextFloatInRange(0.0f, 0.4f) : 0.2f;
            q = p * std::max(0.2f, fire::botSkill()) * (0.8f + r);
        }
        float dist = minR + (maxR - minR) * q;
        if (lobA && !thrown && dh > 0.0f)
            dist += 0.25f * dh;
        BAPStatement* close = moveToTarget(b, dist, 1.1f * minR, 1.1f * minR);
        // Inside the band from minR to 1.1 * dist there is no movement, so the bot stands and
        // fires. With minR 10 and dist 35 that band runs from 10 to 38.5, and the slack above dist
        // avoids constant small corrections.
        BAPStatement* rangeIf =
            new BAPIf(new BAPConditionNot(distanceRange(b.h, minR, 1.1f * dist)), close, nullptr, b.tag, false, false);
        move = new BAPIf(moveCond, chase(b, 0.5f, 1.1f * minR), rangeIf, b.tag, true, true);
    }
    // 10.
    add(combat, reload(b));
    add(combat, new BAPAEvaluateCondition(sharedAim, b.tag));
    // 11.
    addMovement(b, combat, move, objective, objectivePoint);
    // 12.
    add(combat, fireIf);
    if (isSoldier(*b.own))
        add(combat, new BAPAMergeSoldierInputs(b.tag));
    // 13.
    add(all, whileAlive(b, combat));
}

// Runs the charge steps in series beside a continuous aim at the target. The order matters: an
// active detonator is dealt with before placing, and the bot withdraws before it detonates.
void chargeShape(FireBuild& b, BAPParallel* all)
{
    const WeaponInformation& w = *b.weapon;
    const ObjectInformation& t = *b.target;
    const int fireInput = w.getFireInput();
    const int second = w.getTemplateIntC();
    // 1.
    add(all, new BAPIf(new BAPConditionNot(new BAPConditionSprinting()), new BAPAOverrideSensingAgent(), nullptr,
                       b.tag, true, false));
    // 2.
    BAPParallel* combat = parallel(b.tag, true, 4);
    add(combat, new BAPAAimAt(b.bot, b.h, math::Vec3(), new BAPConditionFalse(),
                              b.own->getControlInfo() ? b.own->getControlInfo()->getAimControls() : 0, b.tag,
                              nullptr, nullptr));
    // 3.
    BAPStatement* charge = serial(b.tag, 1);
    // 3.1 The second input is tapped while the detonator is active.
    add(charge, new BAPWhile(new BAPConditionDetonatorActive(b.vW),
                             new BAPATrigger(second, new BAPConditionTrue(), new BAPConditionFalse(), inputBit(second),
                                             b.tag, 0.0, true),
                             b.tag));
    // 3.2 One charge, two against heavy armour.
    const int n = fire::strengthTypeOf(t) == fire::kHeavyArmour ? 2 : 1;
    // The distance at which a charge can be placed is the sum of both bounding radii, but at least
    // 3. Radii of 0.5 and 4 give 4.5, while 0.5 and 1 give 3. The withdrawal distance below builds
    // on it.
    const float reach = std::max(3.0f, boundsOf(*b.own) + boundsOf(t));
    for (int k = 0; k < n; ++k) {
        // The approach is repeated for each charge because a moving target may have left
        // meanwhile. After coming within reach the bot presses on towards it for 0.2 seconds
        // before the tap. Other targets are reached through the approach point worked out
        // beforehand.
        if (b.tMobile) {
            add(charge, moveToObject(b, reach, nullptr, 0.0f));
            add(charge, new BAPWhile(new BAPConditionNot(new BAPConditionTime(0.2, false, false)),
                                     moveToObject(b, 0.0f, nullptr, 0.0f), b.tag));
        } else {
            add(charge, moveFinding(b, b.approach, 0.0f, 0.0f));
        }
        add(charge, new BAPATrigger(fireInput, new BAPConditionTrue(), new BAPConditionFalse(), inputBit(fireInput),
                                    b.tag, 0.0, true));
    }
    // 3.3, 3.4
    add(charge, new BAPAICTurnLock(true));
    // Stays close to the target until the weapon is ready again. The turn lock set just before
    // lasts through the withdrawal and the detonation, until step 3.7 releases it.
    add(charge, new BAPWhile(new BAPConditionNot(new BAPConditionWeaponReadyToFire(b.vW)),
                             moveToTarget(b, 0.0f, 0.0f, 0.0f), b.tag));
    // 3.5 Withdraw.
    add(charge, b.tMobile ? moveToObject(b, 30.0f, nullptr, reach + 9.0f) : moveFinding(b, b.approach, 30.0f, reach + 9.0f));
    // 3.6 Detonate crouching.
    BAPParallel* detonate = parallel(b.tag, true, -1);
    add(detonate, new BAPASoldierPose(kCrouching, b.tag, false, -1));
    BAPStatement* steps = serial(b.tag, -1);
    // Works the second input until the detonator is active. Without this the fire input below
    // would not meet its detonator condition.
    add(steps, new BAPWhile(new BAPConditionNot(new BAPConditionDetonatorActive(b.vW)),
                            new BAPATrigger(second, new BAPConditionTrue(), new BAPConditionFalse(), inputBit(second),
                                            b.tag, 0.0, false),
                            b.tag));
    // Leaves 0.7 seconds between the detonator becoming active and the press that sets off the
    // charge.
    add(steps, new BAPAIdle(new BAPConditionTime(0.7, false, false), 0, 0, b.tag));
    add(steps, new BAPATrigger(fireInput, new BAPConditionDetonatorActive(b.vW), new BAPConditionFalse(),
                               inputBit(fireInput), b.tag, 0.0, false));
    add(detonate, steps);
    add(charge, detonate);
    // 3.7
    add(charge, new BAPAICTurnLock(false));
    // 4.
    add(combat, charge);
    // Added without the isSoldier test of sharedControlsShape, so this shape takes for granted
    // that the bot is a soldier.
    add(combat, new BAPAMergeSoldierInputs(b.tag));
    add(all, whileAlive(b, combat));
}

// Keeps separate conditions for line of fire and valid aim. Line of fire and range decide whether
// to fire, while valid aim merely steers the driving. The function may set b.hold, and this must
// come first because the objective, the move and addMovement all read it.
void aimWhileDrivingShape(FireBuild& b, BAPParallel* all)
{
    const WeaponInformation& w = *b.weapon;
    const ObjectInformation& t = *b.target;
    // 1. Never towards a soldier, nor to a target off the mesh.
    if (const MobileInformation* tMobile = t.getMobile()) {
        const MobileInformation* ownMobile = b.own->getMobile();
        // The path state is looked up for the bot's own vehicle number, or 0 without mobile
        // information. An id of -1 in either field means there is no mesh position to drive to.
        const MobilePathRecord& path = tMobile->getPathState(ownMobile ? ownMobile->getVehicleNumber() : 0);
        if (path.idA == -1 || path.idB == -1)
            b.hold = true;
    }
    if (isSoldier(t))
        b.hold = true;
    // 2.
    const bool lobB = b.bot->isCloseRangeFire() && fire::finiteOr(w.getExplosionRadius(), 0.0f) != 0.0f &&
                      b.kind == 0 && isSoldier(t);
    // 3.
    add(all, sensing(b));
    // 4.
    auto* lof = new BAPConditionSharedCondition(lobB ? static_cast<BAPCondition*>(new BAPConditionTrue())
                                                     : new BAPConditionObjectLineOfFire(b.h));
    const float minRange = fire::finiteOr(w.getMinRange(), 0.0f);
    const float maxRange = fire::finiteOr(w.getMaxRange(), 0.0f);
    // 5.
    math::Vec3 objectivePoint;
    BAPConditionSharedCondition* objective = objectiveCondition(b, !b.airOne && !b.hold, objectivePoint);
    // 6.
    auto* inRange = new BAPConditionAnd();
    // Unlike the shared-controls shape, the range is taken exactly as the weapon gives it, with no
    // tolerance and no height correction. With lobB the line of fire is a constant true, so range
    // or objective alone decides.
    inRange->addCondition(BAPConditionSharedCondition::create(*lof));
    inRange->addCondition(rangeOrObjective(distanceRange(b.h, minRange, maxRange), objective));
    // 7.
    auto* validAim =
        new BAPConditionSharedCondition(new BAPConditionObjectValidAiming(b.h, b.ownHandle, b.vF, b.vU, lobB));
    // 8.
    BAPStatement* fireIf = b.kind == 0
                               ? new BAPIf(inRange, aimAndFire(b, 0), aimAt(b), b.tag, true, false)
                               : new BAPIf(inRange, lookAndFire(b, b.kind, b.vZ2), lookAt(b, b.vZ2), b.tag, true, false);
    // 9.
    BAPParallel* combat = parallel(b.tag, true, 4);
    // Both references are made here but used only if a move is built. Each pointer is set to null
    // once the move tree has taken it over, and the deletes further down release whatever was not
    // handed on.
    BAPConditionSharedCondition* lofRef = BAPConditionSharedCondition::create(*lof);
    BAPConditionSharedCondition* aimRef = BAPConditionSharedCondition::create(*validAim);
    add(combat, new BAPAEvaluateCondition(lof, b.tag));
    add(combat, new BAPAEvaluateCondition(validAim, b.tag));
    add(combat, b.kind == 0 ? aimingWrapper(b) : lookAtWrapper(b, b.vZ2));
    // 10.
    BAPStatement* move = nullptr;
    if (!b.airOne && !b.hold) {
        // With a valid aim the vehicle keeps to a middle distance. For ranges 10 to 100 it
        // repositions when beyond 50 or within 18, and heads for 35, which lies inside that band,
        // so the condition clears on the way.
        auto* reposCond = new BAPConditionOr();
        reposCond->addCondition(beyond(b.h, 0.5f * maxRange));
        reposCond->addCondition(within(b.h, std::max(18.0f, 1.05f * minRange)));
        BAPStatement* repos = b.tMobile ? moveToObject(b, 0.35f * maxRange, nullptr, std::max(15.0f, 1.1f * minRange))
                                        : moveFinding(b, b.approach, 0.35f * maxRange, std::max(15.0f, 1.05f * minRange));
        BAPStatement* reposIf = new BAPIf(reposCond, repos, nullptr, b.tag, false, false);
        BAPStatement* nearMove = moveToTarget(b, std::max(10.0f, 1.1f * minRange), 0.0f, 0.0f);
        BAPStatement* back = nullptr;
        // A mobile target gets a refresh condition, so that the move follows it once it has
        // shifted by 5 under the distance test of 50. A fixed target needs no refresh.
        if (b.tMobile) {
            auto* refresh = new BAPConditionAnd();
            refresh->addCondition(new BAPConditionObjectDistance(b.h, 50.0f, true, true, false));
            refresh->addCondition(new BAPConditionObjectMoved(b.h, 5.0f));
            back = moveToObject(b, 0.7f * maxRange, refresh, std::max(30.0f, 2.2f * minRange));
        } else {
            back = moveFinding(b, b.approach, 0.7f * maxRange, std::max(30.0f, 2.2f * minRange));
        }
        // With line of fire but no valid aim the vehicle changes its distance. At minimum range 10
        // it closes in towards 11 while beyond 20, and otherwise backs away towards 70 percent of
        // the maximum range.
        BAPStatement* approachIf =
            new BAPIf(beyond(b.h, std::max(15.0f, minRange) + 5.0f), nearMove, back, b.tag, false, false);
        AISettings* settings = AISettings::instance();
        const int equipment = b.own->getUnit() ? b.own->getUnit()->getEquipmentType() : -1;
        // The checks keep a missing settings object or an equipment type of -1 from reaching the
        // vehicle lookup. Either case counts as not a mech.
        const bool mech = settings && equipment >= 0 && settings->getVehicle(equipment) == "Mech";
        BAPStatement* aimMove =
            new BAPIf(new BAPConditionNot(aimRef), approachIf, reposIf, b.tag, mech, false);
        aimRef = nullptr;
        // Line of fire comes first: without it the vehicle chases the target, and only with it
        // does the choice between aimMove's two branches matter.
        move = new BAPIf(new BAPConditionNot(lofRef), chase(b, 0.0f, std::max(15.0f, 1.1f * minRange)), aimMove,
                         b.tag, true, false);
        lofRef = nullptr;
    }
    delete lofRef;
    delete aimRef;
    // 11.
    addMovement(b, combat, move, objective, objectivePoint);
    // 12.
    add(combat, fireIf);
    // Flares belong to vehicles and sit beside the whileAlive loop rather than inside the combat
    // parallel.
    if (!isSoldier(*b.own))
        add(all, new BAPAUseFlareOnMissileLock(*b.bot, inputBit(game::PIFlareFire), b.tag));
    add(all, whileAlive(b, combat));
}

} // namespace ai::fireplan

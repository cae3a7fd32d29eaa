/*
 * Turns the target and weapon of a bot's fire slot into a tree of plan statements that aims,
 * fires, reloads and moves. buildPlan checks the slot, the bot's object and the sensing record,
 * keeps the running plan while its target, weapon and flags still match, and otherwise lets
 * buildNewPlan fill a FireBuild, from which the fireplan functions assemble the tree. Statements
 * of one tree share values through holders in the bot's plan-object list, so that list is emptied
 * before new holders are made and has to last as long as the tree. The finished tree is wrapped
 * with the values that the next buildPlan call compares.
 */
#include "AI/AIBotBehaviourPattern/InfantryFirePattern.h"

#include "AI/AIBotActionPlan/BAPAAimingWrapper.h"
#include "AI/AIBotActionPlan/BAPALookAt.h"
#include "AI/AIBotActionPlan/BAPAMergeSoldierInputs.h"
#include "AI/AIBotActionPlan/BAPAMoveToFinding.h"
#include "AI/AIBotActionPlan/BAPAMoveToObjectFinding.h"
#include "AI/AIBotActionPlan/BAPAResetControls.h"
#include "AI/AIBotActionPlan/BAPATrigger.h"
#include "AI/AIBotActionPlan/BAPATriggerContinously.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPConditionLookDeviation.h"
#include "AI/AIBotActionPlan/BAPConditionObjectValidAiming.h"
#include "AI/AIBotActionPlan/BAPConditionSharedCondition.h"
#include "AI/AIBotActionPlan/BAPFireConditions.h"
#include "AI/AIBotActionPlan/BAPIf.h"
#include "AI/AIBotActionPlan/BAPInfoWrapper.h"
#include "AI/AIBotActionPlan/BAPLookAtWrapper.h"
#include "AI/AIBotActionPlan/BAPOneStepCommands.h"
#include "AI/AIBotActionPlan/BAPParallel.h"
#include "AI/AIBotActionPlan/BAPPlanControl.h"
#include "AI/AIBotActionPlan/BAPPrecisionConditions.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotActionPlan/BAPSpatialConditions.h"
#include "AI/AIBotActionPlan/BAPSplashConditions.h"
#include "AI/AIBotActionPlan/BAPStateConditions.h"
#include "AI/AIBotActionPlan/BAPUtilityStatements.h"
#include "AI/AIBotActionPlan/BAPWeaponConditions.h"
#include "AI/AIBotActionPlan/BAPWeaponStatements.h"
#include "AI/AIBotActionPlan/BAPWhile.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/AIBotBehaviourPattern/FireQueries.h"
#include "AI/AIBotBehaviourPattern/InfantryFirePlans.h"
#include "AI/AIBotBehaviourPattern/PatternPlanRule.h"
#include "AI/AIBotBehaviourPattern/PatternQueries.h"
#include "AI/AIBotBehaviourPattern/WaypointOrder.h"
#include "AI/AIPathFinding/NavMesh/IPathFinding.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/BotSquad.h"
#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/AIStrategicEntity/BotSquadMember.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/AutoControllerTemplateManager.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/TargetRecord.h"
#include "AI/Main/UnitInformation.h"
#include "AI/Main/WeaponInformation.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace ai {

namespace fireplan {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegree = kPi / 180.0f;

// Makes a shared value holder and returns a raw pointer to it. The bot's plan-object list keeps
// the owning reference, so the pointer is good only until that list is cleared; statements and
// conditions built with it must not be used after that.
template <class T, class... Args>
T* holder(Bot& bot, Args&&... args)
{
    auto made = std::make_shared<T>(std::forward<Args>(args)...);
    bot.getPlanObjects().push_back(made);
    return made.get();
}

std::uint64_t aimControls(const FireBuild& b)
{
    const ControlInformation* control = b.own->getControlInfo();
    return control ? control->getAimControls() : 0;
}

} // namespace

std::uint64_t inputBit(int input)
{
    // The range test comes first because shifting a 64-bit value by a negative count or by 64 and
    // more is undefined in C++. The 64-bit one matters too: input 40 gives bit 40, which a plain
    // int could not hold.
    return input >= 0 && input < 64 ? std::uint64_t{1} << input : 0;
}

bool isSoldier(const ObjectInformation& object)
{
    return (object.getTypes() & informationTypeBit(ITSoldier)) != 0;
}

bool isAir(const ObjectInformation& object)
{
    return (object.getTypes() & informationTypeBit(ITAir)) != 0;
}

BAPParallel* parallel(int tag, bool all, int number)
{
    return BAPParallel::BAPParallelWithMode(tag, all, number, false);
}

BAPStatement* serial(int tag, int number)
{
    return new BAPSerial(tag, number);
}

// Takes over the child in both cases: a combiner receives it, and with anything else it is
// deleted, so the caller must not use the child afterwards unless it knows that the target is a
// BAPCombiner. Ignoring null lets callers pass an optional statement without a test.
void add(BAPStatement* combiner, BAPStatement* child)
{
    if (!child)
        return;
    if (auto* list = dynamic_cast<BAPCombiner*>(combiner))
        list->addStatement(child);
    else
        delete child;
}

BAPStatement* aimAt(FireBuild& b)
{
    return new BAPAAimAt(b.bot, b.h, math::Vec3(), new BAPConditionFalse(), aimControls(b), b.tag, b.vF, b.vU);
}

BAPStatement* lookAt(FireBuild& b, Vec3Variable* point)
{
    const ControlInformation* control = b.own->getControlInfo();
    return new BAPALookAt(b.h, 0.0f, new BAPConditionFalse(), control ? control->getLookControls() : 0, b.tag,
                          point ? &point->get() : nullptr, 0.0f);
}

BAPStatement* aimingWrapper(FireBuild& b)
{
    return new BAPAAimingWrapper(b.vU, b.vF, b.vZ1, b.ownHandle, b.h, true);
}

BAPStatement* lookAtWrapper(FireBuild& b, Vec3Variable* point)
{
    return new BAPLookAtWrapper(b.h, point, true, b.kind == 3, b.vU, b.vF);
}

// Builds a parallel of aiming, optional zoom and a trigger whose start condition combines weapon
// heat, precision and, for lobbed shots, a splash or grenade test. The aim statement and the
// precision condition are given the same vF and vU holders, which is how the trigger follows the
// aim of this plan.
BAPStatement* aimAndFire(FireBuild& b, int k)
{
    const WeaponInformation& w = *b.weapon;
    const ObjectInformation& t = *b.target;
    const int type = w.getWeaponType();
    const float explosion = fire::finiteOr(w.getExplosionRadius(), 0.0f);
    // 1, 2.
    const bool splash = explosion != 0.0f && k == 0;
    // The bot's object is not a soldier, the target is, and the weapon has an explosion radius.
    // This case later picks the splash damage test instead of the grenade test.
    const bool groundOnFoot = !isSoldier(*b.own) && isSoldier(t) && k == 0 && explosion != 0.0f;
    const bool high = type != fire::WTSniper && !w.isThrown() && t.getPosition().y - b.own->getPosition().y > 30.0f;
    const bool outOfSight = b.record && b.record->has(TFOutOfSight);
    // Lobbing needs close-range fire, a splash weapon and a soldier as target, plus one of three
    // reasons: the record says out of sight, the target stands more than 30 above the bot, or the
    // shooter is no soldier. A target 31 higher counts as high, one exactly 30 higher does not;
    // sniper and thrown weapons never count as high.
    const bool lob = b.bot->isCloseRangeFire() && splash && isSoldier(t) && (outOfSight || high || groundOnFoot);
    // 3.
    BAPParallel* block = parallel(b.tag, false, 14);
    add(block, aimAt(b));
    // 4.
    float dev = fire::finiteOr(w.getAllowedDeviation(), 0.0f);
    // The order decides: a splash weapon used by a non-soldier against a soldier gets 1 even under
    // an auto controller, and only the remaining auto-controller cases get 10. Everyone else keeps
    // the weapon's own deviation, or 0 if that is not finite.
    if (splash && isSoldier(t) && !isSoldier(*b.own))
        dev = 1.0f;
    else if (b.bot->isAutoController())
        dev = 10.0f;
    // 5, 6. A titan weapon fires on its precision alone.
    auto precision = [&] {
        // Each call allocates a fresh condition, so the lambda must run once per place that takes
        // one. Only one branch below calls it for a given plan.
        return new BAPConditionPrecision(b.h, b.vF, b.vU, b.vZ1, dev, !w.isWeaponModeTwo(), type == fire::WTSniper,
                                         type == fire::WTCloseCombat);
    };
    BAPCondition* start = nullptr;
    if (type == fire::WTTitanWeapon) {
        start = precision();
    } else {
        auto* all = new BAPConditionAnd();
        if (w.getWeaponValueB())
            all->addCondition(
                new BAPConditionSharedCondition(BAPConditionWeaponHeat::BAPConditionWeaponHeatRange(b.vW, 0.8f, 0.5f)));
        if (lob && groundOnFoot) {
            all->addCondition(precision());
            all->addCondition(new BAPConditionSplashDamage(b.h, b.vZ1, b.vU, 3.5f));
        } else if (lob) {
            all->addCondition(new BAPConditionOkToThrowGrenade(b.h, b.vZ1, b.vU));
            all->addCondition(precision());
        } else {
            all->addCondition(precision());
        }
        start = all;
    }
    // 7.
    double delay = 0.0;
    // Close combat weapons skip the delay, as do builds for which buildPlan has cleared the
    // reaction flag.
    if (b.reactionDelay && type != fire::WTCloseCombat) {
        const AutoControllerTemplate* controller =
            b.bot->isAutoController() ? b.bot->getAutoControllerTemplate() : nullptr;
        if (b.bot->isAutoController()) {
            delay = controller ? fire::finiteOr(controller->m_reactionTime, 0.0f) : 0.0;
        } else {
            AIRandomGenerator* random = aiRandom();
            const float r = random ? random->nextFloatInRange(0.0f, 1.0f) : 0.0f;
            // The delay shrinks as skill grows. With skill 0.4 and r = 0.5 it is 0.6 * 2.0 = 1.2;
            // with skill 1 it is 0 whatever r is. Without a random generator r is 0, which leaves
            // the shortest delay for that skill.
            delay = (1.0 - fire::botSkill()) * (r + 1.5);
        }
        // A skill above 1 or a negative reaction time in the template would give a negative delay,
        // so it is cut off at 0.
        delay = std::max(0.0, delay);
    }
    // 8.
    const int fireInput = w.getFireInput();
    BAPStatement* fireStatement = nullptr;
    if (w.isWeaponModeTwo())
        fireStatement = new BAPATriggerContinously(fireInput, start, nullptr, nullptr, inputBit(fireInput), b.tag, delay);
    else
        fireStatement = new BAPATrigger(fireInput, start, nullptr, inputBit(fireInput), b.tag, delay, true);
    // 9, 10.
    if (w.getZoomInput() != kNoInputId && isSoldier(*b.own))
        add(block, new BAPAControlZoom(*b.bot, b.tag));
    add(block, fireStatement);
    // 11.
    if (b.bot->isAutoController()) {
        if (const AutoControllerTemplate* controller = b.bot->getAutoControllerTemplate()) {
            if (controller->m_useSiren)
                add(block, new BAPASiren(1.0, b.tag));
            if (controller->m_reportEnemiesToTeam)
                add(block, new BAPAReportEnemyToTeam(b.target, b.tag));
        }
    }
    return block;
}

// The counterpart of aimAndFire for weapons with a non-zero kind: the trigger starts at once and
// the stop condition ends it. A titan weapon gets no stop condition at all.
BAPStatement* lookAndFire(FireBuild& b, int k, Vec3Variable* point)
{
    const WeaponInformation& w = *b.weapon;
    // 1.
    BAPParallel* block = parallel(b.tag, false, 14);
    // The pointer is kept because the deviation condition below reads this very look statement.
    // The cast is unchecked, so lookAt has to go on returning a look-at statement; the block owns
    // it, and the condition must not outlive the block.
    auto* look = static_cast<BAPALookAtBase*>(lookAt(b, point));
    add(block, look);
    // 2.
    BAPCondition* stop = nullptr;
    if (w.getWeaponType() != fire::WTTitanWeapon) {
        auto* any = new BAPConditionOr();
        any->addCondition(new BAPConditionWeaponMagAmmo(b.vW, false, b.emptyCount));
        if (k == 1 || k == 2)
            any->addCondition(new BAPConditionNot(new BAPConditionWeaponHasLockOnTarget(b.vW, b.h)));
        // Firing stops when the view strays too far from the look point: 5 degrees (about 0.087
        // rad) for kind 2 and 3 degrees (about 0.052 rad) for the others. The constant converts to
        // radians.
        any->addCondition(new BAPConditionNot(new BAPConditionLookDeviation(look, (k == 2 ? 5.0f : 3.0f) * kDegree, false)));
        stop = any;
    }
    // 3.
    if (w.getZoomInput() != kNoInputId && isSoldier(*b.own))
        add(block, new BAPAControlZoom(*b.bot, b.tag));
    // 4.
    const int fireInput = w.getFireInput();
    add(block, new BAPATrigger(fireInput, new BAPConditionTrue(), stop, inputBit(fireInput), b.tag, 0.0, true));
    return block;
}

// Moves to a fixed point with the object's full speed and three quarters of it as the second
// speed, where moveToObject passes half. The 64-bit drive mask is handed over as two words, so
// both halves must come from the same driveControls call.
BAPStatement* moveFinding(FireBuild& b, const math::Vec3& point, float arrival, float slowDown)
{
    const std::uint64_t drive = patterns::driveControls(b.own);
    const float speed = patterns::maxSpeed(b.own);
    return new BAPAMoveToFinding(*b.bot, point, speed, 0.75f * speed, nullptr, patterns::lowWord(drive),
                                 patterns::highWord(drive), b.tag, arrival, slowDown);
}

BAPStatement* moveToObject(FireBuild& b, float arrival, BAPCondition* refresh, float second, int number)
{
    const std::uint64_t drive = patterns::driveControls(b.own);
    const float speed = patterns::maxSpeed(b.own);
    return new BAPAMoveToObjectFinding(*b.bot, b.h, arrival, speed, 0.5f * speed, nullptr, patterns::lowWord(drive),
                                       patterns::highWord(drive), b.tag, refresh, second, number);
}

BAPStatement* moveToTarget(FireBuild& b, float arrival, float second, float slowDown)
{
    return b.tMobile ? moveToObject(b, arrival, nullptr, second) : moveFinding(b, b.approach, arrival, slowDown);
}

BAPCondition* distanceRange(int h, float a, float b)
{
    return BAPConditionObjectDistance::BAPConditionObjectDistanceRange(h, a, b, true, false);
}

BAPCondition* within(int h, float d)
{
    return new BAPConditionObjectDistance(h, d, true, false, false);
}

BAPCondition* beyond(int h, float d)
{
    return new BAPConditionObjectDistance(h, d, true, false, true);
}

// Runs strictly in sequence: only after the move has finished is the target forgotten and the plan
// ended. The arrival distance counts only for a target that does not move, since a moving one is
// followed with 0. The second distance then serves as the slow-down distance of the move to the
// approach point.
BAPStatement* chase(FireBuild& b, float arrival, float second)
{
    BAPStatement* steps = serial(b.tag, 300);
    add(steps, b.tMobile ? moveToObject(b, 0.0f, nullptr, second) : moveFinding(b, b.approach, arrival, second));
    add(steps, new BAPAForgetTarget(b.h));
    add(steps, new BAPPlanEnd(b.tag, 0, nullptr));
    return steps;
}

BAPStatement* reload(FireBuild& b)
{
    return new BAPIf(new BAPConditionWeaponMagAmmo(b.vW, false, b.emptyCount),
                     new BAPATrigger(game::PIReload, new BAPConditionTrue(), new BAPConditionFalse(),
                                     inputBit(game::PIReload), b.tag, 0.0, false),
                     nullptr, b.tag, true, false);
}

// A soldier's override is tested against sprinting at each step, so it pauses during a sprint;
// other objects have no such test and get the bare statement.
BAPStatement* sensing(FireBuild& b)
{
    if (isSoldier(*b.own))
        return new BAPIf(new BAPConditionNot(new BAPConditionSprinting()), new BAPAOverrideSensingAgent(), nullptr,
                         b.tag, true, false);
    return new BAPAOverrideSensingAgent();
}

// Runs the combat statement as long as the target's health is not down to 0. Once it is, the loop
// ends, and with it the part of the plan that never finishes by itself.
BAPStatement* whileAlive(FireBuild& b, BAPStatement* combat)
{
    auto* alive = new BAPConditionAnd();
    alive->addCondition(new BAPConditionNot(new BAPConditionObjectHealth(b.h, 0.0f)));
    return new BAPWhile(alive, combat, b.tag);
}

BAPConditionSharedCondition* objectiveCondition(FireBuild& b, bool required, math::Vec3& point)
{
    const AIStrategicObjectManager* objects = AIStrategicObjectManager::getInstance();
    if (!required || !objects)
        return nullptr;
    const int side = plan::sideOf(*b.bot);
    StrategicEntity* area = objects->getMostAttractiveObjectFiltered(b.own->getPosition(), side, false);
    if (!area)
        return nullptr;
    const MobileInformation* mobile = b.own->getMobile();
    // The point is written before the tests below, so a caller must go by the returned pointer and
    // not by the point. An object without mobile data asks with vehicle number -1.
    point = area->getOrderPosition(mobile ? mobile->getVehicleNumber() : -1);
    const math::Vec2 centre = area->getPosition(side);
    const float radius = area->getHalfDiagonal(side);
    // The centre taken at the point's height: only the ground plane counts.
    const float dx = centre.x - point.x;
    // The centre is two-dimensional, so its y is compared with the point's z.
    const float dz = centre.y - point.z;
    // Written as a negated "less than" so that a NaN distance is refused as well. With dx = -30
    // and dz = -40 the squared distance is 2500: a radius of 60 (3600) accepts the point, a radius
    // of exactly 50 does not.
    if (!math::isFiniteVector(point) || !(dx * dx + dz * dz < radius * radius))
        return nullptr;
    auto* both = new BAPConditionAnd();
    both->addCondition(new BAPConditionStrategicObjectStatus(area, side));
    both->addCondition(new BAPConditionPointDistance(point, 40.0f, true));
    return new BAPConditionSharedCondition(both);
}

BAPCondition* rangeOrObjective(BAPCondition* range, BAPConditionSharedCondition* objective)
{
    if (!objective)
        return range;
    auto* either = new BAPConditionOr();
    either->addCondition(range);
    // The OR gets a reference of its own made by create, which leaves the objective itself free to
    // be handed to objectiveMove. Passing the objective here directly would give one object to two
    // parents.
    either->addCondition(BAPConditionSharedCondition::create(*objective));
    return either;
}

BAPStatement* objectiveMove(FireBuild& b, BAPConditionSharedCondition* objective, const math::Vec3& point,
                            BAPStatement* move)
{
    if (!objective)
        return move;
    return new BAPIf(objective, moveFinding(b, point, 0.0f, 0.0f), move, b.tag, false, false);
}

namespace {

// The fixed shape: an object that cannot move aims and fires from where
// it stands.
BAPStatement* fixedShape(FireBuild& b, BAPParallel* all)
{
    add(all, sensing(b));
    BAPParallel* combat = parallel(b.tag, true, 7);
    const WeaponInformation& w = *b.weapon;
    // The reload statement is left out for a weapon with a non-zero status or with a clip count of
    // exactly 1.
    if (w.getWeaponStatus() == 0 && w.getClipCount() != 1)
        add(combat, reload(b));
    BAPStatement* fireBlock = nullptr;
    if (b.kind == 0) {
        add(combat, aimingWrapper(b));
        fireBlock = aimAndFire(b, 0);
    } else {
        add(combat, lookAtWrapper(b, b.vZ2));
        fireBlock = lookAndFire(b, b.kind, b.vZ2);
    }
    auto* aimOk = new BAPConditionAnd();
    if (w.getWeaponType() != fire::WTTitanWeapon)
        aimOk->addCondition(new BAPConditionObjectLineOfFire(b.h));
    aimOk->addCondition(new BAPConditionObjectValidAiming(b.h, b.ownHandle, b.vF, b.vU, false));
    // Checked again at each step: while the shot is blocked or the aim is not valid, the bot keeps
    // aiming without a trigger, so it can fire as soon as the condition turns true. A titan weapon
    // needs only the valid aim, not the line of fire.
    add(combat, new BAPIf(aimOk, fireBlock, aimAt(b), b.tag, true, false));
    add(all, combat);
    return all;
}

// A soldier's guided weapon: look at the target and fire while it is in
// range and in the line of fire.
BAPStatement* guidedPlan(FireBuild& b)
{
    Bot& bot = *b.bot;
    const WeaponInformation& w = *b.weapon;
    b.vW = holder<WeaponVariable>(bot, b.weapon);
    b.vF = holder<BoolVariable>(bot, false);
    b.vU = holder<Vec3Variable>(bot, math::Vec3(0.0f, 1.0f, 0.0f));
    Vec3Variable* vZ = holder<Vec3Variable>(bot, math::Vec3());
    b.emptyCount = holder<IntVariable>(bot, 0);
    // 1.
    BAPStatement* root = serial(b.tag, 0);
    if (w.getActivateInput() != kNoInputId)
        add(root, new BAPAChangeWeapon(bot, b.weaponIndex, b.tag));
    BAPParallel* all = parallel(b.tag, true, -1);
    add(root, all);
    add(all, sensing(b));
    add(all, new BAPAResetControls(true, true, true, b.tag));
    // 2, 3.
    math::Vec3 objectivePoint;
    BAPConditionSharedCondition* objective = objectiveCondition(b, true, objectivePoint);
    const bool titan = w.getWeaponType() == fire::WTTitanWeapon;
    // The line of fire is evaluated once and shared. The tests below take references made by
    // create, while this original goes to the evaluating statement. It is null for a titan weapon,
    // so each use is guarded.
    BAPConditionSharedCondition* lof = titan ? nullptr : new BAPConditionSharedCondition(new BAPConditionObjectLineOfFire(b.h));
    const float minRange = fire::finiteOr(w.getMinRange(), 0.0f);
    const float maxRange = fire::finiteOr(w.getMaxRange(), 0.0f);
    auto* inRange = new BAPConditionAnd();
    if (lof)
        inRange->addCondition(BAPConditionSharedCondition::create(*lof));
    // The firing range is a little wider than the weapon's: with ranges 20 to 200 the bot fires
    // between 18 and 220, so a target near a limit does not make it start and stop.
    inRange->addCondition(rangeOrObjective(distanceRange(b.h, 0.9f * minRange, 1.1f * maxRange), objective));
    // 4.
    BAPStatement* fireIf = new BAPIf(inRange, lookAndFire(b, b.kind, vZ), lookAt(b, vZ), b.tag, true, false);
    // 5.
    BAPParallel* combat = parallel(b.tag, true, 4);
    // Stands ahead of the wrapper, the move and the fire statements, because the latter two read
    // the shared result that this one refreshes.
    if (lof)
        add(combat, new BAPAEvaluateCondition(lof, b.tag));
    add(combat, lookAtWrapper(b, vZ));
    // 6.
    BAPStatement* move = nullptr;
    if (b.own->getMobile()) {
        // For ranges 20 to 200 the bot repositions when the target is beyond 100 or within 20. The
        // move then gets an arrival distance of 170 and a second distance of 22, which is 1.1 * 20
        // and above the floor of 15.
        auto* far = new BAPConditionOr();
        far->addCondition(beyond(b.h, 0.5f * maxRange));
        far->addCondition(within(b.h, minRange));
        BAPStatement* repos = b.tMobile ? moveToObject(b, 0.85f * maxRange, new BAPConditionFalse(),
                                                       std::max(15.0f, 1.1f * minRange))
                                        : moveFinding(b, b.approach, 0.85f * maxRange, std::max(15.0f, 1.1f * minRange));
        BAPStatement* reposIf = new BAPIf(far, repos, nullptr, b.tag, false, false);
        auto* lost = new BAPConditionOr();
        if (lof)
            lost->addCondition(new BAPConditionNot(BAPConditionSharedCondition::create(*lof)));
        lost->addCondition(new BAPConditionNot(new BAPConditionAllowFire()));
        // Losing the line of fire or the permission to fire turns repositioning into a chase, and
        // this is tested at each step. The inner If for repositioning is decided once, so it does
        // not flip while the bot is under way.
        move = new BAPIf(lost, chase(b, 0.5f, 1.1f * minRange), reposIf, b.tag, true, false);
    }
    // 7. No reload while a projectile of the bot is on its way.
    auto* reloadNow = new BAPConditionAnd();
    reloadNow->addCondition(new BAPConditionWeaponMagAmmo(b.vW, false, b.emptyCount));
    reloadNow->addCondition(new BAPConditionNot(new BAPConditionDistanceToProj(nullptr, 1000.0f * 1000.0f)));
    add(combat, new BAPIf(reloadNow,
                          new BAPATrigger(game::PIReload, new BAPConditionTrue(), new BAPConditionFalse(),
                                          inputBit(game::PIReload), b.tag, 0.0, false),
                          nullptr, b.tag, true, false));
    // 8, 9.
    add(combat, objectiveMove(b, objective, objectivePoint, move));
    add(combat, fireIf);
    add(combat, new BAPAMergeSoldierInputs(b.tag));
    // 10.
    add(all, whileAlive(b, combat));
    return root;
}

} // namespace

} // namespace fireplan

using fireplan::FireBuild;

BBPFireInfantery::BBPFireInfantery(int behaviourIndex, int slotCount) : FirePattern(behaviourIndex, slotCount) {}

// Returns null when the slot is not active, the current plan when it is kept or cannot be
// replaced, and otherwise what buildNewPlan returns. The checks run from cheap to costly, and
// nothing of the running plan is cleared by this method itself until the slot, the object, the
// target and the weapon have passed, except in the inactive case.
BAPStatement* BBPFireInfantery::buildPlan(Bot& bot)
{
    const int slot = fireSlot(bot);
    // 1.
    if (!isActiveFor(bot) || slot < 0) {
        clearForNewPlan(bot);
        bot.getPlanObjects().clear();
        return nullptr;
    }
    // 2.
    ObjectInformation* own = plan::ownObject(bot);
    if (!own || !own->getArmament() || !own->getPhysical() || !own->getControlInfo() || !bot.getPlayer()) {
        deactivateFor(bot);
        return bot.getCurrentPlan();
    }
    // 3.
    BAPStatement* current = bot.getCurrentPlan();
    const bool ownRunning = bot.isPlanRunning() && current && current->getTag() == m_behaviourIndex;
    // A bot that is already fighting with this pattern does not wait again when it switches target
    // or weapon, provided its skill is at least 0.3. At skill 0.2, or when another plan was
    // running, the new plan gets the delay.
    m_reactionDelay = !(ownRunning && fire::botSkill() >= 0.3f);
    // 4.
    if (ownRunning) {
        auto* wrapper = dynamic_cast<BAPInfoWrapper::BAPInfoWrapperForTarget*>(current);
        if (wrapper && wrapper->getTargetHandle() == m_fireTargets[slot] &&
            wrapper->getFlag1() == (m_wrapperFlag != 0) &&
            static_cast<int>(wrapper->getValue1()) == m_fireWeapons[slot] &&
            wrapper->wasCloseRange() == bot.isCloseRangeFire())
            return current;
    }
    // 5. A unit linked to another may be tested through the other.
    int c = m_fireTargets[slot];
    ObjectInformation* target = plan::object(c);
    if (target && target->getUnit() && target->getUnit()->getExtraUnitFlag()) {
        // The linked unit replaces the target only if it exists and the bot has a sensing record
        // of it. It serves the record checks below; buildNewPlan still takes the handle from the
        // slot.
        const int linked = target->getUnit()->getLinkedUnitHandleB(plan::sideOf(bot));
        if (ObjectInformation* l = plan::object(linked); l && bot.getSensingRecord(linked)) {
            c = linked;
            target = l;
        }
    }
    // 6.
    TargetRecord* record = bot.getSensingRecord(c);
    if (!target || !target->getPhysical() || !record) {
        deactivateFor(bot);
        return current;
    }
    // 7.
    if (!record->has(TFFireMark)) {
        record->set(TFFireMark);
        record->reason = TRFireMark;
        record->fireValue = 0;
    }
    // 8.
    if (m_fireWeapons[slot] == -1) {
        record->fireValue = -100;
        return current;
    }
    // 9.
    clearSquadActivity(bot);
    return buildNewPlan(bot, slot);
}

// Fills the FireBuild step by step, since later steps read earlier ones: object and target, then
// weapon, controls, approach point, holders, and last the shape. It returns null if the object,
// target or weapon cannot be resolved, and by then the old plan's state has already been cleared.
BAPStatement* BBPFireInfantery::buildNewPlan(Bot& bot, int slot)
{
    FireBuild b;
    b.bot = &bot;
    b.tag = m_behaviourIndex;
    b.reactionDelay = m_reactionDelay;
    b.targetChanged = m_fireTargetChanged[slot] != 0;
    b.h = m_fireTargets[slot];
    b.weaponIndex = m_fireWeapons[slot];
    // 1.
    clearForNewPlan(bot);
    // Must come before any holder is made, or the new plan's values would be destroyed with the
    // old ones.
    bot.getPlanObjects().clear();
    bot.setOnTargetTime(plan::now());
    // 2.
    b.own = plan::ownObject(bot);
    b.ownHandle = plan::ownHandle(bot);
    b.target = plan::object(b.h);
    if (!b.own || !b.own->getArmament() || !b.own->getPhysical() || !b.own->getControlInfo() || !b.target ||
        !b.target->getPhysical())
        return nullptr;
    const int side = plan::sideOf(bot);
    b.record = bot.getSensingRecord(b.h);
    // 3.
    ArmamentInformation* armament = b.own->getArmament();
    b.weapon = plan::weapon(armament->getWeaponHandle(b.weaponIndex));
    if (!b.weapon)
        return nullptr;
    // Set only once the weapon has been found, so a failed build leaves the armament's index as it
    // was.
    armament->setCurrentWeaponIndex(b.weaponIndex, side);
    const WeaponInformation& w = *b.weapon;
    // 4.
    const ControlInformation* control = b.own->getControlInfo();
    // A single shared input is enough to rule out doing both: aim bits 0011 and drive bits 0110
    // overlap in 0010, so the result is false.
    b.canAimAndDrive = (control->getAimControls() & control->getDriveControls()) == 0;
    if (b.target->getMobile()) {
        b.tMobile = true;
    } else if (!b.target->isVehicle()) {
        // A target that cannot move itself, such as one riding in a vehicle, counts as moving if
        // its carrier does. The comparison with the target keeps an object from being taken as its
        // own carrier.
        const ObjectInformation* carrier = plan::object(b.target->getVehicleHandle(side));
        b.tMobile = carrier && carrier != b.target && carrier->getMobile();
    }
    // 5. The approach point 30 m from the target towards the bot.
    const MobileInformation* ownMobile = b.own->getMobile();
    if (ownMobile && !b.tMobile) {
        const math::Vec3 tp = b.target->getPosition();
        math::Vec3 away = b.own->getPosition() - tp;
        const float length = away.length();
        // A bot standing on the target has no direction, and dividing by that length would yield
        // invalid numbers; the zero vector makes the end point the target itself. Normally, with
        // the target at x = 0 and the bot at x = 100, the end is at x = 30. A bot only 10 away
        // gets a point 20 behind itself.
        away = length > 0.0001f && std::isfinite(length) ? away / length : math::Vec3();
        const math::Vec3 end = tp + away * 30.0f;
        IPathFinding* paths = pathFinding();
        int polygon = -1, island = -1;
        const int equipment = b.own->getUnit() ? b.own->getUnit()->getEquipmentType() : 0;
        b.approachFound = paths && math::isFiniteVector(end) &&
                          paths->findFirstPointOnMesh(polygon, island, b.approach, ownMobile->getVehicleNumber(), tp,
                                                      end, 10, equipment);
        if (!b.approachFound)
            b.approach = math::Vec3();
    }
    // 6.
    b.kind = w.getWeaponKind();
    BAPStatement* root = nullptr;
    bool shareWithSquad = false;
    if (b.kind != 0 && fireplan::isSoldier(*b.own)) {
        root = fireplan::guidedPlan(b);
    } else {
        // 7.
        b.vW = fireplan::holder<WeaponVariable>(bot, b.weapon);
        b.vF = fireplan::holder<BoolVariable>(bot, false);
        b.vU = fireplan::holder<Vec3Variable>(bot, math::Vec3(0.0f, 1.0f, 0.0f));
        b.vZ1 = fireplan::holder<Vec3Variable>(bot, math::Vec3());
        b.vZ2 = fireplan::holder<Vec3Variable>(bot, math::Vec3());
        b.emptyCount = fireplan::holder<IntVariable>(bot, 0);
        // 8.
        root = fireplan::serial(b.tag, 0);
        if (w.getActivateInput() != fireplan::kNoInputId)
            fireplan::add(root, new BAPAChangeWeapon(bot, b.weaponIndex, b.tag));
        // Such a weapon needs no aiming or movement: the loop only presses fire whenever the
        // weapon is active. This plan and the guided one are not shared with the squad.
        if (w.getWeaponType() == fire::WTFireAndForget) {
            const int fireInput = w.getFireInput();
            fireplan::add(root, new BAPWhile(new BAPConditionTrue(),
                                   new BAPATrigger(fireInput, new BAPConditionWeaponActive(b.vW), nullptr,
                                                   fireplan::inputBit(fireInput), b.tag, 0.0, true),
                                   b.tag));
        } else {
            // 9.
            BAPParallel* all = fireplan::parallel(b.tag, true, -1);
            fireplan::add(root, all);
            fireplan::add(all, new BAPAResetControls(true, true, true, b.tag));
            // Movement inputs.
            ArmamentInformation* ownArmament = b.own->getArmament();
            const int antiAircraft = ownArmament->isAntiAircraft();
            b.airOne = fireplan::isAir(*b.target) && antiAircraft == 1;
            // approachFound starts out true and is only worked out for a mobile bot facing a
            // target that does not move, so a moving target never causes a hold through it.
            b.hold = (fireplan::isAir(*b.target) && antiAircraft == 2) || !b.approachFound;
            // Close combat lifts the two reasons above, but the waypoint test below can still set
            // hold again.
            if (w.getWeaponType() == fire::WTCloseCombat)
                b.hold = false;
            if (BotSquadMember* member = bot.getSquadMember()) {
                BotSquad* squad = member->getSquad();
                const BotSquadMember* leader = squad ? squad->getLeader() : nullptr;
                WaypointOrder* order = bot.getWaypointOrder();
                if (squad && squad->isOrderStateTwo() && leader && leader->hasPosition() && order &&
                    order->getUrgency(b.own->getPosition(), bot) > 0.1f)
                    b.wpValid = order->getCurrentWaypoint(b.wp) && math::isFiniteVector(b.wp);
            }
            // Holds after a target change if the squad's waypoint lies away from the target. With
            // the bot at x = 0, the waypoint at -20 and the target at 60, the dot product is -1200
            // and 60 exceeds either limit, so the bot holds. At a distance of 40 it would hold
            // only if one of the two is a soldier. A waypoint at the origin counts as none.
            if (!b.hold && b.targetChanged && ownMobile && b.wpValid && !(b.wp == math::Vec3())) {
                const math::Vec3 a = b.wp - b.own->getPosition();
                const math::Vec3 c = b.target->getPosition() - b.own->getPosition();
                const float limit = fireplan::isSoldier(*b.own) || fireplan::isSoldier(*b.target) ? 30.0f : 50.0f;
                if (c.length() > limit && fire::dot(a, c) < 0.0f)
                    b.hold = true;
            }
            // 10.
            if (!ownMobile)
                fireplan::fixedShape(b, all);
            else if (!b.canAimAndDrive && !control->hasSeparateLookControl())
                w.getWeaponType() == fire::WTC4 ? fireplan::chargeShape(b, all) : fireplan::sharedControlsShape(b, all);
            else
                fireplan::aimWhileDrivingShape(b, all);
            shareWithSquad = true;
        }
    }
    // The handle, flag and weapon index stored here are what buildPlan compares on the next call,
    // so a value that should force a rebuild has to be both stored here and tested there.
    auto* wrapper = new BAPInfoWrapper::BAPInfoWrapperForTarget(bot, b.h, m_wrapperFlag != 0, false,
                                                                static_cast<float>(b.weaponIndex), -1.0f, root, b.tag);
    wrapper->setOwner(this);
    if (shareWithSquad)
        if (BotSquadManager* squads = BotSquadManager::instance())
            squads->shareTarget(bot.getPlayerIndex(), side, b.h);
    return wrapper;
}

} // namespace ai

/*
 * Builds action plans that let a bot's plane or helicopter attack an object, and in the plane's
 * case a point. A setter stores the target in the bot's array slot; buildPlan then returns the
 * running plan if it still fits, or resets the inputs, deletes the old plan, gathers the facts in
 * a Build and composes a new statement tree. The tree is wrapped with target, flag and weapon
 * index, which keptFirePlan reads on a later call. Weapon conditions point into m_weapons, so the
 * old plan must be deleted before newWeaponVariable replaces the slot's variable.
 */
#include "AI/AIBotBehaviourPattern/VehicleFirePatterns.h"

#include "AI/AIBotActionPlan/BAPAAimAt3d.h"
#include "AI/AIBotActionPlan/BAPAMoveTo.h"
#include "AI/AIBotActionPlan/BAPAMoveToObject.h"
#include "AI/AIBotActionPlan/BAPAResetControls.h"
#include "AI/AIBotActionPlan/BAPATrigger.h"
#include "AI/AIBotActionPlan/BAPATriggerContinously.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPConditionTime.h"
#include "AI/AIBotActionPlan/BAPDataStatements.h"
#include "AI/AIBotActionPlan/BAPFireConditions.h"
#include "AI/AIBotActionPlan/BAPIf.h"
#include "AI/AIBotActionPlan/BAPInfoWrapper.h"
#include "AI/AIBotActionPlan/BAPOccupancyConditions.h"
#include "AI/AIBotActionPlan/BAPOneStepCommands.h"
#include "AI/AIBotActionPlan/BAPParallel.h"
#include "AI/AIBotActionPlan/BAPPrecisionConditions.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotActionPlan/BAPSpatialConditions.h"
#include "AI/AIBotActionPlan/BAPStateConditions.h"
#include "AI/AIBotActionPlan/BAPWeaponConditions.h"
#include "AI/AIBotActionPlan/BAPWeaponStatements.h"
#include "AI/AIBotActionPlan/BAPWhile.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"
#include "AI/AIBotBehaviourPattern/PatternPlanRule.h"
#include "AI/AIBotBehaviourPattern/PatternQueries.h"
#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAITerrain.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/UnitInformation.h"
#include "AI/Main/WeaponInformation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ai {

namespace {

using VfForTarget = BAPInfoWrapper::BAPInfoWrapperForTarget;

std::uint64_t vfInputBit(int input)
{
    // Shifting by a negative count or by 64 and more is undefined in C++, so such an input, the
    // no-input value included, gets an empty mask. Input 3 gives 8.
    return input >= 0 && input < 64 ? std::uint64_t{1} << input : 0;
}

constexpr std::uint64_t kVfFlareMask = std::uint64_t{1} << game::PIFlareFire;

bool vfCarries(const ObjectInformation& object, InformationType type)
{
    return (object.getTypes() & informationTypeBit(type)) != 0;
}

float vfFinite(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

float vfRadius(const ObjectInformation& object)
{
    const PhysicalInformation* physical = object.getPhysical();
    return physical ? vfFinite(physical->getCollisionRadius(), 0.0f) : 0.0f;
}

// Twice the reach of the two bodies: the distance at which a move at the
// target counts as arrived.
float vfSize(const ObjectInformation& own, const ObjectInformation& target)
{
    // A target without a Mobile part adds no radius of its own. Radii of 8 and 4 give 24 for a
    // mobile target and 16 for a fixed one.
    return 2.0f * (vfRadius(own) + (target.getMobile() ? vfRadius(target) : 0.0f));
}

std::uint64_t vfAimControls(const ObjectInformation& own)
{
    const ControlInformation* control = own.getControlInfo();
    return control ? control->getAimControls() : 0;
}

// The weapon of the armament slot; null for -1, an empty slot or no
// armament.
WeaponInformation* vfWeaponAt(const ObjectInformation& own, int index)
{
    ArmamentInformation* armament = own.getArmament();
    if (!armament || index < 0)
        return nullptr;
    const std::vector<int>& handles = armament->getWeaponHandles();
    if (static_cast<std::size_t>(index) >= handles.size())
        return nullptr;
    return plan::weapon(handles[static_cast<std::size_t>(index)]);
}

// Press the input once (and end), or tap it (press, release, end).
BAPStatement* vfPress(int input, BAPCondition* start, int tag, bool tap)
{
    return new BAPATrigger(input, start, new BAPConditionFalse(), vfInputBit(input), tag, 0.0, tap);
}

BAPStatement* vfReloadWhenEmpty(WeaponVariable* weapon, const IntVariable* empty, int tag, bool eachStep)
{
    // eachStep decides how long the magazine is watched: a serial block tests it once on its way
    // to firing, while the attack bodies run a repeated test in parallel with the fire block.
    return new BAPIf(new BAPConditionWeaponMagAmmo(weapon, false, empty),
                     vfPress(game::PIReload, new BAPConditionTrue(), tag, false), nullptr, tag, eachStep, false);
}

BAPParallel* vfParallel(int tag, std::initializer_list<BAPStatement*> statements)
{
    BAPParallel* p = new BAPParallel(tag, -1, false);
    for (BAPStatement* s : statements)
        if (s)
            p->addStatement(s);
    return p;
}

BAPSerial* vfSerial(int tag, std::initializer_list<BAPStatement*> statements)
{
    BAPSerial* s = new BAPSerial(tag, -1);
    for (BAPStatement* statement : statements)
        if (statement)
            s->addStatement(statement);
    return s;
}

BAPConditionAnd* vfBoth(BAPCondition* a, BAPCondition* b)
{
    BAPConditionAnd* and_ = new BAPConditionAnd();
    and_->addCondition(a);
    and_->addCondition(b);
    return and_;
}

// The fire statement: a tap of the fire input when its start condition
// holds, or, for a weapon that fires while held, holding it.
BAPStatement* vfFireStatement(const WeaponInformation& weapon, BAPCondition* start, int tag)
{
    const int fire = weapon.getFireInput();
    if (weapon.isWeaponModeTwo())
        return new BAPATriggerContinously(fire, start, nullptr, new BAPConditionFalse(), vfInputBit(fire), tag, 0.0);
    return vfPress(fire, start, tag, true);
}

} // namespace

// ---- The common base.

VehicleFirePattern::VehicleFirePattern(int tag, int slotCount) : BehaviourPatternWithArrays(slotCount), m_tag(tag)
{
    // Inside a constructor a virtual call cannot reach further derived classes, and the base
    // constructor cannot reach this override, so m_weapons is sized here with an explicitly
    // qualified call.
    VehicleFirePattern::growArrays(static_cast<std::size_t>(getSlotCount()));
}

void VehicleFirePattern::growArrays(std::size_t count)
{
    BehaviourPatternWithArrays::growArrays(count);
    // The vector only grows. Resizing moves the unique_ptrs but not the variables they own, so
    // pointers held by running plans stay valid.
    if (m_weapons.size() < count)
        m_weapons.resize(count);
}

void VehicleFirePattern::setTargetPoint(Bot& bot, int p, const math::Vec3& point, int n)
{
    activateFor(bot);
    const int slot = arraySlot(bot);
    if (slot < 0)
        return;
    // Handle -1 resolves to no object, which sends buildPlan to the stored point. That path also
    // needs a point parameter other than -1.
    m_targetHandle[slot] = -1;
    m_targetParam[slot] = n;
    m_pointParam[slot] = p;
    m_targetPoint[slot] = point;
}

void VehicleFirePattern::setTargetObject(Bot& bot, int handle, int n)
{
    const int slot = arraySlot(bot);
    if (slot >= 0) {
        // Compare before storing: once the new handle is written the two would be equal and the
        // change flag always 0.
        m_targetChanged[slot] = handle != m_targetHandle[slot] ? 1 : 0;
        m_targetHandle[slot] = handle;
        m_targetParam[slot] = n;
    }
    activateFor(bot);
}

BAPStatement* VehicleFirePattern::keptFirePlan(Bot& bot, bool compareWeapon) const
{
    BAPStatement* running = bot.getCurrentPlan();
    if (!running || !bot.isPlanRunning() || running->getTag() != m_tag)
        return nullptr;
    const auto* wrapper = dynamic_cast<const VfForTarget*>(running);
    if (!wrapper || wrapper->getTargetHandle() != getTargetHandle(bot) || wrapper->getFlag1() != m_wrapperFlag)
        return nullptr;
    // buildPlan stored the weapon index as a float; small integers, -1 included, survive that
    // exactly, so the cast gives the same index back.
    if (compareWeapon && static_cast<int>(wrapper->getValue1()) != getTargetParam(bot))
        return nullptr;
    return running;
}

WeaponVariable* VehicleFirePattern::newWeaponVariable(Bot& bot, WeaponInformation* weapon)
{
    const int slot = arraySlot(bot);
    if (slot < 0)
        return nullptr;
    // Assigning destroys the slot's previous variable. Conditions of an older plan still point to
    // it, so that plan has to be gone by now; both buildPlan methods call deleteRunningPlan first.
    m_weapons[slot] = std::make_unique<WeaponVariable>(weapon);
    return m_weapons[slot].get();
}

void VehicleFirePattern::refreshGameObject(const ObjectInformation& own)
{
    if (IAIObject* game = own.getGameObject())
        game->updateComponents();
}

BAPCondition* VehicleFirePattern::aliveCondition(int handle, const ObjectInformation& target, WeaponVariable* weapon,
                                                 float heatLimit) const
{
    BAPConditionAnd* alive = new BAPConditionAnd();
    alive->addCondition(new BAPConditionObjectExists(handle));
    const UnitInformation* unit = target.getUnit();
    // Occupancy is required only if a player controlled the target when the plan was built;
    // otherwise an empty vehicle would end the loop at once.
    if (unit && unit->hasControllingPlayer())
        alive->addCondition(new BAPConditionOccupied(handle));
    alive->addCondition(new BAPConditionNot(new BAPConditionObjectHealth(handle, 0.0f)));
    const WeaponInformation* w = weapon ? weapon->get() : nullptr;
    // A weapon whose value is 0 here gets no heat condition, and neither does a null variable, so
    // the limit then has no effect.
    if (w && w->getWeaponValueD() != 0.0f)
        alive->addCondition(new BAPConditionWeaponHeat(weapon, heatLimit));
    return alive;
}

// ---- Planes.

struct BBPFire3d::Build {
    int tag = 0;
    int handle = -1;
    const ObjectInformation* own = nullptr;
    const ObjectInformation* target = nullptr;
    WeaponInformation* weapon = nullptr;
    // Owned by the pattern's m_weapons slot; the plan's conditions only borrow it.
    WeaponVariable* weaponVariable = nullptr;
    int weaponIndex = -1;
    // 0: the target lacks the ground type; 1: ground target, direct weapon; 2: ground target with
    // an indirect weapon, or a position; 3: the bot's object has no Mobile part, so it only aims
    // and fires.
    int mode = 0;
    float size = 0.0f;
    float deviation = 0.0f;
    float maxSpeed = 0.0f;
    math::Vec3 position;
    std::uint32_t driveLow = 0;
    std::uint32_t driveHigh = 0;
};

math::Vec3 BBPFire3d::levelCentre()
{
    IAITerrain* terrain = AIInterfaceTable::get<IAITerrain>(AIInterfaceTable::IAITerrain);
    if (!terrain)
        return math::Vec3(0.0f, kCentreHeight, 0.0f);
    // Half the size is added to the lower edge, in float so that an odd size keeps its half:
    // minimum -1024 and width 2049 give 0.5.
    return math::Vec3(static_cast<float>(terrain->getMinX()) + static_cast<float>(terrain->getWidth()) * 0.5f,
                      kCentreHeight,
                      static_cast<float>(terrain->getMinZ()) + static_cast<float>(terrain->getDepth()) * 0.5f);
}

BAPStatement* BBPFire3d::buildPlan(Bot& bot)
{
    // 1.
    if (clearWhenInactive(*this, bot))
        return nullptr;
    // 3. A kept plan keeps what it pressed: the decision runs after the
    // bot's update in the same step, so clearing the buttons here would take
    // back every one-step press before the game reads it.
    if (BAPStatement* kept = keptFirePlan(bot, true))
        return kept;
    // 2.
    bot.resetInputs(false, true, true);
    // 4.
    deleteRunningPlan(bot);
    Build b;
    b.tag = getTag();
    b.own = plan::ownObject(bot);
    if (!b.own)
        return nullptr;
    b.handle = getTargetHandle(bot);
    b.target = plan::object(b.handle);
    b.weaponIndex = getTargetParam(bot);
    b.weapon = vfWeaponAt(*b.own, b.weaponIndex);
    b.maxSpeed = patterns::maxSpeed(b.own);
    const std::uint64_t drive = patterns::driveControls(b.own);
    b.driveLow = patterns::lowWord(drive);
    b.driveHigh = patterns::highWord(drive);
    BAPStatement* body = nullptr;
    if (!b.target) {
        // 5. A position to bomb; it needs a weapon to aim and fire with.
        if (getPointParam(bot) == -1 || !b.weapon || !b.own->getControlInfo())
            return nullptr;
        // The stored handle may be that of an object that no longer exists. The reset makes
        // fireBlock aim at the point and the wrapper carry no target.
        b.handle = -1;
        b.position = getTargetPoint(bot);
        if (!math::isFiniteVector(b.position))
            return nullptr;
        b.weaponVariable = newWeaponVariable(bot, b.weapon);
        body = positionPlan(bot, b);
    } else {
        // 6.
        if (!b.target->getPhysical() || !b.own->getControlInfo() || !b.own->getPhysical())
            return nullptr;
        if (b.weaponIndex == -1) {
            refreshGameObject(*b.own);
            return nullptr;
        }
        if (!b.weapon)
            return nullptr;
        clearSquadActivity(bot);
        b.size = vfSize(*b.own, *b.target);
        // The Mobile test comes first, so a fixed mount gets mode 3 whatever its target or weapon.
        // The weapon's indirect flag matters only against ground targets.
        if (!b.own->getMobile())
            b.mode = 3;
        else if (!vfCarries(*b.target, ITGround))
            b.mode = 0;
        else
            b.mode = b.weapon->isIndirect() ? 2 : 1;
        if (b.mode == 2) {
            const math::Vec3 extent = b.own->getPhysical()->getCollisionBox().getSize();
            // The mean side length of the bot's collision box, with a floor. Sides of 12, 3 and 15
            // give a mean of 10; a result that is not finite becomes 0 and is lifted to the floor.
            b.deviation = std::max(kMinBombDeviation, vfFinite((extent.x + extent.y + extent.z) / 3.0f, 0.0f));
        } else {
            b.deviation = b.weapon->getAllowedDeviation();
        }
        b.weaponVariable = newWeaponVariable(bot, b.weapon);
        body = targetPlan(bot, b);
    }
    // 7.
    BAPSerial* root = BAPSerial::BAPSerialEx(b.tag, true, -1);
    // b.weapon is set here, since both branches above return without one. The weapon change stands
    // first in the serial root, ahead of the parallel part with the attack.
    if (b.weaponIndex != -1 && b.weapon->getActivateInput() != game::PINone)
        root->addStatement(new BAPAChangeWeapon(bot, b.weaponIndex, b.tag));
    root->addStatement(vfParallel(b.tag, {new BAPAResetControls(true, true, true, b.tag),
                                        new BAPAUseFlareOnMissileLock(bot, kVfFlareMask, b.tag), body}));
    // The wrapper's fields are what keptFirePlan compares on later calls, so target, flag and
    // weapon index must be passed as it reads them.
    BAPStatement* plan = new VfForTarget(bot, b.handle, getWrapperFlag(), false, static_cast<float>(b.weaponIndex),
                                       -1.0f, root, b.tag);
    plan->setOwner(this);
    if (BotSquadManager* squads = BotSquadManager::instance())
        squads->shareTarget(bot.getPlayerIndex(), plan::sideOf(bot), b.handle);
    return plan;
}

BAPStatement* BBPFire3d::fireBlock(Bot& bot, Build& b)
{
    const int tag = b.tag;
    const WeaponInformation& weapon = *b.weapon;
    // 1. The weapon in hand.
    BAPSerial* seq = new BAPSerial(tag, -1);
    const int activate = weapon.getActivateInput();
    if (activate == game::PINone)
        seq->addStatement(new BAPAResetControls(false, true, true, tag));
    else
        seq->addStatement(vfParallel(tag, {new BAPAResetControls(false, true, true, tag),
                                         vfPress(activate, new BAPConditionTrue(), tag, false)}));
    // 2.
    if (weapon.getWeaponStatus() == 0)
        seq->addStatement(vfReloadWhenEmpty(b.weaponVariable, emptyCount(), tag, false));
    // 3.
    const std::uint64_t aimMask = vfAimControls(*b.own);
    // The precision conditions below read this aim statement while it also runs as a child of the
    // parallel block, so both must refer to one object.
    BAPAAimAt3d* aim = nullptr;
    if (b.handle == -1)
        aim = new BAPAAimAt3dPoint(b.position, math::Vec3(), new BAPConditionFalse(), aimMask, tag, 50.0f, 350.0f);
    else
        aim = new BAPAAimAt3dObject(&bot, b.handle, math::Vec3(), new BAPConditionFalse(), aimMask, tag,
                                    b.mode == 1 ? 50.0f : 40.0f, 350.0f);
    // 4.
    BAPConditionAnd* start = new BAPConditionAnd();
    // Bombing gets no distance test or object condition here. positionPlan sets mode 2 first, so
    // handle -1 stays out of the object conditions in the other branch.
    if (b.mode == 2) {
        start->addCondition(new BAPConditionBombPrecision3d(aim, b.deviation, true));
    } else {
        start->addCondition(new BAPConditionObjectDistance(b.handle, weapon.getMaxRange(), false, false, false));
        // A weapon of kind 1 fires on a lock instead of on aim precision, except against a ground
        // target in mode 1.
        if (b.mode != 1 && weapon.getWeaponKind() == 1)
            start->addCondition(new BAPConditionWeaponHasLockOnTarget(b.weaponVariable, b.handle));
        else
            start->addCondition(new BAPConditionPrecision3d(b.handle, aim, b.deviation, !weapon.isWeaponModeTwo()));
    }
    // 5, 6.
    seq->addStatement(vfParallel(tag, {aim, vfFireStatement(weapon, start, tag)}));
    return seq;
}

BAPStatement* BBPFire3d::targetPlan(Bot& bot, Build& b)
{
    const int tag = b.tag;
    const int h = b.handle;
    const WeaponInformation& weapon = *b.weapon;
    const float range = weapon.getMaxRange();
    // Without a Mobile part there is nothing to steer, so the fire block alone is the plan's body.
    if (b.mode == 3)
        return fireBlock(bot, b);
    const math::Vec3 centre = levelCentre();
    // Flies to the level's centre until the bot is inside kHomeZone; the test that sends it there
    // uses kZone.
    auto home = [&](float value) {
        return new BAPAMoveTo(bot, centre, b.maxSpeed, b.maxSpeed, new BAPConditionInsideBattleZone(kHomeZone),
                              b.driveLow, b.driveHigh, value, tag);
    };
    if (b.mode == 0) {
        // An air target: fire within range with a line of fire, follow it
        // until that holds.
        BAPCondition* attack = vfBoth(
            BAPConditionObjectDistance::BAPConditionObjectDistanceRange(h, kAttackNearest, range, false, false),
            new BAPConditionObjectLineOfFire(h));
        // The reload test in parallel is repeated during the attack; fireBlock's own test comes
        // only once, before aiming starts.
        BAPStatement* fireBody = weapon.getWeaponStatus() == 0
                                     ? vfParallel(tag, {vfReloadWhenEmpty(b.weaponVariable, emptyCount(), tag, true),
                                                      fireBlock(bot, b)})
                                     : fireBlock(bot, b);
        // Conditions are built anew for the chase instead of sharing those of attack, and this
        // range starts at kChaseNearest instead of kAttackNearest.
        BAPCondition* followed = vfBoth(
            BAPConditionObjectDistance::BAPConditionObjectDistanceRange(h, kChaseNearest, range, false, false),
            new BAPConditionObjectLineOfFire(h));
        // The second speed is half the maximum, 40 for a maximum of 80, while the ground passes
        // hand over the full speed twice.
        BAPStatement* chase = new BAPAMoveToObject(h, b.size, b.maxSpeed, 0.5f * b.maxSpeed, 50.0f, followed,
                                                   b.driveLow, b.driveHigh, tag);
        // Not retested at each step, unlike the ground version: a chase runs on until its own
        // condition holds, and the While then brings the attack test round again.
        BAPStatement* inZone = new BAPIf(attack, fireBody, chase, tag, false, false);
        return BAPWhile::BAPWhileEx(aliveCondition(h, *b.target, b.weaponVariable, 0.5f),
                                    new BAPIf(new BAPConditionInsideBattleZone(kZone), inZone, home(200.0f), tag,
                                              true, false),
                                    false, tag);
    }
    // A ground target: line up and fire while it is in front and in range,
    // pass over it otherwise.
    const bool indirect = b.mode == 2;
    BAPCondition* inRange =
        BAPConditionObjectDistance::BAPConditionObjectDistanceRange(h, kAttackNearest, range, false, false);
    BAPCondition* inFront = new BAPConditionObjectInFront(h, 10.0f, 0.0f);
    BAPCondition* attack = indirect ? vfBoth(inRange, inFront) : vfBoth(inFront, inRange);
    // The turn lock is on during the firing run and off during the pass, so each branch sets the
    // state it needs as the If switches between them.
    BAPStatement* run = vfParallel(tag, {new BAPAICTurnLock(true), fireBlock(bot, b)});
    BAPStatement* pass =
        vfParallel(tag, {new BAPAICTurnLock(false),
                       vfSerial(tag, {new BAPAMoveToObject(h, b.size, b.maxSpeed, b.maxSpeed, indirect ? 350.0f : 200.0f,
                                                         new BAPConditionFalse(), b.driveLow, b.driveHigh, tag)})});
    BAPStatement* inZone = new BAPIf(attack, run, pass, tag, true, false);
    BAPStatement* loop = BAPWhile::BAPWhileEx(aliveCondition(h, *b.target, b.weaponVariable, 0.8f),
                                              new BAPIf(new BAPConditionInsideBattleZone(kZone), inZone,
                                                        home(indirect ? 300.0f : 200.0f), tag, true, false),
                                              false, tag);
    // The loop can end during a firing run, for instance when the target dies, with the lock still
    // on. This last statement releases it.
    return vfSerial(tag, {loop, new BAPAICTurnLock(false)});
}

BAPStatement* BBPFire3d::positionPlan(Bot& bot, Build& b)
{
    const int tag = b.tag;
    // Set before fireBlock is called, which takes the bomb precision test and the constant
    // deviation from here. A point has no body to measure, hence the constants.
    b.mode = 2;
    b.size = kPositionSize;
    b.deviation = kPositionDeviation;
    const float range = b.weapon->getMaxRange();
    BAPCondition* attack =
        vfBoth(BAPConditionPointDistance::BAPConditionPointDistanceRange(b.position, kAttackNearest, range, false),
             new BAPConditionPointInFront(b.position, 10.0f, 0.0f));
    BAPStatement* run = vfParallel(tag, {new BAPAICTurnLock(true), fireBlock(bot, b)});
    BAPStatement* pass = vfParallel(
        tag, {new BAPAICTurnLock(false),
              vfSerial(tag, {new BAPAMoveTo(bot, b.position, b.maxSpeed, b.maxSpeed, new BAPConditionFalse(),
                                          b.driveLow, b.driveHigh, 50.0f, tag)})});
    BAPStatement* home = new BAPAMoveTo(bot, levelCentre(), b.maxSpeed, b.maxSpeed,
                                        new BAPConditionInsideBattleZone(kHomeZone), b.driveLow, b.driveHigh,
                                        300.0f, tag);
    // No alive loop surrounds this If, because a point has no existence, occupancy or health to
    // watch.
    BAPStatement* zone = new BAPIf(new BAPConditionInsideBattleZone(kZone),
                                   new BAPIf(attack, run, pass, tag, true, false), home, tag, true, false);
    return vfSerial(tag, {zone, new BAPAICTurnLock(false)});
}

// ---- Helicopters.

struct BBPHeliFire3d::Build {
    int tag = 0;
    int handle = -1;
    const ObjectInformation* own = nullptr;
    const ObjectInformation* target = nullptr;
    WeaponInformation* weapon = nullptr;
    WeaponVariable* weaponVariable = nullptr;
    int mode = 0;
    float size = 0.0f;
    float maxSpeed = 0.0f;
    std::uint32_t driveLow = 0;
    std::uint32_t driveHigh = 0;
};

// Scales the rate by 1.5 and then by a skill share of 0.2 to 1.0 for skills of 0 to 1. Rate 100
// gives 150; skill 1 keeps 150 and skill 0.5 leaves 0.6 of it, 90. A rate of -1 passes through and
// means no pace limit in fireBlock.
int BBPHeliFire3d::pressesPerMinute(int fireRate, float skill)
{
    if (fireRate == -1)
        return -1;
    // In double: 1.5 times the largest int rate does not fit an int.
    const double s = std::trunc(static_cast<double>(fireRate) * 1.5);
    // A skill that is no finite number counts as 0, the slowest pace in the range 0 to 1.
    if (!std::isfinite(skill))
        skill = 0.0f;
    const double n = std::trunc((1.0 - (1.0 - static_cast<double>(skill)) * 0.8) * s);
    // No presses (or fewer) a minute: the trigger fires once and never
    // again; more than an int holds: as many as it holds.
    if (!(n > 0.0))
        return 0;
    if (n >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(n);
}

BAPStatement* BBPHeliFire3d::buildPlan(Bot& bot)
{
    // 1.
    if (clearWhenInactive(*this, bot))
        return nullptr;
    // 3. The weapon is not compared: it is chosen again below. A kept plan
    // keeps what it pressed (see BBPFire3d::buildPlan).
    if (BAPStatement* kept = keptFirePlan(bot, false))
        return kept;
    // 2.
    bot.resetInputs(false, true, true);
    // 4.
    deleteRunningPlan(bot);
    Build b;
    b.tag = getTag();
    b.own = plan::ownObject(bot);
    b.handle = getTargetHandle(bot);
    b.target = plan::object(b.handle);
    if (!b.own || !b.target || !b.target->getPhysical() || !b.own->getArmament() || !b.own->getControlInfo() ||
        !b.own->getPhysical())
        return nullptr;
    // 5.
    ArmamentInformation& armament = *b.own->getArmament();
    // The choice starts from the stored parameter but may return another index, so index, not the
    // parameter, is used from here on.
    const int index = chooseWeaponByStrength(getTargetParam(bot), b.target->getPhysical()->getStrengthType(),
                                             armament.getWeaponHandles(), 7);
    b.weapon = vfWeaponAt(*b.own, index);
    if (index == -1 || !b.weapon) {
        refreshGameObject(*b.own);
        return nullptr;
    }
    // 6.
    clearSquadActivity(bot);
    b.size = vfSize(*b.own, *b.target);
    // An object without a Mobile part gets mode 3 before the weapon is looked at, so an indirect
    // weapon still has a plan there.
    if (!b.own->getMobile())
        b.mode = 3;
    else if (!vfCarries(*b.target, ITGround))
        b.mode = 0;
    else
        b.mode = b.weapon->isIndirect() ? 2 : 1;
    // An indirect weapon against a ground target from a moving helicopter
    // has no plan.
    if (b.mode == 2)
        return nullptr;
    b.maxSpeed = patterns::maxSpeed(b.own);
    const std::uint64_t drive = patterns::driveControls(b.own);
    b.driveLow = patterns::lowWord(drive);
    b.driveHigh = patterns::highWord(drive);
    b.weaponVariable = newWeaponVariable(bot, b.weapon);
    // Written only after the last refusal, so a call that makes no plan leaves the armament's
    // current weapon alone.
    armament.setCurrentWeaponIndex(index, plan::sideOf(bot));
    // 7.
    const int tag = b.tag;
    const int h = b.handle;
    BAPStatement* body = nullptr;
    if (b.mode == 3) {
        body = fireBlock(bot, b);
    } else {
        const WeaponInformation& weapon = *b.weapon;
        BAPConditionAnd* attack = new BAPConditionAnd();
        attack->addCondition(new BAPConditionObjectLineOfFire(h));
        attack->addCondition(
            BAPConditionObjectDistance::BAPConditionObjectDistanceRange(h, kNearest, weapon.getMaxRange(), true, false));
        attack->addCondition(new BAPConditionObjectInFront(h, 0.0f, 0.5f));
        BAPParallel* fireBody = new BAPParallel(tag, -1, false);
        if (weapon.getWeaponStatus() == 0)
            fireBody->addStatement(vfReloadWhenEmpty(b.weaponVariable, emptyCount(), tag, true));
        fireBody->addStatement(fireBlock(bot, b));
        // A function and not one statement, because the reposition sequence uses it twice and each
        // place in the tree needs a statement of its own.
        auto away = [&]() { return new BAPAMoveAwayFromObject(h, kMoveAway, new BAPConditionFalse(), b.driveLow,
                                                              b.driveHigh, tag); };
        auto back = [&](float value) {
            return new BAPAMoveToObject(h, b.size, b.maxSpeed, b.maxSpeed, value,
                                        new BAPConditionObjectDistance(h, kCloseTo, true, true, false), b.driveLow,
                                        b.driveHigh, tag);
        };
        BAPStatement* reposition = vfSerial(tag, {away(), back(50.0f), away(), back(50.0f)});
        // Tested again at each step, so the attack can cut into an unfinished reposition.
        BAPStatement* inZone = new BAPIf(attack, fireBody, reposition, tag, true, false);
        // Outside the zone the helicopter heads for the target, where the plane heads for the
        // level's centre.
        BAPStatement* zone =
            new BAPIf(new BAPConditionInsideBattleZone(kZone), inZone, back(25.0f), tag, true, false);
        // The control reset and flare statement sit inside the loop here and so end with it; the
        // plane keeps them beside its loop.
        BAPStatement* round = vfParallel(tag, {new BAPAResetControls(true, true, true, tag),
                                             new BAPAUseFlareOnMissileLock(bot, kVfFlareMask, tag), zone});
        body = vfSerial(tag, {BAPWhile::BAPWhileEx(aliveCondition(h, *b.target, b.weaponVariable, kHeatLimit), round,
                                                 false, tag)});
    }
    BAPStatement* plan =
        new VfForTarget(bot, h, getWrapperFlag(), false, static_cast<float>(index), -1.0f, body, tag);
    plan->setOwner(this);
    return plan;
}

BAPStatement* BBPHeliFire3d::fireBlock(Bot& bot, Build& b)
{
    const int tag = b.tag;
    const int h = b.handle;
    const WeaponInformation& weapon = *b.weapon;
    // 1. The pace.
    AISettings* settings = AISettings::instance();
    const int pace = pressesPerMinute(weapon.getTemplateIntA(), settings ? settings->getBotSkill() : 0.0f);
    // 2.
    BAPSerial* seq = new BAPSerial(tag, -1);
    const int activate = weapon.getActivateInput();
    if (activate != game::PINone)
        seq->addStatement(vfPress(activate, new BAPConditionTrue(), tag, false));
    // 3.
    BAPAAimAt3d* aim = new BAPAAimAt3dObject(&bot, h, math::Vec3(), new BAPConditionFalse(), vfAimControls(*b.own), tag,
                                             40.0f, 0.0f);
    // 4.
    BAPConditionAnd* start = new BAPConditionAnd();
    start->addCondition(new BAPConditionObjectDistance(h, weapon.getMaxRange(), false, false, false));
    if (pace != -1) {
        // The 60.0 forces a floating division: a pace of 90 gives about 0.67 seconds, where
        // integers would give 0. A pace of 0 waits forever after the first press, without dividing
        // by zero.
        const double interval = pace > 0 ? 60.0 / pace : std::numeric_limits<double>::infinity();
        start->addCondition(new BAPConditionTime(interval, false, true));
    }
    // Mode 1 never waits; in the other modes a weapon that is tapped does and one that is held
    // does not.
    const bool waitClosest = b.mode == 1 ? false : !weapon.isWeaponModeTwo();
    start->addCondition(new BAPConditionPrecision3d(h, aim, weapon.getAllowedDeviation(), waitClosest));
    // 5, 6.
    seq->addStatement(vfParallel(tag, {aim, vfFireStatement(weapon, start, tag)}));
    return seq;
}

// ---- Names.

VehicleFirePattern* makeVehicleFirePattern(const std::string& typeName, int behaviourIndex)
{
    // behaviourIndex becomes the pattern's tag, the number keptFirePlan looks for in a running
    // plan. The caller receives a raw new object, or null for an unknown name.
    const int slots = behaviourSlotCount();
    if (typeName == "BBPFire3d")
        return new BBPFire3d(behaviourIndex, slots);
    if (typeName == "BBPHeliFire3d")
        return new BBPHeliFire3d(behaviourIndex, slots);
    return nullptr;
}

bool isVehicleFirePatternName(const std::string& typeName)
{
    // Must name the same types as makeVehicleFirePattern, or a name accepted here would build to
    // null.
    return typeName == "BBPFire3d" || typeName == "BBPHeliFire3d";
}

} // namespace ai

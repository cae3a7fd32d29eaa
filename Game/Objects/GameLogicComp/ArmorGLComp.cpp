/*
 * Keeps the hit points of one object and turns their changes into wreck, restore, explosion and
 * removal. Damage and repair both end in setHitPoints, which clamps the value and passes it to
 * changeState. The update method runs the timed work, and its periodic losses leave through the
 * rules object as damage requests instead of changing the hit points here. Damage, repair and
 * revive points are accepted only on the server. Hit points below zero measure how far a wreck has
 * worn, down to minus the template's wreck hit points. An object has to be attached before update
 * does any work.
 */
#include "Game/Objects/GameLogicComp/ArmorGLComp.h"

#include "Game/Common/AIEvents.h"
#include "Game/Objects/Game/GameTemplateAccess.h"
#include "Game/Objects/GameLogicComp/ArmorTunables.h"

#include "Core/DebugMessage.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Random.h"
#include "Core/SimulationClock.h"
#include "Game/Objects/GameLogicComp/ArmorRules.h"
#include "Game/Objects/GameLogicComp/ArmorTemplate.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// Turns seconds into ticks for spawn protection and EMP decay, and spreads the wear of a wreck
// over the calls of one second.
constexpr float kArmorTicksPerSecond = 30.0f;
// The first two events are raised on the object at once when it turns into a wreck or is restored;
// the third is handed to the object manager as a timed callback.
constexpr int kArmorEventWreck = 24;
constexpr int kArmorEventRestored = 25;
constexpr int kArmorEventDelayedWreck = 39;
// An object whose up axis points less upwards than this lies upside down.
constexpr float kArmorUpsideDownLimit = 0.3f;

float armorNow()
{
    return static_cast<float>(core::getGameTime());
}

int armorTick()
{
    return static_cast<int>(core::getTick());
}

// Asks this object alone; armorControlAbove also searches its parents.
world::IPlayerControlObject* armorControlOf(world::IObject* object)
{
    return object ? static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject))
                  : nullptr;
}

// The first player-controlled object at or above the object.
world::IPlayerControlObject* armorControlAbove(world::IObject* object)
{
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(object, &control);
    return control;
}

world::IArmorComponent* armorOwnOf(world::IObject* object)
{
    void* found = object ? object->getExtension(world::kExtArmor, world::kExtArmor) : nullptr;
    // The void pointer is read as IRefCounted first and then narrowed, the reverse of the cast in
    // queryInterface. A direct cast from void to IArmorComponent would skip the address adjustment
    // between the bases.
    return found ? static_cast<world::IArmorComponent*>(static_cast<core::IRefCounted*>(found)) : nullptr;
}

// Copies attacker and damage and leaves out the time of each entry.
std::vector<world::DamageRecord> armorRecordsOf(const std::vector<ArmorDamageEntry>& entries)
{
    std::vector<world::DamageRecord> records;
    records.reserve(entries.size());
    for (const ArmorDamageEntry& e : entries)
        records.push_back({e.attacker, e.damage});
    return records;
}

} // namespace

// The component must not be null, since its hit points are read in the initialiser list. The
// starting value is getHitPoints, which is a separate template value from the maximum.
ArmorGLComp::ArmorGLComp(ArmorTemplate* component) : m_template(component), m_hitPoints(component->getHitPoints())
{
    m_template->addRef();
    m_hitPointsBefore = m_hitPoints;
}

ArmorGLComp::~ArmorGLComp()
{
    // Armor-effect children go with the armor.
    if (world::g_objectManager) {
        // Effects are remembered by id and not by pointer, so one that is already gone is simply
        // not found and is skipped.
        for (int id : m_armorEffectIds) {
            if (world::IObject* effect = world::g_objectManager->getObjectById(static_cast<std::uint32_t>(id)))
                effect->destroyQuietly();
        }
    }
    m_template->release();
}

int ArmorGLComp::addRef()
{
    return ++m_refCount;
}

int ArmorGLComp::getRefCount()
{
    return m_refCount;
}

int ArmorGLComp::release()
{
    // The count is copied first because the member may no longer be read once the object has
    // deleted itself.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

// Each id is answered through its own base, so a caller can cast the IRefCounted pointer back to
// the interface asked for. No reference is added, and an unknown id gives null.
void* ArmorGLComp::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == world::kIdObjectExtension)
        return static_cast<core::IRefCounted*>(static_cast<world::IObjectExtension*>(this));
    if (interfaceId == kClassIdArmorRuntime)
        return static_cast<core::IRefCounted*>(static_cast<world::IArmorComponent*>(this));
    return nullptr;
}

// Without a rules object the answer is false, so the server-only paths do nothing. A true answer
// also proves that the rules object exists, which several methods rely on when they use it without
// a null test.
bool ArmorGLComp::isServer() const
{
    IArmorRules* rules = getArmorRules();
    return rules && rules->isServer();
}

// --- template values -------------------------------------------------------------

float ArmorGLComp::getMaxHitPoints()
{
    return m_template->getMaxHitPoints();
}

float ArmorGLComp::getMaxWreckHitPoints()
{
    return m_template->getMaxWreckHitPoints();
}

float ArmorGLComp::getWreckHitPoints()
{
    return m_template->getWreckHitPoints();
}

float ArmorGLComp::getAngleMod()
{
    return m_template->getAngleMod();
}

float ArmorGLComp::getAttackDamage()
{
    return m_template->getAttackDamage();
}

float ArmorGLComp::getSpeedMod()
{
    return m_template->getSpeedMod();
}

bool ArmorGLComp::takesDeepWaterDamage()
{
    return m_template->getHpLostWhileInDeepWater() > 0.0f;
}

// The force values switch to the wreck set as soon as m_isWreck is set, which happens before the
// object's own explosion is requested.
float ArmorGLComp::getExplosionForceMod()
{
    return m_isWreck ? m_template->getWreckExplosionForceMod() : m_template->getExplosionForceMod();
}

float ArmorGLComp::getExplosionForceMax()
{
    return m_isWreck ? m_template->getWreckExplosionForceMax() : m_template->getExplosionForceMax();
}

float ArmorGLComp::getParentDamageAlive()
{
    return m_template->getParentDamageAlive();
}

float ArmorGLComp::getParentDamageWreck()
{
    return m_template->getParentDamageWreck();
}

float ArmorGLComp::getDestroyOnParentDamageLevel()
{
    return m_template->getDestroyOnParentDamageLevel();
}

float ArmorGLComp::getDestroyOnRootParentDamageLevel()
{
    return m_template->getDestroyOnRootParentDamageLevel();
}

float ArmorGLComp::getOnlyDamageFromChildrenLevel()
{
    return m_template->getOnlyDamageFromChildrenLevel();
}

bool ArmorGLComp::getTakeDamageFromOwnTeam()
{
    return m_template->getTakeDamageFromOwnTeam();
}

int ArmorGLComp::getDefaultMaterial()
{
    return m_template->getDefaultMaterial();
}

bool ArmorGLComp::getFullChildSync()
{
    return m_template->getFullChildSync();
}

bool ArmorGLComp::slowsWhenDamaged()
{
    return m_template->getSlowsWhenDamaged();
}

bool ArmorGLComp::takesEmpDamage()
{
    return m_template->getTakesEmpDamage();
}

int ArmorGLComp::getEmpDamageNumStep()
{
    return m_template->getEmpDamageNumStep();
}

bool ArmorGLComp::getEmpDamageIgnoreRadius()
{
    return m_template->getEmpDamageIgnoreRadius();
}

float ArmorGLComp::getEmpDamageIgnoreRadiusModifier()
{
    return m_template->getEmpDamageIgnoreRadiusModifier();
}

// --- state -----------------------------------------------------------------------

void ArmorGLComp::attach(world::IObject* object)
{
    m_object = object;
    // The tunable is in seconds: 2 seconds give 60 ticks, and a fraction of a tick is cut off.
    // Protection ends on the stored tick itself.
    m_spawnProtectedUntil = core::getTick() + static_cast<unsigned>(kArmorTicksPerSecond * armorTunable(ArmorTunable::SpawnProtection));
}

bool ArmorGLComp::isSpawnProtected() const
{
    return core::getTick() < m_spawnProtectedUntil;
}

// Returns 0 while hit points are above zero, 1 for a wreck and 2 for a wreck worn down to its
// floor. With 100 wreck hit points, 0 and -99 give 1 and -100 gives 2. With zero wreck hit points
// state 1 is skipped.
int ArmorGLComp::getDamageState()
{
    if (m_hitPoints > 0.0f)
        return 0;
    return m_hitPoints > -m_template->getWreckHitPoints() ? 1 : 2;
}

// A wreck gives a negative percentage, measured against the wreck maximum: -50 of 200 is -25.
float ArmorGLComp::getHitPointsPercent()
{
    // A zero maximum gives no percentage.
    if (m_hitPoints >= 0.0f) {
        const float maximum = m_template->getMaxHitPoints();
        return maximum != 0.0f ? m_hitPoints / maximum * 100.0f : 0.0f;
    }
    const float maximum = m_template->getMaxWreckHitPoints();
    return maximum != 0.0f ? m_hitPoints / maximum * 100.0f : 0.0f;
}

void ArmorGLComp::onObjectRemoved(bool quietly)
{
    IArmorRules* rules = getArmorRules();
    // The floor value is written directly, without changeState, so this path raises no event and
    // no explosion. A cleared m_killOnRemoval spares the object for one removal only, because the
    // other branch sets it again.
    if (m_killOnRemoval && !quietly && (!rules || rules->gameStatus() == 1))
        m_hitPoints = -m_template->getWreckHitPoints();
    else
        m_killOnRemoval = true;
}

// Decides by a draw that is seeded anew on each call, so the same object id gives the same draw
// every time. Only the damage test at the end can vary between hits on one object.
bool ArmorGLComp::spectacularTest(float damage) const
{
    IArmorRules* rules = getArmorRules();
    // The network id is preferred as seed, then the object id, then 0 when there is no object.
    int seed = rules && m_object ? rules->networkIdOf(m_object) : -1;
    if (seed < 0)
        seed = m_object ? static_cast<int>(m_object->getObjectId()) : 0;
    math::RandomGenerator generator(seed & 0xFFFF);
    const std::uint32_t draw = static_cast<std::uint32_t>(generator.next());
    // The value has to round up to 3, so it must lie above 2 and at most at 3. A shifted draw of
    // 12000000 gives about 2.15 and passes; 8000000 gives about 1.43 and fails.
    const double scaled = (static_cast<double>((draw | 0x80u) >> 7) + 1.0) * 1.5 * std::ldexp(1.0, -23);
    if (static_cast<int>(std::ceil(scaled)) != 3)
        return false;
    const float full = m_template->getHitPoints();
    // Either the result lies more than a fifth of the full value away from zero, on either side,
    // or the damage is above a quarter of it. With 100 full and 10 current hit points, damage 20
    // fails both tests and damage 26 passes the second.
    return std::fabs(m_hitPoints - damage) > 0.2f * full || damage > 0.25f * full;
}

void ArmorGLComp::takeDamage(float damage, world::IPlayer* attacker)
{
    // State 2 is refused, so damage cannot set off the wreck explosion a second time once the
    // floor is reached. Infinite and NaN damage is dropped before it can enter the sums below.
    if (!isServer() || !std::isfinite(damage) || damage == 0.0f || getDamageState() == 2 || isSpawnProtected())
        return;
    IArmorRules* rules = getArmorRules();
    const bool titanPart = rules->isTitanPart(m_object);
    // Only a blow that crosses zero is adjusted; one that lands exactly on zero, or hits an
    // existing wreck, counts in full.
    if (m_hitPoints > 0.0f && m_hitPoints < damage) {
        if (titanPart) {
            // A titan part stops at exactly zero, whatever the size of the blow.
            damage = m_hitPoints;
        } else {
            // The part of a killing blow below zero is softened.
            const float overshoot = std::fabs(m_hitPoints - damage);
            // With 20 hit points, damage 100 and 50 wreck hit points the overshoot is 80. Half of
            // it is 40, the cap is 0.8 * 50 = 40, and the object ends at -40. A dynamic object
            // gets min(5, 8) and ends at -5.
            float factor = 0.5f;
            float cap = 0.8f;
            if (m_object && (m_object->getFlags() & world::OFIsDynamic)) {
                factor = 0.1f;
                cap = 0.1f;
            }
            // Tested last, so it replaces the dynamic pair as well. As no cap reaches 1, a single
            // killing blow stops short of the floor whenever the wreck hit points are positive.
            if (!m_template->getCanBeDestroyed()) {
                factor = 0.9f;
                cap = 0.9f;
            }
            damage = m_hitPoints + std::min(cap * m_template->getWreckHitPoints(), overshoot * factor);
        }
    }
    if (m_object) {
        // The hit position in the object's frame: forward hits are summed by
        // side.
        const math::Mat4& t = m_object->getTransformation();
        const math::Vec3 side = t.getRow(0);
        const math::Vec3 forward = t.getRow(2);
        const math::Vec3& p = m_hitPosition;
        // The dot products measure how far the hit lies along the object's forward and side axes.
        // Hits up to 1 ahead are left out, and a side part of exactly 0 counts as left.
        const float forwardPart = p.x * forward.x + p.y * forward.y + p.z * forward.z;
        if (forwardPart > 1.0f) {
            const float sidePart = p.x * side.x + p.y * side.y + p.z * side.z;
            (sidePart <= 0.0f ? m_leftFrontDamage : m_rightFrontDamage) += damage;
        }
    }
    setHitPoints(m_hitPoints - damage);
    // Damage restarts the repair count, so only repair without a hit in between can build up
    // enough to clear the damage history.
    m_repairAccumulator = 0.0f;
    m_spectacularHit = attacker && spectacularTest(damage);
    recordAttacker(damage, attacker);
}

// Adds the hit to the damage history, then either credits an assist on a soldier or lists the
// attacker against an occupied vehicle. Hits without a player or by an automatic controller leave
// no record.
void ArmorGLComp::recordAttacker(float damage, world::IPlayer* attacker)
{
    if (!attacker || attacker->isAutoController())
        return;
    const ArmorDamageEntry entry{attacker, damage, armorNow()};
    m_damageHistory.push_back(entry);
    if (world::isSoldier(m_object)) {
        // An attacker enters the assist set once, so the history need not be summed again for that
        // player.
        if (m_assistAttackers.count(attacker))
            return;
        float sum = 0.0f;
        for (const ArmorDamageEntry& e : m_damageHistory) {
            if (e.attacker == attacker)
                sum += e.damage;
        }
        IArmorRules* rules = getArmorRules();
        const float share = rules ? rules->assistPercentage() : 0.0f;
        // The share is a percentage of the maximum: with 100 hit points and a share of 50, an
        // attacker's recorded hits must add up to at least 50.
        if (sum >= m_template->getMaxHitPoints() * share * 0.01f)
            m_assistAttackers.insert(attacker);
        return;
    }
    world::IPlayerControlObject* control = armorControlAbove(m_object);
    if (!control)
        return;
    // A hit on an empty vehicle wipes the list of its damagers, though the hit itself stays in
    // m_damageHistory.
    if (!control->isOccupied(true)) {
        m_vehicleDamagers.clear();
        return;
    }
    m_vehicleDamagers.push_back(entry);
}

void ArmorGLComp::setHitPoints(float value)
{
    // NaN compares false with both limits below and would pass the clamp, so it is stopped here.
    if (!std::isfinite(value))
        return;
    m_hitPointsBefore = m_hitPoints;
    const float maximum = m_template->getMaxHitPoints();
    const float floor = -m_template->getWreckHitPoints();
    // With a maximum of 100 and 50 wreck hit points, 130 becomes 100 and -80 becomes -50.
    if (value > maximum)
        value = maximum;
    if (value < floor)
        value = floor;
    m_hitPoints = value;
    changeState(m_hitPoints, true);
}

void ArmorGLComp::raiseObjectEvent(int event)
{
    if (m_object)
        m_object->handleEvent(event, 0, 0);
}

// Only fills in a request and hands it to the rules object, choosing either the normal or the
// wreck values of the template.
void ArmorGLComp::explode(bool wreckExplosion)
{
    IArmorRules* rules = getArmorRules();
    if (!rules || !m_object)
        return;
    const ArmorTemplate& t = *m_template;
    ArmorExplosion explosion;
    explosion.object = m_object;
    explosion.armor = this;
    explosion.attacker = m_lastAttacker;
    explosion.position = world::worldPositionOf(m_object);
    explosion.radius = wreckExplosion ? t.getWreckExplosionRadius() : t.getExplosionRadius();
    explosion.material = wreckExplosion ? t.getWreckExplosionMaterial() : t.getExplosionMaterial();
    explosion.damage = wreckExplosion ? t.getWreckExplosionDamage() : t.getExplosionDamage();
    explosion.force = wreckExplosion ? t.getWreckExplosionForce() : t.getExplosionForce();
    explosion.attackerForgotten = m_attackerForgotten;
    rules->requestExplosion(explosion);
}

// Runs once for each change into a wreck, from changeState. The two flags only gate the wreck
// event; the AI notice, the delayed event and the explosion do not depend on them.
void ArmorGLComp::becomeWreck(bool notify, bool rootLive)
{
    world::IObject* root = world::getRoot(m_object);
    if (root)
        root->updateFlags(world::OFHasUpdate, 0);
    // Set before the AI notice and the explosion, so anything they lead back to already sees a
    // wreck and does not enter this method again. From here on setLastAttacker also refuses a new
    // attacker.
    m_isWreck = true;
    m_isCritical = true;
    m_attackerMemoryTime = kAttackerMemoryOnWreck;
    tellAIOfStateChange(true);
    m_wreckTime = armorNow();
    // A delay of 0.01 seconds or less schedules no delayed event.
    if (m_template->getWreckDelay() > 0.01f && m_object && world::g_objectManager)
        world::g_objectManager->addTimedCallback(m_object, kArmorEventDelayedWreck, m_template->getWreckDelay());
    if (notify && rootLive)
        raiseObjectEvent(kArmorEventWreck);
    const ArmorTemplate& t = *m_template;
    IArmorRules* rules = getArmorRules();
    // Without explosion damage the object is not thrown upwards either, even if the template has a
    // force.
    if (t.getExplosionDamage() > 0.0f) {
        explode(false);
        // The blast throws the object up.
        if (rules && isServer() && m_object)
            rules->throwUpwards(m_object, std::min(t.getExplosionForce(), t.getExplosionForceMax()));
    }
    if (rules && isServer() && t.getHoldsSlBeacon() && m_object)
        rules->beaconDestroyed(m_object);
    // The value serves only as a switch here: anything but zero freezes the input.
    if (t.getDisableInputOnDestroy() != 0.0f)
        if (world::IPlayerControlObject* control = armorControlAbove(m_object))
            control->setInputFrozen(true);
}

// Destroyable objects report both their destruction and their restoration. Other objects report
// only destruction, and their restoration is passed over in silence.
void ArmorGLComp::tellAIOfStateChange(bool destroyed)
{
    ai::IAIObject* object = aiObjectOf(m_object);
    if (!object)
        return;
    world::IObjectTemplate* t = m_object->getTemplate();
    const bool destroyable = t && t->castToClass(kClassIdDestroyableObjectTemplate);
    if (destroyed && destroyable) {
        // The attacker index is -1 when no attacker is remembered. The record is a local variable,
        // so its address holds only until this block ends.
        ai::AIDestroyableDestroyedRecord record{m_lastAttacker ? m_lastAttacker->getIndex() : -1, object};
        postAIEvent(ai::AIEDestroyableDestroyed, &record);
    } else if (destroyed) {
        postAIEvent(ai::AIEObjectDestroyed, object);
    } else if (destroyable) {
        postAIEvent(ai::AIEDestroyableChanged, object);
    }
}

void ArmorGLComp::changeState(float hitPoints, bool notify)
{
    m_isChangingState = true;
    world::IObject* root = world::getRoot(m_object);
    // An object whose root lies in the object cache changes state without raising the wreck or
    // restored event.
    const bool rootLive = root && !(root->getFlags() & world::OFIsLocatedInObjectCache);
    // The branches exclude each other, so one call either makes a wreck, restores one or tests the
    // floor. The wreck explosion therefore needs a later call than the one that made the wreck.
    if (hitPoints <= 0.0f && !m_isWreck) {
        // Leaves before becomeWreck, so there is no wreck state and no explosion; the next update
        // removes the object.
        if (m_spectacularHit && m_template->getDestroyOnSpectacularDeath()) {
            m_destroyOnNextUpdate = true;
            m_isChangingState = false;
            return;
        }
        becomeWreck(notify, rootLive);
    } else if (hitPoints > 0.0f && m_isWreck) {
        m_isWreck = false;
        tellAIOfStateChange(false);
        if (rootLive)
            raiseObjectEvent(kArmorEventRestored);
        m_wreckTime = 0.0f;
        // A negative start time means that the removal countdown has not begun.
        m_removalStartTime = -1.0f;
    } else if (m_hitPoints <= -m_template->getWreckHitPoints()) {
        if (m_template->getWreckExplosionDamage() > 0.0f)
            explode(true);
    }
    // Worked out after the branches, so it replaces the value becomeWreck has set.
    m_isCritical = m_hitPoints < m_template->getCriticalDamage();
    m_isChangingState = false;
    const int state = getDamageState();
    if (state != m_lastDamageState)
        m_lastDamageState = state;
}

void ArmorGLComp::handleEvent(int event)
{
    // The wreck geometry belongs to the drawing side; the server keeps the
    // wreck state alone.
    (void)event;
}

// --- repair and revival ----------------------------------------------------------

void ArmorGLComp::repair(float percent)
{
    if (!isServer() || !std::isfinite(percent) || !m_template->getCanBeRepaired())
        return;
    if (m_isWreck && !m_template->getCanBeRepairedWhenWreck())
        return;
    if (getArmorRules()->isTitanPart(m_object))
        return;
    // The argument is a percentage of the maximum: 10 with a maximum of 500 repairs 50 points.
    const float amount = percent * 0.01f * m_template->getMaxHitPoints();
    m_repairAccumulator += amount;
    // Enough unbroken repair forgets who did the damage. The hit points are tested before this
    // repair is added, so the call that fills them up does not yet count as full. The assist set
    // and the vehicle list are not cleared.
    if (m_repairAccumulator > kRepairHistoryLimit || m_hitPoints >= m_template->getMaxHitPoints()) {
        m_damageHistory.clear();
        m_repairAccumulator = 0.0f;
    }
    setHitPoints(m_hitPoints + amount);
}

void ArmorGLComp::addRevivePoints(float points)
{
    if (!isServer() || !std::isfinite(points) || !m_isWreck || !armorControlAbove(m_object))
        return;
    const float value = m_hitPoints + points;
    // Points add up over several calls until they exceed the wreck hit points. From -20 with 50
    // wreck hit points, adding 60 stores 40 and the soldier stays a wreck; adding 20 more gives 60
    // and revives.
    if (value <= m_template->getWreckHitPoints()) {
        changeState(0.0f, true);
        // Stored directly, because setHitPoints would restore the object as soon as the value rose
        // above zero.
        m_hitPoints = value;
        return;
    }
    setSoldierIsRevived();
    IArmorRules* rules = getArmorRules();
    const int networkId = rules->networkIdOf(m_object);
    // A negative network id means there is nothing to name in the message, so none is sent.
    if (networkId >= 0)
        rules->sendRevived(networkId);
    m_damageHistory.clear();
    m_repairAccumulator = 0.0f;
}

// Restores the full maximum, not the points collected so far. An object that is not a soldier is
// logged and revived all the same. The restored event is raised here because this path does not go
// through changeState.
void ArmorGLComp::setSoldierIsRevived()
{
    if (!world::isSoldier(m_object)) {
        world::IObjectTemplate* t = m_object ? m_object->getTemplate() : nullptr;
        QV_DEBUG_MESSAGE(::core::DLLog, "m_object->getTemplate()->getClassID() == CID_SoldierTemplate")
            << "try to setSoldierIsRevied on a non soldier:" << (t ? t->getName() : std::string());
    }
    m_hitPointsBefore = m_hitPoints;
    m_hitPoints = m_template->getMaxHitPoints();
    m_isWreck = false;
    raiseObjectEvent(kArmorEventRestored);
    m_wreckTime = 0.0f;
    m_removalStartTime = -1.0f;
}

void ArmorGLComp::killByRemoval()
{
    m_hitPointsBefore = m_hitPoints;
    // Lands on exactly zero, so an object with positive wreck hit points ends in damage state 1
    // and not at its floor.
    m_hitPoints = 0.0f;
    changeState(0.0f, true);
}

// --- periodic work ---------------------------------------------------------------

void ArmorGLComp::sendPeriodic(float amount, int kind, int flagC, int flagD)
{
    IArmorRules* rules = getArmorRules();
    if (!rules || !m_object)
        return;
    ArmorDamage damage;
    damage.object = m_object;
    damage.amount = amount;
    damage.direction = m_lastHitDirection;
    damage.kind = kind;
    damage.flags[0] = 0;
    damage.flags[1] = 1;
    damage.flags[2] = flagC;
    damage.flags[3] = flagD;
    rules->sendDamage(damage);
}

void ArmorGLComp::removeFromGame()
{
    if (world::isSoldier(m_object)) {
        world::IPlayerControlObject* control = armorControlOf(m_object);
        // An occupied soldier is kept. The wreck timer stays expired, so it asks again on later
        // updates until the player has left.
        if (control && control->getOccupingPlayer())
            return;
    }
    if (IArmorRules* rules = getArmorRules())
        rules->removeObject(m_object);
}

void ArmorGLComp::runWaterTest()
{
    // The lock makes the test run on each update. It is let go once the object is a wreck or at
    // rest, and the interval below applies again.
    if (m_waterLock && (m_isWreck || getArmorRules()->isAtRest(m_object)))
        m_waterLock = false;
    const float now = armorNow();
    if (!m_waterLock && now < m_lastWaterCheck + armorTunable(ArmorTunable::WaterTestInterval))
        return;
    if (!m_waterLock) {
        // Objects of one template spread their tests over a few frames.
        math::RandomGenerator jitter(static_cast<std::int32_t>(m_object->getObjectId() % 2147483646u) + 1);
        // Dates the check back by up to 0.3 seconds, so the next one comes that much earlier: a
        // draw ending in 500 gives 0.15. The seed is the object id, so one object keeps the same
        // shift.
        m_lastWaterCheck = now - 0.3f * (jitter.next() % 1000) / 1000.0f;
    }
    const math::Vec3 position = world::worldPositionOf(m_object);
    const float water = getArmorRules()->waterHeight(position);
    // Both levels are heights above the object's position. At height 10 with a level of 0.5 the
    // water has to stand above 10.5.
    m_inWater = water > position.y + m_template->getWaterLevel();
    m_deepWater = water > position.y + m_template->getDeepWaterLevel();
    // While in water the test runs every frame.
    m_waterLock = m_inWater && !m_isWreck;
}

// The first loss comes after the template's delay and further ones about a second apart. Leaving
// the water resets the delay, so short dips cost nothing. Water and deep water have separate
// timers and can both take their loss in one update.
void ArmorGLComp::runWaterDamage(float seconds)
{
    const ArmorTemplate& t = *m_template;
    if (m_inWater && t.getHpLostWhileInWater() > 0.0f) {
        m_waterTimer -= seconds;
        if (m_waterTimer < 0.0f) {
            sendPeriodic(t.getHpLostWhileInWater(), -1, 0, 0);
            m_waterTimer = 1.0f;
        }
    } else {
        m_waterTimer = t.getWaterDamageDelay();
    }
    if (m_deepWater && t.getHpLostWhileInDeepWater() > 0.0f) {
        m_deepWaterTimer -= seconds;
        if (m_deepWaterTimer < 0.0f) {
            sendPeriodic(t.getHpLostWhileInDeepWater(), -4, 0, 0);
            m_deepWaterTimer = 1.0f;
        }
    } else {
        m_deepWaterTimer = t.getDeepWaterDamageDelay();
    }
}

// Runs every 5 seconds and lets a part die with what it is mounted on. If the armor percentage of
// the root or the parent is at or below its level, the part sends all its own hit points as loss.
// A negative level switches a test off, and comparing with this leaves out an object that is its
// own root.
void ArmorGLComp::runParentTest(float seconds)
{
    m_parentCheckTimer -= seconds;
    if (m_parentCheckTimer > 0.0f)
        return;
    m_parentCheckTimer = 5.0f;
    const float rootLevel = m_template->getDestroyOnRootParentDamageLevel();
    world::IArmorComponent* rootArmor = armorOwnOf(world::getRoot(m_object));
    if (rootLevel >= 0.0f && rootArmor && rootArmor != this && rootArmor->getPercentage() <= rootLevel)
        sendPeriodic(m_hitPoints, -2, 0, 0);
    const float parentLevel = m_template->getDestroyOnParentDamageLevel();
    world::IArmorComponent* parentArmor = armorOwnOf(m_object->getParent());
    if (parentLevel >= 0.0f && parentArmor && parentArmor != this && parentArmor->getPercentage() <= parentLevel)
        sendPeriodic(m_hitPoints, -2, 0, 0);
}

void ArmorGLComp::runUpsideDownTest(float seconds)
{
    m_upsideDownTimer -= seconds;
    if (m_upsideDownTimer >= 0.0f)
        return;
    m_upsideDownTimer = 1.0f;
    const float loss = m_template->getHpLostWhileUpSideDown();
    if (!(loss > 0.01f))
        return;
    IArmorRules* rules = getArmorRules();
    const math::Vec3 up = math::normalised(m_object->getAbsoluteTransformation().getRow(1));
    // The vertical part of the up axis falls below 0.3 at a tilt of about 72.5 degrees. A tilted
    // object that rests on nothing, such as one in the air, counts as upright.
    if (!(up.y < kArmorUpsideDownLimit) || !rules->restsOnSomething(m_object)) {
        m_upsideDownCleared = true;
        return;
    }
    // Upside down twice in a row after lying upright before it hurts.
    if (m_upsideDownCleared) {
        m_upsideDownCleared = false;
        return;
    }
    rules->wakeRoot(m_object);
    sendPeriodic(loss, -3, 0, 0);
}

// Waits out the time as a wreck, then the time after destruction, then removes the object. With 10
// and 5 seconds, a wreck made at 100 becomes removable at 110 and goes at 115. Until then each
// server call wears down anything but a soldier: 300 wreck hit points over 10 seconds give 300 /
// (10 * 30) = 1 per call.
void ArmorGLComp::runWreckTimer()
{
    const bool soldier = world::isSoldier(m_object);
    // A mounted part does not time itself out; soldiers do even when they have a parent.
    if (m_object->getParent() && !soldier)
        return;
    const ArmorTemplate& t = *m_template;
    const float now = armorNow();
    bool removable = now >= m_wreckTime + t.getTimeToStayAsWreck();
    if (soldier) {
        world::IPlayerControlObject* control = armorControlOf(m_object);
        removable = removable && !(control && control->getOccupingPlayer());
        // This limit overrides the occupancy test above, though removeFromGame still keeps a
        // soldier with a player in it.
        removable = removable || now >= m_wreckTime + armorTunable(ArmorTunable::SoldierWreckLifetime);
    } else {
        // A wreck worn to its floor skips the rest of its time as a wreck.
        removable = removable || getDamageState() == 2;
    }
    // Noted once, so later calls count down from the same moment.
    if (removable && m_removalStartTime < 0.0f)
        m_removalStartTime = now;
    if (m_removalStartTime >= 0.0f) {
        const float remaining = t.getTimeToStayAfterDestroyed() + m_removalStartTime - now;
        if (remaining <= 0.0f && isServer()) {
            removeFromGame();
            return;
        }
    }
    // A wreck wears away over its time as a wreck; a zero time gives no
    // decay.
    if (!soldier && isServer() && t.getTimeToStayAsWreck() > 0.0f)
        sendPeriodic(t.getWreckHitPoints() / (t.getTimeToStayAsWreck() * kArmorTicksPerSecond), -5, 1, 1);
}

void ArmorGLComp::update(float seconds)
{
    if (!m_object)
        return;
    // A removal left over from a spectacular death comes first, and nothing else runs for that
    // object.
    if (m_destroyOnNextUpdate) {
        m_destroyOnNextUpdate = false;
        removeFromGame();
        return;
    }
    const bool server = isServer();
    // Goes before the damage steps, because runWaterDamage reads the water flags set here.
    if (server)
        runWaterTest();
    const ArmorTemplate& t = *m_template;
    if (server) {
        if (!m_isWreck) {
            m_criticalTimer += seconds;
            if (m_criticalTimer >= 1.0f) {
                // The loss is scaled by the time that really passed: 4 per second after 1.05
                // seconds sends 4.2.
                if (m_hitPoints <= t.getCriticalDamage() && t.getHpLostWhileCriticalDamage() != 0.0f)
                    sendPeriodic(t.getHpLostWhileCriticalDamage() * m_criticalTimer, -1, 0, 1);
                m_criticalTimer = 0.0f;
            }
        }
        runUpsideDownTest(seconds);
        runWaterDamage(seconds);
        if (!m_isWreck)
            runParentTest(seconds);
    }
    // A time of -1 keeps the wreck for good. Hit points must be below zero, so a wreck resting at
    // exactly 0 does not start its timer.
    if (m_isWreck && m_hitPoints < 0.0f && t.getCanBeDestroyed() && t.getTimeToStayAsWreck() != -1.0f) {
        runWreckTimer();
        // Removal can detach the object during the call, and the altitude step below reads it.
        if (!m_object)
            return;
    }
    // Age the hit directions: the seconds come off the oldest first.
    float rest = seconds;
    // With 0.3 and 0.7 seconds queued and 0.5 elapsed, the first entry falls to -0.2 and is
    // dropped; the remaining 0.2 comes off the second, leaving 0.5.
    while (!m_hitDirections.empty()) {
        m_hitDirections.front().seconds -= rest;
        if (m_hitDirections.front().seconds >= 0.0f)
            break;
        rest = -m_hitDirections.front().seconds;
        m_hitDirections.erase(m_hitDirections.begin());
    }
    // The suppression lasts for one update, since the flag is cleared right after.
    if (!m_suppressAltitude)
        m_maxAltitude = std::max(m_maxAltitude, world::worldPositionOf(m_object).y);
    m_suppressAltitude = false;
    m_attackerMemoryTime -= seconds;
    if (m_attackerMemoryTime < 0.0f) {
        m_attackerMemoryTime = 0.0f;
        m_lastAttacker = nullptr;
        // Later explosion requests carry this flag, which tells a forgotten attacker from one that
        // was never set.
        m_attackerForgotten = true;
    }
    m_spectacularHit = false;
    for (auto it = m_indicators.begin(); it != m_indicators.end(); ++it) {
        std::vector<Indicator>& list = it->second;
        for (Indicator& entry : list)
            entry.seconds -= seconds;
        list.erase(std::remove_if(list.begin(), list.end(), [](const Indicator& e) { return e.seconds < 0.0f; }),
                   list.end());
    }
}

// --- small state -----------------------------------------------------------------

void ArmorGLComp::setLastDamageKind(int kind)
{
    if (m_isWreck)
        return;
    m_lastDamageKind = kind;
    if (kind < 16)
        m_lastDamageKindBelow16 = kind;
    if (kind == 1)
        m_waterLock = true;
}

void ArmorGLComp::setAuxValue(int value, bool force)
{
    if (force || isServer())
        m_auxValue = value;
}

void ArmorGLComp::setLastHitDirection(const math::Vec3& direction, bool force)
{
    // A dead object keeps the direction of its last hit while alive; force bypasses only the
    // server test.
    if (!(force || isServer()) || m_hitPoints <= 0.0f)
        return;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // Written as a negated comparison so that NaN is refused too. A zero vector leaves the former
    // direction in place.
    if (!(length > 0.0f) || !std::isfinite(length))
        return;
    m_lastHitDirection = math::Vec3(direction.x / length, direction.y / length, direction.z / length);
}

void ArmorGLComp::noteBoneHit(int bone, const math::Vec3& segment, float damageFactor)
{
    world::ArmorLastHit hit;
    hit.hasDirection = std::isfinite(segment.x) && std::isfinite(segment.y) && std::isfinite(segment.z) &&
                       (segment.x != 0.0f || segment.y != 0.0f || segment.z != 0.0f);
    hit.direction = hit.hasDirection ? segment : math::Vec3();
    // Bones 0 to 254 are kept; anything outside that range becomes 255.
    hit.bodyPart = bone >= 0 && bone < 255 ? bone : 255;
    hit.strength = std::isfinite(damageFactor) ? damageFactor : 0.0f;
    m_lastHit = hit;
}

void ArmorGLComp::setOneTickValue(float value, bool force)
{
    if (!(force || isServer()) || m_hitPoints <= 0.0f)
        return;
    m_oneTickValue = value;
    // The value holds for this tick and the next: set at tick 100, it is still read at 101, and
    // from 102 on the getter returns 1.
    m_oneTickValueTick = armorTick() + 1;
}

float ArmorGLComp::getOneTickValue()
{
    return armorTick() <= m_oneTickValueTick ? m_oneTickValue : 1.0f;
}

// A wreck keeps the attacker it had when it was made. Each accepted call restarts the memory time
// that update counts down.
void ArmorGLComp::setLastAttacker(world::IPlayer* attacker)
{
    if (m_isWreck)
        return;
    m_lastAttacker = attacker;
    m_attackerMemoryTime = kAttackerMemoryOnSet;
}

std::vector<world::DamageRecord> ArmorGLComp::getDamageHistory()
{
    return armorRecordsOf(m_damageHistory);
}

float ArmorGLComp::getCriticalDamage()
{
    return m_template->getCriticalDamage();
}

float ArmorGLComp::getExplosionRadius()
{
    return m_template->getExplosionRadius();
}

void ArmorGLComp::recordAttack(const world::ArmorAttack& attack)
{
    setLastAttacker(attack.attacker);
    // Weapon and attacking object are kept as handles, not as raw pointers. On a wreck they are
    // still replaced, although the attacker is not.
    m_lastWeapon = world::ObjectHandlePtr(attack.weapon ? attack.weapon->getHandle() : nullptr);
    m_lastAttackingObject =
        world::ObjectHandlePtr(attack.attackingObject ? attack.attackingObject->getHandle() : nullptr);
    m_friendlyDamage = attack.friendlyDamage;
    m_armorFlag = attack.armorFlag;
}

void ArmorGLComp::getLastDamagingObjects(world::IObject*& first, world::IObject*& second)
{
    first = m_lastWeapon.get();
    second = m_lastAttackingObject.get();
}

std::vector<world::DamageRecord> ArmorGLComp::getSoldierDamageRecords()
{
    return world::isSoldier(m_object) ? armorRecordsOf(m_damageHistory) : std::vector<world::DamageRecord>();
}

std::vector<world::DamageRecord> ArmorGLComp::getVehicleDamageRecords()
{
    return armorRecordsOf(m_vehicleDamagers);
}

// Removes a player from both record lists. Only the pointer is compared, and the player itself is
// not read.
void ArmorGLComp::removeDamageRecords(world::IPlayer* attacker)
{
    const auto byAttacker = [attacker](const ArmorDamageEntry& e) { return e.attacker == attacker; };
    m_damageHistory.erase(std::remove_if(m_damageHistory.begin(), m_damageHistory.end(), byAttacker),
                          m_damageHistory.end());
    m_vehicleDamagers.erase(std::remove_if(m_vehicleDamagers.begin(), m_vehicleDamagers.end(), byAttacker),
                            m_vehicleDamagers.end());
}

bool ArmorGLComp::addDamageIndicator(int extra, int key, int source)
{
    std::vector<Indicator>& list = m_indicators[key];
    for (const Indicator& e : list) {
        // The same source and extra value is refused while its entry lives, and the running second
        // is not extended. Update drops entries once their time falls below zero.
        if (e.source == source && e.extra == extra)
            return false;
    }
    list.push_back({source, 1.0f, extra});
    setLastDamageKind(key);
    return true;
}

std::size_t ArmorGLComp::getDamageIndicatorCount(int key) const
{
    // Uses find, because the index operator would add an empty list for an unknown key.
    const auto it = m_indicators.find(key);
    return it == m_indicators.end() ? 0 : it->second.size();
}

// Update ages only the front entry, so each one stores just the time it outlasts those before it.
// If 0.6 seconds are queued, a new id gets 0.4 and runs out 1 second after it was pushed. The sum
// is taken before a full queue drops its oldest entry.
void ArmorGLComp::pushHitDirection(int id)
{
    float queued = 0.0f;
    for (const HitDirection& e : m_hitDirections)
        queued += e.seconds;
    if (static_cast<int>(m_hitDirections.size()) >= kHitDirectionSlots)
        m_hitDirections.erase(m_hitDirections.begin());
    m_hitDirections.push_back({id, std::max(0.0f, 1.0f - queued)});
}

std::vector<int> ArmorGLComp::getHitDirections() const
{
    std::vector<int> ids;
    for (const HitDirection& e : m_hitDirections)
        ids.push_back(e.id);
    return ids;
}

void ArmorGLComp::clearHitDirections()
{
    m_hitDirections.clear();
}

bool ArmorGLComp::hasHitDirection(int id) const
{
    return std::any_of(m_hitDirections.begin(), m_hitDirections.end(),
                       [id](const HitDirection& e) { return e.id == id; });
}

bool ArmorGLComp::isInsideEffectSphere(const math::Vec3& point)
{
    const std::vector<ArmorEffectSphere>& spheres = m_template->getEffectSpheres();
    // A template without spheres sets no limit, so any point counts as inside.
    if (spheres.empty())
        return true;
    for (const ArmorEffectSphere& s : spheres) {
        const float dx = point.x - s.centre.x, dy = point.y - s.centre.y, dz = point.z - s.centre.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) <= s.radius)
            return true;
    }
    return false;
}

bool ArmorGLComp::isSpectacularEffect(const std::string& name)
{
    for (const ArmorEffectEntry& e : m_template->getArmorEffects()) {
        if (e.name == name && e.spectacular)
            return true;
    }
    return false;
}

// Accepted ids are destroyed together with the armor. A refused id is not stored, so the
// destructor will not take care of that effect. The limit is logged once per armor object.
bool ArmorGLComp::addArmorEffectObject(int objectId)
{
    if (static_cast<int>(m_armorEffectIds.size()) >= kMaxArmorEffects) {
        if (!m_effectLimitLogged) {
            QV_LOG << "armor effects of one object are limited to " << kMaxArmorEffects << "; more are refused";
            m_effectLimitLogged = true;
        }
        return false;
    }
    m_armorEffectIds.push_back(objectId);
    return true;
}

// --- EMP -------------------------------------------------------------------------

void ArmorGLComp::decayEmp()
{
    const int now = armorTick();
    const float levelTime = m_template->getEmpLevelTime();
    if (levelTime > 0.0f) {
        const float elapsed = static_cast<float>(now - m_empTick) / kArmorTicksPerSecond;
        m_empLevel = std::max(0.0f, m_empLevel - elapsed / levelTime);
    }
    m_empTick = now;
}

void ArmorGLComp::addEmpDamage(float amount)
{
    if (!std::isfinite(amount))
        return;
    // Several hits in one tick need the decay only once.
    if (armorTick() != m_empTick)
        decayEmp();
    const float stepSize = m_template->getEmpDamageStepSize();
    const float steps = static_cast<float>(std::max(0, m_template->getEmpDamageNumStep()));
    if (stepSize == 0.0f)
        return;
    // The sum is rounded up to a whole level and capped at the step count. Level 1.2 plus 30 at a
    // step size of 20 is 2.7 and becomes 3.
    m_empLevel = std::clamp(std::ceil(m_empLevel + amount / stepSize), 0.0f, steps);
}

// A level that has partly decayed is reported rounded up, so 2.5 reads as 3. Away from the server
// no decay runs and the level stays as it was last set.
int ArmorGLComp::getEmpLevel()
{
    if (isServer())
        decayEmp();
    return static_cast<int>(std::ceil(m_empLevel));
}

void ArmorGLComp::setEmpLevel(int level)
{
    // The inner max keeps the upper limit from falling below zero, since clamp requires ordered
    // limits.
    m_empLevel = static_cast<float>(std::clamp(level, 0, std::max(0, m_template->getEmpDamageNumStep())));
}

} // namespace game

/*
 * Keeps a fixed table of weapon slots in step with the weapons a world object lists, and answers
 * slot, ammunition and position queries from it. refresh() takes the list from listedWeapons() and
 * lets fill() rebuild the table only when filledFrom() finds the last fill outdated; place() then
 * turns each weapon's inputs into a slot through slotOf(). The slot readers call
 * keepSlotsCurrent() first, so a change in WeaponChangeCount leads to a new fill before a stored
 * pointer is used. update() also has the factory re-read the records noted by createRecord().
 */
#include "AI/AIInterface/QVKnowledge/AIObjectArmament.h"

#include "AI/AIInterface/AIEnumerations.h"
#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/AITemplate.h"
#include "AI/AIInterface/AITemplatePlugIn.h"
#include "AI/AIInterface/QVKnowledge/AIWeaponInformation.h"
#include "AI/AIInterface/WeaponChangeCount.h"
#include "AI/AIInterface/WeaponTemplate.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAISettings.h"
#include "AI/Interface/IAIUnit.h"
#include "AI/Interface/IInformationFactory.h"
#include "AI/Interface/IQVTimer.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"

#include <algorithm>

namespace ai {

namespace {

world::IPlayerControlObject* controlOf(world::IObject* object)
{
    if (!object || !object->queryInterface(world::kIdObject))
        return nullptr;
    return static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject));
}

// Only these four types feed a unit's battle strengths; a weapon of another type leaves them as
// they are, whatever strength it reports.
bool isStrengthWeaponType(int type)
{
    return type == WTFireArm || type == WTC4 || type == WTCloseCombat || type == WTSniper;
}

} // namespace

IAIObjectComponent* ArmamentPlugIn::createComponent(IAIObject* aiObject)
{
    return new AIObjectArmament(aiObject, this);
}

AIObjectArmament::AIObjectArmament(IAIObject* aiObject, ArmamentPlugIn* plugIn)
    : m_aiObject(aiObject), m_weapons(kArmamentSlots, nullptr), m_plugIn(plugIn)
{
}

void AIObjectArmament::createRecord(int handle, bool own)
{
    // Noted whether or not a factory is there, so that update() can re-read the record later. A
    // handle passed twice is kept once.
    m_records.insert(handle);
    if (auto* f = AIInterfaceCache::get<IInformationFactory>(AIInterfaceCache::IInformationFactory))
        f->createComponent(handle, Armament, own);
}

void AIObjectArmament::refresh()
{
    // 1. and 2. The slots depend only on the weapons listed and on what
    // their information answers: unchanged since the last fill, they are
    // what emptying and collecting again would give.
    const std::vector<world::IObject*>& listed = listedWeapons();
    if (!filledFrom(listed))
        fill(listed);
    // 3. The weapons' AI weapon information is made by the firearms
    // themselves as they start, so there is nothing left to bind here.
    // 4.
    refreshUnitStrengths();
}

// Each strength starts from zero and ends as the highest value among the usable weapons, not their
// sum: two weapons with 2 and 5 against the same type give 5. Starting from zero is what lets a
// strength fall again once its weapon is no longer available.
void AIObjectArmament::refreshUnitStrengths()
{
    if (!m_aiObject || !m_aiObject->hasUnit())
        return;
    IAIUnit* unit = m_aiObject->getUnit();
    if (!unit)
        return;
    int count = CSTNumberOfTypes;
    // The settings can lower the number of types handled, but the clamp keeps the index from
    // passing CSTNumberOfTypes.
    if (auto* settings = AIInterfaceCache::get<IAISettings>(AIInterfaceCache::IAISettings))
        count = std::clamp(settings->getConstantEight(), 0, static_cast<int>(CSTNumberOfTypes));
    for (int i = 0; i < count; ++i)
        unit->setBattleStrength(i, 0.0f);
    for (IAIWeaponInformation* w : m_weapons) {
        if (!w || !w->isAvailable() || !isStrengthWeaponType(w->getWeaponType()))
            continue;
        for (int i = 0; i < count; ++i)
            unit->setBattleStrength(i, std::max(unit->getBattleStrength(i), w->getStrength(i)));
    }
}

const std::vector<world::IObject*>& AIObjectArmament::listedWeapons()
{
    // Static because the method returns a reference, which has to stay valid after the call.
    static const std::vector<world::IObject*> none;
    if (aiGameFlag())
        return none;
    // Collecting: 1.
    world::IPlayerControlObject* control = controlOf(m_aiObject ? m_aiObject->getObject() : nullptr);
    if (!control)
        return none;
    // 3. The primary fire group's weapons, else every weapon of the
    // position.
    const std::vector<world::IObject*>& primary = control->getWeapons(0);
    return primary.empty() ? control->getAllWeapons() : primary;
}

// The lists are compared by pointer and order. The same weapons in another order count as a
// change, because the order decides which weapon reaches a contested slot first.
bool AIObjectArmament::filledFrom(const std::vector<world::IObject*>& listed) const
{
    return m_reusable && m_filledAt == WeaponChangeCount::current() && listed == m_filledFrom;
}

void AIObjectArmament::fill(const std::vector<world::IObject*>& listed)
{
    // Collecting: 2.
    std::fill(m_weapons.begin(), m_weapons.end(), nullptr);
    m_reusable = true;
    // 4.
    for (world::IObject* weapon : listed) {
        IAIWeaponInformation* info = AIWeaponInformation::of(weapon);
        if (!info)
            continue;
        auto* own = dynamic_cast<AIWeaponInformation*>(info);
        if (!own)
            m_reusable = false;
        // A firearm that started while the level loaded left its template
        // unfilled: it fills it now, before its select input places it.
        else if (!own->getTemplate()->filledFromWeapon && !aiGameFlag())
            own->initialize(weapon);
        place(info);
    }
    m_filledFrom.assign(listed.begin(), listed.end());
    m_needsFill = aiGameFlag();
    // Read after placing: a switch to the alternate select moves the count.
    m_filledAt = WeaponChangeCount::current();
}

// The two cases differ in reach: the first goes through update(), so unit strengths and records
// follow the slots, while the second refills the slots alone and leaves strengths and records to
// the next refresh() or update().
void AIObjectArmament::keepSlotsCurrent()
{
    // Slots never filled, or filled while a level loaded (which lists
    // nothing): outside a load they are filled and the records re-read them.
    if (m_needsFill && !aiGameFlag()) {
        update();
        return;
    }
    if (m_filledAt != 0 && m_filledAt != WeaponChangeCount::current())
        fill(listedWeapons());
}

const std::vector<IAIWeaponInformation*>& AIObjectArmament::getWeapons()
{
    keepSlotsCurrent();
    return m_weapons;
}

// Weapons arrive in list order, so the earlier one is already in a contested slot when the later
// one asks for it. The later one is switched to its alternate select and its index is worked out
// again from the inputs it then answers; that slot is written whether or not it is occupied.
void AIObjectArmament::place(IAIWeaponInformation* w)
{
    int index = weaponSlotIndex(w->getActivateInput(), w->getFireInput());
    // A weapon whose inputs name no slot of the eight is not placed.
    if (index < 0 || index >= kArmamentSlots)
        return;
    if (!m_weapons[index] || m_weapons[index] == w) {
        m_weapons[index] = w;
        return;
    }
    // The slot is taken: the alternate select places it.
    w->setAlternateSelect(true);
    index = weaponSlotIndex(w->getActivateInput(), w->getFireInput());
    if (index >= 0 && index < kArmamentSlots)
        m_weapons[index] = w;
}

void AIObjectArmament::update()
{
    refresh();
    auto* f = AIInterfaceCache::get<IInformationFactory>(AIInterfaceCache::IInformationFactory);
    if (!f)
        return;
    // A record the factory no longer refreshes is dropped and not asked for again. erase() returns
    // the following element, so the iterator moves by hand only when the record stays.
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (f->refreshArmament(*it, false))
            ++it;
        else
            it = m_records.erase(it);
    }
}

int AIObjectArmament::isAntiAircraft()
{
    return m_plugIn ? m_plugIn->isAntiAircraft : 0;
}

// The answer depends on the template's class. A player-control object gives the index stored by
// setCurrentWeapon(), or the lowest filled slot when that one is empty. A soldier gives the slot
// worked out from the inputs of the weapon in hand, without reading the table. Any other class
// gives -1.
int AIObjectArmament::getCurrentWeaponIndex()
{
    world::IObject* object = m_aiObject ? m_aiObject->getObject() : nullptr;
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    if (!t)
        return -1;
    // 1. Player-controlled objects.
    if (t->getClassId() == world::kClassIdPlayerControlTemplate) {
        keepSlotsCurrent();
        if (m_currentIndex >= 0 && m_currentIndex < kArmamentSlots && m_weapons[m_currentIndex])
            return m_currentIndex;
        for (int i = 0; i < kArmamentSlots; ++i)
            if (m_weapons[i])
                return i;
        return -1;
    }
    // 2. Soldiers.
    if (t->getClassId() == world::kClassIdSoldierTemplate) {
        world::IPlayerControlObject* control = controlOf(object);
        world::IObject* current = control ? control->getWeapon(0) : nullptr;
        if (!current)
            return -1;
        // The weapon in hand counts only while the control also lists it among its weapons.
        const auto& weapons = control->getAllWeapons();
        if (std::find(weapons.begin(), weapons.end(), current) == weapons.end())
            return -1;
        IAIWeaponInformation* info = AIWeaponInformation::of(current);
        return info ? weaponSlotIndex(info->getActivateInput(), info->getFireInput()) : -1;
    }
    return -1;
}

// Calls for another team are ignored. An index outside the table, such as -1, becomes 0; whether
// the slot holds a weapon is not checked here, as getCurrentWeaponIndex() deals with an empty one.
void AIObjectArmament::setCurrentWeapon(int index, int team)
{
    if (!m_aiObject || team != m_aiObject->getTeam())
        return;
    m_currentIndex = index >= 0 && index < kArmamentSlots ? index : 0;
}

IAIWeaponInformation* AIObjectArmament::getWeapon(int index)
{
    keepSlotsCurrent();
    return index >= 0 && index < kArmamentSlots ? m_weapons[index] : nullptr;
}

// The time stamped here is what getLastUsedWeapon() compares. With no current weapon the index is
// -1, getWeapon() answers null for it and nothing is stamped.
void AIObjectArmament::markCurrentWeaponUsed()
{
    m_activeIndex = getCurrentWeaponIndex();
    IAIWeaponInformation* w = getWeapon(m_activeIndex);
    if (!w)
        return;
    auto* timer = AIInterfaceCache::get<IQVTimer>(AIInterfaceCache::IQVTimer);
    w->setLastAimTime(timer ? timer->getGameTime() : 0.0);
}

// Starting below zero lets a weapon stamped 0 still be chosen. The comparison is strict, so the
// lowest slot wins a tie: times 0, 12.5 and 12.5 in slots 0 to 2 give slot 1.
IAIWeaponInformation* AIObjectArmament::getLastUsedWeapon()
{
    keepSlotsCurrent();
    IAIWeaponInformation* best = nullptr;
    double bestTime = -1.0;
    for (IAIWeaponInformation* w : m_weapons) {
        if (!w)
            continue;
        const double t = w->getLastAimTime();
        if (t > bestTime) {
            best = w;
            bestTime = t;
        }
    }
    return best;
}

// The select input gives the base slot and PIAltFire moves it up by one: an input two past
// PIWeaponSelect1 gives 2, or 3 with PIAltFire. The next select input with normal fire gives 3 as
// well, which is how two weapons come to contest a slot. Without a select input, PIFire gives 0
// and any other fire input 1. The upper select inputs can lead past the table, so callers must
// check the range before indexing.
int AIObjectArmament::slotOf(int s, int f)
{
    if (s >= io::PIWeaponSelect1 && s <= io::PIWeaponSelect9)
        return f == io::PIAltFire ? s - io::PIWeaponSelect1 + 1 : s - io::PIWeaponSelect1;
    if (s == io::PINone)
        return f == io::PIFire ? 0 : 1;
    return -1;
}

int AIObjectArmament::weaponSlotIndex(int selectInput, int fireInput)
{
    return slotOf(selectInput, fireInput);
}

bool AIObjectArmament::resupplyWeapon(IAIWeaponInformation* weapon, float fraction, int team, float argument)
{
    if (!weapon || !m_aiObject || team != m_aiObject->getTeam())
        return false;
    return weapon->addAmmo(fraction, argument);
}

// Reads the stored index directly, without the fallback of getCurrentWeaponIndex(); an empty slot
// there gives false and leaves out unchanged.
bool AIObjectArmament::getCurrentWeaponPosition(math::Vec3& out)
{
    IAIWeaponInformation* w = getWeapon(m_currentIndex);
    world::IObject* object = w ? w->getWeaponObject() : nullptr;
    if (!object)
        return false;
    out = object->getAbsoluteTransformation().getTranslation();
    return true;
}

// Needs a physics node on the weapon's own object; without one the answer is false and out keeps
// its value.
bool AIObjectArmament::getCurrentWeaponVelocity(math::Vec3& out)
{
    IAIWeaponInformation* w = getWeapon(m_currentIndex);
    world::IObject* object = w ? w->getWeaponObject() : nullptr;
    physics::IPhysicsNode* node = object ? physics::getPhysicsNode(object) : nullptr;
    if (!node)
        return false;
    out = node->getVelocity();
    return true;
}

} // namespace ai

/*
 * Keeps one weapon-record handle per slot of the game's weapon list and passes other questions to
 * the game's Armament, which is looked up anew on each call. readWeapons() builds the slots from
 * the list after releaseWeapons() has let the old records go. The handle lookups run
 * refreshIfDirty() and then readAgainIfChanged() first, so an index or handle is checked against
 * the list as it is now.
 */
#include "AI/Main/ArmamentInformation.h"

#include "AI/Interface/IAIArmament.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIWeaponInformation.h"
#include "AI/Main/InformationFactory.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/WeaponInformation.h"

#include <algorithm>

namespace ai {

namespace {

// Null while there is no weapon table. The cast relies on that table holding only
// WeaponInformation records.
WeaponInformation* weaponRecord(int handle)
{
    WeaponInformationTable* holder = weaponInformationTable();
    return holder ? static_cast<WeaponInformation*>(holder->table().get(static_cast<std::uint32_t>(handle)))
                  : nullptr;
}

} // namespace

ArmamentInformation::ArmamentInformation(ObjectInformation* owner, bool direct)
    : InformationComponent(owner), m_direct(direct)
{
    // m_direct has to be set by now, because readWeapons() passes it to the factory.
    readWeapons();
}

ArmamentInformation::~ArmamentInformation()
{
    releaseWeapons();
}

IAIArmament* ArmamentInformation::gameArmament() const
{
    IAIObject* object = gameObject();
    return object ? object->getArmament() : nullptr;
}

void ArmamentInformation::releaseWeapons()
{
    WeaponInformationTable* holder = weaponInformationTable();
    for (int& handle : m_weaponHandles) {
        if (handle == -1)
            continue;
        // The records are this component's own: nobody else holds their
        // handles, so they go with the handles.
        if (holder) {
            WeaponInformation* record = weaponRecord(handle);
            if (record && holder->table().release(static_cast<std::uint32_t>(handle)) != 0)
                delete record;
        }
        // Reset even when the table is gone, so a second pass skips the slot and cannot release
        // the handle twice.
        handle = -1;
    }
}

void ArmamentInformation::readWeapons()
{
    // 1.
    releaseWeapons();
    // 2.
    IAIArmament* armament = gameArmament();
    if (!armament) {
        m_weaponHandles.clear();
        // Emptied with the handles, so readAgainIfChanged() sees no difference while the Armament
        // stays away and does not read again at each call.
        m_readFrom.clear();
        return;
    }
    const std::vector<IAIWeaponInformation*>& weapons = armament->getWeapons();
    m_readFrom = weapons;
    // Slots keep the game's numbering: a list of weapon, null, weapon gives handle, -1, handle.
    // Without a factory every slot stays -1.
    m_weaponHandles.assign(weapons.size(), -1);
    // 3.
    InformationFactory* factory = InformationFactory::instance();
    if (!factory)
        return;
    for (std::size_t i = 0; i < weapons.size(); ++i)
        if (weapons[i])
            m_weaponHandles[i] = factory->createWeaponInformation(-1, weapons[i], m_direct);
}

void ArmamentInformation::readAgainIfChanged()
{
    // Only the addresses are compared; the game's list never holds a freed
    // weapon information.
    IAIArmament* armament = gameArmament();
    // Without an Armament, a non-empty m_readFrom means the weapons have just gone, and the
    // re-read then clears the slots.
    if (armament ? armament->getWeapons() != m_readFrom : !m_readFrom.empty())
        readWeapons();
}

int ArmamentInformation::getCurrentWeaponIndex() const
{
    IAIArmament* armament = gameArmament();
    return armament ? armament->getCurrentWeaponIndex() : -1;
}

void ArmamentInformation::setCurrentWeaponIndex(int index, int side)
{
    if (IAIArmament* armament = gameArmament())
        armament->setCurrentWeapon(index, side);
}

int ArmamentInformation::getWeaponHandle(int index)
{
    refreshIfDirty();
    readAgainIfChanged();
    // Tested after the re-reads, since they can change the number of slots.
    if (index < 0 || static_cast<std::size_t>(index) >= m_weaponHandles.size())
        return -1;
    return m_weaponHandles[static_cast<std::size_t>(index)];
}

// The reference is to the member itself, so a later re-read changes the list the caller holds.
const std::vector<int>& ArmamentInformation::getWeaponHandles()
{
    refreshIfDirty();
    readAgainIfChanged();
    return m_weaponHandles;
}

int ArmamentInformation::getWeaponIndexForInput(int input, int kind) const
{
    IAIArmament* armament = gameArmament();
    return armament ? armament->weaponSlotIndex(input, kind) : -1;
}

WeaponInformation* ArmamentInformation::getActiveWeapon()
{
    IAIArmament* armament = gameArmament();
    IAIWeaponInformation* best = armament ? armament->getLastUsedWeapon() : nullptr;
    if (!best)
        return nullptr;
    // The game names the weapon by its own object, so its two inputs are turned into a slot first.
    // A slot of -1 passes through getWeaponHandle() as -1 and ends as null.
    const int index = armament->weaponSlotIndex(best->getActivateInput(), best->getFireInput());
    const int handle = getWeaponHandle(index);
    return handle == -1 ? nullptr : weaponRecord(handle);
}

int ArmamentInformation::isAntiAircraft() const
{
    IAIArmament* armament = gameArmament();
    return armament ? armament->isAntiAircraft() : 0;
}

bool ArmamentInformation::accumulateFireTime(FireTimeEntry& entry, float dt, int side, float mode)
{
    // Time is added even when the request fails. With dt 0.1 and two refusals the game is asked
    // with 0.1, 0.2 and then 0.3; a grant puts the entry back to 0.
    entry.accumulated += dt;
    IAIArmament* armament = gameArmament();
    if (!armament || !entry.weapon)
        return false;
    const bool granted = armament->resupplyWeapon(entry.weapon->getGameWeapon(), entry.accumulated, side, mode);
    if (granted)
        entry.accumulated = 0.0f;
    return granted;
}

bool ArmamentInformation::getCurrentWeaponPointA(math::Vec3& out) const
{
    IAIArmament* armament = gameArmament();
    return armament && armament->getCurrentWeaponPosition(out);
}

bool ArmamentInformation::getCurrentWeaponPointB(math::Vec3& out) const
{
    IAIArmament* armament = gameArmament();
    return armament && armament->getCurrentWeaponVelocity(out);
}

WeaponInformation* ArmamentInformation::getWeaponRecord(int weaponHandle)
{
    if (weaponHandle == -1)
        return nullptr;
    const std::vector<int>& handles = getWeaponHandles();
    // The table is shared, so it could also answer for a handle of another object's list; this
    // search limits the lookup to the object's own weapons.
    if (std::find(handles.begin(), handles.end(), weaponHandle) == handles.end())
        return nullptr;
    return weaponRecord(weaponHandle);
}

bool ArmamentInformation::useItem(int weaponHandle, float value, int side, bool flag)
{
    WeaponInformation* record = getWeaponRecord(weaponHandle);
    IAIArmament* armament = gameArmament();
    if (!record || !armament)
        return false;
    return armament->resupplyWeapon(record->getGameWeapon(), value, side, flag ? 1.0f : 0.0f);
}

void CachedArmamentInformation::refreshWeapons()
{
    readWeapons();
    m_dirty = false;
}

void CachedArmamentInformation::refreshIfDirty()
{
    if (m_dirty)
        refreshWeapons();
}

void CachedArmamentInformation::update(double)
{
    // Both re-reads must come before the loop: a record whose weapon has gone wraps freed game
    // data and must not be updated.
    refreshIfDirty();
    readAgainIfChanged();
    for (int handle : m_weaponHandles)
        if (handle != -1)
            if (WeaponInformation* record = weaponRecord(handle))
                record->update();
}

} // namespace ai

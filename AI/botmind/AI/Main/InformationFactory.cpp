/*
 * Makes object and weapon information records, stores them in two separate handle tables and
 * attaches components to the object records. Callers hold plain integer handles, and a call that
 * needs a record looks it up in the table again. An object record must be stored before components
 * can be made for it, because they are built on the records that the handles name. New object
 * records pass through store, which checks that the table took them; weapon records are allocated
 * or replaced directly in createWeaponInformation. The first factory constructed also becomes the
 * shared instance.
 */
#include "AI/Main/InformationFactory.h"

#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/DirectObjectInformation.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/PerceivedObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/PredefinedCurves.h"
#include "AI/Main/UnitInformation.h"
#include "AI/Main/WeaponInformation.h"

#include <cstdint>

namespace ai {

namespace {

ObjectHandleTable* objectTable()
{
    ObjectHandleTableHolder* holder = objectInformationTable();
    return holder ? &holder->table() : nullptr;
}

ObjectHandleTable* weaponTable()
{
    WeaponInformationTable* holder = weaponInformationTable();
    return holder ? &holder->table() : nullptr;
}

// Handles are signed in the interface, where -1 asks for a new one, but unsigned in the tables.
// The cast keeps the bit pattern, so -1 would become 0xFFFFFFFF; callers that treat -1 specially
// test for it first.
std::uint32_t bits(int handle)
{
    return static_cast<std::uint32_t>(handle);
}

// The cast is unchecked, so the object table must hold nothing but ObjectInformation records.
ObjectInformation* recordOf(int handle)
{
    ObjectHandleTable* table = objectTable();
    return table ? static_cast<ObjectInformation*>(table->get(bits(handle))) : nullptr;
}

} // namespace

InformationFactory* InformationFactory::s_instance = nullptr;

InformationFactory::InformationFactory()
{
    if (!s_instance)
        s_instance = this;
    PredefinedCurves::buildThird();
}

InformationFactory::~InformationFactory()
{
    // A factory built while another was registered never took the pointer, so its destruction must
    // not clear it.
    if (s_instance == this)
        s_instance = nullptr;
}

int InformationFactory::release()
{
    // The count is copied because m_refCount can't be read once the object has deleted itself.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* InformationFactory::queryInterface(int interfaceId)
{
    // The cast to the interface comes before the conversion to void*, so a caller casting back to
    // IInformationFactory gets the right address. No reference is added for the caller.
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdInformationFactory)
        return static_cast<IInformationFactory*>(this);
    return nullptr;
}

int InformationFactory::store(int handle, ObjectInformation* record)
{
    // setObjectInformation answers a given handle unchanged even if the record was not stored, so
    // the result alone proves nothing. Reading the slot back does: if handle 5 is stale, 5 is
    // still returned, but the slot doesn't hold this record and the record is deleted.
    const int result = setObjectInformation(handle, record);
    ObjectHandleTable* table = objectTable();
    if (!table || table->get(bits(result)) != record)
        delete record;
    return result;
}

int InformationFactory::createDirectObjectInformation(int handle, IAIObject* gameObject, std::uint32_t types,
                                                      float basicTemp, double now, float allowedTimeDiff)
{
    return store(handle, new DirectObjectInformation(gameObject, types, basicTemp, now, allowedTimeDiff));
}

int InformationFactory::createPerceivedObjectInformation(int handle, IAIObject* gameObject, std::uint32_t types,
                                                         double now, float degeneration, float basicTemp,
                                                         float allowedTimeDiff, int viewingSide)
{
    return store(handle, new PerceivedObjectInformation(gameObject, types, now, degeneration, basicTemp,
                                                        allowedTimeDiff, viewingSide));
}

bool InformationFactory::createComponentFrom(int sourceHandle, int targetHandle, int plugInType, bool direct)
{
    if (plugInType < PITArmament || plugInType > PITUnit)
        return false;
    ObjectInformation* source = recordOf(sourceHandle);
    ObjectInformation* target = recordOf(targetHandle);
    if (!source || !target)
        return false;
    InformationComponent* component = nullptr;
    switch (plugInType) {
    case PITArmament:
        // The cast on one branch gives the conditional a common type, since the direct and cached
        // classes don't convert to each other.
        component = direct ? static_cast<InformationComponent*>(new DirectArmamentInformation(source))
                           : new CachedArmamentInformation(source);
        break;
    case PITControlInfo:
        // Read through the target's own object.
        component = new ControlInformation(target);
        break;
    case PITMobile:
        component = direct ? static_cast<InformationComponent*>(new DirectMobileInformation(source))
                           : new CachedMobileInformation(source);
        break;
    case PITPhysical:
        component = direct ? static_cast<InformationComponent*>(new DirectPhysicalInformation(source))
                           : new CachedPhysicalInformation(source);
        break;
    case PITUnit:
        // The direct flag makes no difference here or for PITControlInfo, as each has a single
        // class.
        component = new UnitInformation(source);
        break;
    }
    // A part read through another object's record must notice when that
    // record goes before its own.
    if (component && sourceHandle != targetHandle)
        component->setOwnerHandle(sourceHandle);
    // A kind already attached keeps its component; the new one goes.
    if (!target->attachComponent(component))
        delete component;
    // True means that the type and both handles were valid, not that a component was added: it is
    // also the answer when the new one was just deleted as a duplicate.
    return true;
}

bool InformationFactory::createComponent(int handle, int plugInType, bool direct)
{
    return createComponentFrom(handle, handle, plugInType, direct);
}

bool InformationFactory::refreshArmament(int handle, bool flag)
{
    if (flag)
        return false;
    ObjectInformation* record = recordOf(handle);
    ArmamentInformation* armament = record ? record->getArmament() : nullptr;
    if (!armament)
        return false;
    armament->requestWeaponRefresh();
    return true;
}

int InformationFactory::createWeaponInformation(int weaponHandle, IAIWeaponInformation* gameWeapon, bool direct)
{
    ObjectHandleTable* table = weaponTable();
    // Checked before anything is allocated, so this exit has no record to free.
    if (!gameWeapon || !table)
        return -1;
    WeaponInformation* record = direct ? static_cast<WeaponInformation*>(new DirectWeaponInformation(gameWeapon))
                                       : new CachedWeaponInformation(gameWeapon);
    // A handle that no longer names a record (its slot released or the
    // table made anew) gets a new one: stored under it, the record would be
    // lost and the weapon asked again for ever.
    if (weaponHandle != -1 && !table->get(bits(weaponHandle)))
        weaponHandle = -1;
    if (weaponHandle == -1) {
        const std::uint32_t handle = table->allocate(record);
        // The record found no slot and nothing else refers to it, so it is deleted here. The
        // caller sees 0, distinct from the -1 for a missing weapon or table.
        if (handle == 0) {
            delete record;
            return 0;
        }
        return static_cast<int>(handle);
    }
    // Replaces the record under a valid handle; the old one goes.
    auto* old = static_cast<WeaponInformation*>(table->get(bits(weaponHandle)));
    // The old pointer is fetched before this call, which overwrites it, and deleted after it, so
    // the table never holds a pointer to a deleted record.
    table->set(bits(weaponHandle), record);
    delete old;
    return weaponHandle;
}

bool InformationFactory::isObjectInformationValid(int handle)
{
    return recordOf(handle) != nullptr;
}

bool InformationFactory::isWeaponInformationValid(int weaponHandle)
{
    ObjectHandleTable* table = weaponTable();
    return table && table->get(bits(weaponHandle)) != nullptr;
}

int InformationFactory::setObjectInformation(int handle, ObjectInformation* record)
{
    ObjectHandleTable* table = objectTable();
    // Nothing is stored on this path, and the record still belongs to the caller; store notices
    // the missing table and deletes it.
    if (!table)
        return handle == -1 ? 0 : handle;
    if (handle == -1)
        return static_cast<int>(table->allocate(record));
    table->set(bits(handle), record);
    return handle;
}

void InformationFactory::setWeaponInformation(int weaponHandle, WeaponInformation* record)
{
    ObjectHandleTable* table = weaponTable();
    if (!table)
        return;
    if (weaponHandle == -1)
        table->allocate(record);
    else
        table->set(bits(weaponHandle), record);
}

} // namespace ai

#include "AI/Main/InformationFactory.h"

#include "AI/Main/DirectObjectInformation.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/PerceivedObjectInformation.h"
#include "AI/Main/PredefinedCurves.h"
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

std::uint32_t bits(int handle)
{
    return static_cast<std::uint32_t>(handle);
}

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
    if (s_instance == this)
        s_instance = nullptr;
}

int InformationFactory::release()
{
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* InformationFactory::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdInformationFactory)
        return static_cast<IInformationFactory*>(this);
    return nullptr;
}

int InformationFactory::store(int handle, ObjectInformation* record)
{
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

bool InformationFactory::createComponentFrom(int sourceHandle, int targetHandle, int plugInType, bool)
{
    if (plugInType < PITArmament || plugInType > PITUnit)
        return false;
    if (!recordOf(sourceHandle) || !recordOf(targetHandle))
        return false;
    // The components that read the game's plug-in data are not part of the
    // library yet; the record stays without one.
    return false;
}

bool InformationFactory::createComponent(int handle, int plugInType, bool direct)
{
    return createComponentFrom(handle, handle, plugInType, direct);
}

bool InformationFactory::refreshArmament(int handle, bool flag)
{
    // Only a record's Armament component can re-read its weapon list, and
    // the library makes none yet: every request answers false.
    (void)handle;
    (void)flag;
    return false;
}

int InformationFactory::createWeaponInformation(int, void*, bool)
{
    return -1;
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

/*
 * Answers the bots' questions about the game by turning an object handle into its record and
 * reading one part of that record. Control runs through getRecord and then to the Unit, Mobile,
 * Physical or Armament part, with a null check at each hop, so a lost object yields a fallback
 * value or false. Clock readings come from the interface table's timer, and area questions go to
 * the strategic object manager by index. The one state kept here is m_reported, which stops the
 * log line about an unreadable part from repeating.
 */
#include "AI/Main/LibraryBotWorld.h"

#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IQVTimer.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/UnitInformation.h"
#include "AI/Main/WeaponInformation.h"
#include "Core/DebugMessage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ai {

namespace {

// The position of a name is its bit number in m_reported, and absent() loops over exactly three
// entries. A new name needs that bound raised as well.
const char* const kComponents[] = {"Unit", "Mobile", "Physical"};

} // namespace

double LibraryBotWorld::getGameTime()
{
    IQVTimer* clock = AIInterfaceTable::timer();
    return clock ? clock->getGameTime() : 0.0;
}

double LibraryBotWorld::getRealTime()
{
    IQVTimer* clock = AIInterfaceTable::timer();
    return clock ? clock->getElapsedTime() : 0.0;
}

double LibraryBotWorld::getTickLength()
{
    IQVTimer* clock = AIInterfaceTable::timer();
    // Without a timer the tick length falls back to one thirtieth, about 0.033, and not to zero as
    // the clocks do, so the length stays positive.
    return clock ? clock->getTickLength() : 1.0 / 30.0;
}

// The handle -1 stands for no object and is refused before the cast, which would turn it into
// 4294967295. The cast of the result is unchecked, so it relies on this table holding
// ObjectInformation records and nothing else.
ObjectInformation* LibraryBotWorld::getRecord(int handle)
{
    ObjectHandleTableHolder* holder = objectInformationTable();
    if (!holder || handle == -1)
        return nullptr;
    return static_cast<ObjectInformation*>(holder->table().get(static_cast<std::uint32_t>(handle)));
}

bool LibraryBotWorld::getHealthShare(int handle, float& share)
{
    ObjectInformation* record = getRecord(handle);
    PhysicalInformation* physical = record ? record->getPhysical() : nullptr;
    if (!physical)
        return absent("Physical");
    const float value = physical->getHealthShare();
    // A share that is not finite is refused without a log line, and the caller's variable keeps
    // its old value.
    if (!std::isfinite(value))
        return false;
    share = value;
    return true;
}

int LibraryBotWorld::getGameObjectId(int handle)
{
    ObjectInformation* record = getRecord(handle);
    IAIObject* object = record ? record->getGameObject() : nullptr;
    return object ? static_cast<int>(object->getObjectId()) : 0;
}

int LibraryBotWorld::getSide(int handle)
{
    ObjectInformation* record = getRecord(handle);
    return record ? record->getSide() : -1;
}

std::uint32_t LibraryBotWorld::getTypes(int handle)
{
    ObjectInformation* record = getRecord(handle);
    return record ? record->getTypes() : 0u;
}

// A missing record gives a default vector, which a caller cannot tell from a real position;
// hasRecord makes the difference visible.
math::Vec3 LibraryBotWorld::getPosition(int handle)
{
    ObjectInformation* record = getRecord(handle);
    return record ? record->getPosition() : math::Vec3();
}

math::Vec3 LibraryBotWorld::getForwardAxis(int handle)
{
    ObjectInformation* record = getRecord(handle);
    // The fallback is a unit vector along z, so a caller still gets a direction of length one.
    return record ? record->getForwardAxis() : math::Vec3(0.0f, 0.0f, 1.0f);
}

int LibraryBotWorld::getSoldierPose(int handle)
{
    ObjectInformation* record = getRecord(handle);
    return record ? record->getSoldierPose() : 0;
}

bool LibraryBotWorld::getVelocity(int handle, math::Vec3& velocity)
{
    ObjectInformation* record = getRecord(handle);
    MobileInformation* mobile = record ? record->getMobile() : nullptr;
    if (!mobile)
        return absent("Mobile");
    velocity = mobile->getVelocity();
    return true;
}

bool LibraryBotWorld::getEquipmentType(int handle, int& type)
{
    ObjectInformation* record = getRecord(handle);
    UnitInformation* unit = record ? record->getUnit() : nullptr;
    if (!unit)
        return absent("Unit");
    type = unit->getEquipmentType();
    return true;
}

bool LibraryBotWorld::getExtent(int handle, float& extent)
{
    ObjectInformation* record = getRecord(handle);
    // The radius is read from the record itself, but it counts only when there is a Physical part.
    // Unlike getHealthShare, this query fails without a log line.
    if (!record || !record->getPhysical())
        return false;
    extent = record->getCollisionRadius();
    return true;
}

ArmamentInformation* LibraryBotWorld::getArmament(int handle)
{
    ObjectInformation* record = getRecord(handle);
    return record ? record->getArmament() : nullptr;
}

int LibraryBotWorld::getItemCount(int handle)
{
    ArmamentInformation* armament = getArmament(handle);
    return armament ? static_cast<int>(armament->getWeaponHandles().size()) : 0;
}

bool LibraryBotWorld::getItem(int handle, int index, BotArmamentItem& item)
{
    ArmamentInformation* armament = getArmament(handle);
    if (!armament)
        return false;
    const int weaponHandle = armament->getWeaponHandle(index);
    WeaponInformation* weapon = armament->getWeaponRecord(weaponHandle);
    if (!weapon)
        return false;
    // The item is reset only once the weapon record is found, so a false answer leaves the
    // caller's item untouched, while a true one carries nothing over from an earlier slot.
    item = BotArmamentItem();
    item.weaponHandle = weaponHandle;
    item.weaponType = weapon->getWeaponType();
    item.selectInput = weapon->getActivateInput();
    item.usable = weapon->isUsableItem();
    // The rounds in all magazines against the capacity the template gives;
    // the rounds of the magazine in the weapon against the magazine size.
    // A weapon with unlimited ammunition has no magazines.
    item.ammunition = static_cast<float>(weapon->getClipAmmoTotal());
    item.capacity = static_cast<float>(weapon->getAmmoCapacity());
    // A negative clip count is raised to 0. For three magazines holding 12, 30 and 30 rounds, with
    // 30 as the magazine size, the item gets ammunition 72, magazines 3, loaded 12 and
    // magazineSize 30.
    item.magazines = std::max(weapon->getClipCount(), 0);
    item.loaded = static_cast<float>(weapon->getClipAmmo(0));
    item.magazineSize = static_cast<float>(weapon->getMagazineSize());
    return true;
}

int LibraryBotWorld::getCurrentItem(int handle)
{
    ArmamentInformation* armament = getArmament(handle);
    return armament ? armament->getCurrentWeaponIndex() : -1;
}

void LibraryBotWorld::useItem(int handle, int weaponHandle, float value, int side, bool flag)
{
    ArmamentInformation* armament = getArmament(handle);
    WeaponInformation* weapon = armament ? armament->getWeaponRecord(weaponHandle) : nullptr;
    // A non-null weapon implies a non-null armament, because the weapon was looked up through it.
    // A value that is not finite drops the request silently.
    if (weapon && weapon->isUsableItem() && std::isfinite(value))
        armament->useItem(weaponHandle, value, side, flag);
}

void LibraryBotWorld::refreshItem(int handle, int index)
{
    ArmamentInformation* armament = getArmament(handle);
    if (!armament)
        return;
    if (WeaponInformation* weapon = armament->getWeaponRecord(armament->getWeaponHandle(index)))
        weapon->update();
}

// Returns false in each case, so a getter can log and fail in one statement. Starting from
// m_reported 0, "Mobile" is entry 1 and sets the value to 2; a second "Mobile" finds its bit set
// and logs nothing; "Physical" then adds 4, giving 6.
bool LibraryBotWorld::absent(const char* component)
{
    for (unsigned i = 0; i < 3; ++i) {
        if (std::strcmp(component, kComponents[i]) == 0 && !(m_reported & (1u << i))) {
            m_reported |= 1u << i;
            QV_LOG << "AI: bots cannot read an object's " << component
                   << " information yet; the steps that need it are skipped";
        }
    }
    return false;
}

bool LibraryBotWorld::getStrategicObject(int id, int side, const math::Vec3& position, BotStrategicObject& object)
{
    AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance();
    const AIStrategicObject* area = manager ? manager->getArea(id) : nullptr;
    // The side is checked before it reaches the area's per-side queries, and the caller's object
    // is written only after both checks pass.
    if (!area || !StrategicEntity::isSide(side))
        return false;
    object.heldByOpponents = area->getStatus(side) == StatusMap::Hostile;
    object.contains = area->isPointInside(position);
    object.radius = area->getHalfDiagonal(side);
    return true;
}

bool LibraryBotWorld::randomPointInArea(int id, int side, float scale, math::Vec3& point)
{
    AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance();
    const AIStrategicObject* area = manager ? manager->getArea(id) : nullptr;
    // A scale that is not finite is refused here, before it can enter the area's calculation and
    // spoil the point.
    if (!area || !StrategicEntity::isSide(side) || !std::isfinite(scale))
        return false;
    point = area->randomPointInArea(side, scale);
    return true;
}

} // namespace ai

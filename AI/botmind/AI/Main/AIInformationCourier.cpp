/*
 * Turns integer handles into object and weapon records held in two handle tables, and manages the
 * lifetime of those records: registering stores one, replacing deletes the previous one, releasing
 * deletes it for good. It also keeps the navigation mesh position of objects up to date in the
 * records of both sides. For that, cachePathState saves one object's path state and
 * placeObjectOnPaths either writes that state back or searches the meshes afresh, so the order of
 * these two calls decides which happens.
 */
#include "AI/Main/AIInformationCourier.h"

#include "AI/AIPathFinding/NavMesh/IPathFinding.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIObjectEnvironment.h"
#include "AI/Interface/IAIUnit.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/MobileInformation.h"

#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"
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

// Keeps the bit pattern while making the handle unsigned, as the table expects: -1 becomes
// 0xFFFFFFFF.
std::uint32_t bits(int handle)
{
    return static_cast<std::uint32_t>(handle);
}

} // namespace

AIInformationCourier* AIInformationCourier::s_instance = nullptr;

AIInformationCourier::AIInformationCourier()
{
    // The first instance keeps the role; a later one leaves the pointer alone, and the destructor
    // clears it only for the instance that holds it.
    if (!s_instance)
        s_instance = this;
}

AIInformationCourier::~AIInformationCourier()
{
    if (s_instance == this)
        s_instance = nullptr;
}

ObjectInformation* AIInformationCourier::getObjectInformation(int handle)
{
    ObjectHandleTable* table = objectTable();
    return table ? static_cast<ObjectInformation*>(table->get(bits(handle))) : nullptr;
}

// A record of kind 0 counts as inactive, just like a handle that finds no record.
bool AIInformationCourier::isObjectInformationActive(int handle)
{
    const ObjectInformation* record = getObjectInformation(handle);
    return record && record->getInformationKind() != 0;
}

int AIInformationCourier::releaseObjectInformation(int handle)
{
    ObjectHandleTable* table = objectTable();
    if (!table)
        return 0;
    // The pointer has to be read before the slot is released, because afterwards the handle can no
    // longer be relied on to find the record. Deleting null is harmless, so an empty slot needs no
    // test.
    ObjectInformation* record = static_cast<ObjectInformation*>(table->get(bits(handle)));
    const std::uint32_t slot = table->release(bits(handle));
    delete record;
    return static_cast<int>(slot);
}

void AIInformationCourier::replaceObjectInformation(int handle, ObjectInformation* record)
{
    ObjectHandleTable* table = objectTable();
    // The low 16 bits must not be zero: 0x00030000 is refused, while 0x00030001 goes on to the
    // table.
    if (!table || (bits(handle) & 0xFFFFu) == 0)
        return;
    ObjectInformation* old = static_cast<ObjectInformation*>(table->get(bits(handle)));
    // When the table refuses the handle, the old record stays in place and the new one still
    // belongs to the caller.
    if (!table->set(bits(handle), record))
        return;
    // Storing the same record again must not delete it, or the table would hold a dangling
    // pointer.
    if (old != record)
        delete old;
}

int AIInformationCourier::registerObjectInformation(ObjectInformation* record)
{
    ObjectHandleTable* table = objectTable();
    // Once stored, the record is deleted by a release or a replacement here, so it must come from
    // new. Without a table the answer is 0 and the caller keeps the record.
    return table ? static_cast<int>(table->allocate(record)) : 0;
}

WeaponInformation* AIInformationCourier::getWeaponInformation(int handle)
{
    ObjectHandleTable* table = weaponTable();
    return table ? static_cast<WeaponInformation*>(table->get(bits(handle))) : nullptr;
}

int AIInformationCourier::releaseWeaponInformation(int handle)
{
    ObjectHandleTable* table = weaponTable();
    if (!table)
        return 0;
    WeaponInformation* record = static_cast<WeaponInformation*>(table->get(bits(handle)));
    const std::uint32_t slot = table->release(bits(handle));
    delete record;
    return static_cast<int>(slot);
}

void AIInformationCourier::replaceWeaponInformation(int handle, WeaponInformation* record)
{
    ObjectHandleTable* table = weaponTable();
    if (!table)
        return;
    WeaponInformation* old = static_cast<WeaponInformation*>(table->get(bits(handle)));
    if (!table->set(bits(handle), record))
        return;
    if (old != record)
        delete old;
}

int AIInformationCourier::registerWeaponInformation(WeaponInformation* record)
{
    ObjectHandleTable* table = weaponTable();
    return table ? static_cast<int>(table->allocate(record)) : 0;
}

void AIInformationCourier::linkObjectInformation(int handle, int sharingHandle)
{
    ObjectInformation* owner = getObjectInformation(handle);
    ObjectInformation* sharing = getObjectInformation(sharingHandle);
    // The second handle's record takes part in the armament of the first. Nothing happens unless
    // both handles find a record.
    if (owner && sharing)
        sharing->shareArmament(*owner);
}

void AIInformationCourier::clearObjectInformation(int handle)
{
    if (ObjectInformation* record = getObjectInformation(handle))
        record->dropArmament();
}

namespace {

// The side whose record carries an object's path state: its own, 1 for an
// object of no side.
int pathSide(IAIObject* object)
{
    const int team = object->getTeam();
    return team > 0 ? team : 1;
}

MobileInformation* mobileOf(ObjectInformation* record)
{
    return record ? record->getMobile() : nullptr;
}

} // namespace

// Saves a copy of the path state from the record of the object's own side. If there is no such
// mobile record, only the object pointer is cleared; the old state may remain because
// placeObjectOnPaths compares the pointer before using it.
void AIInformationCourier::cachePathState(IAIObject* object)
{
    MobileInformation* mobile =
        object ? mobileOf(getObjectInformation(object->getKnowledgeHandle(pathSide(object)))) : nullptr;
    if (!mobile) {
        m_cachedObject = nullptr;
        return;
    }
    m_cachedPathState = mobile->getPathRecords();
    m_cachedObject = object;
}

void AIInformationCourier::placeObjectOnPaths(IAIObject* object)
{
    if (!object)
        return;
    const int side = pathSide(object);
    ObjectInformation* own = getObjectInformation(object->getKnowledgeHandle(side));
    // Side 1 pairs with 2, and a side other than 1 pairs with 1.
    ObjectInformation* other = getObjectInformation(object->getKnowledgeHandle(side == 1 ? 2 : 1));
    // The object whose state was cached gets it back in both records.
    if (object == m_cachedObject) {
        // The cache is not emptied here, so placing the same object again restores the same state
        // again.
        for (ObjectInformation* record : {own, other})
            if (MobileInformation* mobile = mobileOf(record))
                mobile->setPathRecords(m_cachedPathState);
        return;
    }
    // Placing a different object drops the cache: after caching A and placing B, a later call for
    // A searches the meshes.
    m_cachedObject = nullptr;
    MobileInformation* ownMobile = mobileOf(own);
    IPathFinding* paths = pathFinding();
    if (!ownMobile || !paths)
        return;
    const math::Vec3 position = object->getPosition();
    if (auto* environment = AIInterfaceTable::get<IAIObjectEnvironment>(AIInterfaceTable::IAIObjectEnvironment)) {
        // The areas are refreshed before the test so that it does not judge by outdated ones. A
        // position outside them leaves both records as they were.
        environment->refreshCombatAreas();
        if (!environment->isInsideCombatArea(position))
            return;
    }
    IAIUnit* unit = object->getUnit();
    const int kind = unit ? unit->equipmentType() : -1;
    // The map the path-finding manager serves now, then the other map: the
    // object's own map when that is another, else the first map besides the
    // one served (a soldier on the infantry map gets his place on the
    // vehicles' map too, where a vehicle looks him up). Each record is
    // replaced only when the position lies on that map.
    auto place = [&](int map, const MobilePathRecord& hint, MobilePathRecord& placed) {
        float height = 0.0f;
        // Starting from an empty record keeps polygon ids of an earlier search out of this one.
        // The height is needed by the call but not used afterwards.
        placed = MobilePathRecord();
        placed.position = position;
        return paths->isValidMapIndex(map) &&
               paths->findPolygonWithHint(position, map, placed.idB, placed.idA, hint.idB, hint.idA, kind, height);
    };
    const int traceMap = paths->getTraceMap();
    const MobilePathState& state = ownMobile->getPathRecords();
    MobilePathRecord placed;
    if (place(traceMap, state.currentMap, placed)) {
        for (ObjectInformation* record : {own, other})
            if (MobileInformation* mobile = mobileOf(record))
                mobile->setCurrentMapPath(placed);
    }
    int otherMap = ownMobile->getVehicleNumber();
    // The loop runs only while both maps are equal. With map 0 served, vehicle number 0 and three
    // maps, it skips 0, picks 1 and stops; with a single map nothing differs and the second
    // placement is skipped.
    for (int map = 0; otherMap == traceMap && map < paths->getMapCount(); ++map)
        if (map != traceMap)
            otherMap = map;
    if (otherMap != traceMap && place(otherMap, ownMobile->getPathState(otherMap), placed)) {
        for (ObjectInformation* record : {own, other})
            if (MobileInformation* mobile = mobileOf(record))
                mobile->setOtherMapPath(placed);
    }
}

void AIInformationCourier::getStrategicTimes(int sideIndex, double& first, double& second, double& third,
                                             double& fourth)
{
    // The times are those of the side's strategic AI; without one every time
    // reads as still ahead.
    (void)sideIndex;
    first = second = third = fourth = 0.0;
}

} // namespace ai

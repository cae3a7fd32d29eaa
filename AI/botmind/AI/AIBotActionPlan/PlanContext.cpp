/*
 * Looks up what a plan step needs to know about a bot and its world. Each lookup builds on the one
 * before it, from bot to own handle to object record to Armament to weapon record, and the first
 * missing link ends the chain with null.
 */
#include "AI/AIBotActionPlan/PlanContext.h"

#include "AI/Interface/IQVTimer.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"

namespace ai::plan {

double now()
{
    auto* timer = AIInterfaceTable::timer();
    return timer ? timer->getGameTime() : 0.0;
}

int ownHandle(const Bot& bot)
{
    return bot.getVehicleHandle();
}

int sideOf(const Bot& bot)
{
    return bot.getTeam();
}

ObjectInformation* object(int handle)
{
    // -1 is the handle for "no object", so it never reaches the table lookup.
    return handle == -1 ? nullptr : objectInformationOf(handle);
}

ObjectInformation* ownObject(const Bot& bot)
{
    return object(ownHandle(bot));
}

WeaponInformation* weapon(int handle)
{
    WeaponInformationTable* table = weaponInformationTable();
    // The table itself may be absent, so both it and the handle are checked before the lookup.
    if (!table || handle == -1)
        return nullptr;
    return static_cast<WeaponInformation*>(table->table().get(static_cast<std::uint32_t>(handle)));
}

WeaponInformation* activeWeapon(const Bot& bot)
{
    ObjectInformation* own = ownObject(bot);
    return own ? activeWeaponOf(*own) : nullptr;
}

WeaponInformation* activeWeaponOf(const ObjectInformation& object)
{
    ArmamentInformation* armament = object.getArmament();
    if (!armament)
        return nullptr;
    const int index = armament->getCurrentWeaponIndex();
    // A negative index means no slot is selected; it must not be passed on as a slot number.
    return index < 0 ? nullptr : weapon(armament->getWeaponHandle(index));
}

} // namespace ai::plan

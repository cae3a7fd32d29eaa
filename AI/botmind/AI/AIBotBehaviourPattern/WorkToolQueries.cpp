/*
 * Looks up a bot's soldier and the weapons of an object, with a null test before each pointer is
 * followed, so that a missing link ends in -1 or null. An index from weaponIndexOfType fits
 * weaponAt on the same object.
 */
#include "AI/AIBotBehaviourPattern/WorkToolQueries.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/WeaponInformation.h"

namespace ai::patterns {

int seatHandle(const Bot& bot)
{
    IAIPlayer* player = bot.getPlayer();
    IAIObject* soldier = player ? player->getDefaultAIObject() : nullptr;
    return soldier ? soldier->getKnowledgeHandle(plan::sideOf(bot)) : -1;
}

ObjectInformation* seatObject(const Bot& bot)
{
    return plan::object(seatHandle(bot));
}

int weaponIndexOfType(const ObjectInformation* object, int weaponType)
{
    ArmamentInformation* armament = object ? object->getArmament() : nullptr;
    if (!armament)
        return -1;
    const std::vector<int>& handles = armament->getWeaponHandles();
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const WeaponInformation* weapon = plan::weapon(handles[i]);
        // A handle without a weapon record is passed over but still counts: with records {none,
        // type 3, type 3}, a search for 3 gives 1.
        if (weapon && weapon->getWeaponType() == weaponType)
            return static_cast<int>(i);
    }
    return -1;
}

WeaponInformation* weaponAt(const ObjectInformation* object, int index)
{
    ArmamentInformation* armament = object ? object->getArmament() : nullptr;
    // Lets callers pass on the -1 of a failed weaponIndexOfType search.
    if (!armament || index < 0)
        return nullptr;
    return plan::weapon(armament->getWeaponHandle(index));
}

} // namespace ai::patterns

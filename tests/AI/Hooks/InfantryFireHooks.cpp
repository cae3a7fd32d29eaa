// The infantry fire hooks of the test library: the fire behaviour's weapon
// choice and the objective it reads for a bot.

#include "InfantryFireHooks.h"
#include "HookBots.h"

#include "AI/AIBotBehaviourPattern/BBFire.h"
#include "AI/AIBotBehaviourPattern/BehaviourRegistry.h"
#include "AI/AIBotBehaviourPattern/FireQueries.h"
#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/WeaponInformation.h"

namespace ai::test {

// The weapon hook finds the bot's bound fire behaviour through the registry and lets it choose,
// while the objective hook asks the fire queries directly and needs no bound behaviour. In both,
// -2 means the question could not be put and -1 means it was answered with nothing.
int botFireWeaponChoice(int playerId, int targetHandle, float distance, int* closeCombatIndex)
{
    Bot* bot = botOf(playerId);
    BehaviourRegistry* registry = BehaviourRegistry::instance();
    if (!bot || !registry)
        return -2;
    const int index = registry->getBehaviourIndex("Fire");
    // The slot can be empty or hold a behaviour of another type; the cast gives null for both, and
    // the call ends with -2.
    auto* fire = index >= 0 ? dynamic_cast<BBFire*>(bot->getBehaviourAt(index)) : nullptr;
    if (!fire)
        return -2;
    if (closeCombatIndex) {
        *closeCombatIndex = -1;
        ObjectInformation* own = plan::ownObject(*bot);
        ArmamentInformation* armament = own ? own->getArmament() : nullptr;
        const std::vector<int> handles = armament ? armament->getWeaponHandles() : std::vector<int>();
        // The loop ends at the first close-combat weapon. With weapons of types rifle, knife,
        // knife the index is 1; without an armament the list is empty and it stays -1.
        for (std::size_t i = 0; i < handles.size() && *closeCombatIndex < 0; ++i) {
            const WeaponInformation* w = plan::weapon(handles[i]);
            if (w && w->getWeaponType() == fire::WTCloseCombat)
                *closeCombatIndex = static_cast<int>(i);
        }
    }
    return fire->chooseWeapon(*bot, targetHandle, distance);
}

int botFireObjective(int playerId)
{
    Bot* bot = botOf(playerId);
    if (!bot)
        return -2;
    const fire::Objective objective = fire::assignedObjective(*bot);
    // The area is read only once the objective is known to exist.
    return objective.exists() ? objective.area->getIndex() : -1;
}

} // namespace ai::test

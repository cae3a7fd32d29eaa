// Scripted plans for hooked bots: one behaviour per vehicle kind in place of
// the kind's content behaviours.

#include "ScriptedPlans.h"
#include "HookBots.h"

#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotWorld.h"

namespace ai::test {

int scriptedKindOf(Bot& bot)
{
    int kind = -1;
    return botWorld().getEquipmentType(bot.getVehicleHandle(), kind) ? kind : -1;
}

bool installScriptedBehaviour(int kind, std::unique_ptr<Behaviour> behaviour, int slot)
{
    AISettings* settings = AISettings::instance();
    if (!settings || kind < 0)
        return false;
    const int slots = settings->getMaxNumberOfBehaviours();
    if (slot == -1)
        slot = slots - 1;
    if (slot < 0 || slot >= slots)
        return false;
    // The content's behaviours stay owned by the settings (bots that bound
    // them keep live pointers until they bind again); the kind's row only
    // stops naming them.
    for (int i = 0; i < slots; ++i)
        if (settings->getBehaviourEntry(kind, i) && !settings->setVehicleBehaviour(kind, i, nullptr))
            return false;
    if (behaviour && !settings->setVehicleBehaviour(kind, slot, std::move(behaviour)))
        return false;
    if (!settings->setDefaultBehaviour(kind, settings->getBehaviourEntry(kind, slot) ? slot : -1))
        return false;
    // Bots of the kind that bound the content's behaviours bind the row as
    // it is now; their next decision builds from it.
    if (BotManager* manager = BotManager::instance()) {
        for (int i = 0; i < manager->getBotCount(); ++i) {
            Bot* bot = manager->getBotChecked(i);
            if (bot && scriptedKindOf(*bot) == kind && bot->bindBehavioursForVehicle())
                bot->requestNewPlan();
        }
    }
    return true;
}

int scriptedKindOnly(int playerId)
{
    Bot* bot = botOf(playerId);
    const int kind = bot ? scriptedKindOf(*bot) : -1;
    return kind >= 0 && installScriptedBehaviour(kind, nullptr) ? kind : -1;
}

} // namespace ai::test

#include "AI/AIBotActionPlan/SpawnListeners.h"

#include "AI/AIStrategicEntity/SAI.h"
#include "AI/Main/Bot.h"

namespace ai {

void SAIDeathListener::onDeath()
{
    m_sai.suspendBot(m_bot.getPlayerIndex());
}

void SAISpawnListener::onSpawn()
{
    m_sai.placeBot(m_bot.getPlayerIndex());
    // Its death took the bot out of its squad; back in one, the order it
    // repeats reaches the squad it now belongs to.
    m_sai.returnToSquad(m_bot.getPlayerIndex());
    m_bot.repeatSquadOrder();
    m_bot.requestWeaponRescan();
}

} // namespace ai

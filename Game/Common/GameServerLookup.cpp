/*
 * Finds the game server's interfaces through the class manager's singletons and sends the
 * begin-round event through a replaceable maker function, so this code needs no knowledge of the
 * concrete event type.
 */
#include "Core/ClassManager.h"
#include "Game/Common/IGameServer.h"
#include "Game/Common/NetworkEvent.h"

namespace game {

// While this is null, sendBeginRoundEventToAll quietly sends nothing.
BeginRoundEventMaker g_makeBeginRoundEvent = nullptr;
KickBanEventMaker g_makeKickBanEvent = nullptr;

void sendBeginRoundEventToAll(int roundPhase, int phaseEndTick, bool applyNow, int playersNeeded)
{
    IGameServerServices* services = getGameServerServices();
    if (!services || !g_makeBeginRoundEvent)
        return;
    if (NetworkEvent* event = g_makeBeginRoundEvent(roundPhase, phaseEndTick, applyNow, playersNeeded)) {
        services->sendEventToAll(event);
        // Gives up the reference that came with the new event, once the services have been handed
        // it.
        event->release();
    }
}

IGameServer* findGameServer()
{
    core::ClassManager* classes = core::g_classManager;
    // Null before the class manager exists.
    return classes ? static_cast<IGameServer*>(classes->getSingletonInterface("Game", kIdGameServer)) : nullptr;
}

IGameServerServices* getGameServerServices()
{
    core::ClassManager* classes = core::g_classManager;
    return classes ? static_cast<IGameServerServices*>(classes->getSingletonInterface("Game", kIdGameServerServices))
                   : nullptr;
}

} // namespace game

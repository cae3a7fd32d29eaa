#pragma once
// The game server's answers to what a server connection asks while it tells
// a joining client the state of the game: the events for dynamic objects,
// kits, vehicles, voice, commanders, the round, the players and the closing
// "database complete" post. The game server registers one for as long as it
// exists.
// A maker for a player the world does not know returns null (the event
// is skipped).

#include "Game/Common/JoinState.h"

namespace game {

class ServerJoinState final : public IJoinState {
public:
    bool isVoiceOn(IPlayer* player) override;
    NetworkEvent* makeCreateKitEvent(world::IObject* kit, int networkId) override;
    NetworkEvent* makeCreateObjectEvent(world::IObject* object, int networkId) override;
    NetworkEvent* makeEnterVehicleEvent(int playerIndex, int networkId, bool makeDefault) override;
    NetworkEvent* makeHandlePickupEvent(int playerIndex, int kitId, int soldierId) override;
    NetworkEvent* makeVoipOnOffEvent(int playerIndex, bool on) override;
    NetworkEvent* makeCommanderEvent(int kind, int team, int playerIndex) override;
    // Null while no server game logic exists.
    NetworkEvent* makeRoundEvent() override;
    NetworkEvent* makePostRemoteEvent(int channel, int eventId, const void* data, int length) override;
    // Null when the player manager has no player of that index.
    NetworkEvent* makeCreatePlayerEvent(IPlayer* player, bool remote) override;
    NetworkEvent* makeUnlockEvent(IPlayer* player) override;
};

// The team a created object starts with: that of the first player-controlled
// object from the object up through its parents, 0 without one.
int joinStateTeamOf(world::IObject* object);

} // namespace game

#pragma once
// What a server connection asks of the game when it tells a joining client
// the state of the game, beyond what the ghosting services answer (the
// players, a soldier's kit): a player's voice setting, and the game events
// that carry it all. The game server registers an answer; while none is
// registered only the network layer's own parts of the initial state go
// out.
//
// Every make... operation returns a new event with one reference (the
// caller queues and releases it), or null when that kind of event is not
// available; a null event is skipped.

namespace world {
class IObject;
}

namespace game {

class IPlayer;
class NetworkEvent;

class IJoinState {
public:
    virtual bool isVoiceOn(IPlayer* player) = 0;

    // A dynamic object a joining client must create: a kit object, or any
    // other object (its team is that of the first player-controlled object
    // from it upwards, 0 without one).
    virtual NetworkEvent* makeCreateKitEvent(world::IObject* kit, int networkId) = 0;
    virtual NetworkEvent* makeCreateObjectEvent(world::IObject* object, int networkId) = 0;
    virtual NetworkEvent* makeEnterVehicleEvent(int playerIndex, int networkId, bool makeDefault) = 0;
    virtual NetworkEvent* makeHandlePickupEvent(int playerIndex, int kitId, int soldierId) = 0;
    virtual NetworkEvent* makeVoipOnOffEvent(int playerIndex, bool on) = 0;
    virtual NetworkEvent* makeCommanderEvent(int kind, int team, int playerIndex) = 0;
    // The round as it stands: phase, phase end tick, applied at once, no
    // count of players needed.
    virtual NetworkEvent* makeRoundEvent() = 0;
    // An engine event (channel, id, payload) for the peer to post.
    virtual NetworkEvent* makePostRemoteEvent(int channel, int eventId, const void* data, int length) = 0;
    virtual NetworkEvent* makeCreatePlayerEvent(IPlayer* player, bool remote) = 0;
    // Tells the game logic the player whose unlocks go out and makes the
    // event with the player's unlock record.
    virtual NetworkEvent* makeUnlockEvent(IPlayer* player) = 0;

protected:
    ~IJoinState() = default;
};

void setJoinState(IJoinState* state);
IJoinState* getJoinState();

} // namespace game

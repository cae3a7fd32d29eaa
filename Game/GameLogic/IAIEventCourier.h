#pragma once
// The AI library's event courier as the squad manager reaches it: what the
// bots' side hears of squads and the commander. The AI library publishes
// its courier in g_aiEventCourier while it runs (its AI object exists, is
// initialised and its first initialisation flag is clear); while none is
// published nothing is reported and the AI event channel stays silent.

namespace world {
class IObject;
}

namespace game {

class IAIEventCourier {
public:
    virtual void onSquadMemberJoined(int playerIndex, int squadId, int team) = 0;
    virtual void onSquadMemberLeft(int playerIndex, int squadId, int team) = 0;
    virtual void onNewSquadLeader(int team, int squadId) = 0;
    // A squad leader's order was accepted or dropped.
    virtual void onSquadLeaderOrderChanged(int squadId, int team) = 0;
    virtual void onCommanderApplication(int playerIndex) = 0;
    virtual void onNewCommander(int playerIndex, int team) = 0;
    virtual void onCommanderRemoved(int playerIndex, int team) = 0;
    // Damage an attacker dealt with a weapon to the object (the victim: the
    // player in it, -1 for none).
    virtual void onDamage(world::IObject* /*object*/, float /*damage*/, int /*victimIndex*/) {}
    // A mine or proximity fuse set its projectile off (event 21 of the AI
    // channel, with the projectile's object id).
    virtual void onMineTriggered(int /*projectileId*/) {}
    // A hostile weapon locked on to the vehicle the bot sits in: the bot's
    // player index, the firing weapon and the target id it locked.
    virtual void onLockWarning(int /*botIndex*/, world::IObject* /*weapon*/, int /*targetId*/) {}

protected:
    ~IAIEventCourier() = default;
};

// Null while the AI library does not run.
extern IAIEventCourier* g_aiEventCourier;

} // namespace game

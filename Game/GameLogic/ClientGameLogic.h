#pragma once
// The game logic of a program that plays as a client of a server: it
// forwards the player's choices (team, spawn group, kit, suicide, field
// unlocks) to the server as network events, follows the game status the
// server sends, keeps the long press of the use input, shows blasts, and
// leaves rounds, tickets, spawning and damage to the server.

#include "Game/GameLogic/GameLogic.h"

#include <memory>

namespace game {

class ClientSquadManager;
class ExplosionDamage;
class RemoteFireList;
class Connection;
class NetworkEvent;

class ClientGameLogic final : public GameLogic {
public:
    ClientGameLogic();

    void update(float dt) override;
    // Not re-entered while it runs: status 3, the base reset, and the kit
    // choice last sent is forgotten.
    void reset() override;
    void clearLevel() override;
    void runNextLevel() override {}
    void setNextLevel(int) override {}
    void togglePause() override {}
    void setPaused(bool) override {}
    bool isPaused() override { return false; }
    void setMaxUnlockLevel(int) override {}
    int getMaxUnlockLevel() override { return -1; }
    void setMinUnlockLevel(int) override {}
    int getMinUnlockLevel() override { return 0; }
    void useFieldUnlock(world::IPlayer* player, int kit, int type) override;
    bool killPlayer(world::IPlayer* player, bool scriptEvents, bool flag) override;

    // The choices the server decides, sent for the player (the local player
    // for suicide). False without a player (or without a connection).
    bool suicide();
    bool setPlayerSgr(world::IPlayer* player, int spawnGroup) override;
    bool selectTeam(world::IPlayer* player, int team);
    // Sends nothing when the kit and the four masks equal the last sent.
    bool selectPlayerKit(world::IPlayer* player, int kit, const int* masks);
    using IGameLogic::selectPlayerKit;

    // A blast shows its effects (shake, windows, soldiers pushed) and hurts
    // nobody: the server decides damage. False.
    bool explosionDamage(const HitRecord& hit) override;
    // An EMP blast starts and ends the EMP effect of what it reaches. False.
    bool empExplosionDamage(const HitRecord& hit) override;
    void giveKit(world::IObject* kit, world::IPlayer* player, world::IObject* soldier) override;
    void dropKit(world::IObject* kit, world::IPlayer* player, world::IObject* soldier) override;
    void moveFreeCameraToVehicle() override;
    void handlePlayerInput(world::IPlayer* player, world::IObject* object, const PlayerInput& input) override;
    // True while the tick is below the long-press tick + 60.
    bool isLongPressActive() const;
    void resetLongPress();

    void handleEvent(int category, int eventId, core::Event* event, void* data) override;

    // A remotely controlled vehicle's announced fire state; its weapons keep
    // firing through the remote fire list, which each update steps.
    void applyRemoteFireState(world::IObject* vehicle, bool primary, bool secondary, bool repeat);
    const RemoteFireList* getRemoteFireList() const { return m_remoteFire.get(); }

    // The connection the events go through; null: the game client's.
    void setServerConnection(Connection* connection) { m_connection = connection; }
    // The client's squad manager, made with the game logic (through the
    // class manager) and released with it; published as the program's
    // squad manager when none is. Null without the class.
    ClientSquadManager* getSquadManager() const { return m_squads; }
    int getLastSentKit() const { return m_sentKit; }

private:
    ~ClientGameLogic() override;
    bool sendToServer(NetworkEvent* event);

    // A projectile's detonation asks the client's game logic to show its
    // blast or EMP blast; registered while no other rules are.
    class ProjectileBlasts;

    Connection* m_connection = nullptr;
    std::unique_ptr<ExplosionDamage> m_explosions;
    std::unique_ptr<ProjectileBlasts> m_projectileBlasts;
    // The fire list and its internal player, made on first use.
    std::unique_ptr<RemoteFireList> m_remoteFire;
    world::IPlayer* m_remoteFirePlayer = nullptr;
    ClientSquadManager* m_squads = nullptr;
    bool m_squadsPublished = false;
    int m_sentKit = -1;
    int m_sentMasks[4] = {-1, -1, -1, -1};
    bool m_usePressed = false;
    unsigned m_pressStartTick = 0;
    unsigned m_longPressTick = 0;
    unsigned m_resetTick = 0;
    bool m_longPressSet = false;
};

} // namespace game

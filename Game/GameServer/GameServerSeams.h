#pragma once
// What the game server answers to the layers below it while it lives: the
// world's questions about the game (IWorldGame: server or not, the level,
// network ids, destroying objects). The network transport's questions are
// answered by ServerNetStatistics.

#include "Scene/Object/WorldServices.h"

namespace game {

class GameServer;

class GameServerWorldGame final : public world::IWorldGame {
public:
    explicit GameServerWorldGame(GameServer& server) : m_server(server) {}

    bool isServer() override;
    bool isLevelLoaded() override;
    std::string getGameModeName() override;
    void onPlayerControlEnabled(world::IObject* object) override;
    // The soldier sitting in the object's position.
    world::IObject* getDriverObject(world::IObject* object) override;
    // The object's occupying player is let out.
    void releaseOccupant(world::IObject* playerControlObject, world::IObject* soldier) override;
    bool soldierHasKit(world::IObject* soldier) override;
    std::uint16_t getNetworkId(void* networkable) override;
    void resetNetworkableState(void* networkable) override;
    // The networkable of the class with the template's info.
    bool createNetworkable(world::IObject* object, int networkableClassId) override;
    bool destroyObject(world::IObject* object) override;
    // A UAVWarningEvent to the player.
    void sendRemoteVehicleWarning(int playerIndex, bool on) override;

private:
    GameServer& m_server;
};

} // namespace game

#pragma once
// What a test client that loads levels answers to the world's questions
// about the game: it is no server, its level is its game logic's, objects
// get their networkables as on the server (their states come from the
// server's ghost stream), and only the server destroys objects or lets
// occupants out.

#include "Scene/Object/WorldServices.h"

#include <string>

namespace game {
class GameLogic;
}

namespace testclient {

class ClientWorldGame final : public world::IWorldGame {
public:
    // Answers for the logic and becomes the process's world game until it
    // goes (the one before is put back).
    explicit ClientWorldGame(game::GameLogic& logic);
    ~ClientWorldGame();
    ClientWorldGame(const ClientWorldGame&) = delete;
    ClientWorldGame& operator=(const ClientWorldGame&) = delete;

    void setGameMode(const std::string& mode) { m_gameMode = mode; }

    bool isServer() override { return false; }
    bool isLevelLoaded() override;
    std::string getGameModeName() override { return m_gameMode; }
    void onPlayerControlEnabled(world::IObject*) override {}
    world::IObject* getDriverObject(world::IObject* object) override;
    void releaseOccupant(world::IObject*, world::IObject*) override {}
    bool soldierHasKit(world::IObject*) override { return false; }
    std::uint16_t getNetworkId(void* networkable) override;
    void resetNetworkableState(void* networkable) override;
    bool createNetworkable(world::IObject* object, int networkableClassId) override;
    bool destroyObject(world::IObject*) override { return false; }
    void sendRemoteVehicleWarning(int, bool) override {}

private:
    game::GameLogic& m_logic;
    world::IWorldGame* m_previous;
    std::string m_gameMode;
};

} // namespace testclient

#pragma once
// The base of the tests' stand-in player managers: a list of players the
// test fills (found by their own index), an active and a local player, one
// player class named "Player", and neutral answers to the rest of the
// player manager interface (no player is made, found by name or saved). A
// stand-in derives from it and overrides only what its tests watch.

#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

#include <string>
#include <utility>
#include <vector>

namespace worldtest {

class NeutralPlayerManager : public world::IPlayerManager {
public:
    ~NeutralPlayerManager() override = default;

    int addRef() override { return ++refs; }
    int getRefCount() override { return refs; }
    int release() override { return --refs; }
    void* queryInterface(int) override { return nullptr; }

    world::IPlayer* createPlayer(const std::string&, const std::string&, int) override { return nullptr; }
    world::IPlayer* getActivePlayer() override { return active; }
    void setActivePlayer(world::IPlayer* player) override { active = player; }
    world::IPlayer* findPlayer(const std::string&) override { return nullptr; }
    const std::vector<world::IPlayer*>& getPlayers() override { return players; }
    world::IPlayer* getPlayer(int index) override
    {
        for (world::IPlayer* player : players) {
            if (player->getIndex() == index)
                return player;
        }
        return nullptr;
    }
    world::IPlayer* getLocalPlayer() override { return local; }
    std::string getPlayerClassName(int) override { return "Player"; }
    void listPlayerClasses(std::vector<std::pair<int, std::string>>&) override {}
    bool saveAll(const std::string&) override { return false; }

    std::vector<world::IPlayer*> players;
    world::IPlayer* active = nullptr;
    world::IPlayer* local = nullptr;
    int refs = 1;
};

} // namespace worldtest

#pragma once
// A stand-in client program for code that acts only where a client runs:
// no connection, no local player, and every request refused. A test that
// watches one request derives from it.

#include "Game/Common/IGameClient.h"

#include <string>

namespace gametest {

class NeutralGameClient : public game::IGameClient {
public:
    game::Connection* getConnection() override { return nullptr; }
    int getLocalPlayerIndex() override { return -1; }
    bool createPlayer(const game::PlayerCreation&) override { return false; }
    bool removePlayer(int) override { return false; }
    bool renamePlayer(int, const std::string&) override { return false; }
    bool createObject(int, int, const math::Vec3&, const math::Vec3&, int) override { return false; }
    bool removeObject(int, bool) override { return false; }
    bool createKit(const game::KitCreation&) override { return false; }
    bool enterVehicle(int, int, bool) override { return false; }
    bool exitVehicle(int, bool) override { return false; }
    bool pickupKit(const game::PickupRecord&) override { return false; }
    bool dropKit(int, int, int, const math::Vec3&) override { return false; }
    void startSound(const std::string&) override {}
    void stopSound(const std::string&) override {}
};

} // namespace gametest

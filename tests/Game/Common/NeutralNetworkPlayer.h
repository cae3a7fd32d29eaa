#pragma once
// The network layer's view of a player with neutral answers: a local,
// living player of team 0 without input history, camera, vehicle or control
// state of its own. A stand-in derives from it and overrides what its
// tests need.

#include "Game/Common/IPlayer.h"

namespace gametest {

class NeutralNetworkPlayer : public game::IPlayer {
public:
    virtual ~NeutralNetworkPlayer() = default;

    bool isRemote() override { return false; }
    game::PlayerInputHistory* getInputHistory() override { return nullptr; }
    void setViewDelay(int) override {}
    void setPing(int) override {}
    float getLatencyCompensation() override { return 0.0f; }
    int getIndex() override { return 0; }
    int getTeam() override { return 0; }
    bool isAlive() override { return true; }
    bool isCommander() override { return false; }
    bool isInCommanderView() override { return false; }
    world::IObject* getVehicle() override { return nullptr; }
    world::IObject* getDefaultVehicle() override { return nullptr; }
    bool getCameraTransform(math::Mat4&) override { return false; }
    float getFieldOfView() override { return 1.0f; }
    bool writeControlState(net::BitStream&, world::IObject*) override { return true; }
    bool readControlState(net::BitStream&, world::IObject*) override { return true; }
};

} // namespace gametest

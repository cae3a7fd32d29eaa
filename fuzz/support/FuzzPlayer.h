/*
 * Gives connection code a player with no game behind it. The remote flag and index come from the
 * constructor, the vehicle is a plain pointer that the target sets and keeps alive, and most other
 * queries have fixed answers. The write and read of the control state must stay a matching pair,
 * since both ends of a connection can use this type.
 */
#pragma once
// A player for the connection targets: its input history, a vehicle the
// target sets, and a 7-bit player part of the control-object update.

#include "Game/Common/IPlayer.h"
#include "Game/Common/PlayerInputHistory.h"
#include "IO/Network/BitStream.h"

namespace fuzz {

struct FuzzPlayer final : game::IPlayer {
    explicit FuzzPlayer(bool remoteEnd, int playerIndex) : remote(remoteEnd), index(playerIndex) {}
    bool isRemote() override { return remote; }
    game::PlayerInputHistory* getInputHistory() override { return &history; }
    void setViewDelay(int) override {}
    void setPing(int) override {}
    float getLatencyCompensation() override { return 0.0f; }
    int getIndex() override { return index; }
    int getTeam() override { return 1; }
    bool isAlive() override { return true; }
    bool isCommander() override { return false; }
    bool isInCommanderView() override { return false; }
    world::IObject* getVehicle() override { return vehicle; }
    world::IObject* getDefaultVehicle() override { return vehicle; }
    bool getCameraTransform(math::Mat4&) override { return false; }
    float getFieldOfView() override { return 1.0f; }
    bool writeControlState(net::BitStream& s, world::IObject*) override
    {
        // Seven bits, 1010101, go out and readControlState takes seven back; a different width on
        // one side would shift everything after it in the stream.
        const unsigned value = 0x55;
        return s.writeBits(&value, 7);
    }
    bool readControlState(net::BitStream& s, world::IObject*) override
    {
        (void)s.readUInt(7);
        return !s.hasError();
    }

    bool remote;
    int index;
    world::IObject* vehicle = nullptr;
    game::PlayerInputHistory history;
};

} // namespace fuzz

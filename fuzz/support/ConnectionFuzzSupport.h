#pragma once
// What the connection targets share: a player (its input history, a
// vehicle the target sets, a 7-bit player part of the control-object
// update) and the split of an input into received packets.

#include "Game/Common/IPlayer.h"
#include "Game/Common/PlayerInputHistory.h"
#include "IO/Network/BitStream.h"

#include <cstddef>
#include <cstdint>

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

// The input as a run of records {length (2 bytes, little-endian), bytes},
// each handed to the reader as one received packet together with the low
// bit of its first byte; stops when the reader answers false.
template <class Reader>
void forEachPacket(const std::uint8_t* data, std::size_t size, Reader&& reader)
{
    std::size_t at = 0;
    while (at + 2 <= size) {
        std::size_t length = data[at] | (static_cast<std::size_t>(data[at + 1]) << 8);
        at += 2;
        if (length > size - at)
            length = size - at;
        net::BitStream stream(const_cast<std::uint8_t*>(data + at), static_cast<std::uint32_t>(length));
        stream.setLength(static_cast<std::uint32_t>(length) * 8);
        stream.setMode(net::BitStream::kModeRead);
        const bool lowBit = length > 0 && (data[at] & 1);
        at += length;
        if (!reader(stream, lowBit))
            return;
    }
}

} // namespace fuzz

#pragma once
// Datagrams that are not the game protocol's: the anti-cheat kit's own
// packets are recognised before decoding and parked, with their sender, for
// the game server's anti-cheat adapter. The parked list is capped by count
// and bytes, since nothing may take it for a long time.

#include "IO/Network/UdpSocket.h"

#include "Core/CriticalSection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace net {

struct OutOfBandDatagram {
    std::vector<std::uint8_t> bytes;
    std::string sender; // "a.b.c.d:port", at most 32 characters
};

// Claims the datagrams of one kind.
class PacketFilter {
public:
    virtual ~PacketFilter() = default;
    virtual bool claims(const std::uint8_t* bytes, std::uint32_t length) const = 0;
};

// The anti-cheat kit's datagrams: at least 7 bytes beginning FF FF FF FF
// followed by "PB_".
class AntiCheatPacketFilter final : public PacketFilter {
public:
    bool claims(const std::uint8_t* bytes, std::uint32_t length) const override;
};

class PacketFilterSet {
public:
    static constexpr int kSlotCount = 1;
    static constexpr std::size_t kMaxParkedDatagrams = 256;
    static constexpr std::size_t kMaxParkedBytes = 256 * 1024;

    PacketFilterSet();
    ~PacketFilterSet();
    PacketFilterSet(const PacketFilterSet&) = delete;
    PacketFilterSet& operator=(const PacketFilterSet&) = delete;

    // Puts the filter into the slot (replacing one there). False for a slot
    // out of range or no filter.
    bool install(int slot, std::unique_ptr<PacketFilter> filter);
    // Removes every filter and the parked datagrams.
    void clear();
    // True when a filter claims the datagram; it is then parked (or, past
    // the caps, dropped and counted) and must not be decoded further.
    bool offer(const std::uint8_t* bytes, std::uint32_t length, const SocketAddress& from);
    // Moves the slot's parked datagrams to the caller.
    void takeOutOfBand(int slot, std::vector<OutOfBandDatagram>& out);
    std::uint32_t getDroppedCount();

private:
    struct Slot {
        std::unique_ptr<PacketFilter> filter;
        std::vector<OutOfBandDatagram> parked;
        std::size_t parkedBytes = 0;
    };
    core::CriticalSection m_lock;
    Slot m_slots[kSlotCount];
    std::uint32_t m_dropped = 0;
};

} // namespace net

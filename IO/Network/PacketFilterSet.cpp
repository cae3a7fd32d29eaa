/*
 * Sorts out datagrams meant for someone other than the game protocol. offer() asks the installed
 * filters and parks what they claim; takeOutOfBand() later hands it over. Both work under one
 * lock, so they may run on different threads.
 */
#include "IO/Network/PacketFilterSet.h"

#include <cstring>

namespace net {

bool AntiCheatPacketFilter::claims(const std::uint8_t* bytes, std::uint32_t length) const
{
    static const std::uint8_t prefix[7] = {0xFF, 0xFF, 0xFF, 0xFF, 'P', 'B', '_'};
    // The length is tested before the comparison, which reads seven bytes.
    return bytes && length >= sizeof prefix && std::memcmp(bytes, prefix, sizeof prefix) == 0;
}

PacketFilterSet::PacketFilterSet() = default;
PacketFilterSet::~PacketFilterSet() = default;

bool PacketFilterSet::install(int slot, std::unique_ptr<PacketFilter> filter)
{
    if (slot < 0 || slot >= kSlotCount || !filter)
        return false;
    core::CriticalSectionLock lock(m_lock);
    // Only the filter is replaced; datagrams already parked in the slot stay.
    m_slots[slot].filter = std::move(filter);
    return true;
}

void PacketFilterSet::clear()
{
    core::CriticalSectionLock lock(m_lock);
    for (Slot& slot : m_slots) {
        slot.filter.reset();
        slot.parked.clear();
        slot.parkedBytes = 0;
    }
}

bool PacketFilterSet::offer(const std::uint8_t* bytes, std::uint32_t length, const SocketAddress& from)
{
    core::CriticalSectionLock lock(m_lock);
    for (Slot& slot : m_slots) {
        if (!slot.filter || !slot.filter->claims(bytes, length))
            continue;
        // A claimed datagram is reported as taken even when dropped, so that it never reaches the
        // decoder. With 262000 bytes parked, one of 200 would make 262200, over 262144.
        if (slot.parked.size() >= kMaxParkedDatagrams || slot.parkedBytes + length > kMaxParkedBytes) {
            ++m_dropped;
            return true;
        }
        OutOfBandDatagram datagram;
        datagram.bytes.assign(bytes, bytes + length);
        datagram.sender = formatAddress(from).substr(0, 32);
        slot.parked.push_back(std::move(datagram));
        slot.parkedBytes += length;
        return true;
    }
    return false;
}

void PacketFilterSet::takeOutOfBand(int slot, std::vector<OutOfBandDatagram>& out)
{
    if (slot < 0 || slot >= kSlotCount)
        return;
    core::CriticalSectionLock lock(m_lock);
    // Appends to the caller's list without emptying it first.
    for (OutOfBandDatagram& datagram : m_slots[slot].parked)
        out.push_back(std::move(datagram));
    m_slots[slot].parked.clear();
    m_slots[slot].parkedBytes = 0;
}

std::uint32_t PacketFilterSet::getDroppedCount()
{
    core::CriticalSectionLock lock(m_lock);
    return m_dropped;
}

} // namespace net

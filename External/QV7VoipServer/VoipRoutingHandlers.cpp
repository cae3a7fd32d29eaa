// The game server's routing packets as one instance handles them: single
// players set and removed, the reset, the full routing table with its
// repair of differences, and the player names that switch the logs on.

#include "External/QV7VoipServer/QV7VoipServer.h"

#include "External/QV7VoipServer/VoipLog.h"
#include "External/QV7VoipServer/VoipProtocol.h"
#include "External/QV7VoipServer/VoipRoutingLog.h"

#include <cstring>

namespace QV7VoipServer {

namespace {

// Applies the game server's routing packets to two views of the players: the routing table in
// m_routing, and the client and channel tables that voice frames are routed by. Slots 0 to 63
// belong to the client ids of the same number and slot 64 to client 255, the server's own. Set,
// remove and reset packets change both views, and the full table is compared slot by slot, with
// differences repaired through the same removePlayerData and setPlayerData. Debug data brings the
// player names and opens the routing log, to which the routing packets write their dumps.
int routingSlot(int clientId)
{
    if (clientId >= 0 && clientId <= 63)
        return clientId;
    return clientId == 255 ? 64 : -1;
}

std::uint16_t read16(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

} // namespace

// Writes the four bytes in the layout of the full routing packet, which is compared with m_routing
// byte for byte: routing byte, zero, session id low byte first. The slot is not checked, so
// callers must pass 0 to 64.
void CQV7VoipServerInstance::setRoutingEntry(int slot, std::uint8_t routingByte, std::uint16_t sessionId)
{
    std::uint8_t* entry = m_routing + slot * 4;
    entry[0] = routingByte;
    entry[1] = 0;
    entry[2] = static_cast<std::uint8_t>(sessionId & 0xff);
    entry[3] = static_cast<std::uint8_t>(sessionId >> 8);
}

int CQV7VoipServerInstance::setPlayerData(int team, bool commander, bool squadLeader, int squad,
                                          std::uint16_t sessionId, std::uint16_t clientId)
{
    // 1. The routing entry changes whatever follows.
    const int slot = routingSlot(clientId);
    if (slot >= 0) {
        // A squad leader of squad 3 in team 2 gives 0x80 + 0x20 + 3 = 0xa3.
        const int routingByte = (team == 2 ? 0x80 : 0) | (commander ? 0x40 : 0) | (squadLeader ? 0x20 : 0) | squad;
        setRoutingEntry(slot, static_cast<std::uint8_t>(routingByte), sessionId);
    }
    // 2.-3.
    ClientRecord record;
    record.sessionId = sessionId;
    record.clientId = clientId;
    // On a bad squad the entry written above stays, and so does any earlier client record of the
    // session.
    if (!assignChannels(record, team, commander, squadLeader, squad)) {
        VoipLog::instance().write(2, "Squad out of range");
        return -1;
    }
    // 4.
    return updateClient(record);
}

void CQV7VoipServerInstance::removePlayerData(std::uint16_t sessionId)
{
    // The record supplies the slot, so it must be read before removeClient erases it.
    if (const ClientRecord* record = m_clients.find(sessionId)) {
        const int slot = record->clientId <= 63 ? record->clientId : 64;
        setRoutingEntry(slot, 0, 0);
    }
    removeClient(sessionId);
}

int CQV7VoipServerInstance::handleSetPlayerData(const std::uint8_t* payload, std::uint32_t length)
{
    if (length < kPlayerDataSize)
        return -1;
    VoipLog& log = VoipLog::instance();
    log.write(0, "");
    log.write(0, "BEGIN Handling Packet Set Player Data");
    // Payload bytes: team, commander, squad leader, squad, then session id and client id of two
    // bytes each. A refused squad is only logged; the packet still counts as handled.
    setPlayerData(payload[0], payload[1] != 0, payload[2] != 0, payload[3], read16(payload + 4), read16(payload + 6));
    log.write(0, "END Handling Packet Set Player Data");
    writeRoutingDump(kPacketSetPlayerData);
    return 1;
}

int CQV7VoipServerInstance::handleRemovePlayerData(const std::uint8_t* payload, std::uint32_t length)
{
    if (length < 2)
        return -1;
    VoipLog& log = VoipLog::instance();
    log.write(0, "");
    log.write(0, "BEGIN Handling Packet Remove Player Data");
    removePlayerData(read16(payload));
    log.write(0, "END Handling Packet Remove Player Data");
    writeRoutingDump(kPacketRemovePlayerData);
    return 1;
}

int CQV7VoipServerInstance::handleResetPlayerRouting()
{
    VoipLog& log = VoipLog::instance();
    log.write(0, "");
    log.write(0, "BEGIN Handling Packet Reset Player Routing");
    // Both views must be emptied together. If m_routing kept its entries, the next full table
    // could compare equal and the players would not be added again.
    removeAllClients();
    std::memset(m_routing, 0, sizeof m_routing);
    log.write(0, "END Handling Packet Reset Player Routing");
    writeRoutingDump(kPacketResetPlayerRouting);
    return 1;
}

int CQV7VoipServerInstance::handleFullRoutingDataSet(const std::uint8_t* payload, std::uint32_t length)
{
    // 1.
    if (length != kRoutingImageSize || std::memcmp(payload, m_routing, kRoutingImageSize) == 0)
        return 1;
    // 2.
    VoipLog& log = VoipLog::instance();
    log.write(0, "");
    log.write(0, "BEGIN Handling Packet Full Routing Data Set - Mismatch Detected ");
    // 3.-4. The server's own client first, then client ids in order.
    auto repair = [&](int slot, int clientId) {
        const std::uint8_t* wanted = payload + slot * 4;
        const std::uint8_t* held = m_routing + slot * 4;
        if (std::memcmp(wanted, held, 4) == 0)
            return;
        // Copied out first, since held points into m_routing and the calls below overwrite that
        // entry.
        const std::uint8_t oldByte = held[0];
        const std::uint16_t oldSession = read16(held + 2);
        const std::uint8_t newByte = wanted[0];
        const std::uint16_t newSession = read16(wanted + 2);
        m_routingLog->writeMismatch(*this, clientId, oldByte, newByte);
        if (oldByte != 0) {
            if (clientId == 255)
                log.writef(0, "  Routing Data Mismatch - Removing Server's Client Session Id: %d", oldSession);
            else
                log.writef(0, "  Routing Data Mismatch - Removing Client Id: %d  Session Id: %d", clientId,
                           oldSession);
            // removePlayerData finds the slot through the client record, so for a session without
            // one the entry would stay. Clearing it here covers that case.
            setRoutingEntry(slot, 0, 0);
            removePlayerData(oldSession);
        }
        // A zero routing byte means an empty slot, so the repair ends with the removal. A player
        // who only changed squad is removed and added again.
        if (newByte != 0) {
            if (clientId == 255)
                log.writef(0, "  Routing Data Mismatch - Adding Server's Client Session Id: %d", newSession);
            else
                log.writef(0, "  Routing Data Mismatch - Adding Client Id: %d   Session Id: %d", clientId,
                           newSession);
            // Undoes the packing of setPlayerData: 0xc0 is the commander of team 2, 0x04 a member
            // of squad 4 in team 1.
            setPlayerData((newByte & 0x80) ? 2 : 1, (newByte & 0x40) != 0, (newByte & 0x20) != 0, newByte & 0x0f,
                          newSession, static_cast<std::uint16_t>(clientId));
        }
    };
    repair(64, 255);
    for (int clientId = 0; clientId < 64; ++clientId)
        repair(clientId, clientId);
    // 5.
    writeRoutingDump(kPacketFullRoutingDataSet);
    log.write(0, "END Handling Packet Full Routing Data Set ");
    return 1;
}

int CQV7VoipServerInstance::handleDebugData(const std::uint8_t* payload, std::uint32_t length)
{
    // Data of another size is ignored but still answered with 1.
    if (length != kDebugDataSize)
        return 1;
    // Each debug packet tries again while the log is closed, but open hands out a failure text
    // only once, so the message is not repeated.
    if (!routingLogOn()) {
        std::string failure;
        if (!m_routingLog->open(failure) && !failure.empty())
            pushMessage(failure);
    }
    for (int slot = 0; slot < kRoutingSlots; ++slot) {
        std::memcpy(m_names[slot], payload + slot * kNameBytes, kNameBytes);
        // Names are later read as C strings, so one that fills all its bytes loses the last to the
        // terminator.
        m_names[slot][kNameBytes - 1] = '\0';
    }
    return 1;
}

void CQV7VoipServerInstance::writeRoutingDump(int packetType)
{
    m_routingLog->writeRoutingDump(*this, packetType);
}

} // namespace QV7VoipServer

// Writing the routing log's mismatch records and table dumps.

#include "External/QV7VoipServer/VoipRoutingLog.h"

#include "External/QV7VoipServer/QV7VoipServer.h"
#include "External/QV7VoipServer/VoipLog.h"
#include "External/QV7VoipServer/VoipProtocol.h"

namespace QV7VoipServer {

namespace {

// Formats an instance's routing state as text for its routing log file. Until open succeeds,
// writeMismatch and writeRoutingDump return at once, so callers need not ask whether the log is
// on. Each builds its whole record in one string and writes it in a single call. The dump goes
// from the raw routing entries to the client records and then to the channels, so the three can be
// compared for one moment.
const std::string kRule(89, '-');

// A null name and an empty one both give the fallback.
std::string nameOrFallback(const char* name, const char* fallback)
{
    return name && *name ? std::string(name) : std::string(fallback);
}

} // namespace

// Returns false both when the log is already on and when opening fails. The failure text is filled
// only at the first failed try, so an empty one means there is nothing new to report.
bool RoutingLog::open(std::string& failure)
{
    if (isOn())
        return false;
    std::string reason;
    if (m_file.open("VoipServerRouting_Instance_" + VoipLog::getFileTimeStamp(), reason))
        return true;
    if (!m_failureReported)
        failure = reason;
    // Not cleared again, so later failures stay silent.
    m_failureReported = true;
    return false;
}

void RoutingLog::writeMismatch(const CQV7VoipServerInstance& instance, int clientId, int oldRoutingByte,
                               int newRoutingByte)
{
    if (!isOn())
        return;
    std::string text = "\n" + kRule + "\n" + VoipLog::getTimeStamp() + "\n";
    const char* name = instance.getPlayerName(clientId);
    // Only a null name is replaced here; an empty one is printed as it is.
    text += "Routing Mismatch for Player: " + std::to_string(clientId) + ", " +
            (name ? std::string(name) : std::string("NAME NOT FOUND  ")) + "\n";
    text += "Last Routing Byte: " + std::to_string(oldRoutingByte) + "\n";
    text += "New  Routing Byte: " + std::to_string(newRoutingByte) + "\n";
    m_file.write(text);
}

void RoutingLog::writeRoutingDump(const CQV7VoipServerInstance& instance, int packetType)
{
    if (!isOn())
        return;
    // 1.
    std::string text = "\n" + kRule + "\n" + VoipLog::getTimeStamp() + "\n";
    text += std::string("PACKET: ") + packetName(packetType) + "\n";
    // 2.
    text += "\n\n[ROUTING BLOCK]\n\n";
    auto routingLine = [&](int slot, int clientId) {
        const std::uint8_t routingByte = instance.m_routing[slot * 4];
        // A zero routing byte marks an empty slot.
        if (routingByte == 0)
            return;
        const char* name = instance.m_names[slot];
        // The server's own client is left out while it has no name; other slots are listed even
        // with an empty one.
        if (clientId == 255 && name[0] == '\0')
            return;
        text += "Player: " + std::to_string(clientId) + ", " + name;
        // The byte 0xa3 prints as team 2, commander 0, squad leader 1, squad 3.
        text += "  Team: " + std::to_string((routingByte & 0x80) ? 2 : 1);
        text += "  Is Commander: " + std::to_string((routingByte & 0x40) ? 1 : 0);
        text += "  Is Squad Leader: " + std::to_string((routingByte & 0x20) ? 1 : 0);
        text += "  Squad Id: " + std::to_string(routingByte & 0x0f) + "\n";
    };
    // The server's own client first, in the same order as the full table's repair.
    routingLine(64, 255);
    for (int clientId = 0; clientId < 64; ++clientId)
        routingLine(clientId, clientId);
    // 3.
    text += "\n\n[CLIENT TABLES]\n\n";
    for (const auto& [sessionId, record] : instance.getClientTable().records()) {
        text += "\n" + nameOrFallback(instance.getPlayerName(record.clientId), "NAME NOT FOUND  ");
        // A client without a bound address shows as 0.0.0.0.
        text += "  IP: " + ipToText(record.ip) + "  ID: " + std::to_string(record.clientId);
        text += "  Single Channel Set Selected: " + std::to_string(record.singleSelection);
        text += std::string("  Is Multi Channel Set Selected: ") + (record.multiSelectionOn ? "1" : "0") + "\n";
        text += "  Incoming Channel:\n";
        text += std::string("    ") + channelName(record.incomingChannel) + "\n";
        text += "  Outgoing Channels: \n";
        // The set numbers printed are the indices clients name in their alternate and multi
        // frames.
        for (std::size_t set = 0; set < record.channelSets.size(); ++set) {
            text += "    Set " + std::to_string(set) + "\n";
            for (std::uint8_t channel : record.channelSets[set])
                text += std::string("      ") + channelName(channel) + "\n";
        }
    }
    // 4.
    text += "\n\n[OUTGOING CHANNEL TABLES]\n\n";
    // Listed under each channel are the sessions that listen on it, entered there by their
    // incoming channel.
    for (const auto& [channel, listeners] : instance.m_channels.channels()) {
        text += std::string(channelName(channel)) + "\n";
        for (std::uint16_t sessionId : listeners) {
            // A session without a client record still gets a line, with the fallback as its name.
            const ClientRecord* record = instance.getClientTable().find(sessionId);
            const char* name = record ? instance.getPlayerName(record->clientId) : nullptr;
            text += "  " + nameOrFallback(name, "NAME NOT FOUND") + "\n";
        }
    }
    // 5.
    m_file.write(text);
}

} // namespace QV7VoipServer

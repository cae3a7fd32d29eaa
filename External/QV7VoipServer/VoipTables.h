#pragma once
// The voice relay's routing state: one client record per voice session, the
// listeners of each of the 38 team channels, and the channel sets each role
// may talk to. Read by hosts through an instance's client table, so the
// reading side lives here inline.

#include <cstdint>
#include <map>
#include <vector>

namespace QV7VoipServer {

// Team 1 uses channels 0-18, team 2 channels 19-37: base + 0 the commander,
// base + k the leader of squad k, base + 9 + k the members of squad k.
constexpr int kChannelCount = 38;
constexpr int kTeamTwoBase = 19;
// The routing table and the name records: client ids 0-63, then 255.
constexpr int kRoutingSlots = 65;
constexpr int kRoutingImageBytes = kRoutingSlots * 4;
constexpr int kNameBytes = 25;

struct ClientRecord {
    std::uint16_t sessionId = 0;
    // Where the client's datagrams come from (address bytes in network order
    // as they lie in memory); both 0 until its first datagram.
    std::uint32_t ip = 0;
    std::uint16_t port = 0;
    // When that address was last heard from (engine clock ticks).
    std::int64_t lastHeardTicks = 0;
    std::uint16_t clientId = 0;
    std::uint8_t incomingChannel = 0;
    std::vector<std::vector<std::uint8_t>> channelSets;
    unsigned singleSelection = 0;
    std::vector<std::uint8_t> multiSelection;
    bool multiSelectionOn = false;
};

class ClientTable {
public:
    using Records = std::map<std::uint16_t, ClientRecord>;

    ClientRecord* find(std::uint16_t sessionId)
    {
        auto it = m_records.find(sessionId);
        return it == m_records.end() ? nullptr : &it->second;
    }
    const ClientRecord* find(std::uint16_t sessionId) const
    {
        auto it = m_records.find(sessionId);
        return it == m_records.end() ? nullptr : &it->second;
    }
    // In ascending session order.
    const Records& records() const { return m_records; }
    std::size_t size() const { return m_records.size(); }

    // -1 for session 0 or a single selection outside the sets; a record
    // already under the key stays.
    int insert(std::uint16_t sessionId, const ClientRecord& record);
    int remove(std::uint16_t sessionId);
    int clear();
    // Multiple selection off and emptied; -1 for an unknown session or a set
    // the client does not have (the previous single selection stays).
    int selectSingleSet(std::uint16_t sessionId, unsigned setIndex);
    // Multiple selection on, emptied, then the indices appended in order
    // (an index already there once is not repeated); -1 at the first index
    // the client does not have, the ones before it staying.
    int selectMultiSets(std::uint16_t sessionId, const std::vector<std::uint8_t>& setIndices);

private:
    Records m_records;
};

class ChannelTable {
public:
    using Listeners = std::vector<std::uint16_t>;

    const Listeners* getListeners(int channel) const
    {
        if (channel < 0 || channel > 255)
            return nullptr;
        auto it = m_channels.find(static_cast<std::uint8_t>(channel));
        return it == m_channels.end() ? nullptr : &it->second;
    }
    const std::map<std::uint8_t, Listeners>& channels() const { return m_channels; }

    int addSession(std::uint8_t channel, std::uint16_t sessionId);
    // Removes the first occurrence in the lowest channel holding it; a
    // channel left empty goes. -1 when no channel holds it.
    int removeSession(std::uint16_t sessionId);
    int clear();

private:
    std::map<std::uint8_t, Listeners> m_channels;
};

// Fills incoming channel and channel sets for a role. team 1 or 2 (others:
// channel 0, no sets); a non-commander needs squad 1-9, else false.
bool assignChannels(ClientRecord& record, int team, bool commander, bool squadLeader, int squad);

// "CHANNEL_TEAM_1_COMMANDER", "CHANNEL_TEAM_2_SQUAD_C_MEMBER 3" ...;
// "INVALID CHANNEL" outside 0-37.
const char* channelName(int channel);

} // namespace QV7VoipServer

// The voice relay's client and channel tables and the channels of each role.

#include "External/QV7VoipServer/VoipTables.h"

#include <algorithm>
#include <string>

namespace QV7VoipServer {

// Keeps the client records by session id, the listening sessions by channel, and the rule that
// turns a player's role into channels. assignChannels fills a record's incoming channel and its
// outgoing channel sets; the record then goes into the client table and its session under the
// incoming channel. A frame is routed from the sender's selected sets to the sessions under those
// channels. The two tables do not know each other, so the caller must change both.
int ClientTable::insert(std::uint16_t sessionId, const ClientRecord& record)
{
    // The selected set must exist, so a record without channel sets is refused too.
    if (sessionId == 0 || record.singleSelection >= record.channelSets.size())
        return -1;
    // emplace leaves an existing record as it is and the result is still 1; to replace one, remove
    // it first.
    m_records.emplace(sessionId, record);
    return 1;
}

int ClientTable::remove(std::uint16_t sessionId)
{
    return m_records.erase(sessionId) ? 1 : -1;
}

int ClientTable::clear()
{
    m_records.clear();
    return 1;
}

int ClientTable::selectSingleSet(std::uint16_t sessionId, unsigned setIndex)
{
    ClientRecord* record = find(sessionId);
    if (!record)
        return -1;
    // Multi selection ends even if the index is then refused, and the earlier single set applies
    // again.
    record->multiSelectionOn = false;
    record->multiSelection.clear();
    if (setIndex >= record->channelSets.size())
        return -1;
    record->singleSelection = setIndex;
    return 1;
}

int ClientTable::selectMultiSets(std::uint16_t sessionId, const std::vector<std::uint8_t>& setIndices)
{
    ClientRecord* record = find(sessionId);
    if (!record)
        return -1;
    record->multiSelectionOn = true;
    record->multiSelection.clear();
    for (std::uint8_t index : setIndices) {
        // Indices before the bad one stay selected. An empty list selects nothing, so a frame
        // would reach nobody.
        if (index >= record->channelSets.size())
            return -1;
        // A set named twice is still talked to once.
        if (std::find(record->multiSelection.begin(), record->multiSelection.end(), index) ==
            record->multiSelection.end())
            record->multiSelection.push_back(index);
    }
    return 1;
}

int ChannelTable::addSession(std::uint8_t channel, std::uint16_t sessionId)
{
    // Creates the channel on first use and does not look for duplicates.
    m_channels[channel].push_back(sessionId);
    return 1;
}

int ChannelTable::removeSession(std::uint16_t sessionId)
{
    for (auto it = m_channels.begin(); it != m_channels.end(); ++it) {
        auto at = std::find(it->second.begin(), it->second.end(), sessionId);
        if (at == it->second.end())
            continue;
        it->second.erase(at);
        // Empty channels are dropped, so the table lists only those with listeners. The erased
        // iterator is not used again, because the method returns here.
        if (it->second.empty())
            m_channels.erase(it);
        return 1;
    }
    return -1;
}

int ChannelTable::clear()
{
    m_channels.clear();
    return 1;
}

// From a team's base, channel 0 is the commander's, 1 to 9 are the squad leaders' and 10 to 18 the
// squads'. The commander flag wins over the squad leader flag, and his squad is not checked.
bool assignChannels(ClientRecord& record, int team, bool commander, bool squadLeader, int squad)
{
    record.incomingChannel = 0;
    record.channelSets.clear();
    // Any other team succeeds without channel sets, and ClientTable::insert then refuses the
    // record.
    if (team != 1 && team != 2)
        return true;
    const int base = team == 2 ? kTeamTwoBase : 0;
    if (commander) {
        record.incomingChannel = static_cast<std::uint8_t>(base);
        std::vector<std::uint8_t> leaders;
        for (int k = 1; k <= 9; ++k)
            leaders.push_back(static_cast<std::uint8_t>(base + k));
        // Set 0 reaches all nine leaders; sets 1 to 9 each reach the leader of the squad with that
        // number.
        record.channelSets.push_back(leaders);
        for (int k = 1; k <= 9; ++k)
            record.channelSets.push_back({static_cast<std::uint8_t>(base + k)});
        return true;
    }
    if (squad < 1 || squad > 9)
        return false;
    if (squadLeader) {
        // The leader of squad 3 in team 1 listens on channel 3. His set 0 is channel 12, his
        // squad, and set 1 is channel 0, the commander.
        record.incomingChannel = static_cast<std::uint8_t>(base + squad);
        record.channelSets.push_back({static_cast<std::uint8_t>(base + 9 + squad)});
        record.channelSets.push_back({static_cast<std::uint8_t>(base)});
        return true;
    }
    // A member of squad 3 in team 1 listens on 12 and talks to 12 and 3, so his leader hears him
    // too.
    record.incomingChannel = static_cast<std::uint8_t>(base + 9 + squad);
    record.channelSets.push_back(
        {static_cast<std::uint8_t>(base + 9 + squad), static_cast<std::uint8_t>(base + squad)});
    return true;
}

namespace {

struct ChannelNames {
    std::string names[kChannelCount];
    ChannelNames()
    {
        for (int team = 1; team <= 2; ++team) {
            const int base = team == 2 ? kTeamTwoBase : 0;
            const std::string prefix = "CHANNEL_TEAM_" + std::to_string(team);
            names[base] = prefix + "_COMMANDER";
            for (int k = 1; k <= 9; ++k) {
                // Squad 3 becomes letter C: channel 3 of team 1 is "CHANNEL_TEAM_1_SQUAD_C_LEADER
                // 3".
                const std::string squad = prefix + "_SQUAD_" + static_cast<char>('A' + k - 1);
                names[base + k] = squad + "_LEADER " + std::to_string(k);
                names[base + 9 + k] = squad + "_MEMBER " + std::to_string(k);
            }
        }
    }
};

} // namespace

const char* channelName(int channel)
{
    // Built at the first call and kept until the program ends, so the returned pointers stay
    // valid.
    static const ChannelNames table;
    if (channel < 0 || channel >= kChannelCount)
        return "INVALID CHANNEL";
    return table.names[channel].c_str();
}

} // namespace QV7VoipServer

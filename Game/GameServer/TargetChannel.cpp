/*
 * Decides who receives a message sent on a channel, and converts channel numbers to and from
 * names. channelReaches first settles the server channels, a missing sender and dead senders, then
 * builds a ChannelPair with the squared distance and lets the switch pick a rule. The meaning of
 * value depends on the channel: a team, a squad, a player index, or a flag in its lowest bit. Both
 * name tables are indexed by channel number, so their order must follow the channel constants.
 */
#include "Game/GameServer/TargetChannel.h"

#include "Core/Math/Vector.h"
#include "Game/GameLogic/ServerPlayer.h"

#include <cstring>

namespace game {

namespace {

const char* const kTargetChannelConsoleNames[] = {
    "TCGlobal", "TCTeam", "TCCommander", "TCSquad", "TCSquadLeader", "TCSquadId", "TCLocalTeamMedic",
    "TCLocalGroundVehicle", "TCLocalAirVehicle", "TCLocal", "TCLocalTeam", "TCVehicle", "TCServerMessage",
    "TCServerTeamMessage", "TCPlayer", "TCLocalRevive", "TCAutoLocalRevive", "TCTeamAndLocalEnemies",
    "TCSquadAndLocalEnemies",
};
// Has one entry more than the console table, for TCInvalid. Both revive channels share a name, so
// a name here does not always lead back to one channel.
const char* const kTargetChannelScriptNames[] = {
    "Global", "Team", "Commander", "Squad", "SquadLeader", "SquadId", "LocalTeamMedic", "LocalGroundVehicle",
    "LocalAirVehicle", "Local", "LocalTeam", "Vehicle", "ServerMessage", "ServerTeamMessage", "Player",
    "LocalRevive", "LocalRevive", "TeamAndLocalEnemies", "SquadAndLocalEnemies", "Invalid",
};

struct ChannelPair {
    IServerPlayer* sender;
    IServerPlayer* receiver;
    const MessageDistances& distances;
    bool havePositions = false;
    float distanceSquared = 0.0f;

    // False without positions. The distances must be stored squared: an offset of (3, 0, 4) gives
    // 25, so a reach of 5 needs the entry 25.
    bool within(int which) const { return havePositions && distanceSquared <= distances.values[which]; }
    bool sameTeam() const { return receiver->getTeam() == sender->getTeam(); }
    bool inSendersSquad() const
    {
        // Squad 0 collects the players without a squad: no squad of its own.
        return sender->getSquadId() > 0 && receiver->getSquadId() == sender->getSquadId();
    }

    // An odd value narrows the team to receivers whose vehicle kind is 2 and marks their verdict
    // as airAlert; an even one reaches the whole team.
    ChannelVerdict teamRule(int value) const
    {
        ChannelVerdict verdict;
        if (!sameTeam())
            return verdict;
        if (value & 1) {
            if (receiver->getVehicleKind() != 2)
                return verdict;
            verdict.airAlert = true;
        }
        verdict.reaches = true;
        return verdict;
    }

    // Squad mates of the sender are reached at any distance and in any vehicle kind. Other
    // teammates are measured against entry 3 for kind 0 and entry 2 for kinds 2 and 3; further
    // kinds are not reached.
    bool vehicleRule() const
    {
        if (!sameTeam())
            return false;
        if (inSendersSquad())
            return true;
        const int kind = receiver->getVehicleKind();
        if (kind == 0)
            return within(3);
        if (kind == 2 || kind == 3)
            return within(2);
        return false;
    }

    // A commander is left out even when his squad number matches.
    ChannelVerdict squadRule(int value) const
    {
        if (receiver->isCommander() || !inSendersSquad())
            return {};
        return teamRule(value);
    }
};

ChannelVerdict channelVerdictOf(bool reaches)
{
    ChannelVerdict verdict;
    verdict.reaches = reaches;
    return verdict;
}

} // namespace

std::string targetChannelScriptName(int channel)
{
    if (channel < 0 || channel > TCInvalid)
        return "(unknown)";
    return kTargetChannelScriptNames[channel];
}

std::string printTargetChannel(int channel)
{
    // The console table has no entry for TCInvalid, so that channel prints as TCGlobal here,
    // whereas targetChannelScriptName accepts it.
    if (channel < 0 || channel >= TCInvalid)
        return "TCGlobal";
    return kTargetChannelConsoleNames[channel];
}

int parseTargetChannel(const std::string& word)
{
    for (int i = 0; i < TCInvalid; ++i) {
        // Adding 2 skips the "TC", so "TCSquad" and "Squad" both match. The comparison is
        // case-sensitive, and an unknown word ends as TCGlobal.
        if (word == kTargetChannelConsoleNames[i] || word == kTargetChannelConsoleNames[i] + 2)
            return i;
    }
    return TCGlobal;
}

bool isDeadForMessages(IServerPlayer* player)
{
    return !player->isAlive() || player->isManDown();
}

ChannelVerdict channelReaches(int channel, IServerPlayer* sender, IServerPlayer* receiver, int value,
                              const MessageDistances& distances)
{
    if (!receiver)
        return {};
    // The two server channels are decided before the sender is looked at, so they work with a null
    // sender and can reach the sender himself.
    if (channel == TCServerMessage)
        return channelVerdictOf(true);
    if (channel == TCServerTeamMessage)
        return channelVerdictOf(receiver->getTeam() == value);
    if (receiver == sender)
        return {};
    if (!sender) {
        if (channel == TCGlobal)
            return channelVerdictOf(true);
        if (channel == TCCommander)
            return channelVerdictOf(receiver->isCommander() || receiver->isSquadLeader());
        return {};
    }
    const bool reviveChannel = channel == TCLocalRevive || channel == TCAutoLocalRevive;
    // On the revive channels a sender who is man down does not count as dead, so he can still
    // reach the living. A sender who does count as dead reaches only receivers who are dead or
    // down.
    const bool senderDead = !sender->isAlive() || (!reviveChannel && sender->isManDown());
    if (senderDead && !isDeadForMessages(receiver))
        return {};

    ChannelPair pair{sender, receiver, distances};
    math::Vec3 from;
    math::Vec3 to;
    if (sender->getPosition(from) && receiver->getPosition(to)) {
        pair.havePositions = true;
        const float dx = to.x - from.x;
        const float dy = to.y - from.y;
        const float dz = to.z - from.z;
        pair.distanceSquared = dx * dx + dy * dy + dz * dz;
    }
    const bool positions = pair.havePositions;

    switch (channel) {
    case TCGlobal:
        return channelVerdictOf(true);
    case TCTeam:
        return positions ? pair.teamRule(value) : ChannelVerdict{};
    case TCCommander:
        return channelVerdictOf((receiver->isCommander() || receiver->isSquadLeader()) && pair.sameTeam());
    case TCSquad:
        return positions ? pair.squadRule(value) : ChannelVerdict{};
    case TCSquadLeader:
        return channelVerdictOf(receiver->getSquadId() == value && receiver->isSquadLeader() && pair.sameTeam());
    case TCSquadId:
        return channelVerdictOf(receiver->getSquadId() == value && pair.sameTeam());
    case TCLocalTeamMedic:
    case TCLocalRevive:
        // A teammate with the marked kit is reached within entry 0; anyone else, enemies included,
        // within entry 1.
        if (pair.sameTeam() && receiver->hasMarkedKit() && pair.within(0))
            return channelVerdictOf(true);
        return channelVerdictOf(pair.within(1));
    case TCLocalGroundVehicle:
        return channelVerdictOf(positions && (pair.within(1) || pair.vehicleRule()));
    case TCLocalAirVehicle:
        return channelVerdictOf(positions && pair.vehicleRule());
    case TCLocal:
        return channelVerdictOf(pair.within(0));
    case TCLocalTeam:
        return channelVerdictOf(pair.sameTeam() ? pair.within(0) : pair.within(1));
    case TCVehicle: {
        world::IObject* root = sender->getRootVehicle();
        // The null check keeps two players without a root vehicle from matching each other.
        return channelVerdictOf(root && root == receiver->getRootVehicle());
    }
    case TCPlayer:
        return channelVerdictOf(receiver->getIndex() == value);
    case TCAutoLocalRevive:
        return channelVerdictOf(pair.within(1));
    case TCTeamAndLocalEnemies:
        if (!positions)
            return {};
        // Nearness is tested first, so a receiver within entry 1 is reached without airAlert being
        // set, whatever his team or the value.
        return pair.within(1) ? channelVerdictOf(true) : pair.teamRule(value);
    case TCSquadAndLocalEnemies:
        if (!positions)
            return {};
        return pair.within(1) ? channelVerdictOf(true) : pair.squadRule(value);
    default:
        return {};
    }
}

} // namespace game

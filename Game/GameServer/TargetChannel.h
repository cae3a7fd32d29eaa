#pragma once
// Chat and radio channels (TargetChannel, 0 to 19) and the rule of each that
// decides which players hear a message: team, squad, commander, distance,
// vehicle and dead rules, measured against the game server's four message
// distances (squared).

#include <string>

namespace game {

class IServerPlayer;

enum TargetChannel : int {
    TCGlobal = 0,
    TCTeam = 1,
    TCCommander = 2,
    TCSquad = 3,
    TCSquadLeader = 4,
    TCSquadId = 5,
    TCLocalTeamMedic = 6,
    TCLocalGroundVehicle = 7,
    TCLocalAirVehicle = 8,
    TCLocal = 9,
    TCLocalTeam = 10,
    TCVehicle = 11,
    TCServerMessage = 12,
    TCServerTeamMessage = 13,
    TCPlayer = 14,
    TCLocalRevive = 15,
    TCAutoLocalRevive = 16,
    TCTeamAndLocalEnemies = 17,
    TCSquadAndLocalEnemies = 18,
    TCInvalid = 19,
};

// Squared distances: 100 units, 15 units, and the two vehicle distances.
struct MessageDistances {
    float values[4] = {10000.0f, 225.0f, 10000.0f, 10000.0f};
};

// The channel's script name ("(unknown)" above 19).
std::string targetChannelScriptName(int channel);
// The console name ("TCGlobal" for a value without one); an unknown console
// name reads as TCGlobal.
std::string printTargetChannel(int channel);
int parseTargetChannel(const std::string& word);

// A player counts as dead when it is not alive or is man-down.
bool isDeadForMessages(IServerPlayer* player);

struct ChannelVerdict {
    bool reaches = false;
    // The team rule with bit 0 of the value: the receiver also gets the
    // air alert.
    bool airAlert = false;
};

// Whether receiver hears a message of sender (null: none) on the channel
// with the message value, by the channel's rule and the dead rule (a dead
// sender reaches only dead receivers, except that a man-down sender counts
// as living on the two revive channels). Channels 12 and 13 ignore the
// sender; 0 and 2 work without one; every other channel needs one.
ChannelVerdict channelReaches(int channel, IServerPlayer* sender, IServerPlayer* receiver, int value,
                              const MessageDistances& distances);

} // namespace game

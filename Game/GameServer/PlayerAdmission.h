#pragma once
// Who is refused or makes room when a client's player information arrives:
// the full-server rule with reserved slots, a profile id already in play and
// a player already at the joining index. The game server gathers the facts,
// carries out the kicks this decides and then creates the player.

#include <functional>
#include <string>
#include <vector>

namespace game {

struct PlayerInfo;

struct AdmissionPlayer {
    int index = 0;
    std::string name;
    int profileId = 0;
    // Whether the player came through a connection (only such players make
    // room for a reserved slot).
    bool connected = false;
};

struct AdmissionFacts {
    // sv.internet: a reserved name is only a claim on an internet server.
    bool internet = false;
    // Players the player manager holds and the most it takes.
    int playerCount = 0;
    int maxPlayers = 64;
    int reservedSlotsInUse = 0;
    int numReservedSlots = 0;
    std::function<bool(const std::string&)> isReserved;
    std::vector<AdmissionPlayer> players;
};

struct AdmissionKick {
    int index = 0;
    int reason = 0;
};

struct AdmissionDecision {
    // False: the joining player is refused (its kick is in kicks).
    bool admit = true;
    std::vector<AdmissionKick> kicks;
};

// Reason codes of the refusals decided here.
constexpr int kKickServerFull = 2;
constexpr int kKickPlayerAtIndex = 13;
constexpr int kKickProfileInUse = 32;
constexpr int kKickForReservedSlot = 35;

AdmissionDecision decideAdmission(int joiningIndex, const PlayerInfo& info, const AdmissionFacts& facts);

} // namespace game

#pragma once
// What the AI's squads read of the game and of the rest of the AI, and the
// few things they do there: the players (by player id) with their objects,
// the game's squad and commander interfaces, path finding for a player's
// vehicle, the terrain, the strategic areas, the bots' orders and radios,
// and the side's strategic AI when it commands the side. The squads reach
// nothing else, so tests and the library each install their own world.
//
// Sides are 1 and 2; squad numbers handed to the game are the AI's
// zero-based numbers plus one (the callers add the one).

#include "Core/Math/Vector.h"

#include <cstdint>
#include <vector>

namespace ai {

class AIStrategicObject;
class BotSquadMember;

// One player as the squads see it (its vehicle's object when seated).
struct SquadPlayerView {
    bool exists = false;
    bool alive = false;
    // The player is controlled by a bot of this library.
    bool isBot = false;
    // Not a human: bots and other AI players.
    bool isAI = false;
    int side = 0;
    bool hasPosition = false;
    math::Vec3 position;
    math::Vec3 velocity;
    math::Vec3 forward;
    // Information type bits of the object: 2 air, 4 hover, 16 the third
    // vehicle flag, 512 soldier.
    std::uint32_t kindFlags = 0;
    bool hasUnit = false;
    bool hasPathData = false;
    // The player drives a vehicle (not on foot).
    bool drives = false;
    float unitSize = 1.0f;
    // The path-finding map of the vehicle class.
    int vehicleClass = 0;
    float strategicStrength[2] = {0.0f, 0.0f};
    // The player class of the soldier's kit (2 ammunition, 4 repair, 5
    // medic); -1 without one.
    int playerClass = -1;
    float unitValue = 0.0f;
};

class SquadWorld {
public:
    static constexpr std::uint32_t kAir = 2;
    static constexpr std::uint32_t kHover = 4;
    static constexpr std::uint32_t kThirdVehicleFlag = 16;
    static constexpr std::uint32_t kSoldier = 512;

    virtual ~SquadWorld() = default;

    // ---- Clock, random numbers, terrain.
    virtual double now() = 0;
    // Uniform in [0, 1).
    virtual float random() = 0;
    virtual float groundHeight(float x, float z) = 0;

    // ---- Players.
    // False (out untouched except exists) for a player the game does not know.
    virtual bool viewPlayer(int playerId, SquadPlayerView& out) = 0;
    // The human players the game knows (cleared first).
    virtual void listHumanPlayers(std::vector<int>& out) = 0;
    // The bots the bot manager runs of the side (cleared first).
    virtual void listBots(int side, std::vector<int>& out) = 0;
    // The player whose object (or vehicle) the information handle of the
    // side names; -1 for none.
    virtual int playerOfHandle(int handle, int side) = 0;
    // The position of the handle's object for the side; false without one.
    virtual bool handlePosition(int handle, int side, math::Vec3& out) = 0;
    // The bot's record of its squad membership (null to clear).
    virtual void attachMember(int playerId, BotSquadMember* member) = 0;

    // ---- Path finding for the player's vehicle class.
    virtual bool isReachable(int playerId, const math::Vec3& point) = 0;
    // The point is not blocked for the player's vehicle class.
    virtual bool isPassable(int playerId, const math::Vec3& point) = 0;

    // ---- The game's squads (squad numbers 1-based, teams 1 and 2).
    virtual int squadCount() = 0;
    virtual int maxSquadSize() = 0;
    // Joins the player to the squad: a bot through its own squad adapter,
    // a human directly.
    virtual bool joinSquad(int squad, int playerId) = 0;
    // The game's own join of the player (what the adapter asks).
    virtual bool joinGameSquad(int squad, int playerId) = 0;
    virtual bool leaveSquad(int squad, int playerId) = 0;
    virtual bool isSquadLeader(int squad, int playerId) = 0;
    // kind: 0 attack (game type 5), 1 defend (6), 2 move (4).
    virtual void setSquadOrder(int kind, const math::Vec3& position, int squad, int team) = 0;
    virtual void acceptOrder(int kind, int squad, int playerId) = 0;
    virtual void declineOrder(int kind, int squad, int playerId) = 0;
    virtual void requestOrder(int squad, int playerId) = 0;
    // The member notices that follow the AI's decision (accepted or not).
    virtual void memberNotice(bool accepted, int squad, int playerId) = 0;
    virtual void getOrderPosition(bool fromCommander, int team, int squad, math::Vec3& out) = 0;

    // ---- The commander's voice and orders.
    // kind 0 "attack_position", 1 "defend".
    virtual void commanderSay(int kind, int team) = 0;

    // ---- The side's strategic AI (none: a human or nobody commands).
    virtual bool saiCommands(int /*side*/) { return false; }
    // The strategic AI of the side exists and is not disabled.
    virtual bool saiEnabled(int side) { return saiCommands(side); }
    virtual bool ownsLiveControlPoint(int /*side*/) { return false; }
    // Through the strategic AI's order issuer: an attack (defend false) or
    // defend order for the squad (1-based) of the team.
    virtual void issueCommanderOrder(int /*team*/, int /*squad*/, bool /*defend*/, const math::Vec3& /*point*/) {}
    // The bot's home area for the strategic AI; -22 without a record.
    virtual int homeArea(int /*playerId*/) { return -22; }

    // ---- Strategic areas.
    virtual AIStrategicObject* mostAttractiveArea(const math::Vec3& point, int side) = 0;
    virtual math::Vec3 areaOrderPosition(const AIStrategicObject& area, int side, int vehicleClass) = 0;
    // The area's order radius plus the settings' margin.
    virtual float areaOrderRadius(const AIStrategicObject& area, int side) = 0;
    virtual bool areaContains(const AIStrategicObject& area, const math::Vec3& point) = 0;
    virtual bool areaOwned(const AIStrategicObject& area, int side) = 0;
    virtual bool areaTakeable(const AIStrategicObject& area, int side) = 0;
    virtual bool areaHostile(const AIStrategicObject& area, int side) = 0;
    virtual float areaControlPointRadius(const AIStrategicObject& area) = 0;
    // Sends the bot along the area route from its home area to the
    // objective (the member standing at memberPosition, bound for target);
    // false when the bot's home area is unknown or reaches no route.
    virtual bool sendAlongAreaRoute(int /*playerId*/, AIStrategicObject& /*objective*/, int /*side*/,
                                    const math::Vec3& /*memberPosition*/, const math::Vec3& /*target*/)
    {
        return false;
    }

    // ---- The bots.
    // A route order of one waypoint (ground units).
    virtual void giveRouteOrder(int playerId, const math::Vec3& point) = 0;
    // A move order for aircraft with the arrival radius.
    virtual void giveMoveOrder(int playerId, const math::Vec3& point, float radius) = 0;
    // The urgency the bot's current waypoint order reports; -1 without one.
    virtual float orderUrgency(int playerId) = 0;
    // The bot's current waypoint target; false without one.
    virtual bool orderTarget(int playerId, math::Vec3& out) = 0;
    // The bot's current order already runs to the point (within 10 m).
    virtual bool orderRunsTo(int playerId, const math::Vec3& point) = 0;
    virtual void setAdvance(int playerId, bool advance) = 0;
    virtual void sendRadio(int playerId, int message) = 0;
    // The first message of the inbox kind: its sender, -1 when none.
    virtual int firstInboxSender(int playerId, int kind) = 0;
    // Marks the unhandled messages of the kind handled; how many.
    virtual int takeUnhandled(int playerId, int kind) = 0;
    // The target enters the bot's memory as another's sighting.
    virtual void shareTarget(int playerId, int targetHandle) = 0;
    // Whether the player is run by a bot of this library.
    virtual bool isBotPlayer(int playerId) = 0;
};

// The installed world; null when none is.
SquadWorld* squadWorld();
void setSquadWorld(SquadWorld* world);

} // namespace ai

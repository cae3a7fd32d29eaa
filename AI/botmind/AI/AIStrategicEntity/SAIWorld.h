#pragma once
// What the strategic AI of a side reads of the game and of its bots, and
// the few things it does there: the clocks and the AI's random numbers,
// the settings it obeys, tickets and control points, the units the side
// knows, the game's commander (assets, replies, squad orders), and per bot
// (by player id) its state, squad, spawn choice and orders. The strategic
// AI reaches nothing else of the game, so the library and the tests each
// install their own world.

#include "Core/Math/Vector.h"

#include <functional>

namespace ai {

class AIStrategicObject;
class SAI;

// One bot as the strategic AI sees it.
struct SAIBotView {
    // The bot manager runs a bot for the player.
    bool exists = false;
    bool spawned = false;
    // The bot's object has a Unit record.
    bool hasUnit = false;
    math::Vec3 position;
    // The path-finding map of the bot's vehicle class.
    int vehicleClass = 0;
    // The vehicle (equipment) type of the unit; -1 without one.
    int unitType = -1;
    // The object's type index (0-7); -1 without one.
    int typeIndex = -1;
    float battleStrength[8] = {};
    // Strategic strength: 0 attack, 1 defence.
    float strategicStrength[2] = {};
    // The bot's current waypoint order is active and is a route order.
    bool routeOrderActive = false;
    // Entries in the current-target list of the bot's target memory.
    int currentTargets = 0;
    // The object the bot's player reports for the side is the bot's own.
    bool reportsOwnObject = false;
};

class SAIWorld {
public:
    virtual ~SAIWorld() = default;

    // ---- Clocks and random numbers.
    virtual double now() = 0;
    // The monotonic wall clock in seconds (the slice is measured on it).
    virtual double wallClock() = 0;
    // Uniform in [0, 1): the AI generator's next value times 2^-32.
    virtual double random() = 0;

    // ---- Settings.
    virtual float updateFrequency() = 0;
    // Waiting bots get a spawn point chosen for them.
    virtual bool spawnChoiceEnabled() = 0;

    // ---- Game state.
    virtual int tickets(int side) = 0;
    virtual int controlPoints(int side) = 0;
    // The point's radius; false when the game has no such point.
    virtual bool controlPointInfo(int id, math::Vec3& position, float& radius) = 0;
    // The capture value of the point (1 without one).
    virtual float controlPointValue(int id) = 0;
    virtual float groundHeight(float x, float z) = 0;
    // The bots (AI players) the game counts on the side.
    virtual int countBots(int side) = 0;
    // Every unit the side knows that a player controls (a vehicle's
    // occupants one by one): its side, its weighting factor, its eight
    // battle-strength values and its type index (-1 none).
    using UnitVisitor = std::function<void(int unitSide, float weight, const float* battle, int typeIndex)>;
    virtual void forEachKnownUnit(int side, const UnitVisitor& visit) = 0;

    // ---- The game's commander (sides 1 and 2).
    // Asset 0 (the first strike) or 1 (the second) exists and is ready.
    virtual bool assetReady(int asset, int side) = 0;
    // Requester -1: the strategic AI itself.
    virtual void strike(int asset, int side, int requester, float x, float z) = 0;
    virtual void reconnaissance(int side, int requester, float x, float z) = 0;
    virtual void supplyDrop(int side, int requester, float x, float z) = 0;
    // Reply kinds: 0 supply refused, 1 strike refused, 2 strike
    // unavailable, 3 reconnaissance refused.
    virtual void reply(int kind, int side, int requester) = 0;
    // The requester (a squad number of the side) is one the game knows.
    virtual bool isKnownRequester(int side, int requester) = 0;
    // A commander order of game type 5 (attack), 6 (defend) or 4 (move).
    virtual void orderSquad(int gameType, const math::Vec3& point, int squad, int side) = 0;

    // ---- Bots (by player id).
    virtual bool viewBot(int playerId, SAIBotView& out) = 0;
    // Joins the bot's player to a squad of the side.
    virtual void joinSquad(int playerId, int side) = 0;
    // The bot's death and spawn listeners for this strategic AI.
    virtual void attachListeners(int playerId, SAI& sai) = 0;
    virtual void clearSpawnChoice(int playerId) = 0;
    virtual void markWaitingToSpawn(int playerId) = 0;
    // The bot is moved to another spawn point (its spawn choice becomes the
    // point, the game is told).
    virtual void transferToSpawnPoint(int playerId, int point) = 0;
    // 0 when the side has no spawn point, -1 when none qualifies.
    virtual int chooseSpawnPoint(int side, int playerId) = 0;
    virtual void chooseSpawnForWaitingBot(int areaIndex, int playerId) = 0;
    // The bot's squad member reconsiders its movement.
    virtual void reconsiderMovement(int playerId) = 0;
    // The area gives the bot its move order.
    virtual void orderIntoArea(AIStrategicObject& area, int playerId, int side) = 0;
};

} // namespace ai

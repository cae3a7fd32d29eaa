#pragma once
// "IAIGame": what the AI library asks the game about the match: the
// settings that size the bot population, tickets, control points, spawn
// groups and spawn points, the level's path and view distance, whether a
// round is played, explosives near a bot; and two actions (reporting an
// enemy to the reporter's side, sending a small game event). Teams are 1
// and 2; ids are the game's own. The loading flag is the game's: true while
// a level loads.

#include "Core/Math/Vector.h"

#include <string>
#include <vector>

namespace ai {

class IAIObject;
class IAIPlayer;

// A small game event the AI has sent to every client: its kind, the
// player it comes from, a level and the players it marks.
struct AISmallEventRecord {
    int kind = 0;
    int playerIndex = 0;
    int radarLevel = 0;
    std::vector<int> marked;
};

class IAIGame {
public:
    virtual ~IAIGame() = default;
    virtual int getMaxPlayers() = 0;
    // The bot options of the game's menu: the maximum number of bots,
    // whether humans count against it and the bot skill. False when the
    // game has none (the outputs may still be written).
    virtual bool getMenuSettings(int& maxBots, bool& maxBotsIncludeHumans, float& botSkill) = 0;
    virtual bool isServer() = 0;
    virtual int getTickets(int team) = 0;
    // The nearest explosive the player knows that is not of its team and
    // not excluded, among the first 100 it knows; false (outputs untouched)
    // when none.
    virtual bool findNearestKnownExplosive(IAIPlayer* aiPlayer, float x, float y, float z, bool& personnelTriggered,
                                           math::Vec3& position, math::Vec3& axis, int& objectId,
                                           const std::vector<int>& excluded) = 0;
    virtual int countControlPoints(int team) = 0;
    virtual int getControlPointTeam(int controlPointId) = 0;
    virtual float getControlPointProgress(int controlPointId) = 0;
    // Answers canChangeTeam.
    virtual bool getControlPointInfo(int controlPointId, math::Vec3& position, float& radius, bool& canChangeTeam) = 0;
    // The first control point inside the ground rectangle from corner to
    // 2 * centre - corner, edges included; -1 when none.
    virtual int findControlPointInArea(const math::Vec2& corner, const math::Vec2& centre) = 0;
    // Rebuilt on each call.
    virtual const std::vector<int>& getSpawnGroups(int team) = 0;
    virtual const math::Vec3* getSpawnGroupPosition(int groupId) = 0;
    virtual int getSpawnGroupLinkId(int groupId) = 0;
    // Appends.
    virtual void getInfantrySpawnPositions(std::vector<math::Vec3>& out) = 0;
    virtual void getControlPointPositions(std::vector<math::Vec3>& out) = 0;
    virtual bool canTeamSpawnAtGroup(int team, int groupId) = 0;
    virtual bool doesGroupSpawnIntoVehicle(int groupId) = 0;
    virtual int getGroupSpawnVehicleValue(int groupId, int team) = 0;
    virtual std::string getLevelPath() = 0;
    virtual int getSquadSlotCount() = 0;
    virtual int getMaxSquadSize() = 0;
    virtual float getViewDistance() = 0;
    virtual bool isRoundPlaying() = 0;
    virtual void setFlag(bool flag) = 0;
    virtual bool getFlag() = 0;
    virtual void reportEnemy(IAIPlayer* reportingPlayer, IAIObject* enemy) = 0;
    virtual void sendEvent(const AISmallEventRecord& record) = 0;
    virtual float getBotSkill() = 0;
    virtual bool alwaysTrue() = 0;
};

} // namespace ai

#pragma once
// The game's answers to the AI library about the running match, registered
// as "IAIGame": bot population settings, tickets, control points, spawn
// groups and spawn points, the level's path and view distance, whether a
// round is played, the explosives a bot knows of, and the small events the
// AI sends to every client. It keeps no game state: each operation asks the
// game at the moment of the call. Its one flag is the game's loading flag,
// true from construction until the level's resources are loaded.

#include "AI/AIInterface/NamedInterface.h"
#include "AI/Interface/IAIGame.h"

namespace world {
class IObject;
}

namespace ai {

class AIGame final : public NamedInterface<IAIGame, named::kGame> {
public:
    int getMaxPlayers() override;
    bool getMenuSettings(int& maxBots, bool& maxBotsIncludeHumans, float& botSkill) override;
    bool isServer() override;
    int getTickets(int team) override;
    bool findNearestKnownExplosive(IAIPlayer* aiPlayer, float x, float y, float z, bool& personnelTriggered,
                                   math::Vec3& position, math::Vec3& axis, int& objectId,
                                   const std::vector<int>& excluded) override;
    int countControlPoints(int team) override;
    int getControlPointTeam(int controlPointId) override;
    float getControlPointProgress(int controlPointId) override;
    bool getControlPointInfo(int controlPointId, math::Vec3& position, float& radius, bool& canChangeTeam) override;
    int findControlPointInArea(const math::Vec2& corner, const math::Vec2& centre) override;
    const std::vector<int>& getSpawnGroups(int team) override;
    const math::Vec3* getSpawnGroupPosition(int groupId) override;
    int getSpawnGroupLinkId(int groupId) override;
    void getInfantrySpawnPositions(std::vector<math::Vec3>& out) override;
    void getControlPointPositions(std::vector<math::Vec3>& out) override;
    bool canTeamSpawnAtGroup(int team, int groupId) override;
    bool doesGroupSpawnIntoVehicle(int groupId) override;
    int getGroupSpawnVehicleValue(int groupId, int team) override;
    std::string getLevelPath() override;
    int getSquadSlotCount() override { return kSquadSlotCount; }
    int getMaxSquadSize() override { return kMaxSquadSize; }
    float getViewDistance() override;
    bool isRoundPlaying() override;
    void setFlag(bool flag) override { m_flag = flag; }
    bool getFlag() override { return m_flag; }
    void reportEnemy(IAIPlayer* reportingPlayer, IAIObject* enemy) override;
    void sendEvent(const AISmallEventRecord& record) override;
    float getBotSkill() override;
    bool alwaysTrue() override { return true; }

    static constexpr int kSquadSlotCount = 10;
    static constexpr int kMaxSquadSize = 6;
    // At most this many known explosives are looked at per search.
    static constexpr int kMaxExplosivesExamined = 100;
    // The view distance the AI never exceeds.
    static constexpr float kViewDistanceCap = 300.0f;

    // The distance the fog (start, end, a, b) lets one see, before the caps:
    // the fog density a*t below b, b + t^3 above, first reaching 0.8 at the
    // fraction t of the way from start to end. Finite for any values.
    static float fogViewDistance(float start, float end, float a, float b);

private:
    bool m_flag = true;
    // The last listing of getSpawnGroups.
    std::vector<int> m_spawnGroups;
    math::Vec3 m_spawnGroupPosition;
    // Scratch room of the explosive search, empty between calls.
    std::vector<world::IObject*> m_knownMines;
};

} // namespace ai

#pragma once
// The score manager: the points each kind of action earns, the limits that
// turn accumulated support work into a score event, and the round state all
// clients see (both teams' tickets and rounds won, sixteen further team
// values, the winner and the victory type). It awards nothing itself. Its
// networkable part (ScoreStateNetworkable.h) carries the round state.

#include "Game/GameLogic/IScoreManager.h"

#include <cstdint>
#include <memory>

namespace game {

class ScoreStateNetworkable;

constexpr int kClassIdScoreManager = 50361;
constexpr const char* kClassNameScoreManager = "vosk.zum.world.ScoreManager";

// One team's round record.
struct TeamScore {
    int team = 0;
    // Team values 1 to 16 at indices 0 to 15; carried to the clients as they
    // stand.
    std::int32_t values[16] = {};
    std::int32_t tickets = 0;
    std::int32_t roundsWon = 0;
    std::int32_t ticketState = 0;
    std::uint8_t ticketChangeActive = 0;

    // Clamped to 0..9999.
    void setTickets(int n);
    // Floors at 0.
    void removeTickets(int n);
    void setTicketState(int n) { ticketState = n; }
    void setTicketChangeActive(bool on) { ticketChangeActive = on ? 1 : 0; }
};

// The points per action, in the order the score manager's setters take them.
enum ScorePoints : int {
    SPDeath,
    SPKill,
    SPAssistKill,
    SPInDirectKill,
    SPTeamKill,
    SPHeal,
    SPSoldierRevive,
    SPRepair,
    SPAmmo,
    SPVehicleRevive,
    SPFlagCapture,
    SPFlagReturn,
    SPControlPointCapture,
    SPObjective,
    SPDriverPassenger,
    SPTeamDamage,
    SPTeamVehicleDamage,
    SPCount
};

class ScoreManager final : public IScoreManager {
public:
    ScoreManager();
    ScoreManager(const ScoreManager&) = delete;
    ScoreManager& operator=(const ScoreManager&) = delete;

    int addRef() override;
    int getRefCount() override;
    int release() override;
    // 1 and 50360: the manager; 1477861374: its networkable part.
    void* queryInterface(int interfaceId) override;

    // Team 1 or 2; null for any other.
    TeamScore* getTeamRecord(int team);

    // IScoreManager (other teams are ignored, getters answer 0).
    int getTickets(int team) override;
    void setTickets(int team, int tickets) override;
    void subtractTickets(int team, int tickets) override;
    int getTicketState(int team) override;
    void setTicketState(int team, int state) override;
    void setTicketChangeActive(int team, bool active) override;
    int getRoundsWon(int team) override;
    void setRoundsWon(int team, int rounds) override;
    void setWinner(int team) override;
    int getWinner() override { return m_winner; }
    void storeWinner(int team) { m_winner = static_cast<std::uint8_t>(team); }
    void setVictoryType(int type) override { m_victoryType = static_cast<std::uint8_t>(type); }
    int getVictoryType() override { return m_victoryType; }
    void reset() override;

    void setHealScoreLimit(float v) { m_healScoreLimit = v; }
    float getHealScoreLimit() override { return m_healScoreLimit; }
    void setRepairScoreLimit(float v) { m_repairScoreLimit = v; }
    float getRepairScoreLimit() override { return m_repairScoreLimit; }
    void setAmmoScoreLimit(float v) { m_ammoScoreLimit = v; }
    float getAmmoScoreLimit() override { return m_ammoScoreLimit; }
    void setTeamDamageLimit(float v) { m_teamDamageLimit = v; }
    float getTeamDamageLimit() { return m_teamDamageLimit; }
    void setTeamVehicleDamageLimit(float v) { m_teamVehicleDamageLimit = v; }
    float getTeamVehicleDamageLimit() override { return m_teamVehicleDamageLimit; }

    void setPoints(ScorePoints which, int points) { m_points[which] = points; }
    int getPoints(ScorePoints which) const { return m_points[which]; }
    // The same per kind, as the console binds them.
    template <ScorePoints P>
    void setPointsOf(int points)
    {
        m_points[P] = points;
    }
    template <ScorePoints P>
    int getPointsOf()
    {
        return m_points[P];
    }

    ScoreStateNetworkable& networkable() { return *m_networkable; }

private:
    ~ScoreManager() override;

    int m_refCount = 1;
    int m_points[SPCount];
    float m_healScoreLimit = 100.0f;
    float m_repairScoreLimit = 100.0f;
    float m_ammoScoreLimit = 100.0f;
    float m_teamDamageLimit = 50.0f;
    float m_teamVehicleDamageLimit = 25.0f;
    std::uint8_t m_winner = 0;
    std::uint8_t m_victoryType = 4;
    TeamScore m_teams[2];
    std::unique_ptr<ScoreStateNetworkable> m_networkable;
};

} // namespace game

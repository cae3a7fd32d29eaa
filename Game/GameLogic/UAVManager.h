#pragma once
// The UAVs of the two teams: an accepted order makes the team's drone from
// the template that "UAVControlObject" names, places it above the highest
// ground around the ordered centre and tells every connection (game-logic
// event 22); each step it circles while the team's UAV time runs and its
// UAV station stands, and is removed otherwise or when the drone is gone
// (event 23).

#include "Core/Math/Vector.h"

namespace world {
class IObject;
}

namespace game {

class CommanderAssets;
class GameLogic;
class UAVVehicle;

constexpr int kUavCreatedEvent = 22;
constexpr int kUavRemovedEvent = 23;
// The ground search takes at most this many samples per direction.
constexpr int kUavMaxGroundSamples = 256;

class UAVManager {
public:
    UAVManager(CommanderAssets& assets, GameLogic* logic);
    ~UAVManager();
    UAVManager(const UAVManager&) = delete;
    UAVManager& operator=(const UAVManager&) = delete;

    // Makes the team's drone (teams 1 and 2) at the position.
    void createUav(int team, const math::Vec3& position);
    void update(float dt);
    void removeUav(int team);
    // Removes both drones (level start and end).
    void clear();

    world::IObject* getUav(int team) const;
    bool isActive(int team) const;
    // Degrees a second about the up axis the team's drone turns at.
    float getTurn(int team) const { return team == 1 || team == 2 ? m_turn[team - 1] : 0.0f; }

private:
    CommanderAssets& m_assets;
    GameLogic* m_logic;
    world::IObject* m_uav[2] = {nullptr, nullptr};
    float m_speed[2] = {0.0f, 0.0f};
    float m_turn[2] = {0.0f, 0.0f};
    bool m_active[2] = {false, false};
};

} // namespace game

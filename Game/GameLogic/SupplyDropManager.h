#pragma once
// The commander's supply drops: a request (at most one every 2 seconds of
// game time) becomes a crate created high above the ground at (x, z), the
// requesting team is told where it comes down (notice 83), a crate that
// lands with its parachute part is kept for the game logic's supply drop
// lifetime and then removed, and one that lands on a vehicle that just
// moved is removed at once. On a client a request goes to the server.

#include "Game/Common/ISupplyDropManager.h"

#include <map>

namespace game {

class SupplyDropManager final : public ISupplyDropManager {
public:
    static constexpr float kRequestInterval = 2.0f;
    static constexpr float kVehicleContactWindow = 3.0f;
    static constexpr float kProbeTop = 500.0f;
    static constexpr int kTeamNotice = 83;

    bool requestSupplyDrop(int team, float x, float z) override;
    void dropSupplies(int team, float x, float z);
    bool spawnSupplyCrate(int team, float x, float y, float z);
    void notifyTeam(int team, float x, float y, float z);
    bool onSupplyObjectContact(world::IObject* crate, world::IObject* other) override;
    bool registerCrate(int objectId);
    bool destroyCrate(world::IObject* crate);
    void update() override;
    void clear() override;

    // The crates kept: object id to the game second of registration.
    const std::map<int, double>& getCrates() const { return m_crates; }
    // The height a crate dropped at (x, z) starts from.
    static float dropHeight(float x, float z);

private:
    std::map<int, double> m_crates;
    double m_lastRequest = 0.0;
};

// The program's supply drop manager.
SupplyDropManager& supplyDropManagerInstance();

} // namespace game

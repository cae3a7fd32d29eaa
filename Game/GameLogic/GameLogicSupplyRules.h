#pragma once
// The game rules supply depots and supply objects ask on the server: the
// server's game logic keeps the depots' register and the round's
// player-controllable objects, finds the nearest control point's team, and
// applies the supplies' damage and healing through its damage and repair
// entries; titans come from the titan manager, the score threshold from the
// score manager, and destruction from the game server. The server game logic
// registers one while it exists.

#include "Game/Objects/Game/SupplyRules.h"

namespace game {

class GameLogic;

class GameLogicSupplyRules final : public ISupplyRules {
public:
    explicit GameLogicSupplyRules(GameLogic& logic) : m_logic(logic) {}

    bool isServer() override;
    void addSupplyDepot(world::IObject* depot) override;
    void removeSupplyDepot(world::IObject* depot) override;
    const std::map<int, world::IObject*>& getPlayerControlObjects() override;
    int getClosestControlPointTeam(const math::Vec3& position) override;
    void damageObject(world::IObject* target, float amount, const math::Vec3& position, const math::Vec3& direction,
                      int material) override;
    bool repairObject(world::IObject* target, float amount, world::IPlayer* healer, int materialA,
                      int materialB) override;
    float getAmmoScoreLimit() override;
    void rewardAmmunitionProvider(world::IPlayer* provider, world::IObject* position) override;
    bool isTitan(world::IObject* root) override;
    void destroyObject(world::IObject* object) override;

private:
    GameLogic& m_logic;
};

} // namespace game

#pragma once
// The game rules projectiles ask on the server: objects are destroyed
// through the game server, a hit on the wrong material damages through the
// damage rules, the game logic keeps the projectile list, the titan manager
// tells titans apart, and missile announcements go to every client through
// the game server. The server game logic registers one while it exists.

#include "Game/Objects/Weapons/ProjectileRules.h"

namespace game {

class GameLogic;

class GameLogicProjectileRules final : public IProjectileRules {
public:
    explicit GameLogicProjectileRules(GameLogic& logic) : m_logic(logic) {}

    bool isServer() override;
    void destroyObject(world::IObject* object) override;
    void damageObject(world::IObject* object, float amount, const math::Vec3& position) override;
    void addProjectile(world::IObject* projectile) override;
    void removeProjectile(world::IObject* projectile) override;
    bool isTitan(world::IObject* root) override;
    void announceMissile(world::IObject* projectile, int playerIndex, int itemIndex,
                         bool fromDefaultVehicle) override;

private:
    GameLogic& m_logic;
};

} // namespace game

#pragma once
// The game rules projectiles ask on the server: objects are destroyed
// through the game server, a hit on the wrong material damages through the
// damage rules, the game logic keeps the projectile list, the titan manager
// tells titans apart, and missile announcements go to every client through
// the game server, a hit is a bounce, a ricochet or a penetration by the
// materials' hardness, blasts go to the game logic's explosion entries
// (which count the shooter's hits), and a triggered mine is reported to the
// AI. The server game logic registers one while it exists.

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
    bool handleProjectileHit(world::IObject* projectile, world::IObject* hitObject, const math::Vec3& velocity,
                             const math::Vec3& normal, const math::Vec3& offset, int material,
                             int hitMaterial) override;
    bool handleReplenishProjectileHit(bool heal, world::IObject* projectile, world::IObject* hitObject,
                                      const math::Vec3& velocity, const math::Vec3& normal, const math::Vec3& offset,
                                      int material, int hitMaterial) override;
    bool handleResurrectProjectileHit(world::IObject* projectile, world::IObject* hitObject, float resurrectDamage,
                                      float restoreHP, const math::Vec3& velocity, const math::Vec3& normal,
                                      const math::Vec3& offset, int material, int hitMaterial) override;
    world::IObject* findBestTarget(const ProjectileTargetQuery& query) override;
    void sendLockWarning(world::IObject* object, const LockWarningRecord& record) override;
    void sendStickyProjectile(world::IObject* projectile) override;
    void explode(const ProjectileExplosion& explosion) override;
    void explodeEMP(const ProjectileExplosion& explosion) override;
    void notifyMineTriggered(world::IObject* projectile) override;
    bool replenishTarget(int type, world::IObject* target, float strength, world::IPlayer* player, int material,
                         bool query) override;

private:
    GameLogic& m_logic;
};

} // namespace game

#pragma once
// What the game logic makes of a contact an object reports: a contact on an
// armored object is collision damage (the striker against the object, or
// the world against it when nothing struck it), a contact on a projectile
// without armor is that projectile's hit. The server game logic registers
// one while it exists.

#include "Core/Math/Vector.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/Objects/Base/ObjectHitRules.h"

namespace game {

class GameLogic;
class IProjectile;

// The record of a projectile's hit on the target (null: the ground) at the
// projectile's position plus the contact offset.
HitRecord projectileHitRecord(world::IObject* object, IProjectile& projectile, world::IObject* target,
                              const math::Vec3& velocity, const math::Vec3& normal, const math::Vec3& offset,
                              int material, int targetMaterial);

class GameLogicHitRules final : public world::IObjectHitRules {
public:
    explicit GameLogicHitRules(GameLogic& logic) : m_logic(logic) {}

    void onObjectHit(const world::ObjectHitReport& report) override;
    void onProjectileHit(const world::ObjectHitReport& report) override;

private:
    GameLogic& m_logic;
};

} // namespace game

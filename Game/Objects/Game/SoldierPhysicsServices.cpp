/*
 * Answers what the physics asks about soldiers, their occupants and projectiles by turning the
 * given world object into the interface that knows the answer and forwarding the call. One
 * instance implements both service interfaces, and its address is what gets registered and later
 * unregistered. An object that is not a soldier or has no control interface mostly yields a
 * neutral answer such as 0, false or null. Damage takes another path, through whichever soldier
 * rules are registered at that moment. The only state kept between calls is the bone adapter,
 * which is shared by all soldiers.
 */
#include "Game/Objects/Game/SoldierPhysicsServices.h"

#include "Animation/BoneAnimation/Skeleton.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Game/SoldierRules.h"
#include "Game/Objects/Weapons/AICollisionNotice.h"
#include "Game/Objects/Weapons/ProjectileResponseAnswers.h"
#include "Physics/ResponseServices.h"
#include "Physics/SoldierServices.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"

namespace game {

namespace {

// The downcast is unchecked: it relies on each ISoldier that asGameSoldier returns being a
// Soldier. A second implementation of ISoldier would break the callers that need the concrete
// class.
Soldier* physicsSoldierOf(world::IObject* object)
{
    ISoldier* soldier = asGameSoldier(object);
    return soldier ? static_cast<Soldier*>(soldier) : nullptr;
}

world::IPlayerControlObject* physicsControlOf(world::IObject* object)
{
    return object ? static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject))
                  : nullptr;
}

// The posed third-person skeleton as the projectile test reads it.
class SoldierCollisionBones final : public physics::ICollisionBones {
public:
    bool intersectCollisionBones(math::Vec3* point, math::Vec3* normal, int* material, int* bone,
                                 const math::Vec3& from, const math::Vec3& to,
                                 const math::Mat4& objectMatrix) const override
    {
        // Without a skeleton this is a miss and the output pointers are not written, so callers
        // may read them only after true.
        return skeleton && skeleton->intersectCollisionBones(point, normal, material, bone, nullptr, from, to,
                                                             objectMatrix);
    }
    // Borrowed from the soldier and replaced on each updateAnimatedPose call, never released here.
    anim::Skeleton* skeleton = nullptr;
};

class SoldierPhysicsServices final : public physics::ISoldierServices, public physics::IResponseGameServices {
public:
    // Soldier services.
    int getPose(world::IObject* soldier) override
    {
        ISoldier* s = asGameSoldier(soldier);
        // A non-soldier answers 0, which is also a valid pose, so the caller cannot tell the two
        // apart.
        return s ? s->getPose() : 0;
    }
    int getRequestedPose(world::IObject* soldier) override
    {
        ISoldier* s = asGameSoldier(soldier);
        return s ? s->getWantedPose() : 0;
    }
    float getCollisionRadius(world::IObject*) override { return Soldier::kCollisionRadius; }
    float getStandHeight(world::IObject*) override { return Soldier::kStandHeight; }
    // A near miss: the AI hears the shot go by (its soldiers near the
    // shot's path sense the shooter); the soldier himself feels nothing.
    void onProjectileNear(world::IObject*, world::IObject* projectile, const math::Vec3& point,
                          const math::Vec3&) override
    {
        reportProjectilePassedToAI(projectile, point);
    }
    void setPushVelocity(world::IObject* soldier, const math::Vec3& velocity) override
    {
        if (Soldier* s = physicsSoldierOf(soldier))
            s->rememberVelocity(velocity);
    }
    // A negative pose stands for the soldier's current one: -1 on a soldier in pose 2 poses the
    // skeleton for 2, while 1 is passed on unchanged. The result points to the one shared adapter,
    // so a call for another soldier redirects the pointer handed out before; finish testing one
    // soldier before asking for the next.
    const physics::ICollisionBones* updateAnimatedPose(world::IObject* soldier, int pose) override
    {
        Soldier* s = physicsSoldierOf(soldier);
        m_bones.skeleton = s ? s->updateAnimatedPose(pose < 0 ? s->getPose() : pose) : nullptr;
        // Null tells the caller there are no bones to test, instead of an adapter that would miss
        // every time.
        return m_bones.skeleton ? &m_bones : nullptr;
    }
    bool isResolutionHeldBack(world::IObject*) override { return false; }
    bool hasArmor(world::IObject* soldier) override
    {
        return soldier && soldier->getExtension(world::kExtArmor, world::kExtArmor) != nullptr;
    }
    // The armor keeps the bone, the projectile's motion and its factor as
    // its last hit (the kill record and the hit reaction read them).
    void onArmorHit(world::IObject* soldier, int bone, const math::Vec3& segment, float damageFactor) override
    {
        // A null soldier and one without armor both end here quietly, so hasArmor need not be
        // called first.
        if (auto* armor = soldier ? static_cast<world::IArmorComponent*>(
                                        soldier->getExtension(world::kExtArmor, world::kExtArmor))
                                  : nullptr)
            armor->noteBoneHit(bone, segment, damageFactor);
    }
    world::IPlayer* getOccupyingPlayer(world::IObject* object) override
    {
        world::IPlayerControlObject* control = physicsControlOf(object);
        return control ? control->getOccupingPlayer() : nullptr;
    }
    int getTeam(world::IObject* object) override
    {
        world::IPlayerControlObject* control = physicsControlOf(object);
        const int team = control ? control->getTeam() : 0;
        // Only 1 and 2 pass as teams; a control reporting 3 or -1 is folded into 0, the same
        // answer as for an object without control.
        return team == 1 || team == 2 ? team : 0;
    }
    bool isManDown(world::IPlayer* player) override { return player && player->isManDown(); }
    bool canHitInactiveSoldiers(world::IObject* projectile) override
    {
        return projectileDamagesManDownSoldiers(projectile);
    }
    float getDamageFactor(world::IObject*) override { return 1.0f; }
    void applyDamage(world::IObject* damaged, float amount, world::IObject* attacker,
                     const math::Vec3& position) override
    {
        // With no rules registered the damage is dropped, not queued. The lookup is made on each
        // call, so replaced rules take effect at once.
        if (ISoldierRules* rules = getSoldierRules())
            rules->applyDamage(damaged, amount, attacker, position);
    }

    // Response game services: the projectile answers.
    world::IObject* getShooterVehicle(world::IObject* projectile) override
    {
        return projectileShooterVehicle(projectile);
    }
    physics::ILatencyPlayer* getOwningLatencyPlayer(world::IObject* projectile) override
    {
        return projectileOwningLatencyPlayer(projectile);
    }
    bool isActiveDefenseEnabled(world::IObject* projectile) override
    {
        return projectileActiveDefenseEnabled(projectile);
    }
    void setActiveDefenseHit(world::IObject* projectile) override { projectileSetActiveDefenseHit(projectile); }
    // The sphere a protecting weapon handed its vehicle; nothing else has one.
    bool getActiveDefense(world::IObject* object, physics::ActiveDefense& out) override
    {
        PlayerControlObject* control = asPlayerControlObject(object);
        // The output is meaningful only when this returns true; an object without control leaves
        // it untouched.
        return control && control->getActiveDefense(out.material, out.radius);
    }
    bool isAlwaysSimulated(world::IObject*) override { return false; }
    bool isPoseChangePending(world::IObject* soldier) override
    {
        ISoldier* s = asGameSoldier(soldier);
        return s && s->isPoseChanging();
    }
    void applyPoseChange(world::IObject* soldier) override
    {
        if (ISoldier* s = asGameSoldier(soldier))
            s->applyPoseChange();
    }

private:
    // One adapter for the whole service, not one per soldier, so posing and testing must not
    // interleave between soldiers.
    SoldierCollisionBones m_bones;
};

// Static lifetime lets the physics hold plain pointers to it with no ownership to settle.
SoldierPhysicsServices g_soldierPhysicsServices;

} // namespace

void registerSoldierPhysicsServices()
{
    physics::setSoldierServices(&g_soldierPhysicsServices);
    physics::setResponseGameServices(&g_soldierPhysicsServices);
}

void unregisterSoldierPhysicsServices()
{
    // Each slot is cleared only if it still holds this instance, so a service that someone else
    // registered in the meantime survives. The two slots are checked separately because either may
    // have been taken over alone.
    if (physics::getSoldierServices() == &g_soldierPhysicsServices)
        physics::setSoldierServices(nullptr);
    if (physics::getResponseGameServices() == &g_soldierPhysicsServices)
        physics::setResponseGameServices(nullptr);
}

} // namespace game

#pragma once
// What the collision responses and the contact search ask of the subsystems
// above physics: the properties of materials (answered by the material
// module), and projectiles, their shooters, active-defense spheres and
// soldiers' pose changes (answered by the game side). Each side registers
// its answer; while nothing is registered materials answer the material
// manager's defaults (elasticity, friction and resistance 1, no water
// physics), no
// projectile has a shooter or active defense, and no soldier has a pose
// change pending.

#include "Scene/Object/ObjectUtils.h"

namespace world {
class IObject;
}

namespace physics {

class ILatencyPlayer;

// The projectile interface objects answer, and the template classes the
// responses tell apart.
constexpr int kIdProjectile = 38081;
constexpr int kClassIdGenericProjectileTemplate = 38201;
constexpr int kClassIdParticleTemplate = 38011;

using world::templateClassOf;
// True when the object answers the projectile interface.
bool isProjectile(world::IObject* object);

class IResponseMaterials {
public:
    virtual float getElasticity(int material) = 0;
    virtual float getFriction(int material) = 0;
    // The friction of a pair: the product when either material multiplies,
    // else the mean.
    virtual float getPairFriction(int first, int second) = 0;
    virtual bool hasWaterPhysics(int material) = 0;
    virtual float getResistance(int material) = 0;

protected:
    ~IResponseMaterials() = default;
};

// Registration; null removes. The registrant keeps ownership.
void setResponseMaterials(IResponseMaterials* materials);
IResponseMaterials* getResponseMaterials();

// The answers above with the defaults while nothing is registered.
float materialElasticity(int material);
float materialPairFriction(int first, int second);
bool materialHasWaterPhysics(int material);
float materialResistance(int material);

// An object's active-defense sphere.
struct ActiveDefense {
    int material = 0;
    float radius = 0.0f;
};

class IResponseGameServices {
public:
    // The object that the projectile's owning player controls, or null.
    virtual world::IObject* getShooterVehicle(world::IObject* projectile) = 0;
    // The projectile's owning player as latency compensation reads it, or
    // null.
    virtual ILatencyPlayer* getOwningLatencyPlayer(world::IObject* projectile) = 0;
    // The projectile's template lets active-defense spheres stop it.
    virtual bool isActiveDefenseEnabled(world::IObject* projectile) = 0;
    virtual void setActiveDefenseHit(world::IObject* projectile) = 0;
    // The object's active-defense sphere; false for most objects.
    virtual bool getActiveDefense(world::IObject* object, ActiveDefense& out) = 0;
    // The object is simulated whatever the viewer's distance.
    virtual bool isAlwaysSimulated(world::IObject* object) = 0;
    virtual bool isPoseChangePending(world::IObject* soldier) = 0;
    virtual void applyPoseChange(world::IObject* soldier) = 0;

protected:
    ~IResponseGameServices() = default;
};

void setResponseGameServices(IResponseGameServices* services);
IResponseGameServices* getResponseGameServices();

} // namespace physics

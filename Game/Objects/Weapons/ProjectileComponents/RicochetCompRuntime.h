#pragma once
// The per-projectile half of the ricochet and flight-sound components. A
// ricochet reflects the projectile off the surface with a small spread
// drawn from the tick (every ricochet of one tick spreads alike), places it
// at the contact point and gives it the rest of its life scaled by the
// damage factor; one whose remaining damage is under a tenth of the base
// damage is refused. The flight sound is inert on a server, whose templates
// make no sounds.

#include "Game/Objects/Weapons/ProjectileImpactComponents.h"
#include "Game/Objects/Weapons/WeaponComponentRuntime.h"

namespace game {

class GenericProjectile;

// The spread of a ricochet or penetration: two draws from a generator
// seeded with the tick modulo 1023, each uniform in -0.5..0.5 times the
// scale; the forward axis leans by them along the right and up axes.
math::Vec3 deviateForward(const math::Vec3& forward, const math::Vec3& right, const math::Vec3& up, float scale,
                          unsigned tick);
// Rows 0..2 of an orientation looking along forward, keeping the up hint's
// side; false (nothing written) when forward has no direction.
bool orientationAlong(const math::Vec3& forward, const math::Vec3& upHint, math::Mat4& out);
// Posts the end of life (message 29) after the damage factor's share of the
// life time since launch, and stamps the restart time.
void restartProjectileLife(GenericProjectile* projectile, float damageFactor, float lifeTime,
                           ProjectileRestart& restart);

class RicochetCompRuntime final
    : public ProjectileComponentRuntime<IRicochetComp, kIdProjRicochetComp, DefaultRicochetComp> {
public:
    static core::IRefCounted* create(DefaultRicochetComp* component);

    bool tryRicochet(const math::Vec3& offset, const math::Vec3& velocity, const math::Vec3& normal,
                     float damageFactor, float baseDamage, float lifeTime, ProjectileRestart& restart) override;

private:
    explicit RicochetCompRuntime(DefaultRicochetComp* component) : ComponentRuntime(component) {}
};

class ProjSoundCompRuntime final
    : public ProjectileComponentRuntime<IProjSoundComp, kIdProjSoundComp, DefaultProjSoundComp> {
public:
    static core::IRefCounted* create(DefaultProjSoundComp* component);

    // The server's templates make no "Looping" sound: nothing to bind,
    // start or stop.
    void attach(world::IObjectTemplate*) override {}
    void onLaunch() override {}
    void stop() override {}

private:
    explicit ProjSoundCompRuntime(DefaultProjSoundComp* component) : ComponentRuntime(component) {}
};

} // namespace game

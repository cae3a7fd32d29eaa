/*
 * Creates the runtime halves of the ricochet, sound and penetration components, and saves the
 * penetration flags, the only settings among them.
 */
#include "Game/Objects/Weapons/ProjectileImpactComponents.h"

#include "Game/Objects/Weapons/ProjectileComponents/PenetrateCompRuntime.h"
#include "Game/Objects/Weapons/ProjectileComponents/RicochetCompRuntime.h"

namespace game {

core::IRefCounted* DefaultRicochetComp::createRuntimeComponent()
{
    return RicochetCompRuntime::create(this);
}

core::IRefCounted* DefaultProjSoundComp::createRuntimeComponent()
{
    return ProjSoundCompRuntime::create(this);
}

core::IRefCounted* DefaultPenetrateComp::createRuntimeComponent()
{
    return PenetrateCompRuntime::create(this);
}

void DefaultPenetrateComp::appendSaveLines(WeaponSaveText& text)
{
    // Both flags start true, so only a disabled one is written; a default component adds no line
    // here.
    if (!m_allowSolidPenetration)
        text.raw("penetrate.allowSolidPenetration", "0");
    if (!m_allowLiquidPenetration)
        text.raw("penetrate.allowLiquidPenetration", "0");
}

} // namespace game

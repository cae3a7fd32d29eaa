#include "Game/Objects/Weapons/ProjectileImpactComponents.h"

namespace game {

void DefaultPenetrateComp::appendSaveLines(WeaponSaveText& text)
{
    if (!m_allowSolidPenetration)
        text.raw("penetrate.allowSolidPenetration", "0");
    if (!m_allowLiquidPenetration)
        text.raw("penetrate.allowLiquidPenetration", "0");
}

} // namespace game

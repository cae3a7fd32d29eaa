// The soldier's ammunition gauge (0..15): how full the firearms it carries
// are, as its network state reports it.

#include "Game/Objects/Game/Soldier.h"

#include "Game/Objects/Weapons/IFireArm.h"

#include <algorithm>
#include <cmath>

namespace game {

int Soldier::ammunitionGaugeOf(const std::vector<IObject*>& firearms)
{
    bool any = false;
    float value = 0.0f;
    for (IObject* object : firearms) {
        IFireArm* firearm = asFireArm(object);
        if (!firearm)
            continue;
        // Only a firearm with magazines counts its ammunition.
        const int size = firearm->getMagazineSize();
        const int magazines = firearm->getMaxMagazines();
        const int remaining = firearm->getTotalRounds();
        if (size <= 0 || magazines <= 0 || remaining < 0)
            continue;
        const float ratio = std::clamp(static_cast<float>(remaining) / (static_cast<float>(size) * magazines), 0.0f, 1.0f);
        value = any ? (value + ratio) / 2.0f : ratio;
        any = true;
    }
    if (!any)
        return 15;
    return std::clamp(static_cast<int>(std::floor(value * 15.0f)), 0, 15);
}

} // namespace game

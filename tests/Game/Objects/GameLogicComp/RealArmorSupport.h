#pragma once
// Gives a test object a real runtime armor of its own settings, without a
// template component: the object holds the armor's only reference.

#include "Game/Objects/GameLogicComp/ArmorGLComp.h"
#include "Game/Objects/GameLogicComp/ArmorTemplate.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectFlags.h"

namespace armortest {

// Full hit points of the maximum; the EMP level steps up to empSteps.
inline game::ArmorGLComp* installArmor(world::IObject* object, float maxHitPoints, float wreckHitPoints,
                                       int empSteps = 0)
{
    auto* settings = new game::ArmorTemplate();
    settings->setMaxHitPoints(maxHitPoints);
    settings->setHitPoints(maxHitPoints);
    settings->setWreckHitPoints(wreckHitPoints);
    settings->setEmpDamageNumStep(empSteps);
    auto* armor = new game::ArmorGLComp(settings);
    settings->release();
    armor->attach(object);
    object->setExtension(world::kExtArmor, static_cast<world::IArmorComponent*>(armor));
    armor->release();
    return armor;
}

} // namespace armortest

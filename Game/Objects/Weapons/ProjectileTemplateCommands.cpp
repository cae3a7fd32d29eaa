// The property commands of the projectile template (active while the active
// template is a projectile template), in registration order, under the
// projectile command category.

#include "Game/Objects/Weapons/GenericProjectileTemplate.h"
#include "Game/Objects/Weapons/WeaponCommands.h"

#include "IO/Console/ConsoleBinding.h"

namespace game {

// Fills the list through a builder: the object name and category are set first, then each
// p.property() call ties a console name to a getter and a setter of the template. The strings are
// what scripts use, so changing one breaks scripts that contain it, while the C++ accessors can be
// renamed freely. The order of the calls is the registration order, so reordering rows changes it.
void addProjectileTemplateCommands(io::ConsoleMethodList& list)
{
    using P = GenericProjectileTemplate;
    io::ConsoleCommandBuilder b(list);
    b.object("ObjectTemplate", 2, kProjectileCommandCategory);
    // Passes the address of activeProjectileTemplate rather than a template, so the binding is not
    // tied to whichever template is active while the list is being filled.
    auto p = b.on(&activeProjectileTemplate);
    // The compiler checks that both accessors exist in P, but not that they belong together or fit
    // the string. A copied row with one name left unchanged can still build when the types agree.
    p.property("hasOnTimeEffect", &P::getHasOnTimeEffect, &P::setHasOnTimeEffect);
    p.property("timeToLive", &P::getTimeToLive, &P::setTimeToLive);
    p.property("minDamage", &P::getMinDamage, &P::setMinDamage);
    p.property("damage", &P::getDamage, &P::setDamage);
    p.property("percentDamage", &P::getPercentDamage, &P::setPercentDamage);
    p.property("damageMandownSoldiers", &P::getDamageMandownSoldiers, &P::setDamageMandownSoldiers);
    p.property("distToStartLoseDamage", &P::getDistToStartLoseDamage, &P::setDistToStartLoseDamage);
    p.property("distToMinDamage", &P::getDistToMinDamage, &P::setDistToMinDamage);
    p.property("damageOwner", &P::getDamageOwner, &P::setDamageOwner);
    p.property("localPredictOnClient", &P::getLocalPredictOnClient, &P::setLocalPredictOnClient);
    p.property("hasDirection", &P::getHasDirection, &P::setHasDirection);
    // The accessors are not named as a pair here: reading gives the name through
    // getTracerTemplateName, writing goes through setTracerTemplate.
    p.property("tracerTemplate", &P::getTracerTemplateName, &P::setTracerTemplate);
    p.property("tracerInterval", &P::getTracerInterval, &P::setTracerInterval);
    p.property("tracerScaler", &P::getTracerScaler, &P::setTracerScaler);
    p.property("maxTracerScaler", &P::getMaxTracerScaler, &P::setMaxTracerScaler);
    p.property("minTracerScaler", &P::getMinTracerScaler, &P::setMinTracerScaler);
    p.property("tracerSizeModifier", &P::getTracerSizeModifier, &P::setTracerSizeModifier);
    p.property("tracerConvergeDistance", &P::getTracerConvergeDistance, &P::setTracerConvergeDistance);
    p.property("armingDelay", &P::getArmingDelay, &P::setArmingDelay);
    p.property("startDelay", &P::getStartDelay, &P::setStartDelay);
    p.property("visibleOn3dMap", &P::getVisibleOn3dMap, &P::setVisibleOn3dMap);
    // The console name has a 3d prefix that the accessors lack.
    p.property("3dMapIcon", &P::getMapIcon, &P::setMapIcon);
    p.property("acceleration", &P::getAcceleration, &P::setAcceleration);
    p.property("deAcceleration", &P::getDeAcceleration, &P::setDeAcceleration);
    p.property("maxSpeed", &P::getMaxSpeed, &P::setMaxSpeed);
    p.property("useProjectileCamera", &P::getUseProjectileCamera, &P::setUseProjectileCamera);
    p.property("activeDefenseEnabled", &P::getActiveDefenseEnabled, &P::setActiveDefenseEnabled);
    p.property("hitImpactModifier", &P::getHitImpactModifier, &P::setHitImpactModifier);
    p.property("detonateDelay", &P::getDetonateDelay, &P::setDetonateDelay);
    p.property("dudMaterial", &P::getDudMaterial, &P::setDudMaterial);
    p.property("onlyDetonateOnMaterial", &P::getOnlyDetonateOnMaterial, &P::setOnlyDetonateOnMaterial);
    p.property("onlyDetonateOnMaterialTimeLimit", &P::getOnlyDetonateOnMaterialTimeLimit,
               &P::setOnlyDetonateOnMaterialTimeLimit);
    p.property("increaseRadius", &P::getIncreaseRadius, &P::setIncreaseRadius);
    p.property("projectileSubGeom", &P::getProjectileSubGeom, &P::setProjectileSubGeom);
    p.property("useObjectCollision", &P::getUseObjectCollision, &P::setUseObjectCollision);
    p.property("noInitialCollisionWithLauncher", &P::getNoInitialCollisionWithLauncher,
               &P::setNoInitialCollisionWithLauncher);
}

} // namespace game

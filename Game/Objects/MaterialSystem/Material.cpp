/*
 * Builds a material either from the defaults in the header or as a property-by-property copy of
 * another one.
 */
#include "Game/Objects/MaterialSystem/Material.h"

namespace game {

Material::Material() = default;

// The members take their header defaults before this body runs, so a property added to the class
// but not to this list would keep its default in every copy.
Material::Material(Material& other)
{
    setType(other.getType());
    setFriction(other.getFriction());
    setElasticity(other.getElasticity());
    setResistance(other.getResistance());
    setMultiplyFriction(other.getMultiplyFriction());
    setProjectileCollisionHardness(other.getProjectileCollisionHardness());
    setDamageLoss(other.getDamageLoss());
    setMinDamageLoss(other.getMinDamageLoss());
    setMaxDamageLoss(other.getMaxDamageLoss());
    setPenetrationDeviation(other.getPenetrationDeviation());
    setOverrideNeverPenetrate(other.getOverrideNeverPenetrate());
    setHasWaterPhysics(other.getHasWaterPhysics());
    setIsBarbwire(other.getIsBarbwire());
    setTriggerRadio(other.getTriggerRadio());
    setIsOneSided(other.getIsOneSided());
    setIsSeeThrough(other.getIsSeeThrough());
    setPythonEvent(other.getPythonEvent());
}

Material::~Material() = default;

} // namespace game

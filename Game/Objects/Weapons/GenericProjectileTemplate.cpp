/*
 * Builds projectiles from a template and writes the template's settings back out as console lines.
 * preCache() and other callers get their objects through createObject(), which first has the
 * template tree admitted and its materials prepared. The save starts with the base template's
 * lines, gathers its own in one WeaponSaveText and writes them together at the end. Many settings
 * are left out at their default, so the defaults named in the save have to agree with the member
 * initialisers in the header.
 */
#include "Game/Objects/Weapons/GenericProjectileTemplate.h"

#include "Game/Objects/Weapons/GenericProjectile.h"
#include "Game/Objects/Weapons/WeaponTemplateComponent.h"
#include "Scene/Object/ObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

#include <ostream>

namespace game {

GenericProjectileTemplate::GenericProjectileTemplate()
{
    // A virtual call inside a constructor reaches this class's own version, so a class derived
    // from this one cannot change the flags added here.
    m_flags |= getDefaultFlags();
    m_collisionGroups |= kProjectileCollisionGroup;
}

GenericProjectileTemplate::~GenericProjectileTemplate() = default;

void* GenericProjectileTemplate::queryInterface(int interfaceId)
{
    // The cast matters: the interface is a second base with its own address inside the object, and
    // a void pointer loses that adjustment. Callers must turn the result back into
    // IProjectileTemplate and nothing else.
    if (interfaceId == kIdProjectileTemplate)
        return static_cast<IProjectileTemplate*>(this);
    return BundleTemplate::queryInterface(interfaceId);
}

int GenericProjectileTemplate::getClassId()
{
    return kClassIdGenericProjectileTemplate;
}

world::IObjectTemplate* GenericProjectileTemplate::castToClass(int classId)
{
    if (classId == kClassIdGenericProjectileTemplate)
        return this;
    return BundleTemplate::castToClass(classId);
}

// Creates and initializes one projectile, marks it as precached and not a tracer, then destroys it
// quietly. A refused creation gives null and is skipped.
void GenericProjectileTemplate::preCache()
{
    if (m_flags & world::TFTemplateHasBeenUsed)
        return;
    if (world::IObject* object = createObject()) {
        object->initialize();
        if (GenericProjectile* projectile = asGenericProjectile(object)) {
            projectile->setIsTracer(false);
            projectile->setPrecached(true);
        }
        object->destroyQuietly();
    }
}

// Returns null when the tree is not admitted, so callers must check the result.
world::IObject* GenericProjectileTemplate::createObject()
{
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new GenericProjectile(this);
}

void GenericProjectileTemplate::setTracerTemplate(const std::string& name)
{
    m_tracerTemplateName = name;
    // The pointer belonged to the former name, so it is dropped with it.
    m_tracerTemplate = nullptr;
}

void GenericProjectileTemplate::setArmingDelay(float seconds)
{
    m_armingDelay = seconds;
    // Seconds and steps are set together; writing either field elsewhere would let them drift
    // apart.
    m_armingDelayTicks = secondsToSteps(seconds);
}

bool GenericProjectileTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!BundleTemplate::saveConsoleLines(stream))
        return false;
    WeaponSaveText text;
    text.raw("timeToLive", math::toString(m_timeToLive));
    text.value("material", m_material);
    text.flagIf("invisible", m_invisible);
    // Written at either value: a cleared flag left out would read back as
    // the default, set.
    text.raw("hasOnTimeEffect", m_hasOnTimeEffect ? "1" : "0");
    text.valueUnless("armingDelay", m_armingDelay, 0.0f);
    // A scaler of 0 leaves out all three lines; otherwise the limits are written whatever their
    // values.
    if (m_tracerScaler != 0.0f) {
        text.value("tracerScaler", m_tracerScaler);
        text.value("maxTracerScaler", m_maxTracerScaler);
        text.value("minTracerScaler", m_minTracerScaler);
    }
    text.valueUnless("tracerSizeModifier", m_tracerSizeModifier, 1.0f);
    // Interval and converge distance are saved only along with a tracer name.
    if (!m_tracerTemplateName.empty()) {
        text.value("tracerTemplate", m_tracerTemplateName);
        text.valueUnless("tracerInterval", m_tracerInterval, 1);
        text.valueUnless("tracerConvergeDistance", m_tracerConvergeDistance, 100.0f);
    }
    text.valueUnless("timeToRemoveTK", m_timeToRemoveTK, -1.0f);
    text.flagIf("addToProjectileList", m_addToProjectileList);
    text.flagIf("localPredictOnClient", m_localPredictOnClient);
    // The default is set, so only the cleared state needs a line.
    if (!m_hasDirection)
        text.raw("hasDirection", "0");
    // A minimum equal to the damage needs no line: with both at 40, reading back leaves -1, and
    // getMinDamage() answers 40 again.
    if (m_minDamage != -1.0f && m_minDamage != m_damage)
        text.value("minDamage", m_minDamage);
    text.valueUnless("damage", m_damage, 10.0f);
    if (m_percentDamage > 0.0f)
        text.value("percentDamage", m_percentDamage);
    text.flagIf("damageMandownSoldiers", m_damageMandownSoldiers);
    text.valueUnless("distToStartLoseDamage", m_distToStartLoseDamage, 0.0f);
    text.valueUnless("distToMinDamage", m_distToMinDamage, 0.0f);
    text.flagIf("damageOwner", m_damageOwner);
    // Speed limit and deceleration are written only beside a nonzero acceleration.
    if (m_acceleration != 0.0f) {
        text.value("acceleration", m_acceleration);
        text.valueUnless("maxSpeed", m_maxSpeed, 0.0f);
        text.valueUnless("deAcceleration", m_deAcceleration, 0.0f);
    }
    text.valueUnless("startDelay", m_startDelay, 0.0f);
    text.flagIf("useProjectileCamera", m_useProjectileCamera);
    text.flagIf("visibleOn3dMap", m_visibleOn3dMap);
    text.valueUnless("3dMapIcon", m_mapIcon, -1);
    text.valueUnless("hitImpactModifier", m_hitImpactModifier, 1.0f);
    text.flagIf("activeDefenseEnabled", m_activeDefenseEnabled);
    text.valueUnless("detonateDelay", m_detonateDelay, 0.0f);
    text.valueUnless("dudMaterial", m_dudMaterial, -1);
    text.valueUnless("onlyDetonateOnMaterial", m_onlyDetonateOnMaterial, -1);
    text.valueUnless("onlyDetonateOnMaterialTimeLimit", m_onlyDetonateOnMaterialTimeLimit, 0.0f);
    text.valueUnless("projectileSubGeom", m_projectileSubGeom, -1);
    text.flagIf("useObjectCollision", m_useObjectCollision);
    text.flagIf("noInitialCollisionWithLauncher", m_noInitialCollisionWithLauncher);
    return world::writeConsoleText(stream, text.text());
}

GenericProjectileTemplate* activeProjectileTemplate()
{
    // The static_cast checks nothing itself; it relies on the class id passed to
    // getActiveTemplate.
    return static_cast<GenericProjectileTemplate*>(world::getActiveTemplate(kClassIdGenericProjectileTemplate));
}

} // namespace game

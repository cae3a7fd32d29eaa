/*
 * Holds the targeting settings of weapon templates, makes the runtime object for each kind of
 * target component and writes the settings back as console lines. Each derived appendSaveLines
 * first calls the one in TargetComp and then adds its own values. Most values are written only
 * when they differ from a default repeated here as a literal, so a default changed in the header
 * must be changed here too. LPTargetComp also resolves a template by name and keeps the pointer,
 * checking it against the template manager on each use.
 */
#include "Game/Objects/Weapons/TargetComponents.h"

#include "Game/Objects/Game/TemplateEnumerations.h"
#include "Game/Objects/Weapons/TargetComponents/LPTargetCompRuntime.h"
#include "Game/Objects/Weapons/TargetComponents/MultiFireArmTargetCompRuntime.h"
#include "Game/Objects/Weapons/TargetComponents/SimpleTargetCompRuntime.h"
#include "Scene/Object/IObjectTemplateManager.h"

#include <algorithm>

namespace game {

// The base receives the id of the concrete class, so the shared TargetComp id has to be added
// separately.
TargetComp::TargetComp(int classId) : WeaponTemplateComponent(kFamilyId, classId)
{
    answersClass(kClassIdTargetComp);
}

void TargetComp::setOnLockChangeToWeapon(bool onLock, const std::string& weapon)
{
    m_onLockChange = onLock;
    m_onLockChangeWeapon = weapon;
}

void TargetComp::setTargetSystem(int system)
{
    // Values out of range are moved to the nearest bound, not refused: 9 becomes 6 and -1 becomes
    // 0.
    m_targetSystem = std::clamp(system, 0, kMaxTargetSystem);
}

void TargetComp::appendSaveLines(WeaponSaveText& text)
{
    if (m_targetInput != io::PINone) {
        std::string name;
        io::appendPlayerInputAction(name, m_targetInput);
        text.raw("target.targetInput", name);
    }
    // Flag and weapon name form one value, so true with a weapon called launcher gives 1 launcher.
    // The flag is written only along with a name.
    if (!m_onLockChangeWeapon.empty())
        text.raw("target.onLockChangeToWeapon", (m_onLockChange ? "1 " : "0 ") + m_onLockChangeWeapon);
    text.valueUnless("target.maxDistance", m_maxDistance, 100.0f);
    text.flagIf("target.setTargetAtMaxDistance", m_setTargetAtMaxDistance);
    if (m_targetSystem != 0)
        text.raw("target.targetSystem", templateEnumerationText(TemplateEnumeration::TargetSystem, m_targetSystem));
    text.textUnlessEmpty("target.connectionEffect", m_connectionEffect);
    text.flagIf("target.connectionEffectOnlyWhenZoomed", m_connectionEffectOnlyWhenZoomed);
    text.flagIf("target.useCameraDirectionToTarget", m_useCameraDirectionToTarget);
    // The default is true, so only the switched-off state needs a line.
    if (!m_sendVehicleLockWarning)
        text.raw("target.sendVehicleLockWarning", "0");
}

MultiFireArmTargetComp::MultiFireArmTargetComp() : TargetComp(kClassId) {}

core::IRefCounted* MultiFireArmTargetComp::createRuntimeComponent()
{
    return MultiFireArmTargetCompRuntime::create(this);
}

void MultiFireArmTargetComp::setLockDelay(float seconds)
{
    m_lockDelay = seconds;
    // Seconds and steps are set together so that they cannot drift apart; the seconds are what
    // gets saved.
    m_lockDelaySteps = secondsToSteps(seconds);
}

void MultiFireArmTargetComp::setLoseLockDelay(float seconds)
{
    m_loseLockDelay = seconds;
    // The header starts this pair at 0.2 seconds and 6 steps without calling the setter, so a new
    // default means changing both numbers there.
    m_loseLockDelaySteps = secondsToSteps(seconds);
}

void MultiFireArmTargetComp::appendSaveLines(WeaponSaveText& text)
{
    TargetComp::appendSaveLines(text);
    text.valueUnless("target.lockDelay", m_lockDelay, 0.0f);
    text.valueUnless("target.loseLockDelay", m_loseLockDelay, 0.2f);
    text.valueUnless("target.lockAngle", m_lockAngle, 45.0f);
    text.flagIf("target.notifyProjectileOnLostTarget", m_notifyProjectileOnLostTarget);
}

LPTargetComp::LPTargetComp() : TargetComp(kClassId) {}

core::IRefCounted* LPTargetComp::createRuntimeComponent()
{
    return LPTargetCompRuntime::create(this);
}

void LPTargetComp::setTargetObjectTemplateName(const std::string& name)
{
    m_targetObjectTemplate = name;
    // The kept pointer and id belong to the old name. Left in place, they would make
    // getTargetObjectTemplate() return the old template for as long as the manager still held it.
    m_targetObjectTemplateCache = nullptr;
    m_targetObjectTemplateCacheId = -1;
}

// Returns null for an empty name or without a manager. The kept pointer is only compared here,
// never dereferenced, so the check works even after that template was deleted.
world::IObjectTemplate* LPTargetComp::getTargetObjectTemplate()
{
    if (m_targetObjectTemplate.empty() || !world::g_objectTemplateManager)
        return nullptr;
    // A kept template that the manager no longer holds under its id was
    // deleted: look the name up again.
    if (m_targetObjectTemplateCache && world::g_objectTemplateManager->findTemplateById(
                                           m_targetObjectTemplateCacheId) != m_targetObjectTemplateCache)
        m_targetObjectTemplateCache = nullptr;
    if (!m_targetObjectTemplateCache) {
        world::IObjectTemplate* found = world::g_objectTemplateManager->findTemplate(m_targetObjectTemplate);
        if (!found)
            return nullptr;
        m_targetObjectTemplateCache = found;
        // The id is stored beside the pointer because the check above must not read it from a
        // template that may be gone.
        m_targetObjectTemplateCacheId = found->getTemplateId();
    }
    return m_targetObjectTemplateCache;
}

void LPTargetComp::preCache()
{
    // A target template that leads back here (through a weapon it holds)
    // is pre-cached once.
    if (m_preCaching)
        return;
    m_preCaching = true;
    if (world::IObjectTemplate* target = getTargetObjectTemplate())
        target->preCache();
    // Cleared once the nested call returns, so the flag stops recursion only; a later preCache()
    // runs the target again.
    m_preCaching = false;
}

void LPTargetComp::appendSaveLines(WeaponSaveText& text)
{
    TargetComp::appendSaveLines(text);
    text.valueUnless("target.updateInterval", m_updateInterval, 0.0f);
    text.textUnlessEmpty("target.targetObjectTemplate", m_targetObjectTemplate);
    text.flagIf("target.disableFireWhenActiveMissile", m_disableFireWhenActiveMissile);
    // Written when set, so a saved template reads back with the flag.
    text.flagIf("target.disableGuidanceOnReload", m_disableGuidanceOnReload);
    text.valueUnless("target.wireGuidedLookAheadDistance", m_wireGuidedLookAheadDistance, 20.0f);
    text.flagIf("target.dontLooseGuidanceOnObstruction", m_dontLooseGuidanceOnObstruction);
}

SimpleTargetComp::SimpleTargetComp() : TargetComp(kClassId) {}

// For derived classes such as ParentTargetComp, which pass their own id and have the simple target
// id added to it.
SimpleTargetComp::SimpleTargetComp(int classId) : TargetComp(classId)
{
    answersClass(kClassIdSimpleTargetComp);
}

core::IRefCounted* SimpleTargetComp::createRuntimeComponent()
{
    return SimpleTargetCompRuntime::create(this);
}

void SimpleTargetComp::appendSaveLines(WeaponSaveText& text)
{
    TargetComp::appendSaveLines(text);
    // With the flag off the velocity values are left out; with it on all three are written, even
    // at their defaults.
    if (!m_useDynamicVelocity)
        return;
    text.flag("target.useDynamicVelocity");
    text.value("target.minVelocity", m_minVelocity);
    text.value("target.maxVelocity", m_maxVelocity);
    text.value("target.velocityModifier", m_velocityModifier);
}

ParentTargetComp::ParentTargetComp() : SimpleTargetComp(kClassId) {}

core::IRefCounted* ParentTargetComp::createRuntimeComponent()
{
    return ParentTargetCompRuntime::create(this);
}

void ParentTargetComp::appendSaveLines(WeaponSaveText& text)
{
    TargetComp::appendSaveLines(text);
    if (!m_useParentTarget)
        text.raw("target.useParentTarget", "0");
}

} // namespace game

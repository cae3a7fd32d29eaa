/*
 * Implements a firearm template: it stores the weapon-level settings, creates GenericFireArm
 * objects from them and writes them back out as console lines. The setters keep derived values in
 * step with what they store, such as the step count for the use delay and the on/off state of the
 * obstruction test. The projectile template is held by name and resolved on demand, and both
 * pre-caching and saving go on from this template to that one. As such a chain can lead back here,
 * each of the two walks holds its own flag while it runs. The optional console lines are mostly
 * left out while their setting is at its default.
 */
#include "Game/Objects/Weapons/GenericFireArmTemplate.h"
#include "Game/Objects/Weapons/GenericFireArm.h"

#include "Game/Objects/Game/AnimatedBundle.h"
#include "Game/Objects/Weapons/WeaponTemplateComponent.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

#include <cstring>
#include <ostream>

namespace game {

namespace {

// Sets a flag for the length of a call; a second entry while it is set is
// refused (a projectile chain that leads back to a template in it).
class FireArmTemplateReentry {
public:
    // m_entered takes the flag's old value before the body sets it, so only the first guard on a
    // flag counts as entered.
    explicit FireArmTemplateReentry(bool& flag) : m_flag(flag), m_entered(!flag) { m_flag = true; }
    ~FireArmTemplateReentry()
    {
        // A refused guard must leave the flag alone; clearing it would reopen the outer call that
        // is still running.
        if (m_entered)
            m_flag = false;
    }
    bool entered() const { return m_entered; }

private:
    // A reference to the template's own member, so the template has to outlive the guard.
    bool& m_flag;
    bool m_entered;
};

// The line text must end in its own space, as nothing is put between it and the value.
void fireArmTemplateFloatLine(std::string& text, const char* line, float value)
{
    text += line;
    io::appendConsoleFloat(text, value);
    text += '\n';
}

void fireArmTemplateIntLine(std::string& text, const char* line, int value)
{
    text += line;
    io::appendConsoleInt(text, value);
    text += '\n';
}

} // namespace

GenericFireArmTemplate::GenericFireArmTemplate() = default;
GenericFireArmTemplate::~GenericFireArmTemplate() = default;

void* GenericFireArmTemplate::queryInterface(int interfaceId)
{
    // IItemTemplate is a second base, so the cast may shift the address. Once the pointer is void*
    // that shift can no longer be made, so it has to happen here.
    if (interfaceId == kIdItemTemplate)
        return static_cast<IItemTemplate*>(this);
    return AnimatedBundleTemplate::queryInterface(interfaceId);
}

int GenericFireArmTemplate::getClassId()
{
    return kClassIdGenericFireArmTemplate;
}

world::IObjectTemplate* GenericFireArmTemplate::castToClass(int classId)
{
    if (classId == kClassIdGenericFireArmTemplate)
        return this;
    return AnimatedBundleTemplate::castToClass(classId);
}

world::IObject* GenericFireArmTemplate::createObject()
{
    // A refusal ends the call before materials are prepared or anything is pre-cached.
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    // Made while a level loads, what the weapon will fire is made ready
    // now, so its projectile's template counts as used and outlives the
    // load.
    if (world::ObjectUtils::getIsLoadingLevel())
        preCache();
    return new GenericFireArm(this);
}

void GenericFireArmTemplate::preCache()
{
    // If A fires B and B fires A, A's call enters, B's call enters, and the second call on A
    // returns at once; both flags clear as the calls unwind.
    FireArmTemplateReentry guard(m_preCaching);
    if (!guard.entered())
        return;
    // The component is asked for the weapon interface first, because the static_cast does no check
    // of its own.
    if (world::ITemplateComponent* target = getComponent(kFamilyIdTargetComp))
        if (target->queryInterface(kIdWeaponTemplateComponent))
            static_cast<WeaponTemplateComponent*>(target)->preCache();
    if (world::IObjectTemplate* projectile = getProjectileTemplate())
        projectile->preCache();
}

void GenericFireArmTemplate::setDelayToUse(float seconds)
{
    m_delayToUse = seconds;
    // The step count is written only here, so the seconds must be changed through this setter for
    // the two to agree.
    m_delayToUseTicks = secondsToSteps(seconds);
}

// Only the upper side is limited: 12 is stored as 10, while -3 stays -3.
void GenericFireArmTemplate::setOverheatPenalty(float value)
{
    // NaN fails the test and is held at the limit too.
    m_overheatPenalty = value < 10.0f ? value : 10.0f;
}

// The kept template must go with the old name: getProjectileTemplate checks it by id, not by name,
// and would go on returning the former projectile.
void GenericFireArmTemplate::setProjectileTemplateName(const std::string& name)
{
    m_projectileTemplate = name;
    m_projectileTemplateCache = nullptr;
    m_projectileTemplateCacheId = -1;
}

// Returns null for an empty name, without a manager, when the name is not found, or when it names
// this very template. Failures are not remembered, so a projectile template created later is found
// by the next call.
world::IObjectTemplate* GenericFireArmTemplate::getProjectileTemplate()
{
    if (m_projectileTemplate.empty() || !world::g_objectTemplateManager)
        return nullptr;
    // A kept template that the manager no longer holds under its id was
    // deleted: look the name up again.
    if (m_projectileTemplateCache &&
        world::g_objectTemplateManager->findTemplateById(m_projectileTemplateCacheId) != m_projectileTemplateCache)
        m_projectileTemplateCache = nullptr;
    if (!m_projectileTemplateCache) {
        world::IObjectTemplate* found = world::g_objectTemplateManager->findTemplate(m_projectileTemplate);
        // This stops only a template that fires itself; longer loops are ended by the flags in
        // preCache and saveConsoleLines.
        if (!found || found == this)
            return nullptr;
        m_projectileTemplateCache = found;
        // The id is kept beside the pointer so that a later call can test the pointer by
        // comparison alone, without reading through it when the template may be gone.
        m_projectileTemplateCacheId = found->getTemplateId();
    }
    return m_projectileTemplateCache;
}

void GenericFireArmTemplate::setIfTitanChangeToWeapon(const std::string& name, float distance)
{
    m_ifTitanChangeToWeapon = name;
    m_titanChangeDistance = distance;
}

void GenericFireArmTemplate::setCheckObstruction(float nearDistance, float farDistance, float radius)
{
    m_obstructionNear = nearDistance;
    m_obstructionFar = farDistance;
    m_obstructionRadius = radius;
    // The radius alone does not turn the test on: 0, 0, 2 leaves it off, while 0, 5, 0 turns it
    // on.
    m_checkObstruction = nearDistance != 0.0f || farDistance != 0.0f;
}

bool GenericFireArmTemplate::saveConsoleLines(std::ostream& stream)
{
    FireArmTemplateReentry guard(m_saving);
    // Coming back here through the projectile chain counts as success, since the outer call is
    // already writing this template.
    if (!guard.entered())
        return true;
    if (!AnimatedBundleTemplate::saveConsoleLines(stream))
        return false;
    // The lines are gathered here and reach the stream in one write, after those of the base
    // class.
    std::string text;
    if (!m_projectileTemplate.empty())
        text += "ObjectTemplate.projectileTemplate " + m_projectileTemplate + "\n";
    // keepProjectiles and allowEmoteAnimation are written at every value:
    // their defaults (5 and on) are what a fresh template has, so leaving out
    // 0 or off would lose it on reading back.
    fireArmTemplateFloatLine(text, "ObjectTemplate.keepProjectiles ", m_keepProjectiles);
    const float defaultVelocity = 600.0f;
    // Compares the bits, so exactly 600, the value of a fresh template, is left out and anything
    // else is written, 0 included.
    if (std::memcmp(&m_velocity, &defaultVelocity, sizeof(float)) != 0)
        fireArmTemplateFloatLine(text, "ObjectTemplate.velocity ", m_velocity);
    // -1 is the unset value, so an index of 0 is still written.
    if (m_itemIndex != -1)
        fireArmTemplateIntLine(text, "ObjectTemplate.itemIndex ", m_itemIndex);
    if (m_altItemIndex != -1)
        fireArmTemplateIntLine(text, "ObjectTemplate.altItemIndex ", m_altItemIndex);
    if (m_itemType != 0)
        fireArmTemplateIntLine(text, "ObjectTemplate.itemType ", m_itemType);
    if (m_delayToUse != 0.0f)
        fireArmTemplateFloatLine(text, "ObjectTemplate.delayToUse ", m_delayToUse);
    // On by default, so only the off state needs a line.
    if (!m_isSelectable)
        text += " ObjectTemplate.isSelectable 0\n";
    if (m_forceSustainedFire)
        text += " ObjectTemplate.forceSustainedFire 1\n";
    if (m_inheritHeatFromPrimary)
        text += "ObjectTemplate.inheritHeatFromPrimary 1\n";
    if (m_heatAddWhenFire != 0.0f) {
        fireArmTemplateFloatLine(text, "ObjectTemplate.heatAddWhenFire ", m_heatAddWhenFire);
        if (m_coolDownPerSec != 0.0f)
            fireArmTemplateFloatLine(text, "ObjectTemplate.coolDownPerSec ", m_coolDownPerSec);
        if (m_overheatPenalty != 0.0f)
            fireArmTemplateFloatLine(text, "ObjectTemplate.overheatPenalty ", m_overheatPenalty);
    }
    if (m_hideFirstPerson)
        text += "ObjectTemplate.setHideFirstPerson 1\n";
    if (!m_blockInputOnRotBundle.empty())
        text += "ObjectTemplate.blockInputOnRotBundle " + m_blockInputOnRotBundle + "\n";
    if (m_pickupEnabled)
        text += "ObjectTemplate.pickupEnabled 1\n";
    text += m_allowEmoteAnimation ? "ObjectTemplate.allowEmoteAnimation 1\n" : "ObjectTemplate.allowEmoteAnimation 0\n";
    if (m_minimumSquadSizeForSelection > 0)
        fireArmTemplateIntLine(text, "ObjectTemplate.minimumSquadSizeForSelection ", m_minimumSquadSizeForSelection);
    if (m_allowZoomOnHeat)
        text += "ObjectTemplate.allowZoomOnHeat 1\n";
    // The two rules are written with the commands that set them, so a save
    // reads back.
    if (!m_ifTitanChangeToWeapon.empty()) {
        text += "ObjectTemplate.setIfTitanChangeToWeapon " + m_ifTitanChangeToWeapon + " ";
        io::appendConsoleFloat(text, m_titanChangeDistance);
        text += '\n';
    }
    if (m_checkObstruction) {
        text += "ObjectTemplate.setCheckObstruction ";
        // The order matches the parameters of setCheckObstruction: near, far, radius.
        const float values[3] = {m_obstructionNear, m_obstructionFar, m_obstructionRadius};
        for (int k = 0; k < 3; ++k) {
            if (k > 0)
                text += ' ';
            io::appendConsoleFloat(text, values[k]);
        }
        text += '\n';
    }
    if (!world::writeConsoleText(stream, text))
        return false;
    // A projectile template kept in no file of its own follows.
    world::IObjectTemplate* projectile = getProjectileTemplate();
    // A projectile template flagged for a separate file is left out here, so its lines are not
    // repeated after the weapon's.
    if (projectile && !(projectile->getFlags() & world::TFSaveInSeparateFile)) {
        auto* saveable = static_cast<world::IConsoleSaveable*>(projectile->queryInterface(world::kIdConsoleSaveable));
        if (saveable && world::writeConsoleText(stream, "\n"))
            saveable->save(stream);
    }
    return true;
}

GenericFireArmTemplate* activeFireArmTemplate()
{
    // The cast relies on the class id passed in to select the type; a null result stays null.
    return static_cast<GenericFireArmTemplate*>(world::getActiveTemplate(kClassIdGenericFireArmTemplate));
}

} // namespace game

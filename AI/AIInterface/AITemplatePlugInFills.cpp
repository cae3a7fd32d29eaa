/*
 * Copies values from a live world object into the shared plug-ins, so that the first object to
 * complete a fill sets them for every later user. Each function tests filledFromObject first and
 * sets it once the values are taken; a call that stops early leaves it unset and the next call
 * tries again. The Unit fill reads weapons through a lookup supplied by the caller, the
 * ControlInfo fill reads the rotating parts, and the Physical fill reads armor, physics node,
 * collision mesh and template.
 */
#include "AI/AIInterface/AITemplatePlugInFills.h"

#include "AI/AIInterface/AITemplate.h"
#include "AI/AIInterface/AITemplatePlugIn.h"
#include "Core/Vars.h"
#include "Game/Objects/Base/RotationalBundleTemplate.h"
#include "Game/Objects/Game/GameTemplateAccess.h"
#include "Physics/ICollisionMesh.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"

#include <algorithm>

namespace ai {

namespace {

constexpr float kFillDegreesToRadians = 3.14159265358979323846f / 180.0f;

math::Vec3 radians(float x, float y, float z)
{
    return math::Vec3(x * kFillDegreesToRadians, y * kFillDegreesToRadians, z * kFillDegreesToRadians);
}

// The rotation limits of a rotational bundle's template.
bool rotationLimitsOf(world::IObjectTemplate* partTemplate, math::Vec3& minimum, math::Vec3& maximum)
{
    auto* bundle = static_cast<world::RotationalBundleTemplate*>(
        partTemplate->castToClass(world::kClassIdRotationalBundleTemplate));
    if (!bundle)
        return false;
    // The limits are copied without conversion into fields that hold radians elsewhere.
    minimum = bundle->m_minRotation;
    maximum = bundle->m_maxRotation;
    return true;
}

world::IArmorComponent* armorOf(world::IObject* object)
{
    return static_cast<world::IArmorComponent*>(object->getExtension(world::kExtArmor, world::kExtArmor));
}

} // namespace

void fillUnitFromObject(UnitPlugIn& plugIn, core::IRefCounted* object, WeaponStrengthLookup lookup)
{
    // 1.
    if (plugIn.filledFromObject)
        return;
    // This reset runs before the loading and object tests, so even a call that stops there
    // discards the script's battle strengths, and it repeats until a fill completes.
    plugIn.strategicStrengthSum = 0;
    for (float& entry : plugIn.battleStrength)
        entry = 0.0f;
    // 2.
    if (aiGameFlag() || !object || !object->queryInterface(world::kIdObject))
        return;
    auto* control = static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject));
    if (!control)
        return;
    // Set before the lookup is tested: a call without a lookup still counts as the fill and leaves
    // the sum and the battle strengths at 0.
    plugIn.filledFromObject = true;
    if (!lookup)
        return;
    for (world::IObject* weapon : control->getAllWeapons()) {
        WeaponStrengths strengths;
        if (!weapon || !lookup(weapon, strengths) || strengths.strategicStrength == 0)
            continue;
        // A negative strength passes the zero test above: it adds nothing to the sum, yet its
        // battle strengths still count. Weapons with strategic strengths 3 and -1 and first battle
        // strengths 5 and 8 give a sum of 3 and a first battle strength of 8.
        if (strengths.strategicStrength > 0)
            plugIn.strategicStrengthSum += strengths.strategicStrength;
        // The table never has more than CSTNumberOfTypes entries, so the index also stays inside
        // the weapon's array. Starting from 0, the maximum cannot fall below 0.
        for (std::size_t i = 0; i < plugIn.battleStrength.size(); ++i)
            plugIn.battleStrength[i] = std::max(plugIn.battleStrength[i], strengths.battleStrength[i]);
    }
}

void fillControlInfoFromObject(ControlInfoPlugIn& plugIn, world::IObject* object,
                               const std::vector<world::IObject*>& parts)
{
    // 1.
    if (plugIn.filledFromObject || aiGameFlag() || !object)
        return;
    // 3. A soldier looks across the whole circle.
    world::IObjectTemplate* objectTemplate = object->getTemplate();
    // This branch ignores limitsSetExplicitly, so it replaces limits set by a script, and it
    // returns without setting filledFromObject.
    if (objectTemplate && objectTemplate->getClassId() == world::kClassIdSoldierTemplate) {
        plugIn.cameraRelativeMinRotation = radians(-180.0f, -85.0f, 0.0f);
        plugIn.cameraRelativeMaxRotation = radians(180.0f, 85.0f, 0.0f);
        return;
    }
    // 4.
    world::IObject* part = parts.empty() ? nullptr : parts.front();
    // A null first part counts as no parts. As for a soldier, script limits are replaced and the
    // plug-in stays unfilled, so changed tweak variables take effect at the next call.
    if (!part) {
        const float left = *core::Vars::getFloat("soldier-lookLeftAngle", -40.0f);
        const float right = *core::Vars::getFloat("soldier-lookRightAngle", 40.0f);
        plugIn.cameraRelativeMinRotation = radians(left, -85.0f, 0.0f);
        plugIn.cameraRelativeMaxRotation = radians(right, 85.0f, 0.0f);
        return;
    }
    // 5.
    if (!plugIn.limitsSetExplicitly) {
        if (world::IObjectTemplate* partTemplate = part->getTemplate()) {
            // Read into locals first, so a part whose template is not a rotational bundle leaves
            // the present limits as they are.
            math::Vec3 minimum, maximum;
            if (rotationLimitsOf(partTemplate, minimum, maximum)) {
                plugIn.cameraRelativeMinRotation = minimum;
                plugIn.cameraRelativeMaxRotation = maximum;
            }
        }
    }
    const math::Mat4& objectInverse = object->getInvAbsoluteTransformation();
    const math::Mat4& partTransform = part->getAbsoluteTransformation();
    // Both transforms capture the pose of object and part at this moment; once the flag below is
    // set, later movement of the part does not update them.
    plugIn.lookTransformB.multiplyAffine(objectInverse, partTransform);
    plugIn.lookTransformA.multiplyAffine(partTransform, objectInverse);
    plugIn.filledFromObject = true;
}

void fillPhysicalFromObject(PhysicalPlugIn& plugIn, world::IObject* object, const AITemplate& aiTemplate)
{
    // 1.
    if (plugIn.filledFromObject || aiGameFlag() || !object)
        return;
    // 2. The first armor up the parent chain.
    plugIn.armorValue = 1000000.0f;
    // The walk starts at the object itself and the nearest armor wins; if none is found, the
    // 1,000,000 set above remains.
    for (world::IObject* o = object; o; o = o->getParent())
        if (world::IArmorComponent* armor = armorOf(o)) {
            // The template passed with the first fill decides between the two hit point values for
            // every template sharing this plug-in.
            plugIn.armorValue = aiTemplate.hasType(ITObstacle) ? armor->getWreckHitPoints() : armor->getMaxHitPoints();
            break;
        }
    // 3.
    if (physics::IPhysicsNode* node = physics::getPhysicsNode(object))
        plugIn.physicalMass = node->getMass();
    // 4.
    if (physics::ICollisionMesh* mesh = physics::getCollisionMeshWithLod(object, 1)) {
        // Without a mesh at that level of detail, both values keep what they held before.
        plugIn.physicalValue3 = 1.0f;
        plugIn.physicalValue4 = mesh->getFirstRadius();
    }
    // 5.
    if (world::IObjectTemplate* objectTemplate = object->getTemplate())
        if (objectTemplate->castToClass(game::kClassIdDestroyableObjectTemplate))
            if (auto* destroyable = static_cast<game::IDestroyableObjectTemplateAccess*>(
                    objectTemplate->queryInterface(game::kIdDestroyableObjectTemplateAccess)))
                plugIn.templateFlag = destroyable->getUsedByAi();
    // 6.
    plugIn.filledFromObject = true;
}

} // namespace ai

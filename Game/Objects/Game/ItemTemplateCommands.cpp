// The property commands of the animated bundle, antenna, item and item
// container templates, and the object spawner commands of the console object
// Object. Each is active only while its target exists: the active template
// of its class, or an active object that is an object spawner.

#include "Game/Common/UnlockBranch.h"
#include "Game/Objects/Game/AnimatedBundleTemplate.h"
#include "Game/Objects/Game/AntennaObjectTemplate.h"
#include "Game/Objects/Game/IObjectSpawner.h"
#include "Game/Objects/Game/ItemContainerTemplate.h"
#include "Game/Objects/Game/ItemTemplate.h"

#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleMethod.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"

namespace game {

// Looks the object up anew at each call, so a command follows the active object as it changes. A
// missing manager, object or template gives null.
IObjectSpawner* activeObjectSpawner()
{
    world::IObject* object = world::g_objectManager ? world::g_objectManager->getActiveObject() : nullptr;
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    // The class id must match exactly and is tested before the interface is asked for, so an
    // object of another class is turned away even if it would answer the interface.
    if (!t || t->getClassId() != kClassIdObjectSpawnerTemplate)
        return nullptr;
    return static_cast<IObjectSpawner*>(object->queryInterface(kIdObjectSpawner));
}

namespace {

bool itemCommandsSpawnerIsActive()
{
    return activeObjectSpawner() != nullptr;
}

void itemCommandsSetControlPointId(int id)
{
    if (IObjectSpawner* s = activeObjectSpawner())
        s->setControlPointId(id);
}

// Goes through setStartTeam, which sets the current team too, so getVisibleTeam reads the new
// value back at once.
void itemCommandsSetVisibleTeam(int team)
{
    if (IObjectSpawner* s = activeObjectSpawner())
        s->setStartTeam(team);
}

// Gives 0 without an active spawner, the same number a spawner of team 0 gives.
int itemCommandsGetVisibleTeam()
{
    IObjectSpawner* s = activeObjectSpawner();
    return s ? s->getTeam() : 0;
}

bool itemCommandsAnimatedBundleIsActive()
{
    return activeAnimatedBundleTemplate() != nullptr;
}

// Loads the skeleton while the command runs; without an active animated bundle template the name
// is dropped.
void itemCommandsAnimatedBundleSkeleton(const std::string& name)
{
    if (AnimatedBundleTemplate* t = activeAnimatedBundleTemplate())
        t->loadSkeleton(name);
}

std::string itemCommandsGetAntennaSkeleton()
{
    AntennaObjectTemplate* t = activeAntennaObjectTemplate();
    return t ? t->getSkeletonName() : std::string();
}

void itemCommandsSetAntennaSkeleton(const std::string& name)
{
    if (AntennaObjectTemplate* t = activeAntennaObjectTemplate())
        t->loadSkeleton(name);
}

// Points into the active template itself, so writes through it change that template. The pointer
// must not be kept beyond the command, as another template may become active.
AntennaSwaySettings* itemCommandsActiveSway()
{
    AntennaObjectTemplate* t = activeAntennaObjectTemplate();
    return t ? &t->m_sway : nullptr;
}

// The template keeps the branch as a plain int; this pair of functions converts it to and from the
// enumeration the console shows.
UnlockBranch itemCommandsGetUnlockBranch()
{
    ItemContainerTemplate* t = activeItemContainerTemplate();
    return static_cast<UnlockBranch>(t ? t->m_unlockBranch : 0);
}

// No range check here: a kit treats a branch outside its range as having no mask.
void itemCommandsSetUnlockBranch(UnlockBranch branch)
{
    if (ItemContainerTemplate* t = activeItemContainerTemplate())
        t->m_unlockBranch = branch;
}

// Each call adds one name, so a container replacing three items takes three commands.
// Kit::initialize matches the names against its items.
void itemCommandsReplaceItem(const std::string& name)
{
    if (ItemContainerTemplate* t = activeItemContainerTemplate())
        t->addReplaceItem(name);
}

bool itemCommandsContainerIsActive()
{
    return activeItemContainerTemplate() != nullptr;
}

} // namespace

// Properties belong to the console object named last by b.object, so the order of these calls
// matters.
void addObjectSpawnerCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("Object", 2, 0);
    b.writeOnlyProperty("setControlPointId", &itemCommandsSetControlPointId).activeWhen(&itemCommandsSpawnerIsActive);
    b.writeOnlyProperty("setVisibleTeam", &itemCommandsSetVisibleTeam).activeWhen(&itemCommandsSpawnerIsActive);
    b.readOnlyProperty("getVisibleTeam", &itemCommandsGetVisibleTeam).activeWhen(&itemCommandsSpawnerIsActive);
    // The renderer's commands belong to the server application; the game
    // server has no renderer.
    b.object("Renderer", 2, 0);
}

void addItemTemplateCommands(io::ConsoleMethodList& list)
{
    using AB = AnimatedBundleTemplate;
    using IC = ItemContainerTemplate;
    io::ConsoleCommandBuilder b(list);
    b.object("ObjectTemplate", 2, 0);
    b.writeOnlyProperty("skeleton", &itemCommandsAnimatedBundleSkeleton)
        .activeWhen(&itemCommandsAnimatedBundleIsActive);
    // The binding gets the function, not its result, so the target is looked up when a command
    // runs and not at registration.
    auto bundle = b.on(&activeAnimatedBundleTemplate);
    bundle.property("animationSystem1P", &AB::getAnimationSystem1P, &AB::setAnimationSystem1P);
    bundle.property("animationSystem3P", &AB::getAnimationSystem3P, &AB::setAnimationSystem3P);

    b.property("antenna.skeleton", &itemCommandsGetAntennaSkeleton, &itemCommandsSetAntennaSkeleton)
        .activeWhen([] { return activeAntennaObjectTemplate() != nullptr; });
    // The four sway values are fields of a struct inside the template, hence a target function of
    // their own.
    auto sway = b.on(&itemCommandsActiveSway);
    sway.field("antenna.maxSwayAngle", &AntennaSwaySettings::maxSwayAngle);
    sway.field("antenna.stiffness", &AntennaSwaySettings::stiffness);
    sway.field("antenna.damping", &AntennaSwaySettings::damping);
    sway.field("antenna.accelerationFactor", &AntennaSwaySettings::accelerationFactor);

    // An item copies the team when it is constructed, so a change here reaches only items created
    // afterwards.
    b.on(&activeItemTemplate).property("team", &ItemTemplate::getTeam, &ItemTemplate::setTeam);

    auto container = b.on(&activeItemContainerTemplate);
    container.field("unlockLevel", &IC::m_unlockLevel);
    // Not a plain field like unlockLevel, because the stored int has to pass through the
    // enumeration.
    b.property("unlockBranch", &itemCommandsGetUnlockBranch, &itemCommandsSetUnlockBranch)
        .activeWhen(&itemCommandsContainerIsActive);
    // Write-only, since it appends to a list and has no single value to read back.
    b.writeOnlyProperty("replaceItem", &itemCommandsReplaceItem).activeWhen(&itemCommandsContainerIsActive);
    container.field("replaceWithoutEquip", &IC::m_replaceWithoutEquip);
    container.field("isFirearmReplacement", &IC::m_isFirearmReplacement);
    container.field("firearmReplacement", &IC::m_firearmReplacement);
    container.field("isDogtagReplacement", &IC::m_isDogtagReplacement);
}

} // namespace game

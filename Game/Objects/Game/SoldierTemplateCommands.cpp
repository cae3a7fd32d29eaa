// The property commands of the soldier template, in their registration
// order; each is active only while the active template is a soldier
// template.

#include "Game/Objects/Game/SoldierTemplate.h"

#include "Core/DebugMessage.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleMethod.h"

namespace game {

namespace {

// Condition for the commands bound to plain functions; it asks again at each call, so it follows
// changes of the active template.
bool soldierTemplateIsActive()
{
    return activeSoldierTemplate() != nullptr;
}

// The result of the load is dropped here. A failed load still clears the skeleton held before.
void soldierCommandSkeleton1P(const std::string& name)
{
    if (SoldierTemplate* t = activeSoldierTemplate())
        t->loadSkeleton1P(name);
}

void soldierCommandSkeleton3P(const std::string& name)
{
    if (SoldierTemplate* t = activeSoldierTemplate())
        t->loadSkeleton3P(name);
}

// A pose of -1 or 4 is refused by the template and logged here; without an active soldier template
// nothing happens and nothing is logged.
void soldierCommandPoseCameraPosition(int pose, math::Vec3 position)
{
    SoldierTemplate* t = activeSoldierTemplate();
    if (t && !t->setPoseCameraPosition(pose, position))
        QV_LOG << "Error: ObjectTemplate.poseCameraPosition: " << t->getName() << ": pose " << pose
               << " is not one of 0 to 3; nothing is stored";
}

// 0 stands for no active soldier template, but it is also a size the setter accepts.
unsigned soldierCommandGetInventorySize()
{
    SoldierTemplate* t = activeSoldierTemplate();
    return t ? t->getInventorySize() : 0u;
}

// 64 slots are accepted and 65 refused; the log line reads the size after the refusal, so it shows
// the one still in force.
void soldierCommandSetInventorySize(unsigned size)
{
    SoldierTemplate* t = activeSoldierTemplate();
    if (t && !t->setInventorySize(size))
        QV_LOG << "Error: ObjectTemplate.inventorySize: " << t->getName() << ": " << size << " slots refused, at most "
               << SoldierTemplate::kMaxInventorySize << "; the size stays " << t->getInventorySize();
}

// The template ignores the call until its third-person skeleton is loaded, so in a script this
// command has to follow skeleton3P.
void soldierCommandCollisionBone(const std::string& bone, int material, math::Vec3 offset, float radius,
                                 float length)
{
    if (SoldierTemplate* t = activeSoldierTemplate())
        t->setSkeletonCollisionBone(bone, material, offset, radius, length);
}

float soldierCommandGetSprintLimit()
{
    SoldierTemplate* t = activeSoldierTemplate();
    return t ? t->getSprintLimit() : 0.0f;
}

// Goes through the setter so that a script value is clamped into 0..1 before it is stored.
void soldierCommandSetSprintLimit(float value)
{
    if (SoldierTemplate* t = activeSoldierTemplate())
        t->setSprintLimit(value);
}

} // namespace

// Two binding styles are mixed: plain functions that look up the active template themselves and
// carry an activeWhen condition, and members reached through the object that activeSoldierTemplate
// returns. The calls stay in registration order, so they are not grouped by style.
void addSoldierTemplateCommands(io::ConsoleMethodList& list)
{
    using ST = SoldierTemplate;
    io::ConsoleCommandBuilder b(list);
    b.object("ObjectTemplate", 2, 0);
    b.writeOnlyProperty("skeleton1P", &soldierCommandSkeleton1P).activeWhen(&soldierTemplateIsActive);
    b.writeOnlyProperty("skeleton3P", &soldierCommandSkeleton3P).activeWhen(&soldierTemplateIsActive);
    auto t = b.on(&activeSoldierTemplate);
    t.property("animationSystem1P", &ST::getAnimationSystem1P, &ST::setAnimationSystem1P);
    t.property("animationSystem3P", &ST::getAnimationSystem3P, &ST::setAnimationSystem3P);
    b.method("poseCameraPosition", &soldierCommandPoseCameraPosition).activeWhen(&soldierTemplateIsActive);
    b.property("inventorySize", &soldierCommandGetInventorySize, &soldierCommandSetInventorySize)
        .activeWhen(&soldierTemplateIsActive);
    b.method("setSkeletonCollisionBone", &soldierCommandCollisionBone).activeWhen(&soldierTemplateIsActive);
    // Fields are bound directly to the public members, with no setter of the template in between
    // to check or clamp the value.
    t.field("soundFilter", &ST::m_soundFilter);
    t.field("manDownCameraOffsetInDof", &ST::m_manDownCameraOffsetInDof);
    t.field("manDownCameraOffsetInUp", &ST::m_manDownCameraOffsetInUp);
    t.field("sprintRecoverTime", &ST::m_sprintRecoverTime);
    t.field("sprintDissipationTime", &ST::m_sprintDissipationTime);
    // Not a field like its neighbours, because m_sprintLimit is private and must pass through the
    // clamp.
    b.property("sprintLimit", &soldierCommandGetSprintLimit, &soldierCommandSetSprintLimit)
        .activeWhen(&soldierTemplateIsActive);
    t.field("sprintLossAtJump", &ST::m_sprintLossAtJump);
    t.field("ragdollLandedDelay", &ST::m_ragdollLandedDelay);
}

} // namespace game

/*
 * Holds the settings that soldiers are made from, builds the soldiers and writes the settings back
 * as console lines. Loads and setters check their input and store it, createObject passes this
 * template to the new Soldier, and saveConsoleLines turns the stored state into text. Collision
 * bones live inside the loaded third-person skeleton, so that skeleton has to be loaded before
 * they are set, and the save keeps the same order. Values equal to their defaults are left out of
 * the save, so the default numbers there must agree with the initial values in the class.
 */
#include "Game/Objects/Game/SoldierTemplate.h"

#include "Game/Objects/Game/SoldierSoundComponent.h"
#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Game/TemplateAnimationSystems.h"

#include "Animation/BoneAnimation/BoneNameTable.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "Core/DebugMessage.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace game {

namespace {

// A skeleton file read whole, or null with the reader's log line.
std::unique_ptr<anim::Skeleton> soldierTemplateReadSkeleton(const std::string& fileName)
{
    bool ok = false;
    auto skeleton = std::make_unique<anim::Skeleton>(fileName, ok);
    // The constructor reports failure only through the flag, so a skeleton that was not fully read
    // is freed here and never reaches the template.
    if (!ok)
        return nullptr;
    return skeleton;
}

void soldierTemplateLine(std::string& text, const char* name, const std::string& value)
{
    text += "ObjectTemplate.";
    text += name;
    text += ' ';
    text += value;
    text += '\n';
}

// The comparison is exact: a value explicitly set to the default is not written either, while a
// NaN equals nothing and is written.
void soldierTemplateFloatLine(std::string& text, const char* name, float value, float defaultValue)
{
    if (value == defaultValue)
        return;
    std::string number;
    io::appendConsoleFloat(number, value);
    soldierTemplateLine(text, name, number);
}

std::string soldierTemplateVec3Text(const math::Vec3& v)
{
    const float values[3] = {v.x, v.y, v.z};
    std::string text;
    io::appendConsoleFloats(text, values, 3);
    return text;
}

} // namespace

SoldierTemplate::SoldierTemplate() = default;

// The animation systems are raw pointers and must be given back by hand; the skeletons are freed
// by their unique_ptr members after this body.
SoldierTemplate::~SoldierTemplate()
{
    releaseTemplateAnimationSystem(m_animationSystem1P);
    releaseTemplateAnimationSystem(m_animationSystem3P);
}

void* SoldierTemplate::queryInterface(int interfaceId)
{
    // The pointer leaves as void*, so it is first fixed to SoldierTemplate*; a caller must cast it
    // back to exactly that type.
    if (interfaceId == kIdSoldierTemplate)
        return static_cast<SoldierTemplate*>(this);
    return BundleTemplate::queryInterface(interfaceId);
}

int SoldierTemplate::getClassId()
{
    return kClassIdSoldierTemplate;
}

void SoldierTemplate::postCreate()
{
    BundleTemplate::postCreate();
    // The named sound templates; while no sound template kind is
    // registered none is made and the soldier plays nothing.
    prepareSoldierSoundTemplates(this);
}

world::IObjectTemplate* SoldierTemplate::castToClass(int classId)
{
    if (classId == kClassIdSoldierTemplate)
        return this;
    return BundleTemplate::castToClass(classId);
}

// Returns null when the tree is not admitted, so callers must expect that. The check comes first,
// before materials are prepared or a soldier is allocated.
world::IObject* SoldierTemplate::createObject()
{
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new Soldier(this);
}

// The new file is read before the assignment frees the old skeleton, so pointers from
// getSkeleton1P dangle after any call. After a failed read both skeleton and name are empty, which
// also keeps the save from naming a file that did not load.
bool SoldierTemplate::loadSkeleton1P(const std::string& fileName)
{
    m_skeleton1P = soldierTemplateReadSkeleton(fileName);
    m_skeleton1PName = m_skeleton1P ? fileName : std::string();
    if (!m_skeleton1P)
        return false;
    // Bone 0 exists only in a skeleton with bones. Without one, or after a failed load, the matrix
    // keeps its earlier value.
    if (m_skeleton1P->getBoneCount() > 0)
        m_rootTransform1P.setTranspose(m_skeleton1P->getLocal(0));
    return true;
}

// Replacing the skeleton also drops the collision bones set on the old one; they must be set again
// after each load.
bool SoldierTemplate::loadSkeleton3P(const std::string& fileName)
{
    m_skeleton3P = soldierTemplateReadSkeleton(fileName);
    m_skeleton3PName = m_skeleton3P ? fileName : std::string();
    return m_skeleton3P != nullptr;
}

void SoldierTemplate::setSkeletonCollisionBone(const std::string& bone, int material, const math::Vec3& offset,
                                               float radius, float length)
{
    if (!m_skeleton3P)
        return;
    // One value that is not finite refuses the whole bone, so the skeleton never gets a partly
    // updated one from here.
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z) || !std::isfinite(radius) ||
        !std::isfinite(length)) {
        QV_LOG << "Error: ObjectTemplate.setSkeletonCollisionBone: " << getName() << ", bone " << bone
               << ": a value that is not finite; the collision bone is not set";
        return;
    }
    m_skeleton3P->setCollisionBone(bone, material, offset, radius, length);
}

void SoldierTemplate::setAnimationSystem1P(const std::string& name)
{
    acquireTemplateAnimationSystem(m_animationSystem1P, name);
}

void SoldierTemplate::setAnimationSystem3P(const std::string& name)
{
    acquireTemplateAnimationSystem(m_animationSystem3P, name);
}

std::string SoldierTemplate::getAnimationSystem1P() const
{
    return templateAnimationSystemName(m_animationSystem1P);
}

std::string SoldierTemplate::getAnimationSystem3P() const
{
    return templateAnimationSystemName(m_animationSystem3P);
}

bool SoldierTemplate::setPoseCameraPosition(int pose, const math::Vec3& position)
{
    if (pose < 0 || pose >= SPNumberOfPoses)
        return false;
    // Position (1, 2, 3) is stored as (0, 2, 0); the save relies on this when it looks at y alone.
    m_poseCameraPositions[pose] = math::Vec3(0.0f, position.y, 0.0f);
    return true;
}

math::Vec3 SoldierTemplate::getPoseCameraPosition(int pose) const
{
    if (pose < 0 || pose >= SPNumberOfPoses)
        return math::Vec3();
    return m_poseCameraPositions[pose];
}

bool SoldierTemplate::setInventorySize(unsigned size)
{
    if (size > kMaxInventorySize)
        return false;
    m_inventorySize = size;
    return true;
}

// 1.7 becomes 1, -0.5 becomes 0 and 0.35 stays.
void SoldierTemplate::setSprintLimit(float value)
{
    // A NaN reads as the lower bound.
    m_sprintLimit = value >= 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f);
}

// The lines are gathered in one string and written in a single call at the end. If the base class
// fails, none of the soldier's own lines are written.
bool SoldierTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!BundleTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    if (m_skeleton1P)
        soldierTemplateLine(text, "skeleton1P", m_skeleton1PName);
    if (m_skeleton3P)
        soldierTemplateLine(text, "skeleton3P", m_skeleton3PName);
    if (const std::string name = getAnimationSystem1P(); !name.empty())
        soldierTemplateLine(text, "animationSystem1P", name);
    if (const std::string name = getAnimationSystem3P(); !name.empty())
        soldierTemplateLine(text, "animationSystem3P", name);
    for (int pose = 0; pose < SPNumberOfPoses; ++pose) {
        // Zero height is the initial state, so leaving it out loses nothing when the lines are
        // read into a fresh template.
        if (m_poseCameraPositions[pose].y == 0.0f)
            continue;
        std::string value;
        io::appendConsoleInt(value, pose);
        value += ' ';
        value += soldierTemplateVec3Text(m_poseCameraPositions[pose]);
        soldierTemplateLine(text, "poseCameraPosition", value);
    }
    // Must equal the initial value of m_inventorySize: with a different number here, a size of 6
    // or of the new default would be saved wrongly or not at all.
    if (m_inventorySize != 6) {
        std::string value;
        io::appendConsoleU32(value, m_inventorySize);
        soldierTemplateLine(text, "inventorySize", value);
    }
    // Comes after the skeleton3P line, because setSkeletonCollisionBone does nothing until that
    // skeleton is loaded.
    if (m_skeleton3P) {
        for (int bone : m_skeleton3P->getCollisionBones()) {
            const anim::BoneInfo& info = m_skeleton3P->getBoneInfo(bone);
            // The values follow the parameter order of the command: bone name, material, offset,
            // radius, length.
            std::string value = anim::getBoneName(info.nameIndex);
            value += ' ';
            io::appendConsoleInt(value, info.collisionMaterial);
            value += ' ';
            value += soldierTemplateVec3Text(info.collisionOffset);
            value += ' ';
            io::appendConsoleFloat(value, info.collisionRadius);
            value += ' ';
            io::appendConsoleFloat(value, info.collisionLength);
            soldierTemplateLine(text, "setSkeletonCollisionBone", value);
        }
    }
    if (!m_soundFilter.empty())
        soldierTemplateLine(text, "soundFilter", m_soundFilter);
    soldierTemplateFloatLine(text, "manDownCameraOffsetInDof", m_manDownCameraOffsetInDof, 0.06f);
    soldierTemplateFloatLine(text, "manDownCameraOffsetInUp", m_manDownCameraOffsetInUp, 0.05f);
    soldierTemplateFloatLine(text, "sprintRecoverTime", m_sprintRecoverTime, 30.0f);
    soldierTemplateFloatLine(text, "sprintDissipationTime", m_sprintDissipationTime, 20.0f);
    soldierTemplateFloatLine(text, "sprintLimit", m_sprintLimit, 0.2f);
    soldierTemplateFloatLine(text, "sprintLossAtJump", m_sprintLossAtJump, 0.0f);
    soldierTemplateFloatLine(text, "ragdollLandedDelay", m_ragdollLandedDelay, 4.0f);
    return world::writeConsoleText(stream, text);
}

// The cast is valid because the lookup is made with the soldier class id; a null result stays
// null.
SoldierTemplate* activeSoldierTemplate()
{
    return static_cast<SoldierTemplate*>(world::getActiveTemplate(kClassIdSoldierTemplate));
}

} // namespace game

/*
 * Owns the bundle and trigger tables that one script defines, and the link to the instances that
 * play them. Loading creates empty tables, makes the system the active one and runs the script;
 * saving writes the same definitions back as script lines. Instances hold plain pointers into the
 * tables, so they are told to let go before a table is deleted. The presence of the bundle table
 * is what marks a system as loaded.
 */
#include "Animation/BoneAnimation/AnimationSystem.h"

#include "Animation/BoneAnimation/AnimationScripts.h"
#include "Animation/BoneAnimation/AnimationSystemInstance.h"
#include "Animation/BoneAnimation/AnimationSystemManager.h"
#include "Animation/BoneAnimation/Bundle.h"
#include "Animation/BoneAnimation/Trigger.h"
#include "Animation/BoneAnimation/ValueHolder.h"
#include "Core/DebugMessage.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>

namespace anim {

namespace {

constexpr float kLookEpsilon = 1.1920929e-7f;

bool isSet(const math::Vec3& v)
{
    return v.x != 0.0f || v.y != 0.0f || v.z != 0.0f;
}

// Unlike the exact test for Vec3, this one has a tolerance: a look of 1e-8/0 counts as not set,
// while a Vec3 of 1e-8/0/0 counts as set.
bool isSet(const math::Vec2& v)
{
    return std::fabs(v.x) + std::fabs(v.y) > kLookEpsilon;
}

void writeVector(std::ostream& out, const char* name, const math::Vec3& v)
{
    if (isSet(v))
        out << "animationSystem.cameraSpring." << name << ' ' << v.x << '/' << v.y << '/' << v.z << '\n';
}

} // namespace

// Each vector is taken whole or not at all. A move of 0/5/0 over 1/2/3 gives 0/5/0, while 0/0/0
// leaves 1/2/3, so a merge cannot turn a value back to zero.
void mergeCameraSpring(CameraSpringSettings& target, const CameraSpringSettings& settings)
{
    if (isSet(settings.amplitude))
        target.amplitude = settings.amplitude;
    if (isSet(settings.zoomDamping))
        target.zoomDamping = settings.zoomDamping;
    if (isSet(settings.stiffness))
        target.stiffness = settings.stiffness;
    if (isSet(settings.move))
        target.move = settings.move;
    if (isSet(settings.hit))
        target.hit = settings.hit;
    if (isSet(settings.fire))
        target.fire = settings.fire;
    if (isSet(settings.look))
        target.look = settings.look;
}

AnimationSystem::AnimationSystem(AnimationSystemManager& manager) : m_manager(&manager) {}

AnimationSystem::~AnimationSystem()
{
    // Objects that still hold an instance keep it, bound to nothing.
    const std::vector<AnimationSystemInstance*> instances = m_instances;
    // Detaching clears the instance's system pointer, so its destructor will not call
    // unregisterInstance on a deleted system.
    for (AnimationSystemInstance* instance : instances)
        instance->detachFromSystem();
    m_instances.clear();
}

// The count starts at zero, so a system that was never referenced is deleted by its first release
// instead of going to -1.
int AnimationSystem::release()
{
    if (m_refCount <= 1) {
        m_refCount = 0;
        delete this;
        return 0;
    }
    return --m_refCount;
}

bool AnimationSystem::load(const std::string& name)
{
    // The tables stay even when the script fails, so a later load returns false here until
    // reloadScript has deleted them.
    if (m_bundles)
        return false;
    if (g_valueHolderManager)
        g_valueHolderManager->loadOnce();
    // The script may name this system again; its tables stay while it runs.
    m_loading = true;
    m_loadingName = name;
    m_bundles = std::make_unique<BundleTable>(*this);
    m_triggers = std::make_unique<TriggerTable>(*this);
    // Whether the system has a name is noted before the script runs; a system without one does not
    // stay selected afterwards.
    const bool named = !m_manager->getName(this).empty();
    m_manager->setActive(this);
    const bool ran = runScriptQuietly(name);
    m_loading = false;
    if (!named)
        m_manager->deselectAll();
    if (ran)
        m_triggers->numberTriggers();
    return ran;
}

AnimationSystemInstance* AnimationSystem::createInstance()
{
    return new AnimationSystemInstance(*this);
}

std::string AnimationSystem::getName() const
{
    return m_manager->getName(this);
}

void AnimationSystem::write(std::ostream& out) const
{
    if (m_cameraSpring) {
        const CameraSpringSettings& s = *m_cameraSpring;
        out << "animationSystem.cameraSpring.use 1\n";
        writeVector(out, "amplitude", s.amplitude);
        writeVector(out, "zoomDamping", s.zoomDamping);
        writeVector(out, "stiffness", s.stiffness);
        writeVector(out, "move", s.move);
        if (isSet(s.look))
            out << "animationSystem.cameraSpring.look " << s.look.x << '/' << s.look.y << '\n';
        writeVector(out, "hit", s.hit);
        writeVector(out, "fire", s.fire);
    }
    if (m_bundles)
        m_bundles->save(out);
    if (m_triggers)
        m_triggers->save(out);
}

bool AnimationSystem::save(const std::string& fileName, bool plainNameOnly) const
{
    std::ostringstream out;
    prepareScriptStream(out);
    write(out);
    return writeScriptFile(fileName, out.str(), plainNameOnly, "AnimationSystem.save");
}

bool AnimationSystem::saveToOwnFile() const
{
    const std::string name = getName();
    return !name.empty() && save(name, false);
}

// Instances drop their playing bundles and trigger pointers first, since these point into the
// tables deleted next.
void AnimationSystem::deleteTables()
{
    for (AnimationSystemInstance* instance : m_instances)
        instance->forgetAllDefinitions();
    m_triggers.reset();
    m_bundles.reset();
}

bool AnimationSystem::reloadScript()
{
    // Deleting the tables now would pull them from under load, which still uses the trigger table
    // once the script returns.
    if (m_loading) {
        QV_LOG << "AnimationSystem.reloadScript: the animation system " << m_loadingName
               << " is still loading its script; it is not reloaded from within it";
        return false;
    }
    deleteTables();
    const std::string name = getName();
    return !name.empty() && load(name);
}

// Enabling twice keeps the values already set; disabling discards them, so enabling again starts
// from fresh settings.
void AnimationSystem::setCameraSpringEnabled(bool enabled)
{
    if (!enabled)
        m_cameraSpring.reset();
    else if (!m_cameraSpring)
        m_cameraSpring = std::make_unique<CameraSpringSettings>();
}

void AnimationSystem::registerInstance(AnimationSystemInstance* instance)
{
    m_instances.push_back(instance);
}

void AnimationSystem::unregisterInstance(AnimationSystemInstance* instance)
{
    m_instances.erase(std::remove(m_instances.begin(), m_instances.end(), instance), m_instances.end());
}

void AnimationSystem::forgetBundle(const Bundle* bundle)
{
    for (AnimationSystemInstance* instance : m_instances)
        instance->forgetBundle(bundle);
}

void AnimationSystem::forgetTrigger(const Trigger* trigger)
{
    for (AnimationSystemInstance* instance : m_instances)
        instance->forgetTrigger(trigger);
}

} // namespace anim

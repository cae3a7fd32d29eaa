/*
 * Keeps the animation systems in a map with one entry per name and counts their users through
 * acquire and release. While the manager listens for core events, acquire registers a system
 * without loading it, and the post-load event then runs the scripts in one pass. That pass goes in
 * a fixed order: scripts create the bundles, the bundles mark the animations they use, the marked
 * animations are loaded, and the bundles are refreshed. When the manager does not listen, acquire
 * loads the system's script itself and registers nothing if that fails.
 */
#include "Animation/BoneAnimation/AnimationSystemManager.h"

#include "Animation/BoneAnimation/AnimationScripts.h"
#include "Animation/BoneAnimation/AnimationSystem.h"
#include "Animation/BoneAnimation/BoneAnimationManager.h"
#include "Animation/BoneAnimation/ValueHolder.h"
#include "Core/DebugMessage.h"
#include "Core/LoadStat.h"
#include "Core/StringUtils.h"

#include <algorithm>
#include <vector>

namespace anim {

AnimationSystemManager* g_animationSystemManager = nullptr;

namespace {

constexpr int kEventCategoryLoadScreen = 2;
constexpr int kEventLoadScreenText = 7;

// Content spells a path's separators either way; one system per path.
std::string systemKey(const std::string& name)
{
    return core::withSlashesReplaced(name, '/');
}

// Reports one stage of loading twice: as a weighted step for the load statistics and as a line of
// text for the load screen. Without an event manager both are skipped and loading goes on.
void sendLoadStep(int units, float weight, const char* title, const char* text)
{
    core::EventManager* events = core::g_eventManager;
    if (!events)
        return;
    core::LoadStat::Step step;
    step.units = units;
    step.weight = weight;
    step.text = title;
    events->sendEvent(core::kEventCategoryCore, core::ECCoreCEUpdateLoadStats, &step);
    // The cast only fits the parameter's type. The callers pass string literals, so a handler must
    // not write through the pointer.
    events->sendEvent(kEventCategoryLoadScreen, kEventLoadScreenText, const_cast<char*>(text));
}

} // namespace

AnimationSystemManager::AnimationSystemManager()
{
    setListening(true);
}

AnimationSystemManager::~AnimationSystemManager()
{
    // Unregister before the systems are destroyed, so that no core event can start a post-load
    // over a map that is being emptied.
    setListening(false);
    m_active = nullptr;
    // Systems are deleted here whatever their reference count, so pointers handed out by acquire
    // must not be used after this.
    for (auto& entry : m_systems)
        delete entry.second;
    m_systems.clear();
}

void AnimationSystemManager::setListening(bool listening)
{
    // Repeated calls with the same value do nothing, which keeps registering and unregistering in
    // pairs.
    if (listening == m_listening)
        return;
    m_listening = listening;
    if (core::EventManager* events = core::g_eventManager) {
        if (listening)
            events->registerEventHandler(core::kEventCategoryCore, this, 0);
        else
            events->unregisterEventHandler(core::kEventCategoryCore, this);
    }
}

bool AnimationSystemManager::createSystemFile(const std::string& fileName)
{
    return writeScriptFile(fileName, kNewSystemText, true, "AnimationSystem.create");
}

AnimationSystem* AnimationSystemManager::acquire(const std::string& name)
{
    const std::string key = systemKey(name);
    auto found = m_systems.find(key);
    if (found != m_systems.end()) {
        found->second->addRef();
        return found->second;
    }
    // The name is checked against the budget here but committed only once the system is in the
    // map, so a refused name or a failed load uses up none of it.
    const std::string refusal = m_names.check(0, key.size(), true);
    if (!refusal.empty()) {
        QV_LOG << "Animation system " << key.substr(0, 64) << " refused: " << refusal;
        return nullptr;
    }
    auto* system = new AnimationSystem(*this);
    if (!m_listening && !system->load(key)) {
        delete system;
        return nullptr;
    }
    m_systems.emplace(key, system);
    m_names.commit(0, key.size(), true);
    system->addRef();
    return system;
}

int AnimationSystemManager::release(AnimationSystem* system)
{
    if (!system)
        return 0;
    // The selection is dropped on each release, even if references remain or another system was
    // active, so m_active cannot be left pointing at a system that has gone.
    m_active = nullptr;
    auto found = std::find_if(m_systems.begin(), m_systems.end(),
                              [&](const auto& entry) { return entry.second == system; });
    const int count = system->release();
    if (count == 0 && found != m_systems.end()) {
        // Gives back the length that acquire committed; the map key is the same normalised string.
        m_names.release(found->first.size());
        m_systems.erase(found);
    }
    return count;
}

void AnimationSystemManager::setActiveByName(const std::string& name)
{
    const auto found = m_systems.find(systemKey(name));
    // An unknown name clears the selection instead of keeping the old one.
    m_active = found == m_systems.end() ? nullptr : found->second;
}

std::string AnimationSystemManager::getName(const AnimationSystem* system) const
{
    if (system) {
        // The map is ordered by name, so finding a system's name is a linear search by pointer. A
        // null or unregistered system gives an empty string.
        for (const auto& [name, entry] : m_systems)
            if (entry == system)
                return name;
    }
    return {};
}

void AnimationSystemManager::deselectAll()
{
    m_active = nullptr;
    if (g_valueHolderManager)
        g_valueHolderManager->setActive(nullptr);
    if (g_boneAnimationManager)
        g_boneAnimationManager->clearActiveAnimation();
}

std::string AnimationSystemManager::listSystems() const
{
    std::string list;
    for (const auto& entry : m_systems)
        list += entry.first + "\n";
    return list;
}

void AnimationSystemManager::handleEvent(int category, int eventId, core::Event*, void*)
{
    if (category == core::kEventCategoryCore && eventId == core::ECCoreCEPostLoad)
        onPostLoad();
}

void AnimationSystemManager::onPostLoad()
{
    sendLoadStep(static_cast<int>(m_systems.size()), 0.1f, "AnimationSystems", "Loading AnimationSystems..");
    // A script may acquire or release systems: walk a copy of the names.
    std::vector<std::string> names;
    names.reserve(m_systems.size());
    for (const auto& entry : m_systems)
        names.push_back(entry.first);
    for (const std::string& name : names) {
        // Looked up again because a script run earlier in this loop may have released the system.
        // The result of load is not tested, so one failing script does not stop the others.
        const auto found = m_systems.find(name);
        if (found != m_systems.end())
            found->second->load(name);
    }
    BoneAnimationManager* animations = g_boneAnimationManager;
    if (animations) {
        // Systems loaded at an earlier level keep the animations they hold.
        for (const auto& entry : m_systems)
            if (const BundleTable* bundles = entry.second->getBundleTable())
                bundles->forEach([&](const Bundle& bundle) {
                    // Marking has to be complete before the count and the load below, since both
                    // work on the marked set.
                    for (const BundleEntry& e : bundle.entries)
                        animations->markUsed(e.animation);
                });
        sendLoadStep(animations->countUsedAnimations(), 0.5f, "Animations", "Loading Animations..");
        animations->loadUsedAnimations();
    }
    // Comes last because the bundles depend on the animations loaded above. It runs even when
    // there is no animation manager.
    for (const auto& entry : m_systems)
        if (BundleTable* bundles = entry.second->getBundleTable())
            bundles->refreshBundles();
}

} // namespace anim

#pragma once
// The owner of the animation systems by name (compared without regard to
// case): templates acquire and release them, the level's post-load runs
// their scripts and reads the bone animations they asked for, and the
// console commands edit the active one.

#include "Core/TextStoreBudget.h"
#include "Animation/BoneAnimation/IAnimationSystem.h"
#include "Animation/BoneAnimation/Bundle.h"
#include "Core/EventManager.h"

#include <map>
#include <string>

namespace anim {

class AnimationSystemManager final : public IAnimationSystemManager, public core::IEventHandler {
public:
    // The text of a new system script.
    static constexpr const char* kNewSystemText = "animationSystem.createTrigger Trigger completeTree";

    AnimationSystemManager();
    ~AnimationSystemManager() override;
    AnimationSystemManager(const AnimationSystemManager&) = delete;
    AnimationSystemManager& operator=(const AnimationSystemManager&) = delete;

    bool createSystemFile(const std::string& fileName) override;
    AnimationSystem* acquire(const std::string& name) override;
    int release(AnimationSystem* system) override;
    void setActiveByName(const std::string& name) override;
    std::string getActiveName() const override { return getName(m_active); }
    std::string getName(const AnimationSystem* system) const override;
    void setActive(AnimationSystem* system) override { m_active = system; }
    AnimationSystem* getActive() const override { return m_active; }
    void deselectAll() override;
    std::string listSystems() const override;
    void setPlaybackModifier(float value) override { m_playbackModifier = value; }
    float getPlaybackModifier() const override { return m_playbackModifier; }

    void handleEvent(int category, int eventId, core::Event* event, void* data) override;
    // The level's post-load: every system's script, then the animations
    // they asked for, then the bundles' lengths.
    void onPostLoad();
    // Whether systems wait for the post-load (the normal case) or load when
    // acquired.
    bool isListening() const { return m_listening; }
    void setListening(bool listening);

private:
    std::map<std::string, AnimationSystem*, NameLess> m_systems;
    // Scripts name animation systems: their names are bounded.
    core::TextStoreBudget m_names{"animation system names"};
    AnimationSystem* m_active = nullptr;
    float m_playbackModifier = 1.0f;
    bool m_listening = false;
};

// The animation module's animation system manager (null outside its lifetime).
extern AnimationSystemManager* g_animationSystemManager;

} // namespace anim

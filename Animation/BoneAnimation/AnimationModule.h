#pragma once
// The animation module: its init makes the value holder, bone animation,
// animation system and ragdoll managers (plain module globals) and hands the
// console objects of the animation system and the ragdoll to the console. A
// level unload makes the ragdoll manager anew.

#include "Core/EventManager.h"
#include "Core/IModule.h"

namespace io {
class ConsoleMethodList;
}

namespace anim {

class AnimationModule : public core::RefCounted<core::IModule>, public core::IEventHandler {
public:
    AnimationModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;
    // Level unloads.
    void handleEvent(int category, int eventId, core::Event* event, void* data) override;

protected:
    ~AnimationModule() override;
};

io::ConsoleMethodList& animationCommandList();
// Builds the module's command list and creates its tweak variables (once
// per process).
void runAnimationStartupRegistrations();

} // namespace anim

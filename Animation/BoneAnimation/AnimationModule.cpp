/*
 * Sets up and tears down the bone animation module. Startup registration fills one shared command
 * list and comes first, so that the list is ready when init passes it to the console. Init then
 * makes the managers that do not exist yet and subscribes to core events, and deinit undoes all of
 * this. In between, a level unload replaces only the ragdoll manager.
 */
#include "Animation/BoneAnimation/AnimationModule.h"

#include "Animation/BoneAnimation/AnimationCommands.h"
#include "Animation/BoneAnimation/AnimationSystemManager.h"
#include "Animation/BoneAnimation/AnimationTweaks.h"
#include "Animation/BoneAnimation/BoneAnimationManager.h"
#include "Animation/BoneAnimation/RagDollCommands.h"
#include "Animation/BoneAnimation/RagDollManager.h"
#include "Animation/BoneAnimation/RagDollSettings.h"
#include "Animation/BoneAnimation/ValueHolder.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"

namespace anim {

namespace {

bool g_registrationsDone = false;

} // namespace

// The list is a function-local static, built on the first call, so startup code can use it
// whatever the order in which the program's globals are constructed.
io::ConsoleMethodList& animationCommandList()
{
    static io::ConsoleMethodList list;
    return list;
}

void runAnimationStartupRegistrations()
{
    // A second run would add the same commands to the list again. The flag is set before the work,
    // so a nested call returns here too.
    if (g_registrationsDone)
        return;
    g_registrationsDone = true;
    io::ConsoleMethodList& list = animationCommandList();
    addRagDollCommands(list);
    addAnimationSystemCommands(list);
    addAnimationObjectCommands(list);
    animationTweaks();
    RagDollSettings::get();
}

AnimationModule::AnimationModule() = default;
AnimationModule::~AnimationModule() = default;

// The three ids share one IModule pointer, and no reference is added here. The event handler base
// is not offered; other ids get null.
void* AnimationModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

// The module registers no classes and no named singletons: its managers are
// module globals.
void AnimationModule::registerClasses(std::vector<core::ClassInfo>&) {}

void AnimationModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool AnimationModule::init()
{
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(animationCommandList());
    if (!g_valueHolderManager)
        g_valueHolderManager = new ValueHolderManager();
    if (!g_boneAnimationManager)
        g_boneAnimationManager = new BoneAnimationManager();
    if (!g_animationSystemManager)
        g_animationSystemManager = new AnimationSystemManager();
    RagDollManager::create();
    if (core::g_eventManager)
        core::g_eventManager->registerEventHandler(core::kEventCategoryCore, this, 0);
    return true;
}

void AnimationModule::handleEvent(int category, int eventId, core::Event*, void*)
{
    // A level unload gives the next level a fresh ragdoll definition; the
    // animation globals stay across levels.
    if (category == core::kEventCategoryCore && eventId == core::ECCoreCEUnloadLevel) {
        RagDollManager::destroy();
        RagDollManager::create();
    }
}

bool AnimationModule::deinit()
{
    if (io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(animationCommandList());
    // The handler goes before the managers: an unload event arriving after the destroy below would
    // make handleEvent create a new ragdoll manager.
    if (core::g_eventManager)
        core::g_eventManager->unregisterEventHandler(core::kEventCategoryCore, this);
    RagDollManager::destroy();
    delete g_boneAnimationManager;
    g_boneAnimationManager = nullptr;
    delete g_animationSystemManager;
    g_animationSystemManager = nullptr;
    delete g_valueHolderManager;
    g_valueHolderManager = nullptr;
    return true;
}

} // namespace anim

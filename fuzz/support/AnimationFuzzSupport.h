#pragma once
// The world the animation fuzz targets run in: a console of their own as the
// main console, the animation module with its start-up registrations, and a
// skeleton loaded from the bytes given (written as body.skeleton in the
// scratch folder). Made once for the process.

#include "Animation/BoneAnimation/AnimationModule.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "Core/EventManager.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/IConsole.h"
#include "IO/Console/OldConsole.h"
#include "support/FuzzSupport.h"

#include <memory>
#include <string>

namespace fuzz {

struct AnimationWorld {
    io::ConsoleObjects registry;
    io::OldConsole console{&registry};
    anim::AnimationModule* module = nullptr;
    std::unique_ptr<anim::Skeleton> skeleton;
};

inline AnimationWorld* makeAnimationWorld(const std::string& skeletonBytes)
{
    auto* w = new AnimationWorld();
    startFileServices();
    writeFile(scratchFolder() + "body.skeleton", skeletonBytes);
    if (!core::g_eventManager)
        core::g_eventManager = new core::EventManager();
    io::g_consoleObjects = &w->registry;
    io::g_mainConsole = &w->console;
    anim::runAnimationStartupRegistrations();
    w->module = new anim::AnimationModule();
    w->module->init();
    bool ok = false;
    w->skeleton = std::make_unique<anim::Skeleton>("body.skeleton", ok);
    if (!ok)
        fail("the skeleton did not load");
    return w;
}

} // namespace fuzz

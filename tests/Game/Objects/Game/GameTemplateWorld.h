#pragma once
// The game template module on top of a template world (TemplateWorld.h),
// registered and initialised as the program does, with an animation system
// manager for the templates that hold animation systems: game templates
// (soldiers, items, firearms, kit parts) are then made through content
// script lines. start() after the world's start, stop() before its stop.

#include "../Base/TemplateWorld.h"

#include "Animation/BoneAnimation/AnimationSystemManager.h"
#include "Game/Objects/Game/WorldTemplateModule.h"

namespace gametemplatetest {

class GameTemplates {
public:
    // The module's command list is built once, before the world starts.
    static void registerCommands() { game::runWorldTemplateRegistrations(); }

    void start(templatetest::TemplateWorld& world)
    {
        worldTemplates = new game::WorldTemplateModule();
        world.classes->registerServer(worldTemplates);
        worldTemplates->init();
        savedSystems = anim::g_animationSystemManager;
        anim::g_animationSystemManager = &systems;
    }
    void stop(templatetest::TemplateWorld& world)
    {
        // Templates release their systems while the manager still lives.
        world.templates->deleteTemplates(false);
        anim::g_animationSystemManager = savedSystems;
        worldTemplates->deinit();
        world.classes->unregisterServer(worldTemplates);
        worldTemplates->release();
    }

    anim::AnimationSystemManager systems;
    anim::AnimationSystemManager* savedSystems = nullptr;
    game::WorldTemplateModule* worldTemplates = nullptr;
};

} // namespace gametemplatetest

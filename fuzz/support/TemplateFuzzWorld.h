#pragma once
// The world of the template-script fuzz targets, made once per process: the
// world, engine template, game template and template component modules
// registered and initialised as the program does, an animation system
// manager for templates that hold animation systems, and the program's
// console over a registry of the real commands. `answer` runs one line.

#include "Animation/BoneAnimation/AnimationSystemManager.h"
#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Game/Objects/Base/EngineTemplateModule.h"
#include "Game/Objects/Game/WorldTemplateModule.h"
#include "Game/Objects/GameLogicComp/TemplateComponentModule.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/IConsole.h"
#include "IO/Console/OldConsole.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/ObjectTemplateManager.h"
#include "Scene/Object/ObjectTemplateModule.h"
#include "Scene/Object/WorldCommandLists.h"
#include "Scene/Object/WorldEditModule.h"
#include "Scene/Object/WorldSceneModule.h"

#include <string>

namespace fuzzsupport {

struct TemplateFuzzWorld {
    io::ConsoleObjects registry;
    io::OldConsole console{&registry};
    world::ObjectManager* objects = nullptr;
    world::ObjectTemplateManager* templates = nullptr;
    anim::AnimationSystemManager systems;

    // What the line answered.
    std::string answer(const std::string& line)
    {
        std::string output;
        console.execute(line + "\n", output, false, false, false, false, true);
        return output;
    }
};

inline TemplateFuzzWorld& templateFuzzWorld()
{
    static TemplateFuzzWorld* w = nullptr;
    if (w)
        return *w;
    w = new TemplateFuzzWorld();
    world::runWorldStartupRegistrations();
    world::runEngineTemplateRegistrations();
    game::runWorldTemplateRegistrations();
    game::runTemplateComponentRegistrations();
    w->objects = new world::ObjectManager();
    world::g_objectManager = w->objects;
    core::g_classManager = new core::ClassManager();
    if (!core::g_eventManager)
        core::g_eventManager = new core::EventManager();
    w->templates = new world::ObjectTemplateManager();
    world::g_objectTemplateManager = w->templates;
    io::g_consoleObjects = &w->registry;
    io::g_mainConsole = &w->console;
    anim::g_animationSystemManager = &w->systems;
    core::IModule* modules[] = {new world::WorldSceneModule(),   new world::ObjectTemplateModule(),
                                new world::WorldEditModule(),    new world::EngineTemplateModule(),
                                new game::WorldTemplateModule(), new game::TemplateComponentModule()};
    for (core::IModule* m : modules)
        core::g_classManager->registerServer(m);
    for (core::IModule* m : modules)
        m->init();
    return *w;
}

} // namespace fuzzsupport

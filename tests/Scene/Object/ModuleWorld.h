#pragma once
// The program's world singletons, the world modules and further modules
// after them, registered and initialised as the program does, a game
// stand-in, and the program's console over a registry of the real
// commands. startWith() sets it up (it owns the further modules), stop()
// takes it down in the reverse order.

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/IConsole.h"
#include "IO/Console/OldConsole.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/ObjectTemplateManager.h"
#include "Scene/Object/ObjectTemplateModule.h"
#include "Scene/Object/PortalModule.h"
#include "Scene/Object/WorldCommandLists.h"
#include "Scene/Object/WorldEditModule.h"
#include "Scene/Object/WorldModule.h"
#include "Scene/Object/WorldSceneModule.h"

#include "WorldTestObjects.h"

#include <vector>

namespace worldtest {

class ModuleWorld {
public:
    void startWith(const std::vector<core::IModule*>& further)
    {
        world::runWorldStartupRegistrations();
        world::setWorldGame(&game);
        objects = new world::ObjectManager();
        world::g_objectManager = objects;
        classes = new core::ClassManager();
        core::g_classManager = classes;
        events = new core::EventManager();
        savedEvents = core::g_eventManager;
        core::g_eventManager = events;
        templates = new world::ObjectTemplateManager();
        world::g_objectTemplateManager = templates;
        io::g_consoleObjects = &registry;
        // The console the lines run in is the program's: modules define
        // their constants there.
        savedMainConsole = io::g_mainConsole;
        io::g_mainConsole = &console;
        modules = {new world::WorldSceneModule(), new world::WorldModule(), new world::PortalModule(),
                   new world::ObjectTemplateModule(), new world::WorldEditModule()};
        modules.insert(modules.end(), further.begin(), further.end());
        for (core::IModule* m : modules)
            classes->registerServer(m);
        for (core::IModule* m : modules)
            m->init();
    }
    void stop()
    {
        for (auto it = modules.rbegin(); it != modules.rend(); ++it)
            (*it)->deinit();
        io::g_consoleObjects = nullptr;
        io::g_mainConsole = savedMainConsole;
        objects->shutdown();
        templates->release();
        world::g_objectTemplateManager = nullptr;
        core::g_eventManager = savedEvents;
        events->release();
        for (core::IModule* m : modules) {
            classes->unregisterServer(m);
            m->release();
        }
        classes->release();
        core::g_classManager = nullptr;
        objects->release();
        world::g_objectManager = nullptr;
        world::setWorldGame(nullptr);
    }

    TestGame game;
    io::ConsoleObjects registry;
    io::OldConsole console{&registry};
    io::IConsole* savedMainConsole = nullptr;
    world::ObjectManager* objects = nullptr;
    core::ClassManager* classes = nullptr;
    core::EventManager* events = nullptr;
    core::EventManager* savedEvents = nullptr;
    world::ObjectTemplateManager* templates = nullptr;
    // The world modules and the further ones, in module order.
    std::vector<core::IModule*> modules;
};

} // namespace worldtest

// Console lines of the world commands: each line of the input runs through a
// console that holds the world modules' commands and the engine's template
// kinds, with an object manager and a template manager; objects and
// templates are cleared between inputs.

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Game/Objects/Base/EngineTemplateModule.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/ObjectTemplateManager.h"
#include "Scene/Object/ObjectTemplateModule.h"
#include "Scene/Object/WorldCommandLists.h"
#include "Scene/Object/WorldEditModule.h"
#include "Scene/Object/WorldSceneModule.h"
#include "support/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct World {
    io::ConsoleObjects registry;
    io::OldConsole console{&registry};
    world::ObjectManager* objects = nullptr;
    world::ObjectTemplateManager* templates = nullptr;
};

World& theWorld()
{
    static World* w = nullptr;
    if (w)
        return *w;
    w = new World();
    world::runWorldStartupRegistrations();
    world::runEngineTemplateRegistrations();
    w->objects = new world::ObjectManager();
    world::g_objectManager = w->objects;
    core::g_classManager = new core::ClassManager();
    if (!core::g_eventManager)
        core::g_eventManager = new core::EventManager();
    w->templates = new world::ObjectTemplateManager();
    world::g_objectTemplateManager = w->templates;
    io::g_consoleObjects = &w->registry;
    core::IModule* modules[] = {new world::WorldSceneModule(), new world::ObjectTemplateModule(),
                                new world::WorldEditModule(), new world::EngineTemplateModule()};
    for (core::IModule* m : modules)
        core::g_classManager->registerServer(m);
    for (core::IModule* m : modules)
        m->init();
    return *w;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    theWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& w = theWorld();
    for (const std::string& line : fuzz::splitLines(data, size)) {
        std::string output;
        w.console.execute(line + "\n", output, false, false, false, false, true);
    }
    w.objects->setActiveObject(nullptr);
    w.objects->shutdown();
    w.templates->setActiveTemplate(nullptr);
    w.templates->deleteTemplates(false);
    return 0;
}

// Console lines of the world commands: each line of the input runs through a
// console that holds the world modules' commands and the engine's template
// kinds, with an object manager and a template manager; objects and
// templates are cleared between inputs. After every line the active template
// must be one the manager holds (a deleted one would be freed under the
// console), and after every input the object trees must be whole: every
// child's parent holds it, every object of a tree is registered, the active
// object is registered, and no creation passed the object limits.

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Core/Vars.h"
#include "Game/Objects/Base/EngineTemplateModule.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/ObjectTemplateManager.h"
#include "Scene/Object/ObjectTemplateModule.h"
#include "Scene/Object/WorldCommandLists.h"
#include "Scene/Object/WorldEditModule.h"
#include "Scene/Object/WorldSceneModule.h"
#include "support/FuzzSupport.h"

#include <algorithm>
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
    // A lower object limit than the server's keeps each input's memory small;
    // the bound itself is what is checked.
    *core::Vars::getInt("world-maxObjects", 1000000) = 20000;
    return *w;
}

// The active template is null or one the manager holds: the pointer is
// compared, never followed.
void checkActiveTemplate(World& w)
{
    world::IObjectTemplate* active = w.templates->getActiveTemplate();
    if (!active)
        return;
    const world::TemplateList& held = w.templates->getTemplates();
    if (std::find(held.begin(), held.end(), active) == held.end())
        fuzz::fail("the active template is not one the manager holds");
}

void checkObjectTrees(World& w)
{
    const world::ObjectMap& registered = w.objects->getRegisteredObjects();
    if (registered.size() > 20000)
        fuzz::fail("more objects than the world's limit");
    auto isRegistered = [&](world::IObject* o) {
        auto it = registered.find(o->getObjectId());
        return it != registered.end() && it->second == o;
    };
    for (const auto& entry : registered) {
        world::IObject* o = entry.second;
        world::IObject* parent = o->getParent();
        if (parent) {
            bool held = false;
            for (world::IObject* c = parent->getFirstChild(); c; c = c->getNextSibling())
                held = held || c == o;
            if (!held)
                fuzz::fail("an object's parent does not hold it");
            if (!isRegistered(parent))
                fuzz::fail("an object's parent is not registered");
        }
        for (world::IObject* c = o->getFirstChild(); c; c = c->getNextSibling())
            if (c->getParent() != o || !isRegistered(c))
                fuzz::fail("a child is not linked back or not registered");
    }
    if (world::IObject* active = w.objects->getActiveObject(); active && !isRegistered(active))
        fuzz::fail("the active object is not registered");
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
        checkActiveTemplate(w);
    }
    checkObjectTrees(w);
    w.objects->setActiveObject(nullptr);
    w.objects->shutdown();
    w.templates->setActiveTemplate(nullptr);
    w.templates->deleteTemplates(false);
    return 0;
}

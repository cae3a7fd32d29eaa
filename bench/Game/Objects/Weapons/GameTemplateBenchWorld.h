/*
 * Swaps three process-wide manager pointers for fresh ones for the lifetime of one object, so game
 * code that reads the globals works on an isolated world. The module's init() comes last in the
 * constructor, when all three globals already name the new managers. Teardown empties the managers
 * while the module is still registered, and puts the globals back at the very end.
 */
#pragma once
// The object manager, template manager and class manager of a benchmark,
// with the game templates module registered, in place of the program's
// while it lives; the previous ones come back when it goes.

#include "Core/ClassManager.h"
#include "Game/Objects/Game/WorldTemplateModule.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/ObjectTemplateManager.h"

namespace weaponbench {

class GameTemplateBenchWorld {
public:
    GameTemplateBenchWorld()
        : savedObjects(world::g_objectManager), savedTemplates(world::g_objectTemplateManager),
          savedClasses(core::g_classManager)
    {
        objects = new world::ObjectManager();
        world::g_objectManager = objects;
        templates = new world::ObjectTemplateManager();
        world::g_objectTemplateManager = templates;
        classes = new core::ClassManager();
        core::g_classManager = classes;
        module = new game::WorldTemplateModule();
        classes->registerServer(module);
        module->init();
    }
    ~GameTemplateBenchWorld()
    {
        // Objects go before the templates they were created from, and both go before the module is
        // taken down.
        objects->shutdown();
        templates->deleteTemplates(false);
        module->deinit();
        classes->unregisterServer(module);
        module->release();
        classes->release();
        templates->release();
        objects->release();
        core::g_classManager = savedClasses;
        world::g_objectTemplateManager = savedTemplates;
        world::g_objectManager = savedObjects;
    }
    // A copy would release the same four pointers a second time.
    GameTemplateBenchWorld(const GameTemplateBenchWorld&) = delete;
    GameTemplateBenchWorld& operator=(const GameTemplateBenchWorld&) = delete;

    world::ObjectManager* objects = nullptr;
    world::ObjectTemplateManager* templates = nullptr;
    core::ClassManager* classes = nullptr;
    game::WorldTemplateModule* module = nullptr;

private:
    // Plain pointers with no reference taken: nested worlds must end in reverse order of
    // construction.
    world::IObjectManager* savedObjects;
    world::IObjectTemplateManager* savedTemplates;
    core::ClassManager* savedClasses;
};

} // namespace weaponbench

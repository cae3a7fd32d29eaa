#pragma once
// A fixture with the program's world singletons, the engine template module
// registered and initialised, and a console that runs script lines against
// the real template commands.

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Game/Objects/Base/EngineTemplateModule.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/ObjectTemplateManager.h"
#include "Scene/Object/WorldCommandLists.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IObjectManager.h"

#include <gtest/gtest.h>

#include <string>

namespace templatetest {

class TemplateFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        world::runWorldStartupRegistrations();
        world::runEngineTemplateRegistrations();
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
        registry.registerMethods(world::worldSceneCommandList());
        registry.registerMethods(world::worldEditCommandList());
        module = new world::EngineTemplateModule();
        classes->registerServer(module);
        module->init();
    }
    void TearDown() override
    {
        module->deinit();
        registry.unregisterMethods(world::worldSceneCommandList());
        registry.unregisterMethods(world::worldEditCommandList());
        io::g_consoleObjects = nullptr;
        objects->shutdown();
        templates->release();
        world::g_objectTemplateManager = nullptr;
        core::g_eventManager = savedEvents;
        events->release();
        classes->unregisterServer(module);
        module->release();
        classes->release();
        core::g_classManager = nullptr;
        objects->release();
        world::g_objectManager = nullptr;
    }

    // Runs script text line by line; returns what the lines printed, each
    // answer followed by a line end.
    std::string run(const std::string& text)
    {
        std::string all;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string output;
            console.execute(text.substr(start, end - start) + "\n", output, false, false, false, false, true);
            if (!output.empty())
                all += output + "\n";
            start = end + 1;
        }
        return all;
    }

    io::ConsoleObjects registry;
    io::OldConsole console{&registry};
    world::ObjectManager* objects = nullptr;
    core::ClassManager* classes = nullptr;
    core::EventManager* events = nullptr;
    core::EventManager* savedEvents = nullptr;
    world::ObjectTemplateManager* templates = nullptr;
    world::EngineTemplateModule* module = nullptr;
};

} // namespace templatetest

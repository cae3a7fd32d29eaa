#pragma once
// A fixture with the program's world singletons, the world modules and the
// engine template module registered and initialised as the program does, a
// game stand-in, and a console that runs script lines against the real
// commands.

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Game/Objects/Base/EngineTemplateModule.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/IConsole.h"
#include "IO/Console/OldConsole.h"
#include "Scene/Object/ObjectTemplateModule.h"
#include "Scene/Object/PortalModule.h"
#include "Scene/Object/WorldEditModule.h"
#include "Scene/Object/WorldModule.h"
#include "Scene/Object/WorldSceneModule.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/ObjectTemplateManager.h"
#include "Scene/Object/WorldCommandLists.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IObjectManager.h"

#include "../../../Scene/Object/WorldTestObjects.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace templatetest {

class TemplateFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        world::runWorldStartupRegistrations();
        world::runEngineTemplateRegistrations();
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
        modules = {new world::WorldSceneModule(), new world::WorldModule(),         new world::PortalModule(),
                   new world::ObjectTemplateModule(), new world::WorldEditModule(), new world::EngineTemplateModule()};
        for (core::IModule* m : modules)
            classes->registerServer(m);
        for (core::IModule* m : modules)
            m->init();
    }
    void TearDown() override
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

    // One line's answer.
    std::string line(const std::string& text)
    {
        std::string output;
        console.execute(text + "\n", output, false, false, false, false, true);
        return output;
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
            const std::string answer = line(text.substr(start, end - start));
            if (!answer.empty())
                all += answer + "\n";
            start = end + 1;
        }
        return all;
    }

    // The template's saved console lines.
    std::string save(const std::string& name)
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        if (!t)
            return "(missing)";
        auto* saveable = static_cast<world::IConsoleSaveable*>(t->queryInterface(world::kIdConsoleSaveable));
        std::ostringstream out;
        EXPECT_TRUE(saveable && saveable->save(out));
        return out.str();
    }

    // What the lines answered apart from the object and template addresses
    // that create lines print (16 hex digits on a line of their own).
    static std::string withoutAddresses(const std::string& answers)
    {
        std::string rest;
        std::size_t start = 0;
        while (start < answers.size()) {
            std::size_t end = answers.find('\n', start);
            if (end == std::string::npos)
                end = answers.size();
            const std::string one = answers.substr(start, end - start);
            const bool address = one.size() == 16 && one.find_first_not_of("0123456789ABCDEF") == std::string::npos;
            if (!address)
                rest += one + "\n";
            start = end + 1;
        }
        return rest;
    }

    worldtest::TestGame game;
    io::ConsoleObjects registry;
    io::OldConsole console{&registry};
    io::IConsole* savedMainConsole = nullptr;
    world::ObjectManager* objects = nullptr;
    core::ClassManager* classes = nullptr;
    core::EventManager* events = nullptr;
    core::EventManager* savedEvents = nullptr;
    world::ObjectTemplateManager* templates = nullptr;
    // The world modules and the engine template module, in module order.
    std::vector<core::IModule*> modules;
};

} // namespace templatetest

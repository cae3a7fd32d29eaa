#pragma once
// The engine services the AI library asks the class manager for by name, as
// the program's modules publish them, for tests without the program: the
// settings and the console registry given, the debug tables the test
// program's own (so the library's reports reach its log), every other
// service a stand-in the library only keeps. Names listed as missing are not
// published.

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "IO/Console/ConsoleObjects.h"

#include <map>
#include <set>
#include <string>

namespace ai::test {

inline const char* const kEngineServiceNames[] = {
    "SettingsRepostitory", "MainConsoleObjects",   "MainConsole",      "FileManager",       "FileChangeManager",
    "QvGlobal_callback",   "QvGlobal_callbackData", "DebugOn",         "DebugModules",      "Profiler",
    "System",              "LoadStat",             "EventManager",     "FrameEventManager", "ObjectManager",
    "ObjectTemplateManager", "PlayerManager",      "Game",             "AIConnection",
};

class EngineServiceStandIns {
public:
    // mainConsole, when given, is published as the program's console (the
    // library's lines that ask for the running script reach it).
    EngineServiceStandIns(core::ClassManager& classes, void* settings, io::ConsoleObjects* console,
                          const std::set<std::string>& missing = {}, void* mainConsole = nullptr)
    {
        for (const char* name : kEngineServiceNames) {
            const std::string service = name;
            if (missing.count(service) || classes.getSingleton(service))
                continue;
            void*& variable = m_variables[service];
            if (service == "SettingsRepostitory")
                variable = settings;
            else if (service == "MainConsoleObjects")
                variable = console;
            else if (service == "MainConsole" && mainConsole)
                variable = mainConsole;
            else if (service == "QvGlobal_callback")
                variable = core::g_debugCallbacks;
            else if (service == "QvGlobal_callbackData")
                variable = core::g_debugCallbackData;
            else if (service == "DebugOn")
                variable = core::g_debugOn;
            else if (service == "DebugModules")
                variable = core::g_debugModules;
            else
                variable = &m_standIns[service];
            classes.registerSingleton({name, &variable, 0, 0, core::SRFExternal});
        }
    }
    EngineServiceStandIns(const EngineServiceStandIns&) = delete;
    EngineServiceStandIns& operator=(const EngineServiceStandIns&) = delete;

private:
    std::map<std::string, void*> m_variables;
    std::map<std::string, int> m_standIns;
};

} // namespace ai::test

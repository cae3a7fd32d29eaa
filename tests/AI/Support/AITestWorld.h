#pragma once
// The smallest program state the AI interface needs in a test: a class
// manager, a settings repository with the AI library's file name, and a
// trace file that the test AI library appends to.

#include "Core/ClassManager.h"
#include "Core/SettingsRepository.h"
#include "EngineServiceStandIns.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/IConsole.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace ai::test {

class AITestWorld {
public:
    explicit AITestWorld(const std::string& botmind = "qvtest_botmind.dll")
    {
        m_savedClasses = core::g_classManager;
        m_savedSettings = core::g_settingsRepository;
        m_classes = new core::ClassManager();
        core::g_classManager = m_classes;
        m_settings = new core::SettingsRepository();
        core::g_settingsRepository = m_settings;
        setBotmind(botmind);
        m_trace = std::filesystem::temp_directory_path() /
                  ("qvtest_botmind_" + std::to_string(getpid()) + "_" + std::to_string(++s_count) + ".trace");
        std::filesystem::remove(m_trace);
        setenv("QVTEST_BOTMIND_TRACE", m_trace.c_str(), 1);
        unsetenv("QVTEST_BOTMIND_FAIL");
    }
    ~AITestWorld()
    {
        unsetenv("QVTEST_BOTMIND_TRACE");
        unsetenv("QVTEST_BOTMIND_FAIL");
        std::filesystem::remove(m_trace);
        core::g_settingsRepository = m_savedSettings;
        m_settings->release();
        core::g_classManager = m_savedClasses;
        m_classes->release();
    }
    AITestWorld(const AITestWorld&) = delete;
    AITestWorld& operator=(const AITestWorld&) = delete;

    void setBotmind(const std::string& name) { m_settings->setString("botmind", name); }
    static void setFailure(const char* what)
    {
        if (what)
            setenv("QVTEST_BOTMIND_FAIL", what, 1);
        else
            unsetenv("QVTEST_BOTMIND_FAIL");
    }
    // The trace's lines so far.
    std::vector<std::string> trace() const
    {
        std::vector<std::string> lines;
        std::ifstream in(m_trace);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    void clearTrace() const { std::filesystem::remove(m_trace); }
    core::ClassManager& classes() { return *m_classes; }

    // Publishes the engine services the AI library asks for by name, as the
    // program's modules do (the world's settings, the program's console
    // registry or one of the world's own, and the program's console when there
    // is one); the AI connection comes with the AI interface module.
    void publishEngineServices()
    {
        if (!m_console)
            m_console = std::make_unique<io::ConsoleObjects>();
        m_services = std::make_unique<EngineServiceStandIns>(
            *m_classes, m_settings, io::g_consoleObjects ? io::g_consoleObjects : m_console.get(),
            std::set<std::string>{"AIConnection"}, io::g_mainConsole);
    }

private:
    static inline int s_count = 0;
    core::ClassManager* m_savedClasses;
    core::SettingsRepository* m_savedSettings;
    core::ClassManager* m_classes;
    core::SettingsRepository* m_settings;
    std::filesystem::path m_trace;
    std::unique_ptr<io::ConsoleObjects> m_console;
    std::unique_ptr<EngineServiceStandIns> m_services;
};

} // namespace ai::test

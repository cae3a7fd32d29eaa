#include "Core/DllModule/AILibraryModule.h"

#include "AI/Console/AIConsoleCommands.h"
#include "AI/Main/AI.h"
#include "AI/Main/BotPlacementLists.h"
#include "AI/Main/PublishedInterface.h"
#include "Core/ClassManager.h"
#include "Core/DllModule/EngineServices.h"
#include "IO/Console/ConsoleObjects.h"

namespace ai {

namespace {

core::IModule* g_modules[2] = {nullptr, nullptr};
int g_moduleCount = -1;

io::ConsoleObjects* consoleRegistry()
{
    return static_cast<io::ConsoleObjects*>(engineService(ESMainConsoleObjects));
}

} // namespace

int AILibraryModule::release()
{
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* AILibraryModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule || interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

bool AILibraryModule::init()
{
    // 1. The placement lists live from here to the AI's shutdown.
    if (!BotPlacementLists::getInstance())
        new BotPlacementLists();
    registerAIConsole(consoleRegistry());
    // 2. The constructor registers the object as "AI".
    new AI();
    return true;
}

bool AILibraryModule::deinit()
{
    // 1.
    withdrawAIConsole(consoleRegistry());
    // 2. The library's own AI object: the name is withdrawn when it holds
    // that object, and an object of another owner is left alone.
    AI* ai = AI::instance();
    core::ClassManager* classes = classManager();
    if (classes && ai && classes->getSimpleSingleton(published::kAI) == static_cast<IAI*>(ai))
        classes->unregisterSimpleSingleton(published::kAI);
    delete ai;
    delete BotPlacementLists::getInstance();
    return true;
}

core::IModule** moduleList()
{
    return g_modules;
}

void fillModuleList()
{
    if (g_modules[0])
        return;
    g_modules[0] = new AILibraryModule();
    g_modules[1] = nullptr;
    g_moduleCount = -1;
}

int moduleCount()
{
    if (g_moduleCount < 0) {
        g_moduleCount = 0;
        while (g_modules[g_moduleCount])
            ++g_moduleCount;
    }
    return g_moduleCount;
}

void clearModuleEntry(int index)
{
    if (index >= 0 && index < 2)
        g_modules[index] = nullptr;
    if (!g_modules[0])
        g_moduleCount = -1;
}

} // namespace ai

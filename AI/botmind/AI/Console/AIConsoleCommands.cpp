#include "AI/Console/AIConsoleCommands.h"

#include "AI/Console/AIBotManagerCommands.h"
#include "AI/Console/AICommands.h"
#include "AI/Console/AIConsoleTypes.h"
#include "AI/Console/AIDebugCommands.h"
#include "AI/Console/AILandingZoneCommands.h"
#include "AI/Console/AIPathFindingCommands.h"
#include "AI/Console/AISettingsCommands.h"
#include "AI/Console/AIStrategyCommands.h"
#include "AI/Console/AIStrategicAreaCommands.h"
#include "AI/Console/AutoControllerTemplateCommands.h"
#include "Core/DebugMessage.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/ConsoleTypes.h"
#include "IO/Console/IConsole.h"

namespace ai {

namespace {

bool g_registered = false;
io::ConsoleArgumentWarningHandler g_previousHandler = nullptr;

// The library's copy of the console code reports a bad argument here; the
// program's console says which script line it was. Its "file(n)" counts the
// lines before the one being run, so the line named is n + 1, as the
// program's own argument warnings name it.
void argumentWarning(const io::IConsoleMethod& method, int position, const std::string& text)
{
    const std::string warning = io::consoleArgumentWarningText(method, position, text);
    if (!io::g_mainConsole || io::g_mainConsole->getCurrentFile().empty()) {
        QV_LOG << warning;
        return;
    }
    const std::string where = io::g_mainConsole->getCurrentFileAndLine();
    const std::size_t open = where.rfind('(');
    int before = 0;
    if (open == std::string::npos || !io::readConsoleInt(std::string_view(where).substr(open + 1), before)) {
        QV_LOG << where << ": " << warning;
        return;
    }
    QV_LOG << where.substr(0, open) << "(" << before + 1 << "): " << warning;
}

} // namespace

io::ConsoleMethodList& aiConsoleCommands()
{
    static io::ConsoleMethodList list;
    return list;
}

void buildAIConsoleCommands()
{
    io::ConsoleMethodList& list = aiConsoleCommands();
    if (list.size() != 0)
        return;
    io::ConsoleCommandBuilder builder(list);
    // The switch that opens the list; it holds no command.
    builder.object("IAI", 2, 0);
    buildAutoControllerTemplateCommands(list);
    buildAICommands(list);
    buildAISettingsCommands(list);
    buildAIBotManagerCommands(list);
    buildAIStrategyCommands(list);
    buildAIStrategicAreaCommands(list);
    buildAILandingZoneCommands(list);
    // The path-finding, debug and random groups close the list.
    buildAIPathFindingCommands(list);
    buildAIDebugCommands(list);
    buildAIRandomCommands(list);
}

void registerAIConsole(io::ConsoleObjects* registry)
{
    if (g_registered)
        return;
    g_registered = true;
    registerAIConsoleTypes();
    buildAIConsoleCommands();
    g_previousHandler = io::consoleArgumentWarningHandler();
    io::setConsoleArgumentWarningHandler(&argumentWarning);
    if (registry)
        registry->registerMethods(aiConsoleCommands());
}

void withdrawAIConsole(io::ConsoleObjects* registry)
{
    if (!g_registered)
        return;
    g_registered = false;
    if (registry)
        registry->unregisterMethods(aiConsoleCommands());
    io::setConsoleArgumentWarningHandler(g_previousHandler);
    g_previousHandler = nullptr;
    withdrawAIConsoleTypes();
}

} // namespace ai

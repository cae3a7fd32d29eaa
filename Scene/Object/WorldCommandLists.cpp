/*
 * Owns the console command lists of the world modules and fills them once at start-up. Each
 * accessor returns a list that lives in its own function, and runWorldStartupRegistrations wraps
 * three of them in builders and passes these to the groups of commands. The type aliases are a
 * separate step that needs the console object registry to exist.
 */
#include "Scene/Object/WorldCommandLists.h"

#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleObjects.h"
#include "Scene/Object/WorldConsoleValues.h"

namespace world {

namespace {
bool g_registrationsDone = false;
} // namespace

io::ConsoleMethodList& worldSceneCommandList()
{
    // Built on the first call, so the list is ready whatever the order in which static objects of
    // other files are constructed.
    static io::ConsoleMethodList list;
    return list;
}

io::ConsoleMethodList& worldCommandList()
{
    static io::ConsoleMethodList list;
    return list;
}

io::ConsoleMethodList& portalCommandList()
{
    static io::ConsoleMethodList list;
    return list;
}

io::ConsoleMethodList& objectTemplateCommandList()
{
    static io::ConsoleMethodList list;
    return list;
}

io::ConsoleMethodList& worldEditCommandList()
{
    static io::ConsoleMethodList list;
    return list;
}

void runWorldStartupRegistrations()
{
    if (g_registrationsDone)
        return;
    // A second run would add every command to its list again, so the flag turns later calls into
    // no-ops.
    g_registrationsDone = true;
    registerWorldConsoleValueTypes();

    const io::ConsoleCommandBuilder scene(worldSceneCommandList());
    addWindManagerCommands(scene);
    addObjectManagerCommands(scene);
    addObjectPropertyCommands(scene);
    addTemplateManagerCommands(scene);
    addTemplateFlagCommands(scene);
    addPlayerCommands(scene);

    addTemplateValueCommands(io::ConsoleCommandBuilder(objectTemplateCommandList()));

    const io::ConsoleCommandBuilder edit(worldEditCommandList());
    addObjectEditCommands(edit);
    addTemplateEditCommands(edit);
}

void addWorldTypeAliases()
{
    // Without the registry nothing is entered and nothing is remembered, so the call has to be
    // repeated once the registry exists.
    if (!io::g_consoleObjects)
        return;
    static const char* const kObjectTypes[] = {"IObject*", "IObject_ptrproxy", "world::IObject*",
                                               "world::IObject_ptrproxy"};
    static const char* const kTemplateTypes[] = {
        "IObjectTemplate*",       "IObjectTemplate_ptrproxy",       "world::IObjectTemplate*",
        "world::IObjectTemplate_ptrproxy", "const IObjectTemplate*", "const IObjectTemplate_ptrproxy",
        "const world::IObjectTemplate*",   "const world::IObjectTemplate_ptrproxy"};
    for (const char* type : kObjectTypes)
        io::g_consoleObjects->addTypeAlias(type, "object");
    for (const char* type : kTemplateTypes)
        io::g_consoleObjects->addTypeAlias(type, "objectTemplate");
}

} // namespace world

/*
 * Connects the template component classes and their console commands to the module system.
 * Commands gather in one static list, through runTemplateComponentRegistrations or addMethod; init
 * hands that list to the console and deinit withdraws the same list. The list therefore has to be
 * filled before init for its commands to be part of what is handed over. The class table takes a
 * separate path and is copied to the caller by registerClasses.
 */
#include "Game/Objects/GameLogicComp/TemplateComponentModule.h"

#include "Core/ClassManager.h"
#include "Game/Objects/GameLogicComp/AbilityTemplate.h"
#include "Game/Objects/GameLogicComp/ArmorTemplate.h"
#include "Game/Objects/GameLogicComp/PythonTemplate.h"
#include "Game/Objects/GameLogicComp/RadioTemplate.h"
#include "Game/Objects/GameLogicComp/TeamChangeTemplate.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"

namespace game {

namespace {

bool g_templateComponentRegistrationsDone = false;

// The component classes in registration order.
const core::ClassInfo kTemplateComponentClasses[] = {
    {kClassIdTeamChangeTemplate, "vosk.zum.world.TemplateComponent.TeamChange",
     &core::createInstance<TeamChangeTemplate>},
    {kClassIdArmorTemplate, "vosk.zum.world.TemplateComponent.Armor", &core::createInstance<ArmorTemplate>},
    {kClassIdAbilityTemplate, "vosk.zum.world.TemplateComponent.Ability", &core::createInstance<AbilityTemplate>},
    {kClassIdPythonTemplate, "vosk.zum.world.TemplateComponent.Python", &core::createInstance<PythonTemplate>},
    {kClassIdRadioTemplate, "vosk.zum.world.TemplateComponent.Radio", &core::createInstance<RadioTemplate>},
};

} // namespace

io::ConsoleMethodList& TemplateComponentModule::commandList()
{
    // Built on the first call, so start-up code in other source files can add commands without
    // depending on the order in which globals are constructed.
    static io::ConsoleMethodList list;
    return list;
}

void TemplateComponentModule::addMethod(io::IConsoleMethod* method)
{
    commandList().add(method);
}

void runTemplateComponentRegistrations()
{
    if (g_templateComponentRegistrationsDone)
        return;
    // Set before the commands are added and never cleared, so later calls return at once.
    g_templateComponentRegistrationsDone = true;
    addTemplateComponentCommands(TemplateComponentModule::commandList());
}

TemplateComponentModule::TemplateComponentModule() = default;
TemplateComponentModule::~TemplateComponentModule() = default;

void* TemplateComponentModule::queryInterface(int interfaceId)
{
    // All three ids give the same IModule pointer, and no reference is added here.
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void TemplateComponentModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    for (const core::ClassInfo& info : kTemplateComponentClasses)
        classes.push_back(info);
}

void TemplateComponentModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool TemplateComponentModule::init()
{
    // Without a console the commands are skipped and init still succeeds.
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(commandList());
    return true;
}

bool TemplateComponentModule::deinit()
{
    // The list keeps its commands after this, so a later init can register them again.
    if (io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(commandList());
    return true;
}

} // namespace game

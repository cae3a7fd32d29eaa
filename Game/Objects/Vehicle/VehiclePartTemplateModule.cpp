/*
 * Collects the console commands of the vehicle parts in one shared list and announces the part
 * classes, type names and engine constants to the systems that use them.
 * runVehiclePartTemplateRegistrations fills the list, and init only hands it on, so the filling
 * has to come first. The class table feeds registerClasses and the name table feeds init; the
 * class ids they share link a type name to the factory of its template. deinit withdraws the same
 * command list.
 */
#include "Game/Objects/Vehicle/VehiclePartTemplateModule.h"

#include "Core/ClassManager.h"
#include "Core/Vars.h"
#include "Game/Objects/GameLogicComp/ArmorTunables.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Vehicle/EngineTemplate.h"
#include "Game/Objects/Vehicle/EngineTypes.h"
#include "Game/Objects/Vehicle/FloatingBundleTemplate.h"
#include "Game/Objects/Vehicle/ForceObjectTemplate.h"
#include "Game/Objects/Vehicle/LandingGearTemplate.h"
#include "Game/Objects/Vehicle/MechLegsTemplate.h"
#include "Game/Objects/Vehicle/PartTemplateCommands.h"
#include "Game/Objects/Vehicle/RotorTemplate.h"
#include "Game/Objects/Vehicle/SpringTemplate.h"
#include "Game/Objects/Vehicle/WingTemplate.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/IConsole.h"
#include "Scene/Object/IObjectTemplateManager.h"

namespace game {

namespace {

// Set by the first registration run and never reset, so the list is not filled twice.
bool g_vehiclePartRegistrationsDone = false;

// The part template classes, in registration order.
struct VehiclePartKind {
    int classId;
    const char* className;
    core::ClassFactory factory;
};
// The id in a row has to be the one its template reports: Spring's row pairs
// kClassIdSpringTemplate with the factory of SpringTemplate, whose getClassId returns that id.
const VehiclePartKind kVehiclePartClasses[] = {
    {kClassIdEngineTemplate, "vosk.zum.world.ObjectTemplate.Engine", &EngineTemplate::createInstance},
    {kClassIdFloatingBundleTemplate, "vosk.zum.world.ObjectTemplate.FloatingBundle",
     &core::createInstance<FloatingBundleTemplate>},
    {kClassIdSpringTemplate, "vosk.zum.world.ObjectTemplate.Spring", &core::createInstance<SpringTemplate>},
    {kClassIdWingTemplate, "vosk.zum.world.ObjectTemplate.Wing", &core::createInstance<WingTemplate>},
    {kClassIdLandingGearTemplate, "vosk.zum.world.ObjectTemplate.LandingGear",
     &core::createInstance<LandingGearTemplate>},
    {kClassIdRotorTemplate, "vosk.zum.world.ObjectTemplate.Rotor", &core::createInstance<RotorTemplate>},
    {kClassIdForceObjectTemplate, "vosk.zum.world.ObjectTemplate.ForceObject",
     &core::createInstance<ForceObjectTemplate>},
    {kClassIdMechLegsTemplate, "vosk.zum.world.ObjectTemplate.MechLegs", &core::createInstance<MechLegsTemplate>},
};

// The type names, in registration order: Bundle first (the same mapping the
// world template module makes), then the part kinds. A name whose class is
// not registered is known to ObjectTemplate.create, which then fails as for
// any class that cannot be created.
const struct {
    // Apart from Bundle's, each id here also has a row in kVehiclePartClasses. A new part kind
    // needs a row in both tables: one makes the class creatable, the other gives it a name.
    int classId;
    const char* typeName;
} kVehiclePartTypeNames[] = {
    {world::kClassIdBundleTemplate, "Bundle"},
    {kClassIdEngineTemplate, "Engine"},
    {kClassIdFloatingBundleTemplate, "FloatingBundle"},
    {kClassIdSpringTemplate, "Spring"},
    {kClassIdWingTemplate, "Wing"},
    {kClassIdLandingGearTemplate, "LandingGear"},
    {kClassIdRotorTemplate, "Rotor"},
    {kClassIdForceObjectTemplate, "ForceObject"},
    {kClassIdMechLegsTemplate, "MechLegs"},
};

} // namespace

// The list is built on the first call, so code running during static initialisation can use it
// without depending on the order of source files. Each caller gets the same list.
io::ConsoleMethodList& vehiclePartCommandList()
{
    static io::ConsoleMethodList list;
    return list;
}

void runVehiclePartTemplateRegistrations()
{
    if (g_vehiclePartRegistrationsDone)
        return;
    // Set before the work starts, so a nested call returns at once instead of adding the commands
    // again.
    g_vehiclePartRegistrationsDone = true;
    registerHeatBarConsoleType();
    io::ConsoleMethodList& list = vehiclePartCommandList();
    addEnginePartCommands(list);
    addPartTemplateCommands(list);
    addForceAndLegsTemplateCommands(list);
    // The readers of saved lines no command above reads come after the
    // part commands.
    addEnginePartReaders(list);
    addPartTemplateReaders(list);
    addForceAndLegsTemplateReaders(list);
    // The vehicle tweak variables in their order: the parachute's first,
    // then the engine's; then the start values of the armor's constants.
    core::Vars::getInt(kVarParachuteDebug, 0);
    registerEngineTweakVariables();
    setArmorTunableStartValues();
}

VehiclePartTemplateModule::VehiclePartTemplateModule() = default;
VehiclePartTemplateModule::~VehiclePartTemplateModule() = default;

// The three ids share one answer. The result is a void pointer, so the cast to IModule fixes which
// base it points at, and the caller has to convert it back to that type.
void* VehiclePartTemplateModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void VehiclePartTemplateModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    // Appends to the vector, so entries already in it stay.
    for (const VehiclePartKind& kind : kVehiclePartClasses)
        classes.push_back({kind.classId, kind.className, kind.factory});
}

// The module has no singletons, so the vector is left as it came.
void VehiclePartTemplateModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

// The console objects and the template manager are each optional: when one is null its step is
// skipped and init still succeeds. A manager that appears later gets no type names from this call.
bool VehiclePartTemplateModule::init()
{
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(vehiclePartCommandList());
    for (const EngineTypeName& type : kEngineTypeNames)
        io::registerConsoleConstant(type.name, type.value);
    if (world::g_objectTemplateManager)
        for (const auto& type : kVehiclePartTypeNames)
            world::g_objectTemplateManager->registerTemplateType(type.classId, type.typeName);
    return true;
}

bool VehiclePartTemplateModule::deinit()
{
    // Uses the same list object as init, so what is withdrawn is what was registered.
    if (io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(vehiclePartCommandList());
    return true;
}

} // namespace game

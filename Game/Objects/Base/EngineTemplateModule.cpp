/*
 * Makes the engine's template kinds known to the rest of the program: their class factories, their
 * type names and the console commands that set their properties. One table drives both the class
 * records and the type names, so a new kind needs a single row there. The commands are gathered
 * once into a shared list, which init hands to the console and deinit takes back. The console and
 * the template manager are optional: when one is absent, its part of the registration is skipped
 * and init still succeeds.
 */
#include "Game/Objects/Base/EngineTemplateModule.h"
#include "Game/Objects/Base/PhysicsTypes.h"

#include "Core/ClassManager.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Base/CameraTemplate.h"
#include "Game/Objects/Base/EntryPoint.h"
#include "Game/Objects/Base/FreeCamera.h"
#include "Game/Objects/Base/IkComponent.h"
#include "Game/Objects/Base/LightSourceTemplate.h"
#include "Game/Objects/Base/LookAtObject.h"
#include "Game/Objects/Base/OverheadCamera.h"
#include "Game/Objects/Base/RotationalBundleTemplate.h"
#include "Game/Objects/Base/TemplatePhysicsServices.h"
#include "Game/Objects/Base/TemplateProperties.h"
#include "Game/Objects/Base/ViewTemplateProperties.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/WindAffector.h"
#include "Scene/Object/WorldEditor.h"

namespace world {

namespace {

// The command list lives as long as the process, not as long as a module, so a second run would
// add the same commands again.
bool g_registrationsDone = false;

// The child template names of a bundle template, for the editor's saves.
std::string childTemplateName(IObjectTemplate* objectTemplate, int index)
{
    // The interface query gives null for a template that is not a bundle, which ends in the empty
    // string just like a null template or an index out of range. With three children, 0 to 2 give
    // names and 3 gives the empty string.
    auto* bundle = objectTemplate ? static_cast<BundleTemplate*>(objectTemplate->queryInterface(kIdBundleTemplate))
                                  : nullptr;
    if (!bundle || index < 0 || index >= bundle->getTemplateCount())
        return std::string();
    return bundle->getTemplateName(index);
}

// Class records and type names of the engine's template kinds, in the
// module's order. The components have no type name.
struct Kind {
    int classId;
    const char* className;
    // Null keeps the kind out of the type name registration in init; its class record is
    // registered all the same.
    const char* typeName;
    core::ClassFactory factory;
};
// The id and the factory of a row must belong to the same class, because registerClasses passes
// them on together as one record.
const Kind kKinds[] = {
    {kClassIdBundleTemplate, "vosk.zum.world.ObjectTemplate.Bundle", "Bundle", &core::createInstance<BundleTemplate>},
    {kClassIdDynamicBundleTemplate, "vosk.zum.world.ObjectTemplate.DynamicBundle", "DynamicBundle",
     &core::createInstance<DynamicBundleTemplate>},
    {kClassIdCameraTemplate, "vosk.zum.world.ObjectTemplate.Camera", "Camera", &core::createInstance<CameraTemplate>},
    {kClassIdEntryPointTemplate, "vosk.zum.world.ObjectTemplate.EntryPoint", "EntryPoint",
     &core::createInstance<EntryPointTemplate>},
    {kClassIdRotationalBundleTemplate, "vosk.zum.world.ObjectTemplate.RotationalBundle", "RotationalBundle",
     &core::createInstance<RotationalBundleTemplate>},
    {kClassIdSimpleObjectTemplate, "vosk.zum.world.ObjectTemplate.SimpleObject", "SimpleObject",
     &core::createInstance<SimpleObjectTemplate>},
    {kClassIdFreeCameraTemplate, "vosk.zum.world.ObjectTemplate.FreeCamera", "FreeCamera",
     &core::createInstance<FreeCameraTemplate>},
    {kClassIdOverheadCameraTemplate, "vosk.zum.world.ObjectTemplate.OverheadCamera", "OverheadCamera",
     &core::createInstance<OverheadCameraTemplate>},
    {kClassIdLightSourceTemplate, "vosk.zum.world.ObjectTemplate.LightSource", "LightSource",
     &core::createInstance<LightSourceTemplate>},
    {kClassIdWindAffectorComponent, "vosk.zum.world.TemplateComponent.WindAffector", nullptr,
     &core::createInstance<WindAffectorComponent>},
    {kClassIdLookAtObjectTemplate, "vosk.zum.world.ObjectTemplate.LookAtObject", "LookAtObject",
     &core::createInstance<LookAtObjectTemplate>},
    {kClassIdIkComponent, "vosk.zum.world.TemplateComponent.Ik", nullptr, &core::createInstance<IkComponent>},
};

} // namespace

// The list is a function-local static, built on the first call, so it can be used before this
// file's own globals would have been set up.
io::ConsoleMethodList& engineTemplateCommandList()
{
    static io::ConsoleMethodList list;
    return list;
}

void runEngineTemplateRegistrations()
{
    if (g_registrationsDone)
        return;
    // Set before the commands are added, so a nested call returns at once.
    g_registrationsDone = true;
    addEngineTemplateCommands(engineTemplateCommandList());
    addRotationalBundleCommands(engineTemplateCommandList());
    addCameraCommands(engineTemplateCommandList());
    // The builder wraps the same list, so the commands of the last three helpers join those added
    // directly above.
    const io::ConsoleCommandBuilder builder(engineTemplateCommandList());
    addWindAffectorCommands(builder);
    addIkCommands(builder);
    addLightSourceCommands(builder);
}

EngineTemplateModule::EngineTemplateModule() = default;
EngineTemplateModule::~EngineTemplateModule() = default;

void* EngineTemplateModule::queryInterface(int interfaceId)
{
    // The pointer is cast to IModule before it turns into void*, so a caller must cast it back to
    // that interface and not to the module class.
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

// Appends to the caller's vector and leaves what is already in it.
void EngineTemplateModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    for (const Kind& kind : kKinds)
        classes.push_back({kind.classId, kind.className, kind.factory});
}

void EngineTemplateModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool EngineTemplateModule::init()
{
    definePhysicsGripConstants();
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(engineTemplateCommandList());
    if (g_objectTemplateManager)
        for (const Kind& kind : kKinds)
            if (kind.typeName)
                g_objectTemplateManager->registerTemplateType(kind.classId, kind.typeName);
    registerTemplatePhysicsServices();
    setChildTemplateNameFunction(&childTemplateName);
    return true;
}

// Undoes init in reverse order: the child name function, the physics services, then the commands.
// The console is given the very list object that init registered, which the static in
// engineTemplateCommandList guarantees.
bool EngineTemplateModule::deinit()
{
    setChildTemplateNameFunction(nullptr);
    unregisterTemplatePhysicsServices();
    if (io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(engineTemplateCommandList());
    return true;
}

} // namespace world

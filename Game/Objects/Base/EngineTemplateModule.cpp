#include "Game/Objects/Base/EngineTemplateModule.h"

#include "Core/ClassManager.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Base/CameraTemplate.h"
#include "Game/Objects/Base/EntryPoint.h"
#include "Game/Objects/Base/FreeCamera.h"
#include "Game/Objects/Base/OverheadCamera.h"
#include "Game/Objects/Base/RotationalBundleTemplate.h"
#include "Game/Objects/Base/TemplatePhysicsServices.h"
#include "Game/Objects/Base/TemplateProperties.h"
#include "Game/Objects/Base/ViewTemplateProperties.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "Scene/Object/IObjectTemplateManager.h"

namespace world {

namespace {

bool g_registrationsDone = false;

// Class records and type names of the kinds built so far, in the module's
// order; the light source, look-at object and the two components take their
// places with their kinds.
struct Kind {
    int classId;
    const char* className;
    const char* typeName;
    core::ClassFactory factory;
};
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
};

} // namespace

io::ConsoleMethodList& engineTemplateCommandList()
{
    static io::ConsoleMethodList list;
    return list;
}

void runEngineTemplateRegistrations()
{
    if (g_registrationsDone)
        return;
    g_registrationsDone = true;
    addEngineTemplateCommands(engineTemplateCommandList());
    addRotationalBundleCommands(engineTemplateCommandList());
    addCameraCommands(engineTemplateCommandList());
}

EngineTemplateModule::EngineTemplateModule() = default;
EngineTemplateModule::~EngineTemplateModule() = default;

void* EngineTemplateModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void EngineTemplateModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    for (const Kind& kind : kKinds)
        classes.push_back({kind.classId, kind.className, kind.factory});
}

void EngineTemplateModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool EngineTemplateModule::init()
{
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(engineTemplateCommandList());
    if (g_objectTemplateManager)
        for (const Kind& kind : kKinds)
            g_objectTemplateManager->registerTemplateType(kind.classId, kind.typeName);
    registerTemplatePhysicsServices();
    return true;
}

bool EngineTemplateModule::deinit()
{
    unregisterTemplatePhysicsServices();
    if (io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(engineTemplateCommandList());
    return true;
}

} // namespace world

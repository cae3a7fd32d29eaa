/*
 * Sets up and takes down the scripted game around a test. The constructor puts a fresh class
 * manager into the engine services, registers the chosen interfaces and then fetches the interface
 * table; the destructor undoes this in reverse.
 */
#include "ScriptedWorld.h"

#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/AIInterfaceTable.h"
#include "Core/ClassManager.h"
#include "Core/DllModule/EngineServices.h"

namespace ai::test {

const std::vector<std::string> kLibraryNames = {
    "AI",
    "AISingletonServerUpdater",
    "IAIInformationCourier",
    "IAIPathfindingCourier",
    "IAIStrategicEnvironment",
    "IAIPlayerCourier",
    "IAIEventCourier",
    "IAICollisionHandler",
    "IAISettings",
    "IAISettingsModifier",
    "IAIMineManager",
    "IAIAutoControllersManager",
    "IInformationFactory",
    "IDPManager",
    "IDPStaticCreator",
    "IDPDynamicCreator",
    "IDPAIObjectCreator",
    "IAIInformationEnvironment",
    "IAIInformationEnvironmentModifiers",
};

ScriptedWorld::ScriptedWorld() : ScriptedWorld(Options{}) {}

ScriptedWorld::ScriptedWorld(const Options& options)
    : m_classes(new core::ClassManager()), m_savedClasses(engineServices().classManager)
{
    engineServices().classManager = m_classes;
    if (options.timer)
        m_classes->registerSimpleSingleton("IQVTimer", static_cast<IQVTimer*>(&timer));
    if (options.game)
        m_classes->registerSimpleSingleton("IAIGame", static_cast<IAIGame*>(&game));
    if (options.effector)
        m_classes->registerSimpleSingleton("IAIGameEffector", static_cast<IAIGameEffector*>(&effector));
    if (options.courier)
        m_classes->registerSimpleSingleton("IQVModuleCourier", static_cast<IQVModuleCourier*>(&courier));
    if (options.updater)
        m_classes->registerSimpleSingleton("QVSingletonServerUpdater", static_cast<ISingletonServerUpdater*>(&updater));
    // Comes last, so the chosen interfaces are already registered.
    AIInterfaceTable::fetch();
}

ScriptedWorld::~ScriptedWorld()
{
    // The table is cleared first, and the old manager is back in place before ours is released, so
    // the services never point at a released one.
    AIInterfaceTable::clear();
    engineServices().classManager = m_savedClasses;
    m_classes->release();
}

void* ScriptedWorld::named(const std::string& name)
{
    // Untyped: cast it to the interface type used at registration.
    return m_classes->getSimpleSingleton(name);
}

void ScriptedEffector::record(const char* what, IAIPlayer* player)
{
    // A null player is written as -1.
    calls.push_back(std::string(what) + " " + std::to_string(player ? player->getIndex() : -1));
}

} // namespace ai::test

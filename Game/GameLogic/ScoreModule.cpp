/*
 * Connects the score manager to the class system and the console, and manages the lifetime of the
 * program's one instance in g_scoreManager. registerClasses publishes createScoreManager as the
 * factory, and createSingleton asks the class manager for an object and stores it.
 * runScoreStartupRegistrations fills the command list that init passes to the console, so it
 * belongs before init. The commands look up their target through activeScoreManager rather than
 * binding to one instance, so the list can be built before a manager exists and stays usable when
 * it is replaced.
 */
#include "Game/GameLogic/ScoreModule.h"

#include "Core/ClassManager.h"
#include "Game/GameLogic/ScoreManager.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"

namespace game {

namespace {

bool g_scoreRegistrationsDone = false;

// Refuses to be built as part of an outer object. The new manager starts with a reference count of
// 1 and is cast to IScoreManager before its type is lost.
void* createScoreManager(int interfaceId, core::IRefCounted* outer)
{
    if (outer)
        return nullptr;
    return core::queryNewObject(static_cast<IScoreManager*>(new ScoreManager()), interfaceId);
}

// The commands' target: the program's score manager while one exists.
ScoreManager* activeScoreManager()
{
    // The points and most limit setters exist only on the concrete class, hence the cast from the
    // interface. It gives null when there is no manager or when it is of another class.
    return dynamic_cast<ScoreManager*>(g_scoreManager);
}

void addScoreCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    auto s = b.object("ScoreManager", 2, 0).on(&activeScoreManager);
    // A property takes a getter and a setter without an index argument, so each kind of points
    // gets its own instance of the templates.
    s.property("death", &ScoreManager::getPointsOf<SPDeath>, &ScoreManager::setPointsOf<SPDeath>);
    s.property("kill", &ScoreManager::getPointsOf<SPKill>, &ScoreManager::setPointsOf<SPKill>);
    s.property("ammo", &ScoreManager::getPointsOf<SPAmmo>, &ScoreManager::setPointsOf<SPAmmo>);
    s.property("assistKill", &ScoreManager::getPointsOf<SPAssistKill>, &ScoreManager::setPointsOf<SPAssistKill>);
    s.property("inDirectKill", &ScoreManager::getPointsOf<SPInDirectKill>,
               &ScoreManager::setPointsOf<SPInDirectKill>);
    s.property("TK", &ScoreManager::getPointsOf<SPTeamKill>, &ScoreManager::setPointsOf<SPTeamKill>);
    s.property("heal", &ScoreManager::getPointsOf<SPHeal>, &ScoreManager::setPointsOf<SPHeal>);
    s.property("soldierRevive", &ScoreManager::getPointsOf<SPSoldierRevive>,
               &ScoreManager::setPointsOf<SPSoldierRevive>);
    s.property("repair", &ScoreManager::getPointsOf<SPRepair>, &ScoreManager::setPointsOf<SPRepair>);
    s.property("vehicleRevive", &ScoreManager::getPointsOf<SPVehicleRevive>,
               &ScoreManager::setPointsOf<SPVehicleRevive>);
    s.property("flagCapture", &ScoreManager::getPointsOf<SPFlagCapture>,
               &ScoreManager::setPointsOf<SPFlagCapture>);
    s.property("flagReturn", &ScoreManager::getPointsOf<SPFlagReturn>, &ScoreManager::setPointsOf<SPFlagReturn>);
    s.property("controlPointCapture", &ScoreManager::getPointsOf<SPControlPointCapture>,
               &ScoreManager::setPointsOf<SPControlPointCapture>);
    s.property("objective", &ScoreManager::getPointsOf<SPObjective>, &ScoreManager::setPointsOf<SPObjective>);
    s.property("driverPassenger", &ScoreManager::getPointsOf<SPDriverPassenger>,
               &ScoreManager::setPointsOf<SPDriverPassenger>);
    s.property("teamDamage", &ScoreManager::getPointsOf<SPTeamDamage>, &ScoreManager::setPointsOf<SPTeamDamage>);
    s.property("teamVehicleDamage", &ScoreManager::getPointsOf<SPTeamVehicleDamage>,
               &ScoreManager::setPointsOf<SPTeamVehicleDamage>);
    // The limits are separate float members and not part of the points array, so they bind to
    // ordinary accessors.
    s.property("healScoreLimit", &ScoreManager::getHealScoreLimit, &ScoreManager::setHealScoreLimit);
    s.property("repairScoreLimit", &ScoreManager::getRepairScoreLimit, &ScoreManager::setRepairScoreLimit);
    s.property("ammoScoreLimit", &ScoreManager::getAmmoScoreLimit, &ScoreManager::setAmmoScoreLimit);
    s.property("teamDamageLimit", &ScoreManager::getTeamDamageLimit, &ScoreManager::setTeamDamageLimit);
    s.property("teamVehicleDamageLimit", &ScoreManager::getTeamVehicleDamageLimit,
               &ScoreManager::setTeamVehicleDamageLimit);
}

} // namespace

io::ConsoleMethodList& scoreCommandList()
{
    // Built on the first call, so the list exists whenever another file's startup code asks for
    // it, and every caller shares the same one.
    static io::ConsoleMethodList list;
    return list;
}

void runScoreStartupRegistrations()
{
    if (g_scoreRegistrationsDone)
        return;
    // Set before the list is filled; without this flag a second call would add all the commands
    // again.
    g_scoreRegistrationsDone = true;
    addScoreCommands(scoreCommandList());
}

ScoreModule::ScoreModule() = default;
ScoreModule::~ScoreModule() = default;

void* ScoreModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void ScoreModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    classes.push_back({kClassIdScoreManager, kClassNameScoreManager, &createScoreManager});
}

void ScoreModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool ScoreModule::init()
{
    // A missing console is no failure: the commands are then not registered and init still
    // succeeds.
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(scoreCommandList());
    return true;
}

bool ScoreModule::deinit()
{
    return true;
}

void ScoreModule::createSingleton(int classId)
{
    // The old manager goes first, so without a class manager the program is left with none rather
    // than with the previous one.
    destroySingleton();
    core::ClassManager* classes = core::g_classManager;
    if (!classes)
        return;
    // The cast from void* relies on asking for kIdScoreManager, for which
    // ScoreManager::queryInterface returns an IScoreManager pointer.
    g_scoreManager = static_cast<IScoreManager*>(classes->createObject(classId, kIdScoreManager));
}

void ScoreModule::destroySingleton()
{
    // The global is cleared before the release, so a lookup made while the manager is being
    // destroyed finds null instead of a dying object. The object itself lives on if others still
    // hold references.
    IScoreManager* old = g_scoreManager;
    g_scoreManager = nullptr;
    if (old)
        old->release();
}

} // namespace game

// The AI object over a scripted game: the services init creates in limited
// and full mode and the names they publish, shutdown, a second init, the
// menu settings, and the pattern every published interface shares.

#include "AI/AIBotBehaviourPattern/BehaviourRegistry.h"
#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"
#include "AI/Interface/IAIControllerObject.h"
#include "AI/Main/AI.h"
#include "AI/Main/AutoControllersManager.h"
#include "AI/Main/AIInformationCourier.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AIPathfindingCourier.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/AISingletonServerUpdater.h"
#include "AI/Main/AIStrategicEnvironment.h"
#include "AI/Main/BotPeerServices.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/InformationFactory.h"
#include "AI/Main/MineManager.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/WeaponInformation.h"
#include "Core/ClassManager.h"
#include "ScriptedWorld.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace ai {
namespace {

using test::kLibraryNames;
using test::ScriptedWorld;

// Asks the world for each entry of kLibraryNames and keeps those that resolve, so that a mode's
// whole published set can be compared in one step. Only names in kLibraryNames are looked up; a
// service published under a name that is not in that list would not appear here.
std::set<std::string> libraryNames(ScriptedWorld& world)
{
    std::set<std::string> names;
    for (const std::string& name : kLibraryNames)
        if (world.named(name))
            names.insert(name);
    return names;
}

// The names expected after a limited init. The comparison is exact, so a name that turns up
// without being listed fails as surely as one that is absent. Full mode starts from this set and
// adds its own names, so a service common to both modes belongs here and one for full mode alone
// in the table of modes below.
const std::set<std::string> kLimited = {
    "AI",          "AISingletonServerUpdater", "IAIInformationCourier", "IAISettings",         "IAISettingsModifier",
    "IInformationFactory", "IAIPlayerCourier", "IAIEventCourier",       "IAICollisionHandler", "IDPManager",
    "IDPStaticCreator",    "IDPDynamicCreator", "IDPAIObjectCreator", "IAIAutoControllersManager"};

// A controller with fixed answers, of which the test needs just that it never reports itself
// running. It is handed to the auto controllers' manager to see it counted once when added and
// gone from the count after the start.
class NeverRunningController final : public IAIControllerObject {
public:
    bool isRunning() override { return false; }
    int getTeam() override { return 1; }
    int getFallbackTeam() override { return 1; }
    int getDeployerValue() override { return -1; }
    void setTeam(int) override {}
};

// Checks that the accessors return null once the AI object has been shut down or destroyed. It
// takes no world and so says nothing about published names; callers compare those with
// libraryNames. The behaviour registry and the auto controllers' manager are not among the
// accessors asked here, which is why the mode test checks them itself.
void expectNoServices()
{
    EXPECT_EQ(AISingletonServerUpdater::instance(), nullptr);
    EXPECT_EQ(AIInformationCourier::instance(), nullptr);
    EXPECT_EQ(AIPathfindingCourier::instance(), nullptr);
    EXPECT_EQ(AIStrategicEnvironment::instance(), nullptr);
    EXPECT_EQ(AISettings::instance(), nullptr);
    EXPECT_EQ(InformationFactory::instance(), nullptr);
    EXPECT_EQ(aiRandom(), nullptr);
    EXPECT_EQ(aerialHeightMap(), nullptr);
    EXPECT_EQ(objectInformationTable(), nullptr);
    EXPECT_EQ(weaponInformationTable(), nullptr);
    EXPECT_EQ(MineManager::instance(), nullptr);
    EXPECT_EQ(installedBotPeers(), nullptr);
    // Walks the interface table by casting 0 to kCount - 1 to its enumerators, so the names have
    // to stay contiguous from 0. The streamed index tells which slot still held something.
    for (int i = 0; i < AIInterfaceTable::kCount; ++i)
        EXPECT_EQ(AIInterfaceTable::get(static_cast<AIInterfaceTable::Name>(i)), nullptr) << i;
}

// The object registers in its constructor and withdraws in its destructor, with no init involved.
// The inner scope ends the object while the world still lives, so that the name can be looked up
// afterwards.
TEST(AIObject, ConstructionRegistersTheObjectWithItsFlags)
{
    ScriptedWorld world;
    {
        AI ai;
        // The class manager hands back an untyped address, so the comparison needs the address of
        // the IAI base, which is what is registered, and not simply that of the whole object.
        EXPECT_EQ(world.named("AI"), static_cast<IAI*>(&ai));
        EXPECT_FALSE(ai.isInitialized());
        EXPECT_FALSE(ai.isInitializing());
        EXPECT_TRUE(ai.isLimited());
        EXPECT_TRUE(ai.isSinglePlayer());
    }
    EXPECT_EQ(world.named("AI"), nullptr);
}

// Takes both modes through one life: init, a look at the published set and the singletons, the
// controllers' start, shutdown, and a second shutdown. The many checks of the form "!= nullptr
// equals !limited" hold the same line for both modes, so a change that moves a service from one
// mode to the other shows up here.
TEST(AIObject, LimitedAndFullModePublishTheirSetsAndShutdownWithdrawsAll)
{
    // The two flags are opposite in each row, so an init that swapped them would be noticed by the
    // isLimited and isSinglePlayer checks.
    const struct {
        bool limited;
        bool singlePlayer;
        std::set<std::string> names;
    } modes[] = {
        {true, false, kLimited},
        {false, true, [] {
             // Works on a copy, leaving the shared constant as it is for the other row: 14 common
             // names and 3 more make 17.
             std::set<std::string> full = kLimited;
             full.insert({"IAIPathfindingCourier", "IAIStrategicEnvironment", "IAIMineManager"});
             return full;
         }()},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.limited ? "limited" : "full");
        // A new world for each mode, so that the recorded calls and update counts start from
        // nothing. It is declared before the AI object and therefore outlives it, which the
        // withdrawal of names in the destructor relies on.
        ScriptedWorld world;
        // Has to be set before init, because the random generator takes its seed from this clock
        // during init. 12.25 seconds become 12250000, the time multiplied by 1000000.
        world.timer.realTime = 12.25;
        AI ai;
        ASSERT_TRUE(ai.init(mode.limited, mode.singlePlayer));
        EXPECT_TRUE(ai.isInitialized());
        EXPECT_FALSE(ai.isInitializing());
        EXPECT_EQ(ai.isLimited(), mode.limited);
        EXPECT_EQ(ai.isSinglePlayer(), mode.singlePlayer);
        EXPECT_EQ(libraryNames(world), mode.names);
        // Full mode: the mine manager is published, and the bots reach path
        // finding and the mines through the library's services.
        EXPECT_EQ(world.named("IAIMineManager") != nullptr, !mode.limited);
        // Holds in limited mode too: the name is not published there, and the table's slot and the
        // world both answer null.
        EXPECT_EQ(AIInterfaceTable::get(AIInterfaceTable::IAIMineManager), world.named("IAIMineManager"));
        EXPECT_EQ(installedBotPeers() != nullptr, !mode.limited);
        EXPECT_EQ(botPeers().hasPathFinding(), !mode.limited);
        // The game made its interfaces once and re-read the library's twice.
        EXPECT_EQ(world.courier.calls, std::vector<std::string>{"create"});
        EXPECT_EQ(world.updater.updates, 2);
        // The library's table found its own published interfaces.
        EXPECT_EQ(AIInterfaceTable::get(AIInterfaceTable::IAISettings), world.named("IAISettings"));
        EXPECT_EQ(AIInterfaceTable::get(AIInterfaceTable::IAIPathfindingCourier),
                  world.named("IAIPathfindingCourier"));
        ASSERT_NE(objectInformationTable(), nullptr);
        ASSERT_NE(weaponInformationTable(), nullptr);
        // The height map exists, without a grid until it is built or read.
        ASSERT_NE(aerialHeightMap(), nullptr);
        EXPECT_FALSE(aerialHeightMap()->hasGrid());
        // The generator was seeded from the game's clock.
        ASSERT_NE(aiRandom(), nullptr);
        EXPECT_EQ(aiRandom()->getSeed(), 12250000u);
        EXPECT_EQ(aiRandom()->getIndex(), AIRandomGenerator::kStateSize);
        // One behaviour registry for the run, published.
        EXPECT_NE(BehaviourRegistry::instance(), nullptr);
        // The auto controllers' manager in both modes; without AIMain a
        // controller cannot be activated and is dropped at the start.
        AutoControllersManager* controllers = AutoControllersManager::instance();
        ASSERT_NE(controllers, nullptr);
        EXPECT_EQ(world.named("IAIAutoControllersManager"), static_cast<IAIAutoControllersManager*>(controllers));
        // Lives on the stack, so the manager may hold its address but must not delete it. The
        // count of 0 after the start shows the address is no longer kept when this variable goes
        // out of scope.
        NeverRunningController nest;
        controllers->addController(&nest, "");
        EXPECT_EQ(controllers->getCount(), 1u);
        controllers->startControllers();
        // The manager counts as started even though no controller survived the start.
        EXPECT_TRUE(controllers->isStarted());
        EXPECT_EQ(controllers->getCount(), 0u);
        // Without AIMain a step does nothing.
        ai.update(1.0 / 30.0);

        EXPECT_TRUE(ai.shutdown());
        EXPECT_FALSE(ai.isInitialized());
        // The object's own name remains after shutdown, since it belongs to the constructor and
        // destructor and not to init.
        EXPECT_EQ(libraryNames(world), std::set<std::string>{"AI"});
        EXPECT_EQ(world.courier.calls, (std::vector<std::string>{"create", "destroy"}));
        expectNoServices();
        EXPECT_EQ(BehaviourRegistry::instance(), nullptr);
        EXPECT_EQ(AutoControllersManager::instance(), nullptr);
        // A second shutdown does nothing.
        EXPECT_TRUE(ai.shutdown());
        // Ending an object that is already shut down also answers true. The list of calls keeps
        // its two entries, so the game's interfaces are not destroyed a second time.
        EXPECT_TRUE(ai.terminate());
        EXPECT_EQ(world.courier.calls.size(), 2u);
    }
}

// A repeated init is refused, yet it leaves traces: the object takes over the flags of the refused
// call and reports that it is initialising until a shutdown and a successful init follow. The
// first call uses true for both flags and the second false for both, which makes the takeover
// visible.
TEST(AIObject, ASecondInitAnswersFalseKeepsItsFlagsAndStaysInitializing)
{
    ScriptedWorld world;
    AI ai;
    ASSERT_TRUE(ai.init(true, true));
    // Kept to compare addresses after the refused call; an equal pointer means the settings were
    // not made anew.
    AISettings* settings = AISettings::instance();
    EXPECT_FALSE(ai.init(false, false));
    EXPECT_FALSE(ai.isLimited());
    EXPECT_FALSE(ai.isSinglePlayer());
    EXPECT_TRUE(ai.isInitializing());
    // Nothing new was made.
    EXPECT_EQ(AISettings::instance(), settings);
    // The flags now describe full mode, but the services are still those of the limited init, so
    // the path-finding courier must not be there.
    EXPECT_EQ(world.named("IAIPathfindingCourier"), nullptr);
    EXPECT_EQ(world.courier.calls.size(), 1u);
    // Without a shutdown in between, a further init would be refused like the second one. The init
    // after it runs in full mode and also ends the initialising state.
    ai.shutdown();
    // After a shutdown the object initialises again.
    EXPECT_TRUE(ai.init(false, false));
    EXPECT_FALSE(ai.isInitializing());
    EXPECT_NE(world.named("IAIPathfindingCourier"), nullptr);
}

// No shutdown is called here, so the destructor has to do it. Unlike after a plain shutdown, the
// set of names must be empty altogether, because the object's own name goes as well.
TEST(AIObject, DestroyingAnInitialisedObjectShutsItDown)
{
    ScriptedWorld world;
    {
        AI ai;
        // Full mode, so that the destructor also has the path-finding and strategic services to
        // take down.
        ai.init(false, false);
    }
    EXPECT_TRUE(libraryNames(world).empty());
    expectNoServices();
}

TEST(AIObject, MenuSettings)
{
    // The last three columns are the expected results, the ones before them the conditions. The
    // first two rows show that the override has no effect away from the menu.
    const struct {
        const char* what;
        bool useMenu;
        bool overrideMenu;
        bool gameHasMenu;
        int bots;
        bool includeHumans;
        float skill;
    } cases[] = {
        {"not the menu", false, false, true, 0, true, 0.8f},
        {"not the menu, override set", false, true, true, 0, true, 0.8f},
        {"the menu", true, false, true, 24, false, 0.4f},
        {"the menu, override set", true, true, true, 5, false, 0.6f},
        {"the menu, no game", true, false, false, 0, true, 0.8f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedWorld::Options options;
        options.game = c.gameHasMenu;
        ScriptedWorld world(options);
        AI ai;
        ASSERT_TRUE(ai.init(true, false));
        AISettings& settings = *AISettings::instance();
        // What the settings held before.
        settings.setMaxNBots(5);
        settings.maxBotsIncludeHumans(false);
        settings.setBotSkill(0.6f);
        settings.overrideMenuSettings(c.overrideMenu);
        // Drops whatever the set-up above sent to the effector, so that the record holds just what
        // applyMenuSettings sends.
        world.effector.skills.clear();
        ai.applyMenuSettings(c.useMenu);
        EXPECT_EQ(settings.getMaxNBots(), c.bots);
        EXPECT_EQ(settings.getMaxBotsIncludeHumans(), c.includeHumans);
        // With the override on the menu the skill is not sent at all, so the skill column of that
        // row is not compared. In the other rows exactly one value must arrive.
        if (c.useMenu && c.overrideMenu) {
            EXPECT_TRUE(world.effector.skills.empty());
        } else {
            EXPECT_EQ(world.effector.skills, std::vector<float>{c.skill});
        }
        // The conditional operator binds more loosely than &&, so the three conditions together
        // choose between 1 and 0. Only the row "the menu" meets them; with the override set the
        // menu must not even be asked.
        EXPECT_EQ(world.game.menuQueries, c.useMenu && !c.overrideMenu && c.gameHasMenu ? 1 : 0);
    }
}

// The rule for a published interface: a name goes to whoever registers it first, and a destructor
// withdraws a name only if it still leads to its own object.
TEST(PublishedInterface, TheFirstObjectOfANameStaysRegistered)
{
    ScriptedWorld world;
    // Raw pointers, because the order of destruction is what is tested: the later object goes
    // first, and the names must survive it.
    auto* first = new AISettings();
    auto* second = new AISettings();
    EXPECT_EQ(world.named("IAISettings"), static_cast<IAISettings*>(first));
    EXPECT_EQ(world.named("IAISettingsModifier"), static_cast<IAISettingsModifier*>(first));
    // Each name holds its own base's address.
    EXPECT_NE(world.named("IAISettings"), world.named("IAISettingsModifier"));
    // This object never got the names, since they were taken when it was constructed. Its
    // destructor must leave the first object's entries alone.
    delete second;
    EXPECT_EQ(world.named("IAISettings"), static_cast<IAISettings*>(first));
    delete first;
    EXPECT_EQ(world.named("IAISettings"), nullptr);
    EXPECT_EQ(world.named("IAISettingsModifier"), nullptr);
    // A name another owner holds is left to it.
    int foreign = 0;
    // Any address will do as the other owner, as it is only compared and never read. It has to be
    // registered before the updater is constructed, so that the updater finds the name taken.
    world.classes().registerSimpleSingleton("AISingletonServerUpdater", &foreign);
    {
        AISingletonServerUpdater updater;
        EXPECT_EQ(world.named("AISingletonServerUpdater"), &foreign);
    }
    EXPECT_EQ(world.named("AISingletonServerUpdater"), &foreign);
}

// An object record with constant answers that counts its own destruction. The courier tests use it
// to see when a record is destroyed and that this happens once; the kind passed in decides whether
// it calls itself live.
class CountedRecord final : public ObjectInformation {
public:
    CountedRecord(int kind, int& deleted) : ObjectInformation(nullptr, 0u, 0.0f, 0.0f), m_kind(kind), m_deleted(deleted) {}
    ~CountedRecord() override { ++m_deleted; }
    int getInformationKind() const override { return m_kind; }
    bool perceive(double, float) override { return false; }
    bool update(double) override { return false; }
    double getLastSeenTime() const override { return 0.0; }
    void beginLive() override {}
    void endLive() override {}
    void endAllLive() override {}
    // Kind 0 is live and any other kind is not. The tests use 0 for the direct record and 1 for
    // the perceived one.
    bool isLive() const override { return m_kind == 0; }
    float getCertainty() const override { return 1.0f; }
    float getCertaintyAt(double) const override { return 1.0f; }
    math::Vec3 getPosition() const override { return math::Vec3(); }
    math::Mat4 getTransform() const override { return math::Mat4(); }
    math::Vec3 getForwardAxis() const override { return math::Vec3(); }
    int getSide() const override { return 0; }

private:
    int m_kind;
    // Refers to a counter in the test body, which therefore has to outlive the record, including a
    // record that is destroyed only at shutdown.
    int& m_deleted;
};

// The same counting for weapon records, with a counter of its own so that the two tables can be
// checked apart.
class CountedWeapon final : public WeaponInformation {
public:
    explicit CountedWeapon(int& deleted) : WeaponInformation(nullptr), m_deleted(deleted) {}
    ~CountedWeapon() override { ++m_deleted; }

private:
    int& m_deleted;
};

// Follows records through the courier: registering passes ownership to it, and it destroys a
// record when its handle is replaced or released. Handles that are unknown or already released
// must change nothing. The counters give the proof, so their expected values depend on the order
// of the calls.
TEST(AIInformationCourier, RecordsByHandle)
{
    ScriptedWorld world;
    AI ai;
    ASSERT_TRUE(ai.init(true, false));
    auto* courier = static_cast<IAIInformationCourier*>(world.named("IAIInformationCourier"));
    ASSERT_NE(courier, nullptr);
    int deleted = 0;
    auto* direct = new CountedRecord(0, deleted);
    auto* perceived = new CountedRecord(1, deleted);
    const int a = courier->registerObjectInformation(direct);
    const int b = courier->registerObjectInformation(perceived);
    // Handles start at 1 and rise by one, which leaves 0 and -1 free to mean no record; both are
    // looked up below and give null.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(courier->getObjectInformation(a), direct);
    // The live record is reported as not active and the other one as active. A handle that leads
    // nowhere reads as not active.
    EXPECT_FALSE(courier->isObjectInformationActive(a));
    EXPECT_TRUE(courier->isObjectInformationActive(b));
    EXPECT_FALSE(courier->isObjectInformationActive(-1));
    EXPECT_EQ(courier->getObjectInformation(-1), nullptr);
    EXPECT_EQ(courier->getObjectInformation(0), nullptr);

    // An Armament part of an object without weapons.
    auto* armament = new DirectArmamentInformation(direct);
    ASSERT_TRUE(direct->attachComponent(armament));
    courier->linkObjectInformation(a, b);
    EXPECT_EQ(perceived->getArmament(), armament);
    // Handle 77 was never given out. The link must be ignored, and the first record still has its
    // own part in the check that follows.
    courier->linkObjectInformation(a, 77);
    // Takes the shared part away from the second record only; the record that brought it keeps it.
    courier->clearObjectInformation(b);
    EXPECT_EQ(perceived->getArmament(), nullptr);
    EXPECT_EQ(direct->getArmament(), armament);

    // Replacing destroys the old record; a stale handle changes nothing.
    auto* replacement = new CountedRecord(0, deleted);
    courier->replaceObjectInformation(a, replacement);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(courier->getObjectInformation(a), replacement);
    // The release answers with the handle itself. The counter is now 2: the direct record went
    // when it was replaced, its replacement goes here.
    EXPECT_EQ(courier->releaseObjectInformation(a), 1);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(courier->getObjectInformation(a), nullptr);
    // On the stack on purpose: the handle is stale, so the courier must not take this record over.
    // The counter still at 2 after the next release shows it was not destroyed, and that releasing
    // a stale handle merely answers the handle again.
    CountedRecord kept(0, deleted);
    courier->replaceObjectInformation(a, &kept);
    EXPECT_EQ(courier->getObjectInformation(a), nullptr);
    EXPECT_EQ(courier->releaseObjectInformation(a), 1);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(courier->releaseObjectInformation(b), 2);
    EXPECT_EQ(deleted, 3);

    int weaponsDeleted = 0;
    // Weapons are numbered in a table of their own: the first one gets 1 although two object
    // records were registered before it.
    const int w = courier->registerWeaponInformation(new CountedWeapon(weaponsDeleted));
    EXPECT_EQ(w, 1);
    EXPECT_NE(courier->getWeaponInformation(w), nullptr);
    courier->replaceWeaponInformation(w, new CountedWeapon(weaponsDeleted));
    EXPECT_EQ(weaponsDeleted, 1);
    EXPECT_EQ(courier->releaseWeaponInformation(w), 1);
    EXPECT_EQ(weaponsDeleted, 2);
    EXPECT_EQ(courier->getWeaponInformation(w), nullptr);

    // The strategic times of a side without a strategic AI lie ahead: 0.
    double times[4] = {5.0, 5.0, 5.0, 5.0};
    courier->getStrategicTimes(0, times[0], times[1], times[2], times[3]);
    for (double t : times)
        EXPECT_EQ(t, 0.0);
    ai.shutdown();
}

// Leaves records in the tables and lets shutdown clear them. Three object records, two of which
// share a part, and one remaining weapon must be destroyed exactly once each.
TEST(AIInformationCourier, TheRecordsLeftAtShutdownGoOnceEach)
{
    ScriptedWorld world;
    AI ai;
    ASSERT_TRUE(ai.init(true, false));
    auto* courier = static_cast<IAIInformationCourier*>(world.named("IAIInformationCourier"));
    ASSERT_NE(courier, nullptr);
    int deleted = 0;
    int weaponsDeleted = 0;
    auto* owner = new CountedRecord(0, deleted);
    auto* sharer = new CountedRecord(1, deleted);
    const int a = courier->registerObjectInformation(owner);
    const int b = courier->registerObjectInformation(sharer);
    courier->registerObjectInformation(new CountedRecord(1, deleted));
    // Two records share one Armament part: it goes once.
    ASSERT_TRUE(owner->attachComponent(new DirectArmamentInformation(owner)));
    courier->linkObjectInformation(a, b);
    // Makes sure the part really is shared. Without that the shutdown below would not show that a
    // part held by two records goes only once.
    ASSERT_EQ(sharer->getArmament(), owner->getArmament());
    courier->registerWeaponInformation(new CountedWeapon(weaponsDeleted));
    // This weapon is released before the shutdown, so the counter stands at 1. Shutdown may add
    // only the other one, ending at 2; a 3 would mean a released record was destroyed again.
    const int released = courier->registerWeaponInformation(new CountedWeapon(weaponsDeleted));
    courier->releaseWeaponInformation(released);
    ASSERT_EQ(weaponsDeleted, 1);
    // Called outright and not left to the destructor: the counters are declared after the AI
    // object and so end before it, while the records still write to them when they are destroyed.
    ASSERT_TRUE(ai.shutdown());
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(weaponsDeleted, 2);
}

// Needs full mode, because the path-finding courier and the strategic environment are not
// published otherwise. No map has been loaded, so the queries have nothing to work on and must
// give their empty answers.
TEST(AIPathfindingCourier, WithoutPathFindingEveryQueryAnswersNothing)
{
    ScriptedWorld world;
    AI ai;
    ASSERT_TRUE(ai.init(false, false));
    auto* courier = static_cast<IAIPathfindingCourier*>(world.named("IAIPathfindingCourier"));
    ASSERT_NE(courier, nullptr);
    // Serves as both input and output of the searches. Its x of 1 is checked afterwards to show
    // that a failed search leaves the caller's point as it was.
    math::Vec3 point(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(courier->getMapCount(), 0);
    EXPECT_FALSE(courier->isValidMapIndex(0));
    EXPECT_EQ(courier->getMapIndex("Infantry"), -1);
    EXPECT_FALSE(courier->chooseSpawnPosition(point, nullptr));
    EXPECT_FALSE(courier->findFirstPointOnInfantryMesh(point, point, point, 4));
    EXPECT_EQ(point.x, 1.0f);
    auto* strategic = static_cast<IAIStrategicEnvironment*>(world.named("IAIStrategicEnvironment"));
    ASSERT_NE(strategic, nullptr);
    // Without an object the strategic environment answers fixed values: no record, and 0 or 1
    // depending on the query.
    EXPECT_EQ(strategic->getValueRecordA(nullptr), nullptr);
    EXPECT_EQ(strategic->getBotValue1(nullptr), 0.0f);
    EXPECT_EQ(strategic->getBotValue2(nullptr), 1.0f);
    EXPECT_EQ(strategic->getObjectValue2(nullptr), 1.0f);
    EXPECT_EQ(strategic->getObjectValue5(nullptr), 0.0f);
    ai.shutdown();
}

} // namespace
} // namespace ai

// The collision manager through the physics module, the class manager's
// singleton, the real console and the core load events.

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Core/LoadStat.h"
#include "FileTestSupport.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Game/Objects/Base/TemplatePhysics.h"
#include "Game/Objects/Base/TemplatePhysicsServices.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "MeshFixtures.h"
#include "Physics/CollisionManager.h"
#include "Physics/CollisionMesh.h"
#include "Physics/PhysicsNodeManager.h"
#include "Physics/PhysicsModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace physics;
using physics::test::meshFixtures;

namespace {

// Records the load-screen texts and load statistics the manager sends.
struct LoadEvents : core::IEventHandler {
    // The texts, steps and titles are kept in order of arrival, so a test can check both how often
    // something was sent and what it said.
    std::vector<std::string> texts;
    std::vector<core::LoadStat::Step> stats;
    std::vector<std::string> statTitles;
    void handleEvent(int category, int eventId, core::Event*, void* data) override
    {
        // The data of this event is read as a C string and copied.
        if (category == 2 && eventId == 7)
            texts.emplace_back(static_cast<const char*>(data));
        if (category == core::kEventCategoryCore && eventId == core::ECCoreCEUpdateLoadStats) {
            stats.push_back(*static_cast<core::LoadStat::Step*>(data));
            // The title is copied into a string of its own at once, so later checks don't depend
            // on the text the step refers to.
            statTitles.emplace_back(stats.back().text);
        }
    }
};

// Builds the surroundings the collision manager needs and lets the module create it, so the tests
// go through the same globals, console commands and events. A level load is played by calling
// preLoad, creating instances, then calling postLoad. What was requested between the two decides
// which meshes are loaded or dropped.
class CollisionManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        meshFixtures();
        runPhysicsStartupRegistrations();
        // The event manager, class manager, console registry and console are all in their globals
        // before the module starts, since the module and its singleton look them up there.
        events = new core::EventManager();
        savedEvents = core::g_eventManager;
        core::g_eventManager = events;
        // The recorder needs both categories: the load-screen texts come in one and the load
        // statistics in the other.
        events->registerEventHandler(2, &loadEvents, 10);
        events->registerEventHandler(core::kEventCategoryCore, &loadEvents, 10);
        classes = new core::ClassManager();
        core::g_classManager = classes;
        io::g_consoleObjects = &registry;
        savedConsole = io::g_mainConsole;
        io::g_mainConsole = &console;
        console.setUseRelativePaths(true); // as the server runs content scripts
        module = new PhysicsModule();
        // The order matters: the module is registered as a server, then initialised, and only then
        // can the class manager create the late singletons. The global collision manager is read
        // after that step.
        classes->registerServer(module);
        module->init();
        classes->createLateSingletons();
        manager = static_cast<CollisionManager*>(g_collisionManager);
    }
    void TearDown() override
    {
        // The module goes down while the class manager and event manager still exist. The class
        // manager follows, and the event manager is last, after the recorder has been taken off
        // it.
        module->deinit();
        classes->unregisterServer(module);
        module->release();
        classes->release();
        core::g_classManager = nullptr;
        // The console and the registry are members of the fixture, so the globals must stop
        // pointing at them before the fixture is destroyed.
        io::g_mainConsole = savedConsole;
        io::g_consoleObjects = nullptr;
        events->unregisterEventHandler(2, &loadEvents);
        events->unregisterEventHandler(core::kEventCategoryCore, &loadEvents);
        core::g_eventManager = savedEvents;
        events->release();
    }

    // Runs script lines from a script file in the folder (relative to the
    // work folder), as a level script would; returns what the lines printed.
    std::string runScript(const std::string& folder, const std::string& lines)
    {
        // The folder argument must end with a slash or be empty, since the file name is simply
        // appended. The folder also matters to the manager: it looks for meshes in the Meshes
        // folder beside the running script.
        iotest::writeFile(iotest::workFolder() + "/" + folder + "script.con", lines);
        std::string result;
        console.run(folder + "script.con", nullptr, 0, result);
        return result;
    }
    // Runs one command outside any script and returns what it printed, which for a command that
    // isn't offered is an error text.
    std::string line(const std::string& text)
    {
        std::string output;
        console.execute(text + "\n", output, false, false, false, false, true);
        return output;
    }
    // Opens a level load. Besides starting the count of requested meshes, it flushes the waiting
    // geometry switches and resets the debug settings, as later tests check.
    void preLoad() { events->sendEvent(core::kEventCategoryCore, core::ECCoreCEPreLoad, nullptr); }
    // Closes the level load: requested meshes are loaded and registered ones that nobody asked for
    // are dropped.
    void postLoad() { events->sendEvent(core::kEventCategoryCore, core::ECCoreCEPostLoad, nullptr); }
    const CollisionGeometries& geometries(const std::string& name)
    {
        // An unknown name gives this shared empty list, so a test fails on a size of 0 and doesn't
        // follow a null pointer.
        static const CollisionGeometries none;
        const CollisionGeometries* g = manager->getGeometries(name);
        return g ? *g : none;
    }

    iotest::ManagerFixture files;
    LoadEvents loadEvents;
    io::ConsoleObjects registry;
    // The console takes the registry's address, so the registry has to stay declared above it.
    io::OldConsole console{&registry};
    io::IConsole* savedConsole = nullptr;
    core::EventManager* events = nullptr;
    core::EventManager* savedEvents = nullptr;
    core::ClassManager* classes = nullptr;
    PhysicsModule* module = nullptr;
    // Borrowed from the global and not released by the fixture. It must not be used once the
    // singleton is unregistered.
    CollisionManager* manager = nullptr;
};

TEST_F(CollisionManagerTest, SingletonClassAndEventsOfTheModule)
{
    ASSERT_NE(manager, nullptr);
    // Interface pointers are compared, because the singleton is handed out as an interface and not
    // as the concrete class. An interface of another kind, the collision mesh, must give null.
    EXPECT_EQ(classes->getSingleton("CollisionManager"), manager->queryInterface(kIdCollisionManager));
    EXPECT_EQ(manager->queryInterface(1), manager->queryInterface(kIdCollisionManager));
    EXPECT_EQ(manager->queryInterface(kIdCollisionMesh), nullptr);
    int classId = 0;
    ASSERT_TRUE(classes->getClassId("vosk.zum.world.CollisionManager", classId));
    EXPECT_EQ(classId, kClassIdCollisionManager);
    // The class can't be created as a collision mesh, so the call returns null.
    EXPECT_EQ(classes->createObject(kClassIdCollisionManager, kIdCollisionMesh), nullptr);
    // That refused second object left the singleton's event name in place.
    EXPECT_EQ(events->getEventName(core::kEventCategoryPhysics, 1), "ECPhysicsEDrawDebugPrimitives");
    EXPECT_EQ(line("collisionManager.useDeferredLoading"), "1");

    // Without the singleton the commands are not offered and change nothing.
    classes->unregisterSingleton("CollisionManager");
    // Unregistering clears the global and takes the event name away with it. From here on the test
    // uses only the console and the event manager.
    EXPECT_EQ(g_collisionManager, nullptr);
    EXPECT_EQ(events->getEventName(core::kEventCategoryPhysics, 1), "");
    // The commands now print an error text instead of nothing, and the query no longer answers 1.
    EXPECT_NE(line("collisionManager.create v8_four"), "");
    EXPECT_NE(line("collisionManager.useDeferredLoading"), "1");
}

TEST_F(CollisionManagerTest, RegistrationFromScriptsAndDeferredLoading)
{
    const std::string folder = meshFixtures();
    // Four lines register three meshes, because V8_FOUR is the same name as v8_four. The first
    // spelling is the one that stays.
    runScript(folder, "collisionManager.create v8_four\n"
                      "collisionManager.create V8_FOUR\n"
                      "collisionManager.createTemplate trailing\n"
                      "collisionManager.create Soldier_CollisionMesh\n");
    ASSERT_EQ(manager->getMeshCount(), 3u); // names compare without case
    CollisionMeshTemplate* four = manager->findCollisionMesh("v8_FOUR");
    ASSERT_NE(four, nullptr);
    // The folder comes from the script that ran the command, with Meshes/ added to it.
    EXPECT_EQ(four->getFolder(), folder + "Meshes/");
    EXPECT_EQ(four->getName(), "v8_four");
    // With deferred loading, registration notes the name and folder but loads nothing yet.
    EXPECT_FALSE(four->isLoaded());

    // The level uses v8_four and the soldier mesh; trailing is dropped.
    preLoad();
    // An instance can be had before its mesh is loaded. It has no LODs until the level load ends.
    ICollisionMesh* a = manager->createCollisionMesh("v8_four", 0);
    ICollisionMesh* soldier = manager->createCollisionMesh("soldier_collisionmesh", 0);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->hasCollisionLod(0));
    postLoad();
    // Three were registered and two requested since preLoad, so trailing goes.
    EXPECT_EQ(manager->getMeshCount(), 2u);
    EXPECT_EQ(manager->findCollisionMesh("trailing"), nullptr);
    // The instance made before the load shows the loaded faces without being created again,
    // because it refers to the shared template.
    EXPECT_TRUE(a->hasCollisionLod(0));
    EXPECT_EQ(a->getFaceCount(0), 2);
    EXPECT_EQ(a->getName(), folder + "Meshes/v8_four");
    // The soldier mesh is built in; no file of that name exists.
    EXPECT_FALSE(iotest::fileExists(folder + "Meshes/Soldier_CollisionMesh.collisionMesh"));
    EXPECT_TRUE(soldier->hasCollisionLod(0));
    EXPECT_EQ(soldier->getFaceCount(0), 30);
    // One text and one statistics step stand for the whole load. The step's units are the two
    // meshes that were loaded, not the three registered.
    EXPECT_EQ(loadEvents.texts, std::vector<std::string>{"Loading Collision Meshes.."});
    ASSERT_EQ(loadEvents.stats.size(), 1u);
    EXPECT_EQ(loadEvents.stats[0].units, 2);
    EXPECT_FLOAT_EQ(loadEvents.stats[0].weight, 0.5f);
    EXPECT_EQ(loadEvents.statTitles[0], "Collision");

    // Registered after the level's PostLoad: unloaded until the next level
    // that uses it.
    runScript(folder, "collisionManager.create v7\n");
    ICollisionMesh* late = manager->createCollisionMesh("v7", 0);
    EXPECT_FALSE(late->hasCollisionLod(0));
    preLoad();
    // Creating an instance marks the mesh as requested, and releasing it at once doesn't take the
    // mark back.
    manager->createCollisionMesh("v7", 0)->release();
    manager->createCollisionMesh("v8_four", 0)->release();
    postLoad();
    // This instance was made before the second load and is filled by it too, as the request was
    // for the same mesh.
    EXPECT_TRUE(late->hasCollisionLod(0));
    // The soldier mesh wasn't requested in this load, so its entry goes, although the test still
    // holds an instance of it.
    EXPECT_EQ(manager->findCollisionMesh("Soldier_CollisionMesh"), nullptr);
    late->release();
    soldier->release();
    a->release();
}

TEST_F(CollisionManagerTest, TemplatesWithInstancesOutliveTheLevelLoad)
{
    // Objects of the level use only later geometries: the entries stay, and
    // the trailing geometries without LODs that an instance is bound to are
    // not cut.
    runScript(meshFixtures(), "collisionManager.create trailing\ncollisionManager.create v10_random\n");
    preLoad();
    // The file has three geometries, the last two without LODs. Index 2 is one of those and index
    // 4 lies past the end of the file.
    ICollisionMesh* empty = manager->createCollisionMesh("trailing", 2);
    ICollisionMesh* beyond = manager->createCollisionMesh("trailing", 4);
    ICollisionMesh* second = manager->createCollisionMesh("v10_random", 1);
    postLoad();
    ASSERT_EQ(manager->getMeshCount(), 2u);
    // The request for index 4 stretched the list to five entries, and the load keeps them all.
    // Cutting the list to the one geometry with LODs would take away the templates these two
    // instances refer to.
    EXPECT_EQ(geometries("trailing").size(), 5u);
    // Geometry 0 is loaded although only 2 and 4 were asked for: a request for one geometry loads
    // the mesh's file as a whole.
    EXPECT_TRUE(geometries("trailing")[0]->isLoaded());
    EXPECT_EQ(empty->getTemplate(), geometries("trailing")[2].get());
    EXPECT_FALSE(empty->hasCollisionLod(0));
    // Both instances stay valid and simply report no LODs, while the second geometry of the other
    // mesh has its 12 faces.
    EXPECT_FALSE(beyond->hasCollisionLod(0));
    EXPECT_TRUE(second->hasCollisionLod(0));
    EXPECT_EQ(second->getFaceCount(0), 12);
    for (ICollisionMesh* mesh : {empty, beyond, second})
        mesh->release();
}

TEST_F(CollisionManagerTest, ImmediateLoadingKeepsMeshesAcrossLevels)
{
    const std::string folder = meshFixtures();
    // With an argument the command sets and prints nothing; without one it prints the current
    // value.
    EXPECT_EQ(line("collisionManager.useDeferredLoading 0"), "");
    EXPECT_EQ(line("collisionManager.useDeferredLoading"), "0");
    runScript(folder, "collisionManager.create trailing\n"
                      "collisionManager.create allempty\n"
                      "collisionManager.create missing_file\n");
    // Three geometries, the last two without LODs: one template stays. Every
    // geometry without LODs: all three stay.
    EXPECT_EQ(geometries("trailing").size(), 1u);
    // No level load has run yet, so the loaded state can only come from the create command itself.
    EXPECT_TRUE(geometries("trailing")[0]->isLoaded());
    EXPECT_EQ(geometries("allempty").size(), 3u);
    // A file that can't be found doesn't undo the registration: the entry stays, unloaded.
    EXPECT_FALSE(manager->findCollisionMesh("missing_file")->isLoaded());
    // Nothing is requested between the two events, which with deferred loading would drop all
    // three. Here they stay, and no load-screen text is sent.
    preLoad();
    postLoad();
    EXPECT_EQ(manager->getMeshCount(), 3u);
    EXPECT_TRUE(loadEvents.texts.empty());
}

TEST_F(CollisionManagerTest, CreateTemplateMovesTheFolderButNeverReloads)
{
    const std::string folder = meshFixtures();
    // Only the folder is made, without any mesh in it. Had the second script caused a reload from
    // there, the mesh couldn't have been found.
    iotest::run("mkdir -p '" + iotest::workFolder() + "/elsewhere'");
    // Loading is switched to immediate in the same script, so the mesh is in memory before the
    // folder is changed.
    runScript(folder, "collisionManager.useDeferredLoading 0\ncollisionManager.create v9_types02\n");
    CollisionMeshTemplate* mesh = manager->findCollisionMesh("v9_types02");
    ASSERT_TRUE(mesh->isLoaded());
    runScript("elsewhere/", "collisionManager.create v9_types02\n");
    // A repeated create leaves an existing entry as it is, folder included.
    EXPECT_EQ(mesh->getFolder(), folder + "Meshes/");
    runScript("elsewhere/", "collisionManager.createTemplate v9_types02\n");
    // createTemplate does overwrite the folder of an existing entry. The geometry already loaded
    // from the old place stays in use.
    EXPECT_EQ(mesh->getFolder(), "elsewhere/Meshes/");
    EXPECT_TRUE(mesh->isLoaded());
    EXPECT_TRUE(mesh->hasCollisionLod(0, 2));
}

TEST_F(CollisionManagerTest, CreateCollisionMeshGeometriesAndUnknownNames)
{
    runScript(meshFixtures(), "collisionManager.create v8_four\n");
    iotest::LogCapture log;
    // The name is asked for twice in different letter case, and the log mentions it once, so a
    // missing mesh doesn't fill the log with one line per object.
    EXPECT_EQ(manager->createCollisionMesh("never_registered", 0), nullptr);
    EXPECT_EQ(manager->createCollisionMesh("NEVER_registered", 1), nullptr);
    EXPECT_EQ(log.count("never_registered"), 1);
    // Indices that make no sense are refused before the list is resized; 1 << 30 would otherwise
    // ask for over a thousand million entries.
    EXPECT_EQ(manager->createCollisionMesh("v8_four", -1), nullptr);
    EXPECT_EQ(manager->createCollisionMesh("v8_four", 1 << 30), nullptr);

    // Index 3 needs four entries. Entry 0 came with the registration, 3 is created now, and 1 and
    // 2 stay null, so whoever walks the list must expect gaps.
    ICollisionMesh* third = manager->createCollisionMesh("v8_four", 3);
    ASSERT_NE(third, nullptr);
    const CollisionGeometries& g = geometries("v8_four");
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[1], nullptr);
    EXPECT_EQ(g[2], nullptr);
    EXPECT_EQ(third->getTemplate(), g[3].get());
    // The request is marked on the geometry that was asked for, not on the whole mesh.
    EXPECT_TRUE(g[3]->isRequested());
    EXPECT_FALSE(g[0]->isRequested());
    third->release();

    // Removing an unknown name does nothing, so callers needn't check first.
    manager->removeCollisionMesh("v8_four");
    manager->removeCollisionMesh("not_there");
    EXPECT_EQ(manager->getMeshCount(), 0u);
}

TEST_F(CollisionManagerTest, SelectionsWaitForTheStepAndSurviveTheirInstances)
{
    // Immediate loading gives both instances real geometries to switch between without a level
    // load.
    runScript(meshFixtures(), "collisionManager.useDeferredLoading 0\ncollisionManager.create v10_random\n");
    auto* kept = static_cast<CollisionMesh*>(manager->createCollisionMesh("v10_random", 0));
    auto* dropped = static_cast<CollisionMesh*>(manager->createCollisionMesh("v10_random", 0));
    for (CollisionMesh* mesh : {kept, dropped}) {
        // The first selection on a new instance is not queued; the ones after it are. Without this
        // call the count of waiting switches below would differ.
        EXPECT_TRUE(mesh->selectGeometry(false)); // no longer fresh
        EXPECT_TRUE(mesh->selectGeometry(true));
        EXPECT_TRUE(mesh->selectGeometry(true));
    }
    // Each instance asked twice for the other geometry but waits in the queue once, so two
    // instances make two entries.
    EXPECT_EQ(manager->getPendingSelectionCount(), 2u);
    // The instance is released while its switch is still waiting. Applying the queue must cope
    // with that and still empty it.
    dropped->release();
    manager->applyGeometrySelections();
    // The switch takes effect here and not when it was selected, so the geometry stays the same
    // during a step.
    EXPECT_EQ(kept->getCurrentGeometry(), 1);
    EXPECT_EQ(manager->getPendingSelectionCount(), 0u);

    // A level load empties the queue; the switch waiting in it still happens
    // and the instance can queue again afterwards.
    EXPECT_TRUE(kept->selectGeometry(false));
    // The instance is back in the queue, now waiting to go from geometry 1 to 0.
    EXPECT_TRUE(kept->isSelectionQueued());
    preLoad();
    // Merely clearing the queue would leave geometry 1 and the queued mark set, and the instance
    // could never queue again.
    EXPECT_EQ(kept->getCurrentGeometry(), 0);
    EXPECT_FALSE(kept->isSelectionQueued());
    EXPECT_TRUE(kept->selectGeometry(true));
    EXPECT_EQ(manager->getPendingSelectionCount(), 1u);
    // The release comes before the queue is applied once more, this time with the only entry
    // belonging to an instance the test has given up.
    kept->release();
    manager->applyGeometrySelections();
}

TEST_F(CollisionManagerTest, DebugSettingsFromTheConsoleAndTheirReset)
{
    // These commands are called without a script, and their effect is read from the manager
    // directly.
    line("collisionManager.setActiveLod 3");
    line("collisionManager.drawMeshes 1");
    line("collisionManager.drawBoundingBoxes 1");
    line("collisionManager.drawPivots 1");
    line("collisionManager.drawSoldierMesh 1");
    line("collisionManager.drawPrimitives 1");
    manager->setDebugRadius(50.0f);
    EXPECT_EQ(manager->getActiveLod(), 3);
    // The five draw commands above set these five flags; the numbers are the flags' indices in the
    // manager.
    for (int flag : {1, 2, 3, 7, 8})
        EXPECT_TRUE(manager->getDebugFlag(flag)) << flag;
    manager->addDebugLine(Vec3(0, 0, 0), Vec3(1, 0, 0), 0xff00ff00u);
    manager->addDebugTriangle(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), 0xffff0000u);
    // The lists hold single points: two for a line, three for a triangle.
    EXPECT_EQ(manager->getDebugLinePoints().size(), 2u);
    EXPECT_EQ(manager->getDebugTrianglePoints().size(), 3u);
    // Drawing has no renderer on the server and changes nothing.
    events->sendEvent(core::kEventCategoryPhysics, 1, nullptr);
    // The command is accepted on the server and leaves the chosen LOD alone.
    line("collisionManager.buildDebugCollisionMeshes");
    EXPECT_EQ(manager->getActiveLod(), 3);

    // A level load puts the debug settings back: LOD 0, radius 200 in place of 50, and all ten
    // flags off, not just the five set here.
    preLoad();
    EXPECT_EQ(manager->getActiveLod(), 0);
    EXPECT_FLOAT_EQ(manager->getDebugRadius(), 200.0f);
    for (int flag = 0; flag < 10; ++flag)
        EXPECT_FALSE(manager->getDebugFlag(flag)) << flag;
}

TEST_F(CollisionManagerTest, ObjectInFocusCommandsDoNothingOnTheServer)
{
    // No local player: every object-in-focus command finds nothing and
    // prints nothing.
    for (const char* command :
         {"collisionManager.getNameOfObjectInFocus", "collisionManager.identityRotateObjectInFocus",
          "collisionManager.rotateObjectInFocusAroundAxis 1 90", "collisionManager.rotateObjectInFocusAroundVector 0/1/0 45",
          "collisionManager.attachActiveToObjectInFocus"})
        EXPECT_EQ(line(command), "") << command;
    // This one is called directly and returns no text to compare, so the check is only that it
    // comes back.
    manager->setSleepCounterOfObjectInFocus(5); // no object: nothing to set
}

TEST_F(CollisionManagerTest, MaterialMapOfTheFirstObjectTemplateStays)
{
    runScript(meshFixtures(),
              "collisionManager.useDeferredLoading 0\ncollisionManager.create v7\ncollisionManager.create v8_four\n");
    // Vertex materials 11..14; faces use material index 0.
    ICollisionMesh* before = manager->createCollisionMesh("v7", 0);
    // Vertex 2 has raw material 13, as no table has been set on the mesh yet. This instance is
    // never given a map itself.
    EXPECT_EQ(before->getVertexMaterial(0, 2), 13);

    auto* first = new world::SimpleObjectTemplate();
    // The table goes from a material index to an id: 0 gives 40, 11 gives 71 and 13 gives 73.
    // Index 12 is left out on purpose.
    first->mapMaterial(0, "concrete", 40);
    first->mapMaterial(11, "grass", 71);
    first->mapMaterial(13, "mud", 73);
    auto* second = new world::SimpleObjectTemplate();
    // The second template maps 13 to a different id, so 99 would show up below if a later map
    // could replace the first.
    second->mapMaterial(13, "metal", 99);
    auto* empty = new world::SimpleObjectTemplate();

    ICollisionMesh* a = manager->createCollisionMesh("v7", 0);
    a->setMaterialMap(empty); // no entries: no table
    // Vertex 3 still gives its raw 14. An empty map neither sets a table nor uses up the place of
    // the first one.
    EXPECT_EQ(a->getVertexMaterial(0, 3), 14);
    a->setMaterialMap(first);
    ICollisionMesh* b = manager->createCollisionMesh("v7", 0);
    b->setMaterialMap(second);
    // The table belongs to the shared mesh, not to the instance, so all three give the same
    // answers. Vertices 0 to 3 have indices 11 to 14 and read 71, 0, 73 and 0. Once a table
    // exists, an index it doesn't cover gives 0 and no longer the raw number.
    for (ICollisionMesh* mesh : {before, a, b}) {
        EXPECT_EQ(mesh->getVertexMaterial(0, 0), 71);
        EXPECT_EQ(mesh->getVertexMaterial(0, 2), 73);
        EXPECT_EQ(mesh->getVertexMaterial(0, 1), 0); // entry 12 was never mapped
        EXPECT_EQ(mesh->getVertexMaterial(0, 3), 0); // beyond the table
    }
    // A ray's material goes through the table too (face 0 has material
    // index 0, face 1 index 1, which the map leaves at id 0).
    ICollisionMesh* floor = manager->createCollisionMesh("v8_four", 0);
    // This is another mesh, so it takes its own table from the same template.
    floor->setMaterialMap(first);
    const Mat4 id;
    Vec3 normal, point;
    float depth = 0, dist = 0;
    // The start value of -1 is none of the expected ids, so the first check can't pass unless the
    // call writes the material.
    int material = -1;
    // Both rays start at height 5 and point straight down. The signs of x and z decide which of
    // the two faces is hit.
    ASSERT_TRUE(floor->intersectRay(0, false, id, id, Vec3(0.5f, 5, -0.3f), Vec3(0, -10, 0), normal, point, depth,
                                    dist, &material, nullptr, true, false));
    EXPECT_EQ(material, 40);
    ASSERT_TRUE(floor->intersectRay(0, false, id, id, Vec3(-0.5f, 5, 0.3f), Vec3(0, -10, 0), normal, point, depth,
                                    dist, &material, nullptr, true, false));
    // The variable still held 40 from the first ray, so 0 shows that it was written again.
    EXPECT_EQ(material, 0);
    for (ICollisionMesh* mesh : {before, a, b, floor})
        mesh->release();
    for (world::SimpleObjectTemplate* t : {first, second, empty})
        t->release();
}

// Object templates reach the manager through the template physics services:
// instances carry the template's material map, and their switches are
// applied at the end of the physics step.
TEST_F(CollisionManagerTest, TemplatesReachTheManagerThroughThePhysicsServices)
{
    // The services must be registered before they can be fetched, and they are taken away again at
    // the end so that the next test starts without them.
    world::registerTemplatePhysicsServices();
    world::ITemplatePhysics* services = world::getTemplatePhysics();
    ASSERT_NE(services, nullptr);
    runScript(meshFixtures(),
              "collisionManager.useDeferredLoading 0\ncollisionManager.create v7\ncollisionManager.create v10_random\n");
    ASSERT_NE(manager->findCollisionMesh("v7"), nullptr);

    auto* t = new world::SimpleObjectTemplate();
    t->mapMaterial(11, "grass", 71);
    // An unknown mesh gives null through the services as well, so objects must be ready to have no
    // collision.
    EXPECT_EQ(services->createCollision("never_registered", 0, *t), nullptr);
    core::IRefCounted* made = services->createCollision("v7", 0, *t);
    ASSERT_NE(made, nullptr);
    // The services hand out the general counted interface, and the mesh interface is asked for by
    // its id. The mesh pointer isn't used after the release of the object below.
    auto* mesh = static_cast<ICollisionMesh*>(made->queryInterface(kIdCollisionMesh));
    ASSERT_NE(mesh, nullptr);
    // Vertex 0 has index 11 and reads 71 although the test never set a map: the services passed on
    // the one of the template.
    EXPECT_EQ(mesh->getVertexMaterial(0, 0), 71);
    made->release();

    auto* switching = static_cast<CollisionMesh*>(services->createCollision("v10_random", 0, *t));
    ASSERT_NE(switching, nullptr);
    // As before, the first selection is not queued and the second is, which leaves one switch
    // waiting.
    EXPECT_TRUE(switching->selectGeometry(false));
    EXPECT_TRUE(switching->selectGeometry(true));
    EXPECT_EQ(manager->getPendingSelectionCount(), 1u);
    ASSERT_NE(g_physicsNodeManager, nullptr);
    // The end of the physics step applies the queue, so the test doesn't call
    // applyGeometrySelections itself.
    g_physicsNodeManager->postUpdate();
    EXPECT_EQ(manager->getPendingSelectionCount(), 0u);
    EXPECT_EQ(switching->getCurrentGeometry(), 1);
    switching->release();
    t->release();
    world::unregisterTemplatePhysicsServices();
}

} // namespace

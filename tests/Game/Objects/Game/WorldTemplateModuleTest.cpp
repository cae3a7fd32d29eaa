// The game templates module: its class records keep the order of the class
// table (the classes built so far, each once), its factories refuse outer
// objects, its type names are all known while only those with a class make
// templates, its console constants read as integers, and its command list
// holds every block of commands in its place.

#include "../Base/TemplateTestSupport.h"
#include "GameTemplateWorld.h"

#include "Game/Objects/Game/WorldTemplateModule.h"
#include "IO/Console/ConsoleMethod.h"
#include "Scene/Object/IObjectTemplate.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The full class table, in registration order.
const char* const kWorldTemplateClassOrder[] = {
    "ObjectTemplate.Item", "ObjectTemplate.ItemContainer", "ObjectTemplate.DestroyableWindowsBundle",
    "ObjectTemplate.DestroyableWindow", "ObjectTemplate.DestroyableObject", "ObjectTemplate.Kit",
    "ObjectTemplate.AntennaObject", "ObjectTemplate.AnimatedBundle", "ObjectTemplate.Soldier",
    "ObjectTemplate.GenericFireArm", "ObjectTemplate.ObjectSpawner", "ObjectTemplate.PlayerControlObject",
    "ObjectTemplate.Parachute", "ObjectTemplate.KitPart", "ObjectTemplate.SupplyDepot", "ObjectTemplate.SupplyObject",
    "ObjectTemplate.ControlPoint", "ObjectTemplate.Obstacle", "ObjectTemplate.AreaObject",
    "ObjectTemplate.TargetObject", "ObjectTemplate.Ladder", "ObjectTemplate.LadderContainer",
    "ObjectTemplate.RemoteControlledObject", "ObjectTemplate.TurnableRemoteControlledObject",
    "ObjectTemplate.Trigger", "ObjectTemplate.AmbientEffectArea", "ObjectTemplate.UAVVehicle",
    "TemplateComponent.SingleFireComp", "TemplateComponent.MultiFireComp", "TemplateComponent.DefaultAmmoComp",
    "TemplateComponent.ReplenishingAmmoComp", "TemplateComponent.CamouflageAmmoComp",
    "TemplateComponent.ActiveDefenseAmmoComp", "TemplateComponent.PulseMeterAmmoComp",
    "TemplateComponent.DefaultZoomComp", "TemplateComponent.ToggleCameraComp", "TemplateComponent.DefaultSoundComp",
    "TemplateComponent.CountdownSoundComp", "TemplateComponent.SoldierBasedRecoilComp",
    "TemplateComponent.WeaponBasedRecoilComp", "TemplateComponent.SoldierDeviationComp",
    "TemplateComponent.SimpleDeviationComp", "TemplateComponent.TargetDeviationComp",
    "TemplateComponent.DefaultGunSwayComp", "TemplateComponent.DefaultAnimationComp",
    "TemplateComponent.ThrownAnimationComp", "TemplateComponent.MultiFireArmTargetComp",
    "TemplateComponent.LPTargetComp", "TemplateComponent.SimpleTargetComp", "TemplateComponent.ParentTargetComp",
    "TemplateComponent.LPFireComp", "TemplateComponent.SpawnObjectFireComp", "TemplateComponent.ThrownFireComp",
    "TemplateComponent.ThrownSpawnPointComp", "TemplateComponent.ExplosivesFireComp",
    "ObjectTemplate.GenericProjectile", "TemplateComponent.DefaultCollisionComp",
    "TemplateComponent.ReplenishCollisionComp", "TemplateComponent.ResurrectCollisionComp",
    "TemplateComponent.StickyCollisionComp", "TemplateComponent.DefaultDetonationComp",
    "TemplateComponent.ReplenishDetonationComp", "TemplateComponent.DefaultProjSoundComp",
    "TemplateComponent.DefaultPenetrateComp", "TemplateComponent.DefaultRicochetComp",
    "TemplateComponent.SeekClosestTargetComp", "TemplateComponent.FixedTargetComp",
    "TemplateComponent.DefaultFollowComp", "TemplateComponent.PreDestinedFollowComp",
};

// A single cursor walks the reference table and does not move back, so the records may leave out
// entries but not swap them. The cursor stays on a match, which means a repeated neighbour would
// match again; the set of seen names is what catches duplicates.
TEST(WorldTemplateModuleTest, ClassRecordsFollowTheTableOnceEachAndFactoriesRefuseOuterObjects)
{
    // The records are collected and the module is released before a factory is called, so each
    // record has to work without the module that filled it in.
    auto* module = new game::WorldTemplateModule();
    std::vector<core::ClassInfo> classes;
    module->registerClasses(classes);
    module->release();
    // With an empty list the loop below would check nothing and the test would pass.
    ASSERT_FALSE(classes.empty());

    std::set<std::string> seen;
    std::size_t tablePosition = 0;
    const std::size_t tableSize = sizeof(kWorldTemplateClassOrder) / sizeof(kWorldTemplateClassOrder[0]);
    for (const core::ClassInfo& info : classes) {
        const std::string prefix = "vosk.zum.world.";
        // This has to stop the test on a mismatch: for a name shorter than the prefix, the substr
        // below would throw.
        ASSERT_EQ(info.className.compare(0, prefix.size(), prefix), 0) << info.className;
        const std::string shortName = info.className.substr(prefix.size());
        EXPECT_TRUE(seen.insert(shortName).second) << shortName << " registered twice";
        // Entries without a record are skipped. With records Item and then
        // DestroyableWindowsBundle, the cursor goes from 0 to 2 and passes ItemContainer. If
        // ItemContainer came after that, the cursor would run to the end of the table, and every
        // later record would fail as well.
        while (tablePosition < tableSize && shortName != kWorldTemplateClassOrder[tablePosition])
            ++tablePosition;
        EXPECT_LT(tablePosition, tableSize) << shortName << " is out of the table's order or not in it";

        // The cast relies on the id that is asked for: the untyped pointer from the factory is
        // read as the interface that kIdRefCounted names. The caller holds one reference and gives
        // it back at the end of the round.
        core::IRefCounted* made = static_cast<core::IRefCounted*>(info.factory(core::kIdRefCounted, nullptr));
        ASSERT_NE(made, nullptr) << shortName;
        // The object just made serves as the outer object, so it must still be alive here and is
        // released afterwards.
        EXPECT_EQ(info.factory(core::kIdRefCounted, made), nullptr) << shortName << ": an outer object is refused";
        made->release();
    }
}

// Runs the game templates on top of the general template fixture. They start once the base is set
// up and stop before the base is torn down, because both calls are handed this fixture and work
// with it.
class WorldTemplateTypesTest : public templatetest::TemplateFixture {
protected:
    void SetUp() override
    {
        gametemplatetest::GameTemplates::registerCommands();
        TemplateFixture::SetUp();
        gameTemplates.start(*this);
    }
    void TearDown() override
    {
        gameTemplates.stop(*this);
        TemplateFixture::TearDown();
    }
    gametemplatetest::GameTemplates gameTemplates;
};

// The expectation for each type comes from the class registry, not from a fixed list, so the loop
// stays valid when another class is registered: a template must exist exactly when the id has a
// class.
TEST_F(WorldTemplateTypesTest, EveryTypeNameIsKnownAndOnlyThoseWithAClassMakeTemplates)
{
    const struct {
        const char* typeName;
        int classId;
    } names[] = {
        {"AntennaObject", 38045},    {"AnimatedBundle", 38044},    {"Item", 38034},
        {"ItemContainer", 38041},    {"DestroyableObject", 50384}, {"DestroyableWindowsBundle", 50396},
        {"DestroyableWindow", 50397}, {"Kit", 38038},              {"Soldier", 38035},
        {"GenericFireArm", 38099},   {"GenericProjectile", 38201}, {"Flag", 38042},
        {"FlagBase", 38050},         {"ObjectSpawner", 38049},     {"PlayerControlObject", 50370},
        {"Parachute", 50600},        {"KitPart", 38051},           {"SupplyDepot", 38052},
        {"SupplyObject", 40007},     {"ControlPoint", 38053},      {"Obstacle", 38063},
        {"AreaObject", 38067},       {"DestroyTargetObjectiveTemplate", 38070},
        {"ANDCompositeObjectiveTemplate", 38072},                  {"TimerObjectiveTemplate", 38075},
        {"TargetObject", 38078},     {"Ladder", 40000},            {"LadderContainer", 40006},
        {"RemoteControlledObject", 40002},                         {"TurnableRemoteControlledObject", 40003},
        {"Trigger", 40005},          {"AmbientEffectArea", 40004}, {"UAVVehicle", 40018},
    };
    // A type added to or dropped from the table above must change this number too, so that a line
    // can't go missing unnoticed.
    ASSERT_EQ(sizeof(names) / sizeof(names[0]), 33u);
    int made = 0;
    for (const auto& n : names) {
        EXPECT_EQ(templates->getClassIdByTypeName(n.typeName), n.classId) << n.typeName;
        const std::string name = std::string("t_") + n.typeName;
        // The prefix keeps the template's name apart from its type's name: for Kit the line is
        // "ObjectTemplate.create Kit t_Kit". For a type without a class the command runs as well,
        // and the lookup below must then find nothing.
        run(std::string("ObjectTemplate.create ") + n.typeName + " " + name);
        std::string className;
        const bool hasClass = classes->getClassName(n.classId, className);
        world::IObjectTemplate* t = templates->findTemplate(name);
        EXPECT_EQ(t != nullptr, hasClass) << n.typeName;
        if (t) {
            // Finding a template by name doesn't show what it is; the cast by class id proves that
            // the type name led to the matching class.
            EXPECT_NE(t->castToClass(n.classId), nullptr) << n.typeName;
            ++made;
        }
    }
    // If no class were registered, the loop would still agree with itself, with no class and no
    // template for each name. This lower bound rules that out and leaves room for more classes.
    EXPECT_GE(made, 7) << "the classes built so far make their templates";
    // The loop would accept a template for these five as soon as their ids had a class. Here their
    // absence is required outright, although their names resolve to ids.
    for (const char* none : {"Flag", "FlagBase", "DestroyTargetObjectiveTemplate", "ANDCompositeObjectiveTemplate",
                             "TimerObjectiveTemplate"})
        EXPECT_EQ(templates->findTemplate(std::string("t_") + none), nullptr) << none;
}

// No template is created after the first line, so the last read also shows that "rock" is still
// the active template after the commands were taken away and put back.
TEST_F(WorldTemplateTypesTest, TheCommandsAnswerFromInitToDeinit)
{
    run("ObjectTemplate.create Obstacle rock");
    EXPECT_EQ(line("ObjectTemplate.damage"), "5");
    gameTemplates.worldTemplates->deinit();
    EXPECT_EQ(line("ObjectTemplate.damage"), "Unknown object or method!");
    gameTemplates.worldTemplates->init();
    EXPECT_EQ(line("ObjectTemplate.damage"), "5");
}

// Constants are checked in two places: printed by echo, and as an argument that a command has to
// turn into a number. The four c_CG values are 1, 2, 4 and 8, one bit each.
TEST_F(WorldTemplateTypesTest, ConstantsReadAsIntegers)
{
    const struct {
        const char* name;
        const char* value;
    } constants[] = {{"c_True", "1"},           {"c_False", "0"},     {"c_CGLandscape", "1"},
                     {"c_CGStaticObjects", "2"}, {"c_CGLadders", "4"}, {"c_CGProjectiles", "8"}};
    for (const auto& c : constants)
        EXPECT_EQ(line(std::string("echo ") + c.name), c.value) << c.name;
    run("ObjectTemplate.create Item thing");
    // The setter prints nothing, hence the empty answer; the value shows only when the command is
    // run without an argument. Going to 1 first and then back to 0 proves that both constants
    // reach the template, whatever value it started with.
    EXPECT_EQ(line("ObjectTemplate.isNotSaveable c_True"), "");
    EXPECT_EQ(line("ObjectTemplate.isNotSaveable"), "1");
    run("ObjectTemplate.isNotSaveable c_False");
    EXPECT_EQ(line("ObjectTemplate.isNotSaveable"), "0");
}

// The module's whole command list: the object spawner's Object commands,
// the soldier and item commands, the weapon and projectile commands, the
// player-controlled object commands with those of the other game object
// templates and the three Hud ones, the readers of their save lines, the 62
// commands of the game templates and the readers of theirs (the supply
// object's restoreSpeed, the depot's setHealth, the destroyables' two), then
// the area object's two, each block whole and in its place, nothing before,
// between or after.
TEST(WorldTemplateModuleTest, TheWholeCommandListKeepsEveryBlockInItsPlace)
{
    // This test has no fixture that registers commands, so it must run the registrations itself
    // before it reads the shared list.
    game::runWorldTemplateRegistrations();
    const io::ConsoleMethodList& list = game::worldTemplateCommandList();
    // A block is measured either by its size or, with -1, by the name of its last command. A new
    // command in a sized block needs a new size here, while an unsized block takes one in between
    // its ends without a change.
    const struct {
        const char* first;
        const char* last;
        int size;        // -1: as far as the last name
        int category;    // -1: not one category
        const char* object;
    } blocks[] = {
        {"setControlPointId", "getVisibleTeam", 3, 0, "object"},
        {"skeleton1P", "isDogtagReplacement", -1, 0, "objectTemplate"},
        {"projectileTemplate", "animation.animateOnZoom", -1, -1, "objectTemplate"},
        {"seatAnimationSystem", "supplyGroupNeeded", 110, 15, "objectTemplate"},
        {"vehicleCategory", "setVehicleType", 3, 9, "objectTemplate"},
        {"setPcoId", "disableInputWhileDucking", 5, -1, "objectTemplate"},
        {"respawnDelay", "damage", 62, 0, "objectTemplate"},
        {"restoreSpeed", "setWindowSizeVector", 4, 0, "objectTemplate"},
        {"triggerRadius", "addLinePoint", 2, 0, "objectTemplate"},
    };
    // Start of the current block. Each block begins right after the end of the one before, so a
    // command too many or too few shows up as a wrong first name in the next block.
    std::size_t at = 0;
    for (const auto& block : blocks) {
        SCOPED_TRACE(block.first);
        ASSERT_LT(at, list.size());
        EXPECT_EQ(std::string(list[at]->getName()), block.first);
        std::size_t end = at;
        if (block.size > 0) {
            // The size counts both ends: the first block starts at 0 with 3 commands and ends at
            // 2, so the next one starts at 3.
            end = at + static_cast<std::size_t>(block.size) - 1;
        } else {
            // The search stops at the first command with the last name, so that name must not
            // occur earlier in the block. If it is missing, the search runs to the end of the list
            // and the assertion below stops the test before the list is indexed.
            while (end < list.size() && std::string(list[end]->getName()) != block.last)
                ++end;
        }
        ASSERT_LT(end, list.size());
        EXPECT_EQ(std::string(list[end]->getName()), block.last);
        for (std::size_t k = at; k <= end; ++k) {
            EXPECT_EQ(std::string(list[k]->getObjectName()), block.object) << list[k]->getName();
            EXPECT_EQ(list[k]->getAccessMask(), 2) << list[k]->getName();
            if (block.category >= 0) {
                EXPECT_EQ(list[k]->getCategory(), block.category) << list[k]->getName();
            } else if (std::string(block.first) == "projectileTemplate") {
                // Of the two blocks without a single category, this one is held to a pair of
                // values; for the block that starts with setPcoId the category is left unchecked.
                EXPECT_TRUE(list[k]->getCategory() == 16 || list[k]->getCategory() == 20) << list[k]->getName();
            }
        }
        at = end + 1;
    }
    // After the last block the position must equal the list's length, which also fails when the
    // registrations have added a block twice.
    EXPECT_EQ(at, list.size()) << "commands after the last block";
}

} // namespace

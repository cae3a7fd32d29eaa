// The property commands of destroyable objects, window bundles, object
// spawners, kits, supply depots, supply objects and obstacles: their order
// in the module's list, which template kind each serves, and the commands
// that do more than store a value, on stand-in templates of those kinds
// and on the program's own kit, supply, obstacle and window templates.

#include "StandInKindsFixture.h"

#include "Core/DebugMessage.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Game/Objects/Game/DestroyableObject.h"
#include "Game/Objects/Game/DestroyableWindowsBundle.h"
#include "Game/Objects/Game/GameTemplateAccess.h"
#include "Game/Objects/Game/SupplyDepotTemplate.h"
#include "Game/Objects/Game/SupplyObjectTemplate.h"
#include "Game/Objects/Game/IObjectSpawner.h"
#include "Game/Objects/Game/KitTemplate.h"
#include "Game/Objects/Game/Obstacle.h"
#include "IO/Console/ConsoleMethod.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes a field with the setter and getter that the access face declares for it: Radius gives
// mRadius, setRadius and getRadius. Because both are marked override, a type that does not match
// the face fails to compile. Arg is separate from Type so that a setter could take its value by
// another form than the one stored.
#define STANDIN_FIELD(Type, Arg, Name, initial)                                                               \
    Type m##Name = initial;                                                                                  \
    void set##Name(Arg value) override { m##Name = value; }                                                  \
    Type get##Name() override { return m##Name; }

// A simple template that answers one template kind's class id and access face.
template <class Access, int ClassId, int AccessId>
class StandInTemplate : public world::SimpleObjectTemplate, public Access {
public:
    // The class id names the kind and the access id names the face its commands work through. They
    // are separate numbers, answered by separate queries.
    int getClassId() override { return ClassId; }
    world::IObjectTemplate* castToClass(int classId) override
    {
        return classId == ClassId ? this : SimpleObjectTemplate::castToClass(classId);
    }
    void* queryInterface(int interfaceId) override
    {
        // The cast picks out the Access part of the object before the pointer becomes void*, which
        // the caller needs because that part does not have to start where the object does.
        return interfaceId == AccessId ? static_cast<Access*>(this) : SimpleObjectTemplate::queryInterface(interfaceId);
    }
};

// Stands in for the spawner kind and stores what its commands send. The initial values below are
// what a property reads as before a script has set it.
class StandInSpawner final : public StandInTemplate<game::IObjectSpawnerTemplateAccess, 38049,
                                                    game::kIdObjectSpawnerTemplateAccess> {
public:
    // The team is used directly as an index, so it must be 0, 1 or 2. The command keeps to this by
    // refusing other teams before it calls, which the test of the limits checks with 3 and -1.
    void setObjectTemplate(int team, const std::string& name) override { names[team] = name; }
    std::string names[3];
    STANDIN_FIELD(float, float, TimeToLive, 60.0f)
    STANDIN_FIELD(float, float, Distance, 50.0f)
    STANDIN_FIELD(std::uint32_t, std::uint32_t, Team, 0u)
    STANDIN_FIELD(int, int, NrOfObjectToSpawn, -1)
    STANDIN_FIELD(std::uint32_t, std::uint32_t, MaxNrOfObjectSpawned, 1u)
    STANDIN_FIELD(float, float, Radius, 5.0f)
    STANDIN_FIELD(float, float, MaxSpawnDelay, 60.0f)
    STANDIN_FIELD(float, float, MinSpawnDelay, 30.0f)
    STANDIN_FIELD(float, float, UseButtonRadius, 0.0f)
    STANDIN_FIELD(bool, bool, HoldObject, false)
    STANDIN_FIELD(bool, bool, TeamOnVehicle, false)
    STANDIN_FIELD(int, int, ControlPointId, -1)
    STANDIN_FIELD(bool, bool, ForwardTeamChangeToSpawnedVehicles, false)
    STANDIN_FIELD(int, int, ActivateOnEvent, -1)
    STANDIN_FIELD(int, int, DeActivateOnEvent, -1)
};

#undef STANDIN_FIELD

// Kept at namespace level because the debug callback is a plain function and cannot reach the
// fixture's members. It outlives a single test, so it has to be emptied between them.
std::vector<std::string> g_gameTemplateCommandsLog;

void gameTemplateCommandsCollectLog(int, const std::string&, const std::string&, int, const std::string& expression,
                                    const std::string& text, const std::string&, void*)
{
    // Joins the failed condition and the message into one string, so that a test can search for
    // either in the same entry.
    g_gameTemplateCommandsLog.push_back(expression + "|" + text);
}

class GameTemplateCommandsTest : public gametemplatetest::StandInKindsFixture {
protected:
    GameTemplateCommandsTest()
        : StandInKindsFixture({{38049, "vosk.zum.world.ObjectTemplate.ObjectSpawner",
                                &core::createInstance<StandInSpawner>}})
    {
    }
    void SetUp() override
    {
        StandInKindsFixture::SetUp();
        // Drops what the previous test left, before the callback starts to add entries of this
        // one.
        g_gameTemplateCommandsLog.clear();
        core::setDebugCallback(core::DLLog, &gameTemplateCommandsCollectLog, nullptr);
    }
    void TearDown() override
    {
        // The callback is taken off before the base fixture is torn down, so messages from the
        // teardown are not collected.
        core::setDebugCallback(core::DLLog, nullptr, nullptr);
        StandInKindsFixture::TearDown();
    }
};

// Finds the block of 62 commands in the module's list and compares it entry by entry. Repeated
// names such as radius, team and addVehicleType belong to different kinds, so a changed order
// shows up here even where the set of names is the same.
TEST_F(GameTemplateCommandsTest, CommandsFollowTheirTablesUnderObjectTemplate)
{
    const char* const expected[] = {
        "respawnDelay", "usedByAi", "initiallyWalkable", "minCorner", "maxCorner",
        "respawnDelay", "effectTemplateBaseName", "clientHitDetection", "setNumWindows",
        "setObjectTemplate", "timeToLive", "distance", "team", "nrOfObjectToSpawn", "maxNrOfObjectSpawned", "radius",
        "maxSpawnDelay", "minSpawnDelay", "useButtonRadius", "holdObject", "teamOnVehicle", "controlPointId",
        "forwardTeamChangeToSpawnedVehicles", "activateOnEvent", "deActivateOnEvent",
        "timeToLiveAfterDeath", "kitType", "unlockIndex", "sprintStaminaDissipationFactor", "geometry.kit",
        "geometry.dropGeom", "abilityRestoreRate", "dropHeadwear", "abilityInVehicleRadius",
        "abilityInVehicleStrength", "abilityInVehicleMaterial", "kitCustomPic", "dogTagRewardTemplate",
        "dogTagExchangeTemplate", "disableBreathEffect",
        "radius", "team", "addVehicleType", "workOnVehicles", "workOnSoldiers",
        "radius", "team", "workOnVehicles", "workOnSoldiers", "healSpeed", "damageSpeed", "refillAmmoSpeed",
        "healStorageSize", "ammoStorageSize", "sharedStorageSize", "destroyWhenEmptyStorage", "teamFromClosestCP",
        "visibleOn3dMap", "3dMapIcon", "barIcon", "addVehicleType",
        "damage",
    };
    constexpr std::size_t kCount = sizeof(expected) / sizeof(expected[0]);
    // Pins the size of the table itself, so a name dropped from it by accident does not quietly
    // shorten the comparison.
    ASSERT_EQ(kCount, 62u);
    const io::ConsoleMethodList& list = game::worldTemplateCommandList();
    std::size_t first = list.size();
    // respawnDelay occurs twice, once for the destroyable object and once for the window bundle.
    // The usedByAi that follows it marks the first of the two. The loop condition also keeps k + 1
    // inside the list.
    for (std::size_t k = 0; k + kCount <= list.size(); ++k)
        if (std::string(list[k]->getName()) == "respawnDelay" && std::string(list[k + 1]->getName()) == "usedByAi")
            first = k;
    // If the pair was not found, first is still the size of the list, and this check stops the
    // test before the indexing below.
    ASSERT_LE(first + kCount, list.size()) << "the destroyable object's commands are missing";
    for (std::size_t k = 0; k < kCount; ++k) {
        const io::IConsoleMethod* m = list[first + k];
        EXPECT_EQ(std::string(m->getName()), expected[k]) << k;
        EXPECT_EQ(std::string(m->getObjectName()), "objectTemplate") << expected[k];
        EXPECT_EQ(m->getAccessMask(), 2) << expected[k];
        EXPECT_EQ(m->getCategory(), 0) << expected[k];
    }
}

// Makes templates of several kinds in turn and uses the names they share. The value must reach the
// active template and leave the earlier ones as they were.
TEST_F(GameTemplateCommandsTest, TheActiveTemplateKindSelectsAmongCommandsOfOneName)
{
    auto* depot = made<game::SupplyDepotTemplate>("SupplyDepot", "depot");
    ASSERT_NE(depot, nullptr);
    // The second jeep line repeats the first on purpose: equal entries are both kept. The third
    // line lacks two arguments and adds nothing, so the count is 2 and not 3.
    run("ObjectTemplate.radius 3\nObjectTemplate.addVehicleType jeep 3 0.5 10\n"
        "ObjectTemplate.addVehicleType jeep 3 0.5 10\nObjectTemplate.addVehicleType short 3");
    EXPECT_FLOAT_EQ(depot->getRadius(), 3.0f);
    ASSERT_EQ(depot->getVehicleTypes().size(), 2u) << "a line short of arguments adds nothing";
    EXPECT_EQ(depot->getVehicleTypes()[1].name, "jeep");
    EXPECT_FLOAT_EQ(depot->getVehicleTypes()[1].amount, 0.5f);
    EXPECT_FLOAT_EQ(depot->getVehicleTypes()[1].refill, 10.0f);

    auto* spawner = made<StandInSpawner>("ObjectSpawner", "spawner");
    ASSERT_NE(spawner, nullptr);
    run("ObjectTemplate.radius 7\nObjectTemplate.team 2\nObjectTemplate.maxNrOfObjectSpawned 4");
    EXPECT_FLOAT_EQ(spawner->getRadius(), 7.0f);
    EXPECT_EQ(spawner->getTeam(), 2u);
    // The depot keeps its 3 although the same command name has just stored 7 in the spawner.
    EXPECT_FLOAT_EQ(depot->getRadius(), 3.0f);

    auto* supply = made<game::SupplyObjectTemplate>("SupplyObject", "supply");
    ASSERT_NE(supply, nullptr);
    // The new supply object answers with its own default of 0, not with the 2 given to the spawner
    // before it.
    EXPECT_EQ(line("ObjectTemplate.team"), "0");
    // This kind's addVehicleType takes a category alone, where the depot's takes a name and three
    // numbers. Here too the repeated entry is kept.
    run("ObjectTemplate.addVehicleType VCLand\nObjectTemplate.addVehicleType VCLand\nObjectTemplate.3dMapIcon 6");
    EXPECT_EQ(supply->getVehicleCategories().size(), 2u);
    EXPECT_EQ(supply->get3dMapIcon(), 6);

    // The program's own obstacle template.
    ASSERT_NE(made<game::ObstacleTemplate>("Obstacle", "obstacle"), nullptr);
    EXPECT_EQ(line("ObjectTemplate.radius 3"), "Unknown object or method!");
    EXPECT_EQ(line("ObjectTemplate.damage"), "5");
    // An item has neither property, so the names are unknown for it although the commands are
    // registered.
    run("ObjectTemplate.create Item item");
    EXPECT_EQ(line("ObjectTemplate.damage 3"), "Unknown object or method!");
    EXPECT_EQ(line("ObjectTemplate.kitType 3"), "Unknown object or method!");
}

// A refused value leaves the old one in place and adds a log message, unlike a clamp, which would
// store the nearest limit.
TEST_F(GameTemplateCommandsTest, OutsideInputLimitsRefuseWithAnErrorAndKeepTheValue)
{
    auto* bundle = made<game::DestroyableWindowsBundleTemplate>("DestroyableWindowsBundle", "windows");
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(line("ObjectTemplate.effectTemplateBaseName"), "e_destroyableWindow_");
    EXPECT_EQ(line("ObjectTemplate.respawnDelay"), "-1");
    const struct {
        const char* count;
        int stored;
        // The rows build on each other: 32 is the highest count accepted, and it is what must
        // remain after 33 and -1 are refused. The empty row runs the command without an argument,
        // which changes nothing and reports nothing, and 0 is a valid count.
        bool refused;
    } windows[] = {{"32", 32, false}, {"33", 32, true}, {"-1", 32, true}, {"", 32, false}, {"0", 0, false}};
    for (const auto& w : windows) {
        // Emptied for each row, so the last entry cannot be the message of an earlier refusal.
        g_gameTemplateCommandsLog.clear();
        run(std::string("ObjectTemplate.setNumWindows ") + w.count);
        EXPECT_EQ(bundle->getNumWindows(), w.stored) << w.count;
        // A refusal is recognised by the limit, 32, in the text of the last message.
        EXPECT_EQ(!g_gameTemplateCommandsLog.empty() &&
                      g_gameTemplateCommandsLog.back().find("32") != std::string::npos,
                  w.refused)
            << w.count;
    }

    auto* spawner = made<StandInSpawner>("ObjectSpawner", "spawner");
    ASSERT_NE(spawner, nullptr);
    g_gameTemplateCommandsLog.clear();
    // Teams 2 and 0 are accepted, 3 and -1 are not. That makes two messages in the log, and the
    // slot of team 1 stays empty.
    run("ObjectTemplate.setObjectTemplate 2 tank\nObjectTemplate.setObjectTemplate 3 jeep\n"
        "ObjectTemplate.setObjectTemplate -1 jeep\nObjectTemplate.setObjectTemplate 0 car");
    EXPECT_EQ(spawner->names[0], "car");
    EXPECT_EQ(spawner->names[1], "");
    EXPECT_EQ(spawner->names[2], "tank");
    EXPECT_EQ(g_gameTemplateCommandsLog.size(), 2u);
}

// Three commands that do more than store a value: the type is written as a number and read as a
// name, the restore rate reports a high value yet keeps it, and the custom picture replaces the
// one before.
TEST_F(GameTemplateCommandsTest, KitTypeRestoreRateAndCustomPicture)
{
    // The program's own kit template.
    auto* kit = made<game::KitTemplate>("Kit", "k1");
    ASSERT_NE(kit, nullptr);
    run("ObjectTemplate.kitType 5");
    EXPECT_EQ(kit->getKitType(), 5);
    // The arrow puts the property's value into a console variable, and the echo shows that the
    // variable received the name KTMedic and not the number 5.
    run("var v_k\nObjectTemplate.kitType -> v_k");
    EXPECT_EQ(line("echo v_k"), "KTMedic");

    g_gameTemplateCommandsLog.clear();
    // Just below the threshold of 0.2, so nothing is logged and the single message counted further
    // down must come from 0.25.
    run("ObjectTemplate.abilityRestoreRate 0.19");
    EXPECT_TRUE(g_gameTemplateCommandsLog.empty());
    run("ObjectTemplate.abilityRestoreRate 0.25");
    EXPECT_FLOAT_EQ(kit->getAbilityRestoreRate(), 0.25f) << "reported and stored";
    ASSERT_EQ(g_gameTemplateCommandsLog.size(), 1u);
    EXPECT_NE(g_gameTemplateCommandsLog[0].find("value < 0.2f"), std::string::npos);

    EXPECT_EQ(line("ObjectTemplate.kitCustomPic"), "");
    // The template can count its pictures, but the command replaces: after two calls there is one
    // picture, and it is the second.
    run("ObjectTemplate.kitCustomPic first\nObjectTemplate.kitCustomPic second");
    EXPECT_EQ(kit->getKitCustomPicCount(), 1);
    EXPECT_EQ(kit->getKitCustomPic(0), "second");
    EXPECT_EQ(line("ObjectTemplate.kitCustomPic"), "second");
}

// Reads each property's default, writes another value and reads it back through the same command,
// then confirms through the getters that the values reached the template itself.
TEST_F(GameTemplateCommandsTest, TheDestroyableObjectsCommandsReadAndWriteItsTemplate)
{
    auto* crate = made<game::DestroyableObjectTemplate>("DestroyableObject", "crate");
    ASSERT_NE(crate, nullptr);
    // The new value differs from the default in each row, so a write that was lost would be
    // noticed. Corners are written as x/y/z and read back in the same form.
    const struct {
        const char* command;
        const char* initial;
        const char* value;
    } fields[] = {
        {"respawnDelay", "0", "12.5"},
        {"usedByAi", "0", "1"},
        {"initiallyWalkable", "1", "0"},
        {"minCorner", "0/0/0", "-1/0/-2"},
        {"maxCorner", "0/0/0", "3/4/5"},
    };
    for (const auto& f : fields) {
        const std::string command = std::string("ObjectTemplate.") + f.command;
        EXPECT_EQ(line(command), f.initial) << f.command;
        run(command + " " + f.value);
        EXPECT_EQ(line(command), f.value) << f.command;
    }
    EXPECT_FLOAT_EQ(crate->getRespawnDelay(), 12.5f);
    EXPECT_TRUE(crate->getUsedByAi());
    EXPECT_EQ(crate->getMaxCorner(), math::Vec3(3.0f, 4.0f, 5.0f));
    run("ObjectTemplate.respawnDelay 2 3");
    EXPECT_FLOAT_EQ(crate->getRespawnDelay(), 12.5f) << "a property given two arguments changes nothing";

    // The bundle's respawnDelay is its own command; usedByAi is none of its.
    ASSERT_NE(made<game::DestroyableWindowsBundleTemplate>("DestroyableWindowsBundle", "glass"), nullptr);
    // The bundle is active now, so its own respawnDelay takes the 4 and the crate keeps 12.5.
    run("ObjectTemplate.respawnDelay 4");
    EXPECT_FLOAT_EQ(crate->getRespawnDelay(), 12.5f);
    EXPECT_EQ(line("ObjectTemplate.usedByAi 1"), "Unknown object or method!");
}

// Saves an untouched kit to see that defaults are left out, then a kit with changed properties,
// and rebuilds the second from its text. The two saves must be equal.
TEST_F(GameTemplateCommandsTest, AKitSavesWhatDiffersAndReadsBackToTheSameText)
{
    ASSERT_NE(made<game::KitTemplate>("Kit", "plain"), nullptr);
    const std::string plain = save("plain");
    // The names are searched as plain pieces of text, so timeToLive also covers the longer
    // timeToLiveAfterDeath.
    for (const char* name : {"kitType", "timeToLive", "unlockIndex", "abilityRestoreRate", "kitCustomPic"})
        EXPECT_EQ(plain.find(name), std::string::npos) << name << "\n" << plain;

    auto* kit = made<game::KitTemplate>("Kit", "k1");
    ASSERT_NE(kit, nullptr);
    // Sets two pictures so that the save can show that the first is gone, and gives the kit type
    // as the digit 0, which is stored as 6 and saved as KTSpecops.
    run("ObjectTemplate.timeToLiveAfterDeath 12\nObjectTemplate.kitType 0\nObjectTemplate.unlockIndex 3\n"
        "ObjectTemplate.sprintStaminaDissipationFactor 0.5\nObjectTemplate.geometry.kit 2\n"
        "ObjectTemplate.geometry.dropGeom 0\nObjectTemplate.abilityRestoreRate 0.05\n"
        "ObjectTemplate.dropHeadwear helmet\nObjectTemplate.abilityInVehicleRadius 7.5\n"
        "ObjectTemplate.abilityInVehicleStrength 0.25\nObjectTemplate.abilityInVehicleMaterial 44\n"
        "ObjectTemplate.kitCustomPic first\nObjectTemplate.kitCustomPic second\n"
        "ObjectTemplate.dogTagRewardTemplate reward\nObjectTemplate.dogTagExchangeTemplate exchange\n"
        "ObjectTemplate.disableBreathEffect 1");
    EXPECT_EQ(kit->getKitType(), 6) << "the digit 0 reads as KTSpecops";
    const std::string text = save("k1");
    EXPECT_NE(text.find("ObjectTemplate.timeToLiveAfterDeath 12\nObjectTemplate.kitType KTSpecops\n"
                        "ObjectTemplate.unlockIndex 3\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("ObjectTemplate.kitCustomPic second\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("first"), std::string::npos) << text;

    // Read back on an empty manager (made where the save only activates it).
    templates->deleteTemplates(false);
    std::string script = text;
    // Swaps the 10 characters of the first activeSafe for create, because the manager is empty and
    // there is no kit left to activate. The rest of the text is replayed as it was saved.
    script.replace(script.find("activeSafe"), 10, "create");
    // The script must run without output, so that an equal save below cannot hide a line the
    // console rejected.
    EXPECT_EQ(withoutAddresses(run(script)), "") << script;
    EXPECT_EQ(save("k1"), text);
}

} // namespace

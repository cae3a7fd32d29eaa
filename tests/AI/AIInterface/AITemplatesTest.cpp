// The AI templates through their console commands, as level scripts use
// them: AI templates, plug-ins, weapon and kit templates, the text forms of
// the AI enumerations, and the template managers' life in the game AI
// manager.

#include "AI/AIInterface/AIEnumerations.h"
#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/AITemplateManager.h"
#include "AI/AIInterface/AITemplatePlugInManager.h"
#include "AI/AIInterface/GameAIManager.h"
#include "AI/AIInterface/KitTemplate.h"
#include "AI/AIInterface/Module/AIInterfaceModule.h"
#include "AI/AIInterface/WeaponTemplate.h"
#include "AI/Interface/IAIPathfindingCourier.h"
#include "AITestWorld.h"
#include "Core/DebugMessage.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/ConsoleTypes.h"
#include "IO/Console/OldConsole.h"
#include "RecordingLibraryInterfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <strings.h>
#include <map>

namespace {

using ai::AIInterfaceCache;

// File-wide because recordTemplateLog is a free function installed without a user pointer. SetUp
// empties it, so each test counts only its own messages.
std::vector<std::string> g_templateLog;

// Keeps just the message text and drops the other arguments, so the counts below can tell a
// warning from an error only by the words in the text.
void recordTemplateLog(int, const std::string&, const std::string&, int, const std::string&, const std::string& text,
               const std::string&, void*)
{
    g_templateLog.push_back(text);
}

// The game side as a loaded AI library leaves it: the game AI manager with
// its interfaces (and so the four template managers), the library's
// settings, and the module's commands in a console.
class AITemplatesTest : public ::testing::Test {
protected:
    // The registrations run before the command list is handed to the registry. The log callback
    // goes in last, so messages logged while the interfaces are created do not count in a test.
    void SetUp() override
    {
        ai::AIInterfaceModule::runRegistrations();
        registry.registerMethods(ai::AIInterfaceModule::commandList());
        settings = std::make_unique<ai::test::RecordingAISettings>(&world.classes(), 16);
        manager = std::make_unique<ai::GameAIManager>();
        manager->createGameInterfaces();
        g_templateLog.clear();
        core::setDebugCallback(core::DLLog, &recordTemplateLog, nullptr);
    }
    // Undoes SetUp in reverse. The callback goes first so that tearing down records nothing, and
    // the manager goes before the settings. The cache and the game flag source are static state
    // outside the fixture: resetting them keeps one test's pointers and its loading lambda from
    // reaching the next.
    void TearDown() override
    {
        core::setDebugCallback(core::DLLog, nullptr, nullptr);
        manager->destroyGameInterfaces();
        manager.reset();
        settings.reset();
        AIInterfaceCache::clear();
        ai::setAIGameFlagSource(nullptr);
    }

    // Runs one command and returns what the console wrote to the output. An empty answer does not
    // prove success: some refusals, such as a strength position out of range, answer nothing and
    // show up only in the log.
    std::string line(const std::string& text)
    {
        std::string output;
        console.execute(text + "\n", output, false, false, false, false, true);
        return output;
    }
    // Lines whose answers do not matter here.
    void run(std::initializer_list<const char*> texts)
    {
        for (const char* text : texts)
            line(text);
    }
    // Lines that answer nothing.
    void lines(std::initializer_list<const char*> texts)
    {
        // EXPECT rather than ASSERT, so the remaining lines still run after one answers
        // unexpectedly. The failure message names the line at fault.
        for (const char* text : texts)
            EXPECT_EQ(line(text), "") << text;
    }
    // Counts messages holding both "Warning" and the word, anywhere and with case respected. It is
    // a plain substring match, so a short word may also hit longer ones.
    int warningsNaming(const std::string& word) const
    {
        int count = 0;
        for (const std::string& l : g_templateLog)
            count += l.find("Warning") != std::string::npos && l.find(word) != std::string::npos;
        return count;
    }
    // Stricter than warningsNaming: rfind with position 0 matches only at the start, so the
    // message must begin with "Error". Give the word enough context: "position 1" would also match
    // "position 10".
    int errorsNaming(const std::string& word) const
    {
        int count = 0;
        for (const std::string& l : g_templateLog)
            count += l.rfind("Error", 0) == 0 && l.find(word) != std::string::npos;
        return count;
    }

    // Declaration order matters, since members are destroyed in reverse: the world outlives the
    // settings, which take its class list, and the registry outlives the console, which holds its
    // address.
    ai::test::AITestWorld world;
    io::ConsoleObjects registry;
    io::OldConsole console{&registry};
    std::unique_ptr<ai::test::RecordingAISettings> settings;
    std::unique_ptr<ai::GameAIManager> manager;
};

// The console gives this same answer when no template is active and when the active plug-in is of
// a kind that lacks the command.
constexpr const char* kInactive = "Unknown object or method!";

TEST(AIEnumerations, ReadersTakeTheirTablesWordsAndGiveTheFallbackForAnyOther)
{
    struct Case {
        const char* word;
        int value;
    };
    // Kit words match with case: "AT" is 3 but "at" falls back to 14. Numbers are taken as text up
    // to 14, and "15" or an empty word gives 14 as well.
    const Case kits[] = {{"ktat", 14}, {"at", 14}, {"AT", 3}, {"KTAT", 3}, {"13", 13}, {"14", 14},
                         {"KTExtended6", 13}, {"Extended1", 8}, {"Medic", 5}, {"15", 14}, {"", 14}};
    for (const Case& c : kits) {
        // Starting from -7, a value no case expects, exposes a reader that leaves its output
        // untouched.
        int v = -7;
        ai::readKitType(c.word, v);
        EXPECT_EQ(v, c.value) << c.word;
    }
    // Short words ignore case and prefixed ones do not: "heavyarmour" gives 2, while "CSTmissiles"
    // gives 8 where "CSTMissiles" gives 7. The spelling "infantery" is accepted beside "infantry".
    const Case strengths[] = {{"infantery", 0}, {"INFANTRY", 0}, {"0", 0},        {"CSTInfantery", 0},
                              {"cstinfantry", 8}, {"All", 8},    {"Tanks", 8},    {"heavyarmour", 2},
                              {"CSTMissiles", 7}, {"7", 7},      {"8", 8},        {"CSTmissiles", 8}};
    for (const Case& c : strengths) {
        int v = -7;
        ai::readCombatStrengthType(c.word, v);
        EXPECT_EQ(v, c.value) << c.word;
    }
    int v = -7;
    // "All" and an unknown word both leave 8 in v, so a caller must look at the returned
    // CombatStrengthWord to tell them apart. The unknown word itself is kept aside for messages.
    EXPECT_EQ(ai::readCombatStrengthType("all", v), ai::CombatStrengthWord::All);
    EXPECT_EQ(ai::readCombatStrengthType("Tanks", v), ai::CombatStrengthWord::Unknown);
    EXPECT_EQ(ai::lastUnknownCombatStrengthWord(), "Tanks");

    const Case poses[] = {{"Prone", 0}, {"Lying", 3}, {"SPCrouching", 2}, {"standing", 0}};
    for (const Case& c : poses) {
        // The pose reader returns false exactly in the cases that yield 0. As v still holds the
        // previous case's value, the zeros for "Prone" and "standing" also prove that a failed
        // read overwrites it.
        EXPECT_EQ(ai::readSoldierPose(c.word, v), c.value != 0) << c.word;
        EXPECT_EQ(v, c.value) << c.word;
    }
    const Case weapons[] = {{"Sniper", 8}, {"WTTitanWeapon", 10}, {"FireArm", 0}, {"Rifle", 0}};
    for (const Case& c : weapons) {
        ai::readWeaponType(c.word, v);
        EXPECT_EQ(v, c.value) << c.word;
    }
    // Here the fallback is -1 rather than a value of the table, and the result says whether the
    // word was known. Case counts: "itSoldier" fails although the writer's own form is
    // "ITSoldier".
    EXPECT_FALSE(ai::readInformationType("itSoldier", v));
    EXPECT_EQ(v, -1);
    EXPECT_TRUE(ai::readInformationType("ITHasCarHorn", v));
    EXPECT_EQ(v, 14);

    // Writers put the full name; a value outside the table writes nothing.
    std::string out;
    // Kit 14 and strength 8 are what the readers give for unknown words, yet the writers put
    // nothing for them, so those values do not survive being written and read back.
    ai::writeKitType(14, out);
    ai::writeKitType(-1, out);
    ai::writeCombatStrengthType(8, out);
    ai::writeInformationType(-1, out);
    ai::writeSoldierPose(5, out);
    ai::writeWeaponType(11, out);
    EXPECT_EQ(out, "");
    // Writers append to the string instead of replacing it, which is why one string can gather all
    // five names with spaces set between them.
    ai::writeKitType(13, out);
    out += ' ';
    ai::writeCombatStrengthType(5, out);
    out += ' ';
    ai::writeInformationType(9, out);
    out += ' ';
    ai::writeSoldierPose(4, out);
    out += ' ';
    ai::writeWeaponType(9, out);
    EXPECT_EQ(out, "KTExtended6 CSTAirPlane ITSoldier SPSwimming WTFireAndForget");
}

TEST_F(AITemplatesTest, TheCommandsAreTheTablesWithTheirKindsAndTypeNames)
{
    // The total is the sum of the counts per object checked below: 10 + 49 + 22 + 7 + 1 = 89.
    // Adding a command means changing both.
    const io::ConsoleMethodList& list = ai::AIInterfaceModule::commandList();
    ASSERT_EQ(list.size(), 89u);
    std::map<std::string, int> perObject;
    for (io::IConsoleMethod* m : list) {
        ++perObject[m->getObjectName()];
        EXPECT_EQ(m->getAccessMask(), 2) << m->getName();
        EXPECT_FALSE(m->hasRange()) << m->getName();
        std::string delta;
        m->getDelta(delta);
        EXPECT_EQ(delta, "No Delta");
    }
    const std::map<std::string, int> expected = {
        {"aITemplate", 10}, {"aITemplatePlugIn", 49}, {"weaponTemplate", 22}, {"kitTemplate", 7}, {"aiComm", 1}};
    // Comparing whole maps also fails on an object name that is not expected, which separate
    // look-ups would miss.
    EXPECT_EQ(perObject, expected);
    // The commands stand in blocks, one per object, and the positions checked are block ends: 10 -
    // 1 = 9, 10 + 49 - 1 = 58 and 10 + 49 + 22 - 1 = 80. The single aiComm command comes last, at
    // 88.
    EXPECT_EQ(std::string(list[0]->getName()), "create");
    EXPECT_EQ(std::string(list[9]->getName()), "addPlugIn");
    EXPECT_EQ(std::string(list[58]->getName()), "isFloating");
    EXPECT_EQ(std::string(list[80]->getName()), "isAntiAirWeapon");
    EXPECT_EQ(std::string(list[88]->getName()), "addAIRadioMessage");

    struct Case {
        const char* object;
        const char* name;
        int kind;
        const char* result;
        std::vector<const char*> arguments;
    };
    // Type names are compared as exact text, so the spelling counts: the plug-in commands say
    // "io::PlayerInputMap" and weaponFire says "zum::io::PlayerInputMap". Each spelling must also
    // be a registered console type.
    const Case cases[] = {
        {"AITemplate", "create", io::CMKMethod, "std::string", {"std::string"}},
        {"AITemplate", "types", io::CMKProperty, "int", {"int"}},
        {"AITemplate", "addType", io::CMKMethod, "void", {"ai::InformationType"}},
        {"AITemplatePlugIn", "create", io::CMKMethod, "std::string", {"std::string", "std::string"}},
        {"AITemplatePlugIn", "setStrType", io::CMKMethod, "void", {"CombatStrengthType"}},
        {"AITemplatePlugIn", "driveControls", io::CMKReadOnlyProperty, "u64", {}},
        {"AITemplatePlugIn", "driveTurnControl", io::CMKProperty, "io::PlayerInputMap", {"io::PlayerInputMap"}},
        {"AITemplatePlugIn", "setCameraRelativeMinRotationDeg", io::CMKMethod, "void", {"zum::Vec3"}},
        {"AITemplatePlugIn", "setBattleStrength", io::CMKMethod, "void", {"int", "float"}},
        {"AITemplatePlugIn", "selectKey", io::CMKProperty, "io::PlayerInputMap", {"io::PlayerInputMap"}},
        {"AITemplatePlugIn", "equipmentTypeName", io::CMKProperty, "std::string", {"std::string"}},
        {"weaponTemplate", "weaponFire", io::CMKProperty, "zum::io::PlayerInputMap", {"zum::io::PlayerInputMap"}},
        {"weaponTemplate", "setStrength", io::CMKMethod, "void", {"CombatStrengthType", "float"}},
        {"weaponTemplate", "firingPose", io::CMKProperty, "SoldierPose", {"SoldierPose"}},
        {"weaponTemplate", "weaponType", io::CMKProperty, "WeaponType", {"WeaponType"}},
        {"kitTemplate", "create", io::CMKMethod, "std::string", {"std::string", "KitType"}},
        {"kitTemplate", "getType", io::CMKMethod, "KitType", {}},
        {"kitTemplate", "getBattleStrength", io::CMKMethod, "float", {"CombatStrengthType"}},
        {"aiComm", "addAIRadioMessage", io::CMKMethod, "void", {"std::string", "float", "float", "float"}},
    };
    // Make every target exist so that each command is found.
    run({"AITemplate.create T", "weaponTemplate.create W", "kitTemplate.create K Medic"});
    for (const Case& c : cases) {
        io::IConsoleMethod* m = nullptr;
        // Object names are compared without case because the list spells them "aITemplate" where
        // the table has "AITemplate". Method names must match exactly.
        for (io::IConsoleMethod* candidate : list)
            if (strcasecmp(candidate->getObjectName(), c.object) == 0 && std::string(candidate->getName()) == c.name)
                m = candidate;
        // ASSERT, because the checks that follow dereference m.
        ASSERT_NE(m, nullptr) << c.object << "." << c.name;
        EXPECT_EQ(m->getKind(), c.kind) << c.name;
        EXPECT_STREQ(m->getReturnType(), c.result) << c.name;
        EXPECT_EQ(m->getMaxArguments(), static_cast<int>(c.arguments.size())) << c.name;
        // A method needs all its arguments. A property needs none, since a call without one reads
        // it; its maximum of one is the value to set, and a read-only property has a maximum of
        // zero.
        EXPECT_EQ(m->getMinArguments(), c.kind == io::CMKMethod ? m->getMaxArguments() : 0) << c.name;
        for (std::size_t i = 0; i < c.arguments.size(); ++i)
            EXPECT_STREQ(m->getArgumentType(static_cast<int>(i)), c.arguments[i]) << c.name << " " << i;
        // Every type name the commands use is a registered console type.
        if (std::string(c.result) != "void") {
            // "void" stands for no result, so it is left out of the type look-up.
            EXPECT_NE(io::findConsoleType(c.result), nullptr) << c.result;
        }
        for (const char* type : c.arguments)
            EXPECT_NE(io::findConsoleType(type), nullptr) << type;
    }
}

TEST_F(AITemplatesTest, AITemplatesAreNamedWithoutCaseAndTakeTypesAndPlugIns)
{
    EXPECT_EQ(line("AITemplate.create Tank"), "AITemplate 'Tank' successfully created");
    // Creating a template also makes it the active one, the target of the commands that follow.
    EXPECT_EQ(line("AITemplate.active"), "Tank");
    EXPECT_EQ(line("AITemplate.create tank"), "Error: Template 'tank' already exists");
    // A refused create does not keep the former choice: no template is active afterwards, which is
    // why the next command is unknown until Tank is made active again.
    EXPECT_EQ(line("AITemplate.active"), "");
    EXPECT_EQ(line("AITemplate.degeneration 3"), kInactive);
    lines({"AITemplate.active TANK", "AITemplate.degeneration 2.5", "AITemplate.secondary 1"});
    EXPECT_EQ(line("AITemplate.degeneration"), "2.5");
    EXPECT_EQ(line("AITemplate.secondary"), "1");

    // A word that names no information type changes nothing, with one
    // warning naming it.
    lines({"AITemplate.addType ITHasWreck", "AITemplate.addType itSoldier"});
    // The types are a mask with one bit per information type: 4096 is 1 << 12, the bit of
    // ITHasWreck alone, so the unknown word added nothing.
    EXPECT_EQ(line("AITemplate.types"), "4096");
    EXPECT_EQ(warningsNaming("itSoldier"), 1);

    EXPECT_EQ(line("AITemplate.addPlugIn P1"), "AITemplatePlugIn 'P1' doesn't exist");
    // Each create makes its plug-in the active one, so the setStrType after it goes to that
    // plug-in. The active AI template is tracked apart and is still Tank, which addPlugIn then
    // acts on.
    run({"AITemplatePlugIn.create Physical P1", "AITemplatePlugIn.setStrType HeavyArmour",
         "AITemplatePlugIn.create Physical P2", "AITemplatePlugIn.setStrType Helicopter"});
    EXPECT_EQ(line("AITemplate.addPlugIn P1"), "Successfully added plugin P1");
    EXPECT_EQ(line("AITemplate.addPlugIn p2"), "AITemplatePlugIn 'p2' doesn't exist") << "plug-in names keep case";
    EXPECT_EQ(line("AITemplate.addPlugIn P2"), "Successfully added plugin P2");
    ai::AITemplate* tank = ai::AITemplateManager::get()->findTemplate("TANK");
    ASSERT_NE(tank, nullptr);
    // Two plug-ins of one kind: the second is in the slot, the manager owns
    // both.
    EXPECT_EQ(tank->getPlugIn(ai::AITemplatePlugIn::Physical), ai::AITemplatePlugInManager::get()->findPlugIn("P2"));
    EXPECT_NE(ai::AITemplatePlugInManager::get()->findPlugIn("P1"), nullptr);
    // The mask has one bit per kind, so adding a second Physical plug-in leaves it as it was.
    EXPECT_EQ(tank->plugInMask, 1u << ai::AITemplatePlugIn::Physical);
    EXPECT_TRUE(tank->hasPhysicalPlugIn());
    EXPECT_FALSE(tank->hasMobilePlugIn());

    // Wreck templates at level preparation: only with ITHasWreck.
    run({"AITemplate.create Jeep"});
    // Jeep has no types at this point, so level preparation must give a wreck to Tank and none to
    // Jeep.
    manager->prepareLevel();
    ASSERT_NE(tank->getWreck(), nullptr);
    const ai::AITemplate& wreck = *tank->getWreck();
    EXPECT_EQ(wreck.getName(), "Tank_wreck");
    // The wreck does not inherit its owner's settings: its mask holds the obstacle bit alone,
    // without ITHasWreck, and its degeneration is 20 where Tank has 2.5.
    EXPECT_EQ(wreck.types, 1u << ai::ITObstacle);
    EXPECT_TRUE(wreck.commonKnowledge);
    EXPECT_EQ(wreck.degeneration, 20.0f);
    ASSERT_TRUE(wreck.hasPhysicalPlugIn());
    // The strength type comes from the plug-in in Tank's slot. That is P2 with Helicopter, not the
    // replaced P1 with HeavyArmour.
    EXPECT_EQ(static_cast<const ai::PhysicalPlugIn*>(wreck.getPlugIn(ai::AITemplatePlugIn::Physical))->strengthType,
              ai::CSTHelicopter);
    // A wreck template is reached through its owner's getWreck and cannot be found by name in the
    // manager.
    EXPECT_EQ(ai::AITemplateManager::get()->findTemplate("Tank_wreck"), nullptr);
    EXPECT_EQ(ai::AITemplateManager::get()->findTemplate("Jeep")->getWreck(), nullptr);
    // Without a Physical plug-in of its own the wreck's is CSTInfantry.
    ai::AITemplate bare("Bare");
    // This template belongs to no manager, so its wreck is made by a direct call rather than by
    // prepareLevel.
    bare.addType(ai::ITHasWreck);
    ASSERT_TRUE(bare.createWreckTemplate());
    EXPECT_EQ(static_cast<const ai::PhysicalPlugIn*>(bare.getWreck()->getPlugIn(ai::AITemplatePlugIn::Physical))
                  ->strengthType,
              ai::CSTInfantry);
}

TEST_F(AITemplatesTest, TheSoldierCheckRunsOnceWhileNoLevelIsLoading)
{
    struct Soldier : core::IRefCounted {
        // The count is fixed at 1 and release frees nothing, so the object can live on the stack.
        int addRef() override { return 1; }
        int release() override { return 1; }
        int getRefCount() override { return 1; }
        void* queryInterface(int id) override { return id == ai::kIdSoldierInterface ? this : nullptr; }
    };
    // A world object is only asked for its soldier interface here.
    Soldier soldier;
    core::IRefCounted* object = &soldier;
    ai::AITemplate t("S");
    // Static so that the lambda can read it without a capture.
    static bool loading = true;
    ai::setAIGameFlagSource([] { return loading; });
    t.checkSoldier(object);
    // A call made while loading does not use up the single check, so the next call after loading
    // still does the work.
    EXPECT_FALSE(t.soldierChecked);
    loading = false;
    t.checkSoldier(object);
    EXPECT_TRUE(t.hasType(ai::ITSoldier));
    // Clearing the mask makes a repeated check visible: had the third call asked the object again,
    // the soldier bit would be back.
    t.types = 0;
    t.checkSoldier(object);
    EXPECT_FALSE(t.hasType(ai::ITSoldier)) << "checked once";
}

// The sample mod's templates (the library's auto-controller lines aside)
// run without an error or an unknown command; the air transport turns with
// the input its ControlInfo names as the roll input and banks with the one
// named as the turn input.
TEST_F(AITemplatesTest, TheSampleModsTemplatesRunAndTheAirTransportMapsItsAxes)
{
    std::ifstream in(std::string(QV_SOURCE_ROOT) + "/mods/qv7300/AI/AITemplates.ai");
    ASSERT_TRUE(in.good());
    int count = 0;
    for (std::string text; std::getline(in, text);) {
        // Empty lines and lines starting with "rem" are passed over along with the auto-controller
        // ones, so count covers just the commands really run.
        if (text.empty() || text.rfind("rem", 0) == 0 || text.rfind("AutoControllerTemplate.", 0) == 0)
            continue;
        const std::string answer = line(text);
        // This sees refusals given as an answer. Those written only to the log are caught by the
        // errorsNaming check at the end.
        EXPECT_EQ(answer.find("Error"), std::string::npos) << text << ": " << answer;
        EXPECT_EQ(answer.find(kInactive), std::string::npos) << text;
        ++count;
    }
    // Guards against an empty or cut-off file, for which the loop would pass without having tested
    // anything.
    EXPECT_GT(count, 100);
    lines({"AITemplatePlugIn.active sample_air_transport_control"});
    EXPECT_EQ(line("AITemplatePlugIn.driveRollControl"), "PIYaw");
    EXPECT_EQ(line("AITemplatePlugIn.driveTurnControl"), "PIRoll");
    EXPECT_EQ(line("AITemplatePlugIn.drivePitchControl"), "PIPitch");
    EXPECT_EQ(line("AITemplatePlugIn.driveThrottleControl"), "PIThrottle");
    EXPECT_EQ(errorsNaming("sample"), 0);
}

TEST_F(AITemplatesTest, PlugInsOfEachKindTakeTheirOwnCommands)
{
    // Kind words respect case: "mobile" is refused, while "Mobile" works further down. The failed
    // create adds no plug-in and leaves none active.
    EXPECT_EQ(line("AITemplatePlugIn.create mobile M"), "TemplatePlugIn type 'mobile' doesn't exist");
    EXPECT_EQ(line("AITemplatePlugIn.active"), "");
    EXPECT_EQ(ai::AITemplatePlugInManager::get()->size(), 0u);
    EXPECT_EQ(line("AITemplatePlugIn.create ControlInfo C"), "AITemplatePlugIn 'C' successfully created");
    // Plug-in names are unique across kinds: C is a ControlInfo, and a Unit of the same name is
    // still refused. As with templates, the refusal clears the active plug-in, so C must be chosen
    // again.
    EXPECT_EQ(line("AITemplatePlugIn.create Unit C"), "Error: TemplatePlugIn 'C' already exists");
    EXPECT_EQ(line("AITemplatePlugIn.active"), "");
    lines({"AITemplatePlugIn.active C"});
    // Commands of another kind are inactive.
    EXPECT_EQ(line("AITemplatePlugIn.maxSpeed 3"), kInactive);
    EXPECT_EQ(line("AITemplatePlugIn.cullDistance"), kInactive);

    EXPECT_EQ(line("AITemplatePlugIn.driveControls"), "0");
    lines({"AITemplatePlugIn.driveThrottleControl PIThrottle", "AITemplatePlugIn.driveTurnControl PIYaw"});
    // One bit per input used for driving: PIThrottle and PIYaw give 8 + 1 = 9.
    EXPECT_EQ(line("AITemplatePlugIn.driveControls"), "9");
    lines({"AITemplatePlugIn.driveTurnControl PIRoll", "AITemplatePlugIn.drivePitchControl PIAltFire",
           "AITemplatePlugIn.aimRollControl PINone", "AITemplatePlugIn.lookVerticalControl PIMouseLookY"});
    EXPECT_EQ(line("AITemplatePlugIn.driveTurnControl"), "PIRoll");
    // The mask only gathers bits here. Moving the turn control from PIYaw to PIRoll leaves the
    // bits of 9 set, and PIRoll and PIAltFire add 4 and bit 31: 9 + 4 = 13. The 1ull keeps bit 31
    // from turning the number negative.
    EXPECT_EQ(line("AITemplatePlugIn.driveControls"), std::to_string((1ull << 31) | 13));
    // PINone adds no bit, so assigning it leaves this mask at 0.
    EXPECT_EQ(line("AITemplatePlugIn.aimControls"), "0");
    EXPECT_EQ(line("AITemplatePlugIn.lookControls"), "32");
    EXPECT_EQ(line("AITemplatePlugIn.proportionalConstant"), "-7");

    // Degrees to radians; the two limits within [-pi, pi].
    lines({"AITemplatePlugIn.setCameraRelativeMinRotationDeg -200/90/0",
           "AITemplatePlugIn.setCameraRelativeMaxRotationDeg 400/-45/0",
           "AITemplatePlugIn.setCameraRelativeDofRotationOffsetDeg 720"});
    // The cast is unchecked: it is right only because C was created as ControlInfo.
    auto* c = static_cast<ai::ControlInfoPlugIn*>(ai::AITemplatePlugInManager::get()->findPlugIn("C"));
    const float pi = 3.14159265f;
    // Limits are clamped, not wrapped: -200 degrees stops at -pi instead of becoming 160, and 400
    // stops at pi instead of becoming 40.
    EXPECT_FLOAT_EQ(c->cameraRelativeMinRotation.x, -pi);
    EXPECT_FLOAT_EQ(c->cameraRelativeMinRotation.y, pi / 2);
    EXPECT_FLOAT_EQ(c->cameraRelativeMinRotation.z, 0.0f);
    EXPECT_FLOAT_EQ(c->cameraRelativeMaxRotation.x, pi);
    EXPECT_FLOAT_EQ(c->cameraRelativeMaxRotation.y, -pi / 4);
    // Exactly 180 and -180 degrees stay on their own side, and a value that is not a number ends
    // at the lower limit, so no NaN reaches the stored limits.
    c->setCameraRelativeMaxRotationDeg(math::Vec3(std::nanf(""), 180.0f, -180.0f));
    EXPECT_FLOAT_EQ(c->cameraRelativeMaxRotation.x, -pi) << "not a number";
    EXPECT_FLOAT_EQ(c->cameraRelativeMaxRotation.y, pi);
    EXPECT_FLOAT_EQ(c->cameraRelativeMaxRotation.z, -pi);
    // The offset is converted without clamping: 720 degrees stay two full turns, 4 pi.
    EXPECT_FLOAT_EQ(c->cameraRelativeDofRotationOffset, 4 * pi);
    EXPECT_TRUE(c->limitsSetExplicitly);

    // Unit: the cull distance and its square; equipment names through the
    // AI settings.
    run({"AITemplatePlugIn.create Unit U"});
    EXPECT_EQ(line("AITemplatePlugIn.equipmentTypeName"), "");
    lines({"AITemplatePlugIn.cullDistance 50", "AITemplatePlugIn.equipmentTypeName Jeep"});
    auto* u = static_cast<ai::UnitPlugIn*>(ai::AITemplatePlugInManager::get()->findPlugIn("U"));
    // The setter keeps the square in step with the distance: 50 * 50 = 2500. Code that writes the
    // distance by another way must update both.
    EXPECT_EQ(u->cullDistanceSquared, 2500.0f);
    EXPECT_EQ(line("AITemplatePlugIn.cullDistance"), "50");
    EXPECT_EQ(line("AITemplatePlugIn.equipmentTypeName"), "Jeep");
    lines({"AITemplatePlugIn.equipmentTypeName Spaceship"});
    // An unknown equipment name is not ignored: it replaces the earlier Jeep by -1, which reads
    // back as an empty name.
    EXPECT_EQ(u->equipmentType, -1);
    EXPECT_EQ(line("AITemplatePlugIn.equipmentTypeName"), "");
    EXPECT_EQ(line("AITemplatePlugIn.selectKey"), "PIPositionSelect1");

    // Strength positions outside the tables are refused with an error.
    lines({"AITemplatePlugIn.setBattleStrength 7 2.5", "AITemplatePlugIn.setBattleStrength 8 9",
           "AITemplatePlugIn.setBattleStrength -1 9", "AITemplatePlugIn.setStrategicStrength 1 4",
           "AITemplatePlugIn.setStrategicStrength 2 9"});
    // The sizes are asserted first because the element checks below index up to the last position
    // of each table, 7 and 1.
    ASSERT_EQ(u->battleStrength.size(), 8u);
    ASSERT_EQ(u->strategicStrength.size(), 2u);
    EXPECT_EQ(u->battleStrength[7], 2.5f);
    EXPECT_EQ(u->strategicStrength[1], 4);
    // One error for each refused call, while the calls themselves answer nothing. Valid positions
    // run from 0 to 7 for battle and 0 to 1 for strategic strength.
    EXPECT_EQ(errorsNaming("position 8"), 1);
    EXPECT_EQ(errorsNaming("position -1"), 1);
    EXPECT_EQ(errorsNaming("position 2"), 1);

    // Mobile: without the path-finding courier the map changes nothing.
    run({"AITemplatePlugIn.create Mobile M"});
    lines({"AITemplatePlugIn.setPathfindingMap Tank", "AITemplatePlugIn.setSoundSphereRadius 5 60"});
    // No courier is registered in this test, so the map name cannot be resolved and the number
    // reads -1.
    EXPECT_EQ(line("AITemplatePlugIn.vehicleNumber"), "-1");
    auto* m = static_cast<ai::MobilePlugIn*>(ai::AITemplatePlugInManager::get()->findPlugIn("M"));
    EXPECT_EQ(m->soundSphereRadiusA, 5.0f);
    EXPECT_EQ(m->soundSphereRadiusB, 60.0f);
    // No command here sets this value, so 2 is what a new Mobile plug-in starts with.
    EXPECT_EQ(m->mobileTuning, 2.0f);
    run({"AITemplatePlugIn.create Armament A"});
    lines({"AITemplatePlugIn.setIsAntiAircraft 1"});
    EXPECT_EQ(static_cast<ai::ArmamentPlugIn*>(ai::AITemplatePlugInManager::get()->findPlugIn("A"))->isAntiAircraft, 1);
}

// The library's path-finding courier with the maps the level has made so
// far.
class MapListCourier final : public ai::IAIPathfindingCourier {
public:
    int getMapCount() override { return static_cast<int>(maps.size()); }
    bool isValidMapIndex(int map) override { return map >= 0 && map < getMapCount(); }
    // The position queries only fill out the interface. These tests use just the map list and the
    // look-up by name.
    bool findPositionOnCurrentMap(const math::Vec3&) override { return false; }
    bool findPositionOnMap(int, int, const math::Vec3&) override { return false; }
    bool chooseSpawnPosition(math::Vec3&, ai::BotSquad*) override { return false; }
    int getMapIndex(const std::string& name) override
    {
        // Counts misses as well as hits, so the test can show that a resolved plug-in stops
        // asking.
        ++lookUps;
        for (std::size_t i = 0; i < maps.size(); ++i)
            if (maps[i] == name)
                return static_cast<int>(i);
        return -1;
    }
    bool findFirstPointOnInfantryMesh(math::Vec3&, const math::Vec3&, const math::Vec3&, int) override
    {
        return false;
    }
    // A map's number is its position here, so changing the list changes what a fresh look-up would
    // find.
    std::vector<std::string> maps;
    int lookUps = 0;
};

// The templates run before the level's script makes its maps: a map name no
// map has yet is looked up again when the number is read, and the number
// stays once found.
TEST_F(AITemplatesTest, AMobileMapNamedBeforeTheMapExistsIsFoundOnceItDoes)
{
    MapListCourier courier;
    world.classes().registerSimpleSingleton("IAIPathfindingCourier", static_cast<ai::IAIPathfindingCourier*>(&courier));
    // The cache was filled before this courier was registered, so it must be fetched again for the
    // plug-ins to see it.
    AIInterfaceCache::fetchInterfaces();
    courier.maps = {"Vehicle"};
    // Three cases: Vehicle exists already, Infantry will come later, and "Infantery" differs by a
    // letter from any map made below and so stays unresolved.
    run({"AITemplatePlugIn.create Mobile Early", "AITemplatePlugIn.setPathfindingMap Infantry",
         "AITemplatePlugIn.create Mobile Known", "AITemplatePlugIn.setPathfindingMap Vehicle",
         "AITemplatePlugIn.create Mobile Never", "AITemplatePlugIn.setPathfindingMap Infantery"});
    auto* plugIns = ai::AITemplatePlugInManager::get();
    auto* early = static_cast<ai::MobilePlugIn*>(plugIns->findPlugIn("Early"));
    auto* known = static_cast<ai::MobilePlugIn*>(plugIns->findPlugIn("Known"));
    auto* never = static_cast<ai::MobilePlugIn*>(plugIns->findPlugIn("Never"));
    ASSERT_TRUE(early && known && never);
    EXPECT_EQ(known->getVehicleNumber(), 0);
    EXPECT_EQ(early->getVehicleNumber(), -1);

    courier.maps = {"Vehicle", "Infantry"};
    // Reading the number triggers the new look-up; the map name is not set again. Infantry is now
    // second in the list, hence 1.
    EXPECT_EQ(early->getVehicleNumber(), 1);
    EXPECT_EQ(never->getVehicleNumber(), -1);
    run({"AITemplatePlugIn.active Early"});
    EXPECT_EQ(line("AITemplatePlugIn.vehicleNumber"), "1");
    // Found numbers are kept: no further look-ups, even if the list changes.
    const int lookUps = courier.lookUps;
    // With an empty list a new look-up would give -1, so unchanged numbers and an unchanged
    // counter both show that the found values are kept.
    courier.maps.clear();
    EXPECT_EQ(early->getVehicleNumber(), 1);
    EXPECT_EQ(known->getVehicleNumber(), 0);
    EXPECT_EQ(courier.lookUps, lookUps);
    // A name given again replaces the kept one.
    courier.maps = {"Infantry"};
    run({"AITemplatePlugIn.active Never", "AITemplatePlugIn.setPathfindingMap Infantry"});
    EXPECT_EQ(never->getVehicleNumber(), 0);

    // The courier is a local object, so it must leave both the class list and the cache before the
    // test ends, or they would hold a dangling pointer.
    world.classes().unregisterSimpleSingleton("IAIPathfindingCourier");
    AIInterfaceCache::fetchInterfaces();
}

TEST_F(AITemplatesTest, WeaponTemplatesTakeStrengthsAndAreFilledOnceFromTheirWeapon)
{
    EXPECT_EQ(line("weaponTemplate.create Rifle"), "WeaponTemplate 'Rifle' successfully created");
    EXPECT_EQ(line("weaponTemplate.create RIFLE"), "Error: Template 'RIFLE' already exists");
    // The refused RIFLE, which counts as the same name as Rifle, has also cleared the active
    // template.
    EXPECT_EQ(line("weaponTemplate.deviation"), kInactive);
    lines({"weaponTemplate.active rifle"});
    EXPECT_EQ(line("weaponTemplate.deviation"), "14");
    EXPECT_EQ(line("weaponTemplate.firingPose"), "SPStanding");
    lines({"weaponTemplate.firingPose Prone", "weaponTemplate.weaponType Sniper", "weaponTemplate.weaponFire PIFire"});
    // Unlike addType, an unknown pose word does change the value: the reader's 0 replaces
    // SPStanding and reads back as SPNotAvailable.
    EXPECT_EQ(line("weaponTemplate.firingPose"), "SPNotAvailable");
    EXPECT_EQ(warningsNaming("Prone"), 1);
    EXPECT_EQ(line("weaponTemplate.weaponType"), "WTSniper");
    EXPECT_EQ(line("weaponTemplate.weaponFire"), "PIFire");

    ai::WeaponTemplate* rifle = ai::WeaponTemplateManager::get()->findTemplate("Rifle");
    // Order matters: All writes every position, then HeavyArmour overrides position 2. Given the
    // other way round, All would wipe out the 0.9.
    lines({"weaponTemplate.setStrength All 0.5", "weaponTemplate.setStrength HeavyArmour 0.9",
           "weaponTemplate.setStrength Tanks 7"});
    EXPECT_EQ(rifle->battleStrength[0], 0.5f);
    EXPECT_EQ(rifle->battleStrength[2], 0.9f);
    // An unknown word reads as the same 8 as All, so this 0.5 shows that the strength command
    // tells them apart and did not write 7 everywhere.
    EXPECT_EQ(rifle->battleStrength[7], 0.5f);
    EXPECT_EQ(errorsNaming("'Tanks'"), 1);

    // The fill: once, and not while a level is loading.
    ai::WeaponTemplate::WeaponValues values;
    values.valueD = 1.5f;
    values.valueE = 2.0f;
    values.valueA = 4;
    values.fireInput = io::PIAltFire;
    values.selectSlot = 3;
    values.alternateSelectSlot = 10;
    values.ammoReplenishValue = 12;
    static bool loading = true;
    ai::setAIGameFlagSource([] { return loading; });
    // A refusal during loading does not use up the one fill, which still succeeds below.
    EXPECT_FALSE(rifle->fillFromWeapon(values));
    loading = false;
    // Set by hand before the fill to show that this value is taken from the weapon only while it
    // has not been set.
    rifle->weaponValueE = 0.25f;
    EXPECT_TRUE(rifle->fillFromWeapon(values));
    EXPECT_EQ(rifle->weaponValueD, 1.5f);
    EXPECT_EQ(rifle->weaponValueE, 0.25f) << "kept once set";
    EXPECT_EQ(rifle->weaponValueA, 4);
    // The fill does replace the fire input: PIFire, set by command above, gives way to the
    // weapon's PIAltFire.
    EXPECT_EQ(rifle->weaponFire.value, io::PIAltFire);
    EXPECT_EQ(rifle->weaponActivate.value, io::PIWeaponSelect3);
    // The alternate slot is 10, and only slots 1 to 9 have a select input, so the result is
    // PINone.
    EXPECT_EQ(rifle->alternateSelectInput, io::PINone);
    EXPECT_EQ(rifle->ammoReplenishValue, 12);
    values.valueD = 9.0f;
    EXPECT_FALSE(rifle->fillFromWeapon(values));
    EXPECT_EQ(rifle->weaponValueD, 1.5f);
    const int slots[][2] = {{1, io::PIWeaponSelect1}, {9, io::PIWeaponSelect9}, {0, io::PINone}, {-3, io::PINone}};
    for (const auto& s : slots)
        EXPECT_EQ(ai::WeaponTemplate::selectInputOfSlot(s[0]), s[1]) << s[0];
}

TEST_F(AITemplatesTest, KitTemplatesAreReachedByKitTypeThroughTheNamedManager)
{
    // An unknown kit word falls back to type 14, and a template of that type is refused, so a
    // mistyped kit name cannot create one.
    EXPECT_EQ(line("kitTemplate.create K Grenadier"), "Error: Template 'K' is of type 'KTNoKit'");
    EXPECT_EQ(line("kitTemplate.active"), "");
    EXPECT_EQ(line("kitTemplate.create M1 KTMedic"), "KitTemplate 'M1' successfully created");
    EXPECT_EQ(line("kitTemplate.create m1 5"), "KitTemplate 'm1' successfully created") << "names keep case";
    // The name alone decides: Recon differs from the type of the existing m1, but the create is
    // still refused and leaves no kit template active.
    EXPECT_EQ(line("kitTemplate.create m1 Recon"), "Error: Template 'm1' already exists");
    EXPECT_EQ(line("kitTemplate.getType"), kInactive);
    EXPECT_EQ(line("kitTemplate.create X Extended3"), "KitTemplate 'X' successfully created");
    EXPECT_EQ(line("kitTemplate.getType"), "KTExtended3");
    lines({"kitTemplate.setBattleStrength All 2", "kitTemplate.setBattleStrength Titan 3.5",
           "kitTemplate.setStrategicStrength 1 6", "kitTemplate.setStrategicStrength 5 1",
           "kitTemplate.setBattleStrength Mech 1"});
    EXPECT_EQ(line("kitTemplate.getBattleStrength Titan"), "3.5");
    // All wrote 2 to every position and Titan was then raised to 3.5, so infantry keeps the 2. The
    // unknown "Mech" changed nothing.
    EXPECT_EQ(line("kitTemplate.getBattleStrength infantry"), "2");
    EXPECT_EQ(line("kitTemplate.getStrategicStrength 1"), "6");
    EXPECT_EQ(errorsNaming("position 5"), 1);
    EXPECT_EQ(errorsNaming("'Mech'"), 1);

    // The AI library's view: the named interface and the table by type.
    auto* named = AIInterfaceCache::get<ai::IKitTemplateManager>(AIInterfaceCache::IKitTemplateManager);
    ASSERT_EQ(named, static_cast<ai::IKitTemplateManager*>(ai::KitTemplateManager::get()));
    // M1 and m1 are both of type 5, and the table has one place per type. The later one holds it.
    EXPECT_EQ(named->getKitTemplate(5), ai::KitTemplateManager::get()->findTemplate("m1"));
    EXPECT_EQ(named->getKitTemplate(14), nullptr);
    // Extended1 is 8, so Extended3 stands at 10 in the table.
    EXPECT_EQ(named->getKitTemplates()[10]->getBattleStrength(ai::CSTTitan), 3.5f);
    named->clear();
    // Runs through 14 as well, so the place of the no-kit type is covered along with the real
    // kits.
    for (int kit = 0; kit <= 14; ++kit)
        EXPECT_EQ(named->getKitTemplate(kit), nullptr) << kit;
    EXPECT_EQ(line("kitTemplate.active"), "");
}

TEST_F(AITemplatesTest, ATemplateResetReplacesTheFourManagersByEmptyOnes)
{
    run({"AITemplatePlugIn.create Physical P"});
    EXPECT_EQ(line("AITemplate.create T"), "AITemplate 'T' successfully created");
    EXPECT_EQ(line("AITemplate.addPlugIn P"), "Successfully added plugin P");
    run({"weaponTemplate.create W"});
    EXPECT_EQ(line("kitTemplate.create K Medic"), "KitTemplate 'K' successfully created");
    ai::KitTemplateManager* kits = ai::KitTemplateManager::get();

    manager->resetTemplates();
    EXPECT_EQ(ai::AITemplateManager::get()->findTemplate("T"), nullptr);
    EXPECT_EQ(ai::AITemplatePlugInManager::get()->findPlugIn("P"), nullptr);
    EXPECT_EQ(ai::WeaponTemplateManager::get()->findTemplate("W"), nullptr);
    EXPECT_EQ(ai::KitTemplateManager::get()->findTemplate("K"), nullptr);
    // The reset drops the active choice along with the templates, so commands cannot reach a
    // template of the old manager.
    EXPECT_EQ(line("AITemplate.active"), "");
    EXPECT_EQ(line("AITemplate.types"), kInactive);
    // The new kit manager holds the name.
    EXPECT_EQ(AIInterfaceCache::get<ai::IKitTemplateManager>(AIInterfaceCache::IKitTemplateManager),
              static_cast<ai::IKitTemplateManager*>(ai::KitTemplateManager::get()));
    // The kit manager is also published by name in the class list. Replacing it must update this
    // entry and the cache, or the AI library would go on using the old object.
    EXPECT_EQ(world.classes().getSimpleSingleton("IKitTemplateManager"),
              static_cast<void*>(static_cast<ai::IKitTemplateManager*>(ai::KitTemplateManager::get())));
    (void)kits;

    // A second interface creation keeps the managers.
    ai::AITemplateManager* templates = ai::AITemplateManager::get();
    // With the keep flag set, destroying the interfaces leaves the managers alone, and the
    // following create finds them instead of making new ones.
    manager->setKeepInterfaces(true);
    manager->destroyGameInterfaces();
    manager->createGameInterfaces();
    EXPECT_EQ(ai::AITemplateManager::get(), templates);
}

TEST_F(AITemplatesTest, RadioMessagesReachTheGameAIManager)
{
    // Turns message names into numbers: medic becomes 7, and any other name gives -1. The message
    // is then asked for by that number, not by its name.
    manager->setRadioMessageLookup([](const std::string& name) { return name == "medic" ? 7 : -1; });
    lines({"aiComm.addAIRadioMessage medic 0.5 2 3"});
    // Zeroed first, so a field the manager failed to fill could not match the values expected
    // below by chance.
    ai::RadioMessageInfo info{};
    ASSERT_TRUE(manager->getRadioMessageInfo(7, info));
    EXPECT_EQ(info.code, 3);
    EXPECT_EQ(info.first, 0.5f);
    EXPECT_EQ(info.third, 3.0f);
}

} // namespace

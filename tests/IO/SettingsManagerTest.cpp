// The settings manager: registration, the typed setters and getters, the
// change event, and the user settings file written and run back.

#include "IoTestSupport.h"

#include "Core/EventManager.h"
#include "IO/Console/IConsole.h"
#include "IO/Console/OldConsole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using io::SettingsManager;
using io::test::IoEnvironment;

// The path is relative to the environment's folder, so the manager, the console and the folder
// helper all mean the same file.
constexpr const char* kFile = "Settings/Usersettings.con";

// The user settings the server registers, in a different order than the
// server's so that the file's order can only come from the names.
void registerServerSettings(SettingsManager& m)
{
    // The arguments after the name are the first value, whether the setting is saved, and its
    // group. Four of the fourteen are registered as not saved, so a save of group 0 writes ten
    // lines.
    m.addBool("GSCameraShake", true, true, 0);
    m.addString("GSPlayerName", "DefaultPlayerName", true, 0);
    m.addU32("GSPerfLogAtPlayerCount", 30, true, 0);
    m.addBool("GSUseObjectCache", true, true, 0);
    m.addU32("GSInterpolationTime", 100, true, 0);
    m.addBool("GSUseLatencyCompensation", false, false, 0);
    m.addU32("GSExtrapolationTime", 1200, true, 0);
    m.addFloat("GSDefaultLatencyCompensation", 0.1f, true, 0);
    m.addBool("GSUseClientSidePrediction", true, false, 0);
    m.addBool("GSDebugBitStream", false, false, 0);
    m.addBool("GSFullScreen", true, false, 0);
    m.addBool("GSExtrapolateFrame", false, true, 0);
    m.addBool("GSShowNetGraph", false, true, 0);
    m.addBool("GSClPunkBuster", false, true, 0);
}

// The manager and the repository are references into the environment, which must therefore stay
// declared before them. Each test gets a new environment, so registrations don't carry over from
// one test to the next.
struct SettingsManagerTest : ::testing::Test {
    IoEnvironment env;
    SettingsManager& manager = env.manager;
    core::SettingsRepository& repo = *env.repository;
};

TEST_F(SettingsManagerTest, RegistrationKeepsTheFirstAndSeedsOnlyMissingValues)
{
    // The value is in the repository before the setting is registered. Registration finds it there
    // and leaves it, so 55 wins over the default of 100.
    repo.setU32("GSInterpolationTime", 55); // from the command line
    EXPECT_TRUE(manager.addU32("GSInterpolationTime", 100, true, 0));
    EXPECT_EQ(repo.getU32("GSInterpolationTime", 0), 55u);

    EXPECT_TRUE(manager.addBool("GSCameraShake", true, true, 0));
    // A name can be registered once. Another value, another kind or no value at all makes no
    // difference, and a refused call leaves no trace: the bool stays true, no float appears and
    // group 3 isn't created.
    EXPECT_FALSE(manager.addBool("GSCameraShake", false, false, 3));
    EXPECT_FALSE(manager.addFloat("GSCameraShake", 2.0f, true, 0));
    EXPECT_FALSE(manager.registerSetting("GSCameraShake", true, 0));
    EXPECT_TRUE(repo.getBool("GSCameraShake", false));
    EXPECT_FALSE(repo.hasFloat("GSCameraShake"));
    // Still saved in group 0 only: group 3 was never created.
    EXPECT_FALSE(manager.save("other.con", 3));
    EXPECT_TRUE(manager.save("group0.con", 0));
    // The saved 1 shows that the first registration also decided the value that reaches the file.
    EXPECT_NE(env.folder.read("group0.con").find("GSCameraShake 1"), std::string::npos);
}

TEST_F(SettingsManagerTest, UnregisteredNamesAreRefusedAndAnswerTheUnsetDefaults)
{
    // A setter checks the registration before it writes. The repository is asked directly
    // afterwards, because the manager's own getters would give the same answer for a missing name
    // and for an unset one.
    EXPECT_FALSE(manager.setInt("GSNever", 5));
    EXPECT_FALSE(manager.setString("GSNever", "x"));
    EXPECT_FALSE(manager.setBool("GSNever", true));
    EXPECT_FALSE(manager.setFloat("GSNever", 1.0f));
    EXPECT_FALSE(manager.setU32("GSNever", 1));
    EXPECT_FALSE(repo.hasInt("GSNever"));
    EXPECT_FALSE(repo.hasString("GSNever"));
    // The answers for a missing value differ by kind: UnSet, false, -1 and -1.0, but 0 for a U32.
    // A caller can't tell these from a stored value that happens to be equal.
    EXPECT_EQ(manager.getString("GSNever"), "UnSet");
    EXPECT_FALSE(manager.getBool("GSNever"));
    EXPECT_EQ(manager.getInt("GSNever"), -1);
    EXPECT_EQ(manager.getFloat("GSNever"), -1.0f);
    EXPECT_EQ(manager.getU32("GSNever"), 0u);

    // Registered without a value of the getter's kind.
    ASSERT_TRUE(manager.registerSetting("GSName", true, 0));
    // Registration without a value creates the name only, so the getters answer as they do for an
    // unknown name. The setters would accept it now.
    EXPECT_EQ(manager.getString("GSName"), "UnSet");
    EXPECT_EQ(manager.getInt("GSName"), -1);
    // The kind it was registered with plays no part in the setters.
    ASSERT_TRUE(manager.addBool("GSFlag", false, true, 0));
    // The repository keeps a store for each kind. The 7 goes into the int store and the bool store
    // still holds false, so one name now has two values, and the getter called decides which is
    // seen.
    EXPECT_TRUE(manager.setInt("GSFlag", 7));
    EXPECT_EQ(manager.getInt("GSFlag"), 7);
    EXPECT_FALSE(manager.getBool("GSFlag"));
}

// Collects the names of changed settings in the order they are announced.
struct EventRecorder : core::IEventHandler {
    std::vector<std::string> names;
    void handleEvent(int category, int eventId, core::Event*, void* data) override
    {
        // The event's data is read as a pointer to a std::string, so the sender must pass the name
        // in that form. A copy is kept.
        if (category == core::kEventCategoryCore && eventId == core::ECCoreCEChangedSetting)
            names.push_back(*static_cast<const std::string*>(data));
    }
};

TEST_F(SettingsManagerTest, OnlyAChangedValueIsAnnouncedWithItsName)
{
    // The manager announces through the global event manager, so a private one takes its place for
    // this test and the recorder sees these events alone.
    core::EventManager* events = new core::EventManager();
    core::EventManager* saved = core::g_eventManager;
    core::g_eventManager = events;
    EventRecorder recorder;
    events->registerEventHandler(core::kEventCategoryCore, &recorder, 0);

    ASSERT_TRUE(manager.addFloat("GSDefaultLatencyCompensation", 0.1f, true, 0));
    ASSERT_TRUE(manager.addString("GSPlayerName", "DefaultPlayerName", true, 0));
    // Setting the value already stored succeeds and stays silent: true means accepted, not
    // changed.
    EXPECT_TRUE(manager.setFloat("GSDefaultLatencyCompensation", 0.1f));
    EXPECT_TRUE(recorder.names.empty());
    EXPECT_TRUE(manager.setFloat("GSDefaultLatencyCompensation", 0.2f));
    EXPECT_EQ(recorder.names, std::vector<std::string>{"GSDefaultLatencyCompensation"});

    // A float that compares unordered is a change each time.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    manager.setFloat("GSDefaultLatencyCompensation", nan);
    manager.setFloat("GSDefaultLatencyCompensation", nan);
    // One name came from 0.2 and two from the NaN calls. NaN never equals itself, so the second
    // call counts as a change although the same value is stored.
    EXPECT_EQ(recorder.names.size(), 3u);

    EXPECT_TRUE(manager.setString("GSPlayerName", "DefaultPlayerName"));
    EXPECT_EQ(recorder.names.size(), 3u);
    // A refused value changes nothing and announces nothing.
    EXPECT_FALSE(manager.setString("GSPlayerName", "a>b"));
    EXPECT_EQ(recorder.names.size(), 3u);
    // The last name is checked because the list already holds three entries of the float setting.
    EXPECT_TRUE(manager.setString("GSPlayerName", "Other"));
    EXPECT_EQ(recorder.names.back(), "GSPlayerName");

    // The recorder is a local object and must be unregistered before it goes out of scope. The
    // saved global goes back before the private manager is released, so the pointer never refers
    // to a released object.
    events->unregisterEventHandler(core::kEventCategoryCore, &recorder);
    core::g_eventManager = saved;
    events->release();
}

TEST_F(SettingsManagerTest, TheSavedFileListsTheGroupInByteOrderOfTheNames)
{
    registerServerSettings(manager);
    ASSERT_TRUE(manager.save(kFile, 0));
    // Each line after the header is a console command, which is what lets a load simply run the
    // file. The value's kind picks the command, bools are written as 1 or 0, floats with six
    // decimals, and strings in quotes. The four settings registered as not saved are missing.
    EXPECT_EQ(env.folder.read(kFile), "rem\n"
                                      "rem Settingsfile automatically saved by qv7\n"
                                      "rem\n"
                                      "SettingsManager.boolSet GSCameraShake 1\n"
                                      "SettingsManager.boolSet GSClPunkBuster 0\n"
                                      "SettingsManager.floatSet GSDefaultLatencyCompensation 0.100000\n"
                                      "SettingsManager.boolSet GSExtrapolateFrame 0\n"
                                      "SettingsManager.U32Set GSExtrapolationTime 1200\n"
                                      "SettingsManager.U32Set GSInterpolationTime 100\n"
                                      "SettingsManager.U32Set GSPerfLogAtPlayerCount 30\n"
                                      "SettingsManager.stringSet GSPlayerName \"DefaultPlayerName\"\n"
                                      "SettingsManager.boolSet GSShowNetGraph 0\n"
                                      "SettingsManager.boolSet GSUseObjectCache 1\n");
    // Capital letters sort before small ones; a U32 of 2^31 and above is
    // written signed.
    ASSERT_TRUE(manager.addU32("GSa", 0, true, 0));
    // The two names differ from the third character on. In bytes Z is 0x5A and a is 0x61, so GSZ
    // comes first although it was registered second.
    ASSERT_TRUE(manager.addU32("GSZ", 0, true, 0));
    manager.setU32("GSa", 0x80000000u);
    ASSERT_TRUE(manager.save(kFile, 0));
    const std::string text = env.folder.read(kFile);
    // 0x80000000 is 2147483648, which a signed 32-bit number shows as -2147483648. The find
    // results are offsets, so the smaller one is the earlier line.
    EXPECT_LT(text.find("GSZ 0"), text.find("GSa -2147483648"));
    // The U of GSUseObjectCache is 0x55 and also sorts before the small a, so GSa comes after the
    // server's names too.
    EXPECT_LT(text.find("GSUseObjectCache"), text.find("GSa "));
}

// Three passes over one table: set and save, overwrite everything, then load and compare. A value
// that the file format bends or the console reads differently shows up in the last pass.
TEST_F(SettingsManagerTest, TheSavedFileRunsBackToTheSameValues)
{
    // The value is kept as text for every kind. The kind picks both the conversion and the setter
    // or getter, so one table covers all the stores.
    struct Case {
        const char* name;
        const char* kind;
        std::string value;
    };
    // The table holds the edges of each kind. The two large U32 values go through the file in
    // signed form, 4294967295 as -1, and must come back unsigned. Among the texts, the double and
    // trailing blanks must survive, the backslash and n are two characters and no line break, and
    // <, ; and % are allowed where > is not.
    const Case cases[] = {
        {"GSFloatTenth", "float", "0.1"},
        {"GSFloatNegative", "float", "-3.5"},
        {"GSFloatLarge", "float", "123456.5"},
        {"GSFloatZero", "float", "0"},
        {"GSU32Zero", "U32", "0"},
        {"GSU32High", "U32", "2147483648"},
        {"GSU32Max", "U32", "4294967295"},
        {"GSIntNegative", "int", "-42"},
        {"GSBoolOn", "bool", "1"},
        {"GSBoolOff", "bool", "0"},
        {"GSTextPlain", "string", "DefaultPlayerName"},
        {"GSTextBlanks", "string", "two  words "},
        {"GSTextEmpty", "string", ""},
        {"GSTextSymbols", "string", "a+b;c %s %d <x & ~ \\n"},
        {"GSTextUtf8", "string", "Sp\xc3\xa9l\xc3\xa9r \xe2\x98\x85"},
        {"GSTextNames", "string", "rem v_x c_y"},
    };
    for (const Case& c : cases) {
        const std::string kind = c.kind;
        // The setting is registered without a value, so the setter below alone decides which store
        // is filled and therefore which command is saved.
        ASSERT_TRUE(manager.registerSetting(c.name, true, 0)) << c.name;
        if (kind == "float")
            manager.setFloat(c.name, std::stof(c.value));
        else if (kind == "U32")
            manager.setU32(c.name, static_cast<std::uint32_t>(std::stoul(c.value)));
        else if (kind == "int")
            manager.setInt(c.name, std::stoi(c.value));
        else if (kind == "bool")
            manager.setBool(c.name, c.value == "1");
        else
            ASSERT_TRUE(manager.setString(c.name, c.value)) << c.name;
    }
    ASSERT_TRUE(manager.save(kFile, 0));

    // Every value changed, then the file runs.
    for (const Case& c : cases) {
        // Without this pass the final comparison would succeed even if the load did nothing. No
        // number in the table is 77 and each bool is turned round, so every setting really differs
        // before the file runs.
        const std::string kind = c.kind;
        if (kind == "float")
            manager.setFloat(c.name, 77.0f);
        else if (kind == "U32")
            manager.setU32(c.name, 77);
        else if (kind == "int")
            manager.setInt(c.name, 77);
        else if (kind == "bool")
            manager.setBool(c.name, c.value != "1");
        else
            manager.setString(c.name, "changed");
    }
    // A failed load prints the saved file, since the offending line can't be seen otherwise.
    ASSERT_TRUE(manager.load(kFile)) << env.folder.read(kFile);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string kind = c.kind;
        // The floats are compared exactly. Both sides start from the same std::stof, so a
        // difference can only come from the way through the file: 0.1 is written as 0.100000 and
        // must be read as the same float.
        if (kind == "float")
            EXPECT_EQ(manager.getFloat(c.name), std::stof(c.value));
        else if (kind == "U32")
            EXPECT_EQ(manager.getU32(c.name), static_cast<std::uint32_t>(std::stoul(c.value)));
        else if (kind == "int")
            EXPECT_EQ(manager.getInt(c.name), std::stoi(c.value));
        else if (kind == "bool")
            EXPECT_EQ(manager.getBool(c.name), c.value == "1");
        else
            EXPECT_EQ(manager.getString(c.name), c.value);
    }
}

TEST_F(SettingsManagerTest, TextsTheFileCouldNotCarryAreRefusedAndTheOldValueStays)
{
    // The stored value Old is the marker: it must still be there after each refusal.
    ASSERT_TRUE(manager.addString("GSPlayerName", "Old", true, 0));
    // A saved string stands in quotes on one console line. The list has the characters that don't
    // survive there: the quote itself, >, and control characters up to 0x7f. It also has whole
    // values that look like script names, v_arg1 and C_True, and a text of 1000 characters, which
    // is too long.
    const std::string refused[] = {
        "say \"hi\"", "a>b", ">", "x >> log.txt", "tab\there", "line\nbreak", "bell\a", "del\x7f",
        "v_arg1", "C_True", "->", std::string(1000, 'x'),
    };
    for (const std::string& value : refused) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(manager.setString("GSPlayerName", value));
        EXPECT_EQ(manager.getString("GSPlayerName"), "Old");
    }
    // The longest value that fits the console's line is taken.
    const std::string longest(1023 - 26 - 12 - 3, 'y');
    // The length is 1023 - 26 - 12 - 3 = 982. The command with its blank takes 26 characters,
    // GSPlayerName takes 12, and the blank before the value and its two quotes take 3. One more y
    // and the line would pass 1023.
    EXPECT_TRUE(manager.setString("GSPlayerName", longest));
    EXPECT_FALSE(manager.setString("GSPlayerName", longest + "y"));
    ASSERT_TRUE(manager.save(kFile, 0));
    // The short value goes back first, so only the load can bring the long one back.
    manager.setString("GSPlayerName", "Old");
    ASSERT_TRUE(manager.load(kFile));
    EXPECT_EQ(manager.getString("GSPlayerName"), longest);

    // The same through the console.
    manager.setString("GSPlayerName", "Old");
    // The console command answers with the setter's result, so a refusal reads 0 and not as an
    // error text.
    EXPECT_EQ(env.typed("SettingsManager.stringSet GSPlayerName a>b"), "0");
    EXPECT_EQ(manager.getString("GSPlayerName"), "Old");
}

TEST_F(SettingsManagerTest, AValueSetAroundTheManagerIsLeftOutOfTheFile)
{
    registerServerSettings(manager);
    // Writing to the repository goes past the check in setString. Written out as it stands, this
    // text would close its quote and begin a second line that switches GSCameraShake off.
    repo.setString("GSPlayerName", "x\" \nSettingsManager.boolSet GSCameraShake 0 \"");
    manager.setBool("GSCameraShake", true);
    ASSERT_TRUE(manager.save(kFile, 0));
    const std::string text = env.folder.read(kFile);
    // The save still succeeds. It leaves out the one line it can't express and keeps the others,
    // such as GSShowNetGraph, which sorts after the skipped name.
    EXPECT_EQ(text.find("GSPlayerName"), std::string::npos);
    EXPECT_NE(text.find("SettingsManager.boolSet GSShowNetGraph 0\n"), std::string::npos);
    // Both values are changed before the load. GSCameraShake coming back as true shows that the
    // file holds its 1 and no second line, and GSPlayerName keeps its value because the file
    // doesn't mention it.
    repo.setString("GSPlayerName", "DefaultPlayerName");
    manager.setBool("GSCameraShake", false);
    ASSERT_TRUE(manager.load(kFile));
    EXPECT_TRUE(manager.getBool("GSCameraShake"));
    EXPECT_EQ(manager.getString("GSPlayerName"), "DefaultPlayerName");
}

TEST_F(SettingsManagerTest, AnIntValueOfAStringSettingWinsItsSavedLine)
{
    registerServerSettings(manager);
    // The command is accepted for a setting registered as a string, and the number goes into the
    // int store beside the old text.
    EXPECT_EQ(env.typed("SettingsManager.intSet GSPlayerName 5"), "1");
    EXPECT_EQ(repo.getString("GSPlayerName", ""), "DefaultPlayerName");
    ASSERT_TRUE(manager.save(kFile, 0));
    const std::string text = env.folder.read(kFile);
    // With both stores filled, the save writes one line and the int is chosen. GSPlayerName is the
    // only string setting registered, so no stringSet may appear anywhere in the file. The type
    // name follows the same preference.
    EXPECT_NE(text.find("SettingsManager.intSet GSPlayerName 5\n"), std::string::npos);
    EXPECT_EQ(text.find("stringSet"), std::string::npos);
    EXPECT_EQ(manager.getTypeName("GSPlayerName"), "int");
}

TEST_F(SettingsManagerTest, FailedSavesLeaveTheFilesAlone)
{
    registerServerSettings(manager);
    // The old content is the marker: a save that opened the file before finding out that group 7
    // doesn't exist would have emptied it.
    env.folder.write(kFile, "rem kept\n");
    // A group nobody registered in.
    EXPECT_FALSE(manager.save(kFile, 7));
    EXPECT_FALSE(manager.save("Settings/new.con", 7));
    EXPECT_EQ(env.folder.read(kFile), "rem kept\n");
    EXPECT_FALSE(env.folder.exists("Settings/new.con"));
    // A folder where the file should be.
    env.folder.write("Settings/Folder.con/inside", "x");
    EXPECT_FALSE(manager.save("Settings/Folder.con", 0));
    // Replacing a file leaves no temporary file behind.
    ASSERT_TRUE(manager.save(kFile, 0));
    // The listing has the folder made above and the settings file, and nothing else. A temporary
    // file left by the replacement, or by the failed save just before it, would appear here.
    EXPECT_EQ(env.folder.listing("Settings"), "Folder.con\nUsersettings.con\n");
    EXPECT_NE(env.folder.read(kFile).find("GSCameraShake"), std::string::npos);
}

TEST_F(SettingsManagerTest, LoadingRunsTheFileWithEndUserAccessAndRestoresTheMask)
{
    registerServerSettings(manager);
    // The mask and the path setting get known values first, so the checks after the load can tell
    // restored from never touched.
    env.console->setAccessMask(2);
    env.console->setUseRelativePaths(false);
    // Script lines reach commands of access mask 2 as well.
    env.folder.write(kFile, "SettingsManager.boolSet GSShowNetGraph 1\n"
                            "Console.useRelativePaths 1\n"
                            "SettingsManager.intSet GSNotRegistered 3\n");
    // The last line names a setting that isn't registered, so its setter refuses it. The load
    // still counts as successful: its result tells that the file ran, not that each line was
    // accepted.
    EXPECT_TRUE(manager.load(kFile));
    EXPECT_TRUE(manager.getBool("GSShowNetGraph"));
    EXPECT_TRUE(env.console->getUseRelativePaths());
    EXPECT_FALSE(repo.hasInt("GSNotRegistered"));
    EXPECT_EQ(env.console->getAccessMask(), 2);
    // The script switched this on and the load didn't undo it. Only the access mask is put back,
    // so the test resets the rest itself.
    env.console->setUseRelativePaths(false);

    // A missing file fails the load, and the mask must be unchanged on this way out as well.
    EXPECT_FALSE(manager.load("Settings/Missing.con"));
    EXPECT_EQ(env.console->getAccessMask(), 2);
    // Typed at the console, the mask-2 command is refused.
    EXPECT_EQ(env.typed("Console.useRelativePaths 1"), "error: Unauthorised method!");
}

TEST_F(SettingsManagerTest, TheConsoleCommandsSetAndReadUserSettings)
{
    registerServerSettings(manager);
    EXPECT_EQ(env.typed("SettingsManager.U32Set GSInterpolationTime 250"), "1");
    EXPECT_EQ(env.typed("SettingsManager.U32Get GSInterpolationTime"), "250");
    // Object and method names are found whatever their letter case.
    EXPECT_EQ(env.typed("settingsmanager.floatset GSDefaultLatencyCompensation 0.25"), "1");
    EXPECT_EQ(env.typed("SettingsManager.floatGet GSDefaultLatencyCompensation"), "0.25");
    EXPECT_EQ(env.typed("SettingsManager.boolSet GSCameraShake 0"), "1");
    EXPECT_EQ(env.typed("SettingsManager.boolGet GSCameraShake"), "0");
    // The quotes make two words one argument and are not part of the stored value.
    EXPECT_EQ(env.typed("SettingsManager.stringSet GSPlayerName \"A B\""), "1");
    EXPECT_EQ(env.typed("SettingsManager.stringGet GSPlayerName"), "A B");
    // For an unknown name a setter command prints 0, while the getter commands print the same
    // defaults as the manager's own getters.
    EXPECT_EQ(env.typed("SettingsManager.intSet GSUnknown 4"), "0");
    EXPECT_EQ(env.typed("SettingsManager.intGet GSUnknown"), "-1");
    EXPECT_EQ(env.typed("SettingsManager.stringGet GSUnknown"), "UnSet");
    EXPECT_EQ(manager.getU32("GSInterpolationTime"), 250u);
    // A wrong argument count never reaches the setter.
    EXPECT_EQ(env.typed("SettingsManager.intSet GSInterpolationTime").rfind("error: ", 0), 0u);
    EXPECT_EQ(manager.getU32("GSInterpolationTime"), 250u);

    // The ten commands, in their order, whatever the case of the object.
    const std::string ten = "stringSet\nboolSet\nintSet\nfloatSet\nU32Set\n"
                            "stringGet\nboolGet\nintGet\nfloatGet\nU32Get\n";
    std::string result;
    // The order compared here is that of the command list, setters before getters, and not the
    // alphabet. Adding or moving a command changes this text.
    ASSERT_EQ(env.console->handleCommand("Console.getActiveMethods SettingsManager", result, 7), io::CRExecuted);
    EXPECT_EQ(result, ten);
    ASSERT_EQ(env.console->handleCommand("Console.getActiveMethods settingsmanager", result, 7), io::CRExecuted);
    EXPECT_EQ(result, ten);
}

TEST_F(SettingsManagerTest, TypeNamesFollowTheRepositoryStores)
{
    // GSB is registered before GSA, so the sorted listing at the end can't owe its order to the
    // registration.
    ASSERT_TRUE(manager.addFloat("GSB", 1.0f, false, 0));
    ASSERT_TRUE(manager.addBool("GSA", true, false, 0));
    ASSERT_TRUE(manager.registerSetting("GSC", false, 0));
    ASSERT_TRUE(manager.registerSetting("GSD", false, 0));
    // GSD gets two values, the Vec3 first and the bool second. The type stays Vec3, so it is the
    // order in which the stores are searched that counts, not which was written last.
    repo.setVec3("GSD", math::Vec3{});
    repo.setBool("GSD", true);
    EXPECT_EQ(manager.getTypeName("GSB"), "float");
    EXPECT_EQ(manager.getTypeName("GSA"), "bool");
    // A registered setting without a value has the same empty type name as an unknown one.
    EXPECT_EQ(manager.getTypeName("GSC"), "");
    EXPECT_EQ(manager.getTypeName("GSD"), "Vec3");
    EXPECT_EQ(manager.getTypeName("GSNone"), "");
    // GSC is left out of the listing because it has no value in any store.
    EXPECT_EQ(manager.listSettings(), "Registered SettingsManagerVariables\nGSA bool\nGSB float\nGSD Vec3\n");
}

} // namespace

// The mod information read from a fixture tree of mods and levels, its
// lookups, and the class and singleton the statistics module registers.

#include "ServerTestSupport.h"

#include "Core/ClassManager.h"
#include "Core/SettingsRepository.h"
#include "Game/ServerSettings/ModInfo.h"
#include "Game/Persistence/StatsModule.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace game::test {
namespace {

// Copies the fixture mods into the environment's own folder and makes alpha the current mod.
// Loading is left to each test, so that the state before it can be checked and the setting can
// still be changed.
class ModInfoTest : public ::testing::Test {
protected:
    ModInfoTest()
    {
        fs::copy(fs::path(QV_TEST_FIXTURES) / "modinfo" / "mods", fs::path(env.root()) / "mods",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        env.repository->setString("GSModDirectory", "mods/alpha");
    }
    ~ModInfoTest() override { info->release(); }

    ServerEnvironment env;
    // Declared after the environment, so it is built once that exists. The destructor body
    // releases it before the environment goes away.
    ModInfo* info = new ModInfo();
};

TEST_F(ModInfoTest, ReadsEveryModAndLevelInFolderOrder)
{
    // Null, not an empty list, until load() has run. A second load() returns false and the list
    // stays usable.
    EXPECT_EQ(info->getMods(), nullptr);
    ASSERT_TRUE(info->load());
    EXPECT_FALSE(info->load()); // once
    const std::vector<ModRecord>& mods = *info->getMods();
    // Stops the test on a wrong count, since the entries are then read by index.
    ASSERT_EQ(mods.size(), 4u); // alpha, beta, qv7300, shared: letter case ignored
    EXPECT_EQ(mods[0].directory, "mods/alpha");
    EXPECT_EQ(mods[1].directory, "mods/beta");
    EXPECT_EQ(mods[2].directory, "mods/qv7300");

    const ModRecord& alpha = mods[0];
    EXPECT_EQ(alpha.shortName, "alpha");
    EXPECT_EQ(alpha.title, "Alpha Mod");
    EXPECT_EQ(alpha.url, "http://example.org/alpha");
    EXPECT_EQ(alpha.version, "1.2");
    EXPECT_EQ(alpha.importLevels, "mods/shared");
    // The folder without its description and the broken one are not listed;
    // the imported level is.
    ASSERT_EQ(alpha.levels.size(), 2u);
    EXPECT_EQ(alpha.levels[0].directory, "Canyon");
    EXPECT_EQ(alpha.levels[1].directory, "Imported");
    // The mode names keep their letter case, unlike short names, which come out in lower case.
    const std::vector<std::string> modes = {"gpm_cq", "GPM_TI"};
    EXPECT_EQ(alpha.gameModes, modes);

    const LevelInfo& canyon = alpha.levels[0];
    EXPECT_EQ(canyon.name, "Red Canyon");
    EXPECT_EQ(canyon.briefing, "Hold the canyon.");
    EXPECT_EQ(canyon.briefingLocid, "LOC_CANYON");
    EXPECT_EQ(canyon.music, "canyon.ogg");
    EXPECT_EQ(canyon.gsid, 7);
    EXPECT_TRUE(canyon.plasma);
    ASSERT_EQ(canyon.modes.size(), 2u);
    ASSERT_EQ(canyon.modes[0].mapTypes.size(), 2u);
    EXPECT_EQ(canyon.modes[0].mapTypes[0].players, 16);
    EXPECT_EQ(canyon.modes[0].mapTypes[0].type, "small");
    EXPECT_EQ(canyon.modes[0].mapTypes[0].locid, "LOC_16");
    EXPECT_EQ(canyon.modes[0].mapTypes[0].text, "Sixteen");
    EXPECT_FALSE(canyon.modes[0].mapTypes[0].ai);
    EXPECT_TRUE(canyon.modes[0].mapTypes[1].ai);

    // A mod without mod.desc keeps empty texts; no gsid gives -1; plasma 2
    // is not plasma.
    const ModRecord& beta = mods[1];
    EXPECT_EQ(beta.title, "");
    EXPECT_EQ(beta.shortName, "beta");
    ASSERT_EQ(beta.levels.size(), 1u);
    EXPECT_EQ(beta.levels[0].gsid, -1);
    EXPECT_FALSE(beta.levels[0].plasma);
}

TEST_F(ModInfoTest, Lookups)
{
    ASSERT_TRUE(info->load());
    // The current mod is found from the setting at the time of the call, not fixed by load(); the
    // end of this test relies on that.
    ASSERT_NE(info->getCurrentMod(), nullptr);
    EXPECT_EQ(info->getCurrentMod()->directory, "mods/alpha");
    // Without a mod argument only the current mod is searched, ignoring letter case. Bay belongs
    // to beta and is found further down, when beta is passed.
    EXPECT_NE(info->findLevel("CANYON"), nullptr);
    EXPECT_EQ(info->findLevel("Bay"), nullptr); // another mod's
    EXPECT_EQ(info->getLevelDisplayName("canyon"), "Red Canyon");
    // An unknown name comes back as it was given, in both directions, so callers do not get an
    // empty text.
    EXPECT_EQ(info->getLevelDisplayName("nowhere"), "nowhere");
    EXPECT_EQ(info->getLevelDirectoryName("red canyon"), "Canyon");
    EXPECT_EQ(info->getLevelDirectoryName("Unknown Map"), "Unknown Map");
    const ModRecord* beta = info->findModByShortName("BETA");
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(info->findModByDirectory("MODS/Beta"), beta);
    EXPECT_NE(info->findLevel(beta, "bay"), nullptr);
    EXPECT_EQ(info->findLevel(nullptr, "bay"), nullptr);
    // The level that alpha takes from mods/shared can be found by its number too.
    ASSERT_NE(info->findLevelByGsid(9), nullptr);
    EXPECT_EQ(info->findLevelByGsid(9)->directory, "Imported");
    EXPECT_EQ(info->findLevelByGsid(12345), nullptr);
    // Both kinds of slash separate folders; the last part is kept and put in lower case.
    EXPECT_EQ(ModInfo::shortNameOf("mods/Some\\Thing"), "thing");

    // Values are stored under the name as given but looked up in lower case. "LOWER" therefore
    // finds "lower", while "Upper" is searched as "upper" and gives "N/A". Names must be set in
    // lower case to be found.
    info->setValue("lower", "1");
    info->setValue("Upper", "2");
    EXPECT_EQ(info->getValue("LOWER"), "1");
    EXPECT_EQ(info->getValue("Upper"), "N/A");
    EXPECT_EQ(info->getValue("never"), "N/A");

    // The loaded list is unchanged, but no entry has this folder, so the lookups that depend on
    // the current mod give null.
    env.repository->setString("GSModDirectory", "mods/none");
    EXPECT_EQ(info->getCurrentMod(), nullptr);
    EXPECT_EQ(info->getLevelInfo("Canyon"), nullptr);
}

// A current mod named by an absolute folder (+modPath given whole) is read
// from there: its levels are found, so a map list can name them.
TEST_F(ModInfoTest, AnAbsoluteModFolderIsReadFromWhereItIs)
{
    const std::string absolute = (fs::path(env.root()) / "mods" / "alpha").string();
    for (const std::string& directory : {absolute, absolute + "/"}) {
        // A new object for each spelling, because load() works only once on each.
        auto* fresh = new ModInfo();
        env.repository->setString("GSModDirectory", directory);
        ASSERT_TRUE(fresh->load()) << directory;
        const ModRecord* current = fresh->getCurrentMod();
        ASSERT_NE(current, nullptr) << directory;
        // The folder is kept as given, including a trailing slash, yet the short name is still
        // "alpha".
        EXPECT_EQ(current->directory, directory);
        EXPECT_EQ(current->shortName, "alpha");
        EXPECT_EQ(current->title, "Alpha Mod");
        EXPECT_NE(fresh->findLevel("canyon"), nullptr) << directory;
        // This level comes from mods/shared, so the relative import still works when the mod
        // itself is named by an absolute folder.
        EXPECT_NE(fresh->findLevel("imported"), nullptr) << directory;
        fresh->release();
    }
}

TEST_F(ModInfoTest, RegisteredByTheStatisticsModule)
{
    core::ClassManager* classes = core::g_classManager;
    auto* module = new StatsModule();
    // Registering the module is what creates the singleton and sets g_modInfo; the test creates no
    // ModInfo of its own here.
    classes->registerServer(module);
    ModInfo* singleton = findModInfo();
    ASSERT_NE(singleton, nullptr);
    EXPECT_EQ(singleton, g_modInfo);
    EXPECT_EQ(singleton->queryInterface(1), singleton);
    EXPECT_EQ(singleton->queryInterface(121018), nullptr);
    std::string name;
    ASSERT_TRUE(classes->getClassName(kClassIdModInfo, name));
    // Looked up by class id, so this ties the id to the registered name.
    EXPECT_EQ(name, "vosk.zum.ModInfo");
    // No aggregation.
    EXPECT_EQ(classes->createObject(kClassIdModInfo, kIdModInfo, singleton), nullptr);
    // Ends the singleton's life and clears g_modInfo, so the local pointer must not be used after
    // this. The module itself is released afterwards, for the reference held here.
    classes->unregisterServer(module);
    module->release();
    EXPECT_EQ(g_modInfo, nullptr);
}

} // namespace
} // namespace game::test

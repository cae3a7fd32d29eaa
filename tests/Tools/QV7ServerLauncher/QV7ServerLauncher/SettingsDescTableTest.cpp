// The settings description table read from UTF-16LE fixtures made with
// iconv (tests/fixtures/launcher/desc/make_desc.sh), through the file
// manager as the launcher reads it.

#include "LauncherTestSupport.h"

#include "Tools/QV7ServerLauncher/QV7ServerLauncher/SettingsDescTable.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherConsoleObjects.h"

#include <gtest/gtest.h>

#include <filesystem>

using launcher::CSettingsDescTable;

namespace {

// The fixtures copied below the working folder: the file manager reads
// from there.
std::string fixture(const char* name)
{
    return std::string("desc/") + name;
}

class SettingsDescTableTest : public ::testing::Test {
protected:
    SettingsDescTableTest()
    {
        launchertest::ensureLauncher();
        namespace fs = std::filesystem;
        const fs::path copy = fs::path(launchertest::workFolder()) / "desc";
        if (!fs::exists(copy))
            fs::copy(fs::path(QV_TEST_FIXTURES) / "launcher/desc", copy);
    }
    CSettingsDescTable table;
};

TEST_F(SettingsDescTableTest, MarkAndWindowsLineEnds)
{
    ASSERT_TRUE(table.load(fixture("bom_crlf.csv")));
    ASSERT_TRUE(table.selectColumn("English"));
    EXPECT_EQ(table.getDescription("sv.serverName"), "The name players see \xc3\xa9");
    // Keys are exact: another letter case finds nothing and answers itself.
    EXPECT_EQ(table.getDescription("SV.SERVERNAME"), "SV.SERVERNAME");
    // Leading blanks of a field are dropped, trailing ones stay.
    EXPECT_EQ(table.getDescription("sv.botSkill"), "Skill of bots  ");
    EXPECT_EQ(table.size(), 2u);
}

TEST_F(SettingsDescTableTest, ColumnFoundWithoutRegardToCaseAnywhereButFirst)
{
    ASSERT_TRUE(table.load(fixture("lower_lf.csv")));
    ASSERT_TRUE(table.selectColumn("ENGLISH"));
    // A later row with the same key replaces the earlier text.
    EXPECT_EQ(table.getDescription("sv.a"), "later wins");
    // Rows with fewer fields than the column's position store an empty text.
    EXPECT_EQ(table.getDescription("sv.short"), "");
    EXPECT_EQ(table.getDescription("sv.none"), "");
    EXPECT_EQ(table.size(), 3u);
    // The other column of the same file.
    ASSERT_TRUE(table.selectColumn("german"));
    EXPECT_EQ(table.getDescription("sv.short"), "only german");
}

TEST_F(SettingsDescTableTest, HeaderWithoutTheColumnOrWithItFirstFails)
{
    for (const char* name : {"column_first.csv", "no_column.csv"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(table.load(fixture(name)));
        EXPECT_FALSE(table.selectColumn("English"));
        EXPECT_EQ(table.size(), 0u);
        EXPECT_EQ(table.getDescription("sv.a"), "sv.a");
    }
}

TEST_F(SettingsDescTableTest, LoneCarriageReturnsAndAnOddLastByte)
{
    ASSERT_TRUE(table.load(fixture("odd_byte.csv")));
    ASSERT_TRUE(table.selectColumn("English"));
    EXPECT_EQ(table.getDescription("sv.a"), "text a");
    EXPECT_EQ(table.getDescription("sv.b"), "text b");
    EXPECT_EQ(table.size(), 2u);
}

TEST_F(SettingsDescTableTest, SurrogatePairsJoinAndAnUnpairedOneCannotBeConverted)
{
    ASSERT_TRUE(table.load(fixture("surrogates.csv")));
    ASSERT_TRUE(table.selectColumn("English"));
    EXPECT_EQ(table.getDescription("sv.a"), "smile \xf0\x9f\x99\x82");
    ASSERT_TRUE(table.load(fixture("unpaired.csv")));
    ASSERT_TRUE(table.selectColumn("English"));
    EXPECT_EQ(table.getDescription("sv.bad"), CSettingsDescTable::kNoConversion);
    EXPECT_EQ(table.getDescription("sv.good"), "fine");
}

TEST_F(SettingsDescTableTest, MissingFileAndNothingLoaded)
{
    EXPECT_FALSE(table.selectColumn("English"));
    EXPECT_FALSE(table.load(fixture("missing.csv")));
    EXPECT_FALSE(table.selectColumn("English"));
    EXPECT_EQ(table.getDescription("sv.serverName"), "sv.serverName");
    // A second load replaces the first file's text.
    ASSERT_TRUE(table.load(fixture("bom_crlf.csv")));
    ASSERT_TRUE(table.selectColumn("English"));
    ASSERT_TRUE(table.load(fixture("no_column.csv")));
    EXPECT_FALSE(table.selectColumn("English"));
    EXPECT_EQ(table.getDescription("sv.serverName"), "sv.serverName");
}

TEST_F(SettingsDescTableTest, SampleModDescribesEverySetting)
{
    // The launcher's own path, backslashes and all, from the working folder.
    ASSERT_TRUE(table.load(CSettingsDescTable::kDefaultPath));
    ASSERT_TRUE(table.selectColumn("English"));
    EXPECT_EQ(table.size(), launcher::launcherSettingNames().size());
    for (const std::string& name : launcher::launcherSettingNames()) {
        const std::string text = table.getDescription("sv." + name);
        EXPECT_NE(text, "sv." + name) << name;
        EXPECT_FALSE(text.empty()) << name;
    }
}

} // namespace

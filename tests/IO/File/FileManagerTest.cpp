/*
 * Checks how the file manager turns a name into a disk file or an archive entry, and which names
 * it refuses. Tests write files through iotest and look them up through the manager; the text that
 * comes back shows which copy was found. Each test has a new manager, so mounts and search paths
 * end with it. Files do not: tests run in one process share the work folder, and leftovers of one
 * are visible to the next.
 */
#include "FileTestSupport.h"

#include "IO/File/IArchive.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/Stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace io;
namespace fs = std::filesystem;

// Named, so the fixtures stay usable when the files are combined into one
// unit (unity builds).
namespace file_manager_test {

class FileManagerTest : public ::testing::Test {
protected:
    std::string read(const std::string& path)
    {
        // The handle is given no manager; ManagerFixture publishes its own as g_fileManager. A
        // failed open gives "<missing>", which keeps it apart from an empty file. The text is cut
        // to the count that read returns, so a short read leaves no zero bytes at the end.
        FileHandle file;
        if (!file.open(path, FileOpenMode::OpenExisting, FileAccess::Read))
            return "<missing>";
        std::string text(file.getSize(), '\0');
        text.resize(file.read(text.data(), static_cast<std::uint32_t>(text.size())));
        return text;
    }

    // The archive fixtures, mountable by these names from the work folder.
    const std::string& zips() { return iotest::fixtures("zips"); }
    // fixtures returns an absolute path, of which only the last folder is kept: mixed.zip becomes
    // fixtures-zips/mixed.zip, relative to the work folder. The first use in a process builds the
    // archives.
    std::string zip(const std::string& name) { return fs::path(zips()).filename().string() + "/" + name; }

    // Allows mounting for this one call and forbids it again, so a later direct call to
    // mountArchive is refused unless the test allows it. Gives nullptr when the mount fails.
    IArchive* mount(const std::string& archive, const std::string& point)
    {
        manager->setMountingAllowed(true);
        IArchive* mounted = manager->mountArchive(archive, point, true);
        manager->setMountingAllowed(false);
        return mounted;
    }

    iotest::ManagerFixture manager;
    // Goes into names outside the work folder, such as those in the home directory, so that test
    // processes running side by side do not touch each other's files.
    const std::string pid = std::to_string(::getpid());
};

} // namespace file_manager_test

using namespace file_manager_test;

TEST_F(FileManagerTest, SearchOrderIsModThenDefaultModThenTheTopFolder)
{
    iotest::writeFile("mod/objects/x.con", "mod");
    iotest::writeFile("mods/qv7300/objects/x.con", "default");
    iotest::writeFile("objects/x.con", "top");
    // The folder added last is expected in front. Each entry gains a closing slash, and the empty
    // entry for the top folder stays at the end.
    manager->addSearchPath("mods/qv7300");
    manager->addSearchPath("mod");
    EXPECT_EQ(manager->getSearchPaths(), (std::vector<std::string>{"mod/", "mods/qv7300/", ""}));

    EXPECT_EQ(read("objects/x.con"), "mod");
    fs::remove("mod/objects/x.con");
    EXPECT_EQ(read("Objects/X.con"), "default");
    fs::remove("mods/qv7300/objects/x.con");
    EXPECT_EQ(read("objects/x.con"), "top");
    EXPECT_EQ(manager->resolveExisting("objects/x.con", false), "objects/x.con");

    std::string writePath;
    // A write goes to the first search folder even though the file is not there yet, and the
    // backslash becomes a slash.
    manager->getWritePath("objects\\new.con", writePath);
    EXPECT_EQ(writePath, "mod/objects/new.con");
    // Content paths written with a leading slash are relative.
    EXPECT_EQ(read("/objects/x.con"), "top");
}

TEST_F(FileManagerTest, RootsLeadOutOfTheSearchFolders)
{
    manager->addSearchPath("mod");
    const std::string home = manager->getHomeDirectory();
    ASSERT_FALSE(home.empty());
    const std::string name = "Profiles/p" + pid + ".con";
    // Two copies with different text are needed because the lookups differ: opening takes the one
    // directly below home, resolveExisting the one below home/mod.
    iotest::writeFile(home + "/" + name, "home");
    iotest::writeFile(home + "/mod/" + name, "home below the mod folder");
    EXPECT_EQ(read("@HOME@/" + name), "home");
    // exists and getFileInfo put the search folder after the root.
    EXPECT_EQ(manager->resolveExisting("@HOME@/" + name, false), home + "/mod/" + name);
    std::string writePath;
    manager->getWritePath("@HOME@/" + name, writePath);
    EXPECT_EQ(writePath, home + "/" + name);
    fs::remove_all(home + "/mod");
    fs::remove(home + "/" + name);

    iotest::writeFile("atroot.txt", "root");
    EXPECT_EQ(read("@ROOT@/atroot.txt"), "root");
    EXPECT_TRUE(manager->writeFile("@ROOT@/written.txt", "w", 1, true));
    EXPECT_EQ(iotest::readFile("written.txt"), "w");
}

TEST_F(FileManagerTest, PathsNeverLeaveTheirFolders)
{
    const std::string outside = "../outside-" + pid + ".txt";
    iotest::writeFile(outside, "secret");
    iotest::writeFile("mod/a.txt", "a");
    manager->addSearchPath("mod");
    EXPECT_EQ(read(outside), "<missing>");
    // sub/ uses up the first "..", so the second one steps out of the folder. Looking only at the
    // start of the path would miss this.
    EXPECT_EQ(read("sub/../../outside-" + pid + ".txt"), "<missing>");
    EXPECT_EQ(read("@ROOT@/../outside-" + pid + ".txt"), "<missing>");
    EXPECT_FALSE(manager->exists(outside));
    std::uint32_t bytes = 0;
    char buffer[16];
    EXPECT_FALSE(manager->readFile(outside, buffer, sizeof buffer, bytes));
    std::vector<FileInfo> list;
    EXPECT_EQ(manager->findFiles("..", false, list), 0u);

    std::string writePath;
    manager->getWritePath("../escape.txt", writePath);
    EXPECT_EQ(writePath, "");
    EXPECT_FALSE(manager->writeFile("../escape.txt", "x", 1, true));
    EXPECT_FALSE(manager->writeFile("mod/../../escape.txt", "x", 1, true));
    EXPECT_FALSE(manager->writeFile("@HOME@/../escape-" + pid + ".txt", "x", 1, true));
    EXPECT_FALSE(manager->deleteFile(outside));
    EXPECT_EQ(iotest::readFile(outside), "secret");
    EXPECT_FALSE(fs::exists("../escape.txt"));
    fs::remove(outside);

    // An absolute path outside the program's folders is read as relative.
    iotest::writeFile("mod/etc/hostname", "inside");
    EXPECT_EQ(read("/etc/hostname"), "inside");
    manager->setMountingAllowed(true);
    EXPECT_EQ(manager->mountArchive("../" + zip("mixed.zip"), "x", true), nullptr);
}

TEST_F(FileManagerTest, ARootOrSearchFolderIsNeverAFileToWriteOrDelete)
{
    iotest::writeFile("mod/keep.txt", "keep");
    manager->addSearchPath("mod");
    for (const std::string path : {"", "/", "./", "mod/", "mod/.", "@ROOT@", "@ROOT@/", "@HOME@", "@HOME@/."}) {
        SCOPED_TRACE(path);
        // Starts with text so that the check shows a refused path clears the result instead of
        // leaving it untouched.
        std::string writePath = "unchanged";
        manager->getWritePath(path, writePath);
        EXPECT_EQ(writePath, "");
        EXPECT_FALSE(manager->deleteFile(path));
        EXPECT_FALSE(manager->writeFile(path, "x", 1, true));
    }
    EXPECT_EQ(iotest::readFile("mod/keep.txt"), "keep");
    // An absolute path outside the program's folders is no absolute path,
    // whatever it holds: it stays below the first search folder.
    std::string writePath;
    manager->getWritePath("/tmp/x:/y", writePath);
    EXPECT_EQ(writePath, "mod/tmp/x:/y");
}

TEST_F(FileManagerTest, ArchivesServeTheirMountPointButNotTheTopFolder)
{
    ASSERT_NE(mount(zip("pyzip.zip"), ""), nullptr);
    // With the archive mounted at the empty point, both this loose file and an archive entry fit
    // data/mixedcase.txt, and the archive wins. Top.txt lies in no folder and comes from disk.
    iotest::writeFile("Data/MixedCase.Txt", "loose");
    iotest::writeFile("Top.txt", "top");
    EXPECT_EQ(read("data/mixedcase.txt"), "mixed case\n");
    // Tells about the latest open only, so it has to be asked directly after each read.
    EXPECT_TRUE(manager->wasLastOpenFromArchive());
    EXPECT_EQ(read("top.txt"), "top");
    EXPECT_FALSE(manager->wasLastOpenFromArchive());
    EXPECT_EQ(manager->resolveExisting("DATA/sub/deep.txt", false), "DATA/sub/deep.txt");
    EXPECT_EQ(manager->resolveExisting("DATA/sub/deep.txt", true), "");
    FileInfo info;
    ASSERT_TRUE(manager->getFileInfo("Data/Sub/Deep.txt", info));
    EXPECT_EQ(info.size, 5u);
}

TEST_F(FileManagerTest, TheShorterMountPointWins)
{
    ASSERT_NE(mount(zip("mixed.zip"), "Menu"), nullptr);
    ASSERT_NE(mount(zip("pyzip.zip"), "menu/sub"), nullptr);
    EXPECT_EQ(read("menu/menu/b.txt"), "menu b\n");
    // menu/sub/... asks only the archives of menu/.
    EXPECT_EQ(read("menu/sub/data/mixedcase.txt"), "<missing>");
    std::vector<IArchive*> archives;
    manager->getArchives(archives);
    ASSERT_EQ(archives.size(), 2u);
}

TEST_F(FileManagerTest, ArchivesOnlyModeKeepsImagesAndRootedPaths)
{
    iotest::writeFile("ui/Icon.PNG", "png");
    iotest::writeFile("ui/plain.con", "con");
    manager->setFileResolveMode(FRM_ArchivesOnly);
    // This test mounts no archive, so whatever is found comes from disk. In archives-only mode
    // that is the .png and the path with a root, but not the bare .con path.
    EXPECT_EQ(read("ui/icon.png"), "png");
    EXPECT_EQ(read("ui/plain.con"), "<missing>");
    EXPECT_EQ(read("@ROOT@/ui/plain.con"), "con");
    manager->setFileResolveMode(FRM_Any);
    EXPECT_EQ(read("ui/plain.con"), "con");
}

TEST_F(FileManagerTest, MountingRules)
{
    iotest::LogCapture info(1);
    EXPECT_EQ(manager->mountArchive(zip("mixed.zip"), "content", true), nullptr);
    EXPECT_EQ(info.count("not supported in runtime"), 1);

    IArchive* first = mount(zip("MIXED.zip"), "Content");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getMountFlag(), true);
    // MIXED.zip and mixed.zip are the same archive, which cannot be mounted twice, not even at
    // another point.
    EXPECT_EQ(mount(zip("mixed.zip"), "other"), nullptr);
    EXPECT_EQ(mount(zip("missing.zip"), "other"), nullptr);
    EXPECT_TRUE(manager->hasMounts());
    EXPECT_EQ(read("CONTENT/objects/vehicles/tank.con"), "ObjectTemplate.create Tank\nObjectTemplate.mass 40\n");

    // A plain name that matches nothing gives false. A pattern gives true in that case, as
    // UnmountByPatternIgnoresCase shows.
    EXPECT_FALSE(manager->unmountArchive("elsewhere.zip"));
    EXPECT_TRUE(manager->unmountArchive(zip("mixed.zip")));
    EXPECT_EQ(read("content/objects/vehicles/tank.con"), "<missing>");
}

TEST_F(FileManagerTest, UnmountByPatternIgnoresCase)
{
    const std::string folder = fs::path(zips()).filename().string();
    fs::create_directories("levels/map");
    fs::copy_file(zips() + "/pyzip.zip", "levels/map/server.zip");
    ASSERT_NE(mount("Levels/Map/Server.zip", "levels/map"), nullptr);
    ASSERT_NE(mount(zip("mixed.zip"), "content"), nullptr);
    // The leading star makes this a pattern. LEVELS matches Levels/Map/Server.zip, so the text
    // need not stand at the end of the name.
    EXPECT_TRUE(manager->unmountArchive("*LEVELS"));
    std::vector<IArchive*> archives;
    manager->getArchives(archives);
    ASSERT_EQ(archives.size(), 1u);
    EXPECT_EQ(archives[0]->getName(), folder + "/mixed.zip");
    EXPECT_TRUE(manager->unmountArchive("*nothing-matches"));
}

TEST_F(FileManagerTest, ListingsMergeArchivesAndFallBackToDisk)
{
    iotest::writeFile("mod/Loose/One.txt", "1");
    iotest::writeFile("Loose/one.TXT", "1");
    iotest::writeFile("Loose/two.txt", "2");
    manager->addSearchPath("mod");
    std::vector<FileInfo> list;
    // mod/Loose/One.txt and Loose/one.TXT count as one name, so three files give two entries, and
    // the spelling from the first search folder is kept.
    ASSERT_EQ(manager->findFiles("loose", false, list), 2u);
    EXPECT_EQ(list[0].name, "One.txt");
    EXPECT_EQ(list[1].name, "two.txt");

    // A folder covered by a mount point is never listed from disk.
    iotest::writeFile("content/disk-only.txt", "d");
    ASSERT_NE(mount(zip("mixed.zip"), "content"), nullptr);
    EXPECT_EQ(manager->findFiles("content/nothing-here", false, list), 0u);
    EXPECT_EQ(manager->findFiles("content/menu", false, list), 1u);
    // The empty name lists nothing although the work folder has entries. @ROOT@/ does list them,
    // as the next test shows.
    EXPECT_EQ(manager->findFiles("", false, list), 0u);
}

TEST_F(FileManagerTest, ARefusedRootListsNothing)
{
    iotest::writeFile("top.con", "x");
    std::vector<FileInfo> list;
    // Fills the list, so that the first refused folder below also proves that old entries are
    // cleared.
    ASSERT_GT(manager->findFiles("@ROOT@/", false, list), 0u);
    for (const char* folder : {"@ROOT@/..", "@ROOT@/../", "@HOME@/../..", "@ROOT@/a/../../b"}) {
        EXPECT_EQ(manager->findFiles(folder, false, list), 0u) << folder;
        EXPECT_TRUE(list.empty()) << folder;
    }
}

TEST_F(FileManagerTest, OpenWithACreateModeAndReadAccessCreatesTheFile)
{
    IStream* stream = manager->open("Made/" + pid + ".txt", FileOpenMode::CreateNew, FileAccess::Read, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getSize(), 0u);
    stream->release();
    EXPECT_TRUE(fs::is_regular_file("Made/" + pid + ".txt"));
}

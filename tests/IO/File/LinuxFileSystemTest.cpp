/*
 * Checks the disk file system directly, without a manager above it. Tests set up files with iotest
 * and std::filesystem, act through system, and then look at the real disk again, so that the
 * spelling of names and leftover temporary files are seen as they are. Paths are relative to the
 * work folder, which tests of one process share; the tests therefore keep to folders or file names
 * of their own. Write failures are provoked with FileSizeLimit, which changes the whole process
 * and is held only in a small scope.
 */
#include "FileTestSupport.h"

#include "IO/File/CompletedRequest.h"
#include "IO/File/LinuxFileSystem.h"
#include "IO/File/Stream.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace io;
namespace fs = std::filesystem;

// Named, so the fixtures stay usable when the files are combined into one
// unit (unity builds).
namespace linux_fs_test {

class LinuxFileSystemTest : public ::testing::Test {
protected:
    LinuxFileSystemTest()
        : system(static_cast<LinuxFileSystem*>(
              static_cast<IFileSystem*>(createLinuxFileSystem(kIdFileSystem, nullptr))))
    {
    }
    ~LinuxFileSystemTest() override { system->release(); }

    std::string read(const std::string& path)
    {
        // open gives nullptr on failure, reported here as "<missing>" to tell it from an empty
        // file. A stream that was opened has to be released by hand.
        IStream* stream = system->open(path, FileOpenMode::OpenExisting, FileAccess::Read, 0);
        if (!stream)
            return "<missing>";
        std::string text(stream->getSize(), '\0');
        text.resize(stream->read(text.data(), static_cast<std::uint32_t>(text.size())));
        stream->release();
        return text;
    }

    bool writeStream(const std::string& path, const std::string& text)
    {
        IStream* stream = system->open(path, FileOpenMode::CreateAlways, FileAccess::Write, 0);
        if (!stream)
            return false;
        bool whole = stream->write(text.data(), static_cast<std::uint32_t>(text.size())) == text.size();
        // close stands on the left of && so that it runs even after a short write. Its result
        // counts because a buffered write or the final replacement can still fail at this point.
        whole = stream->close() && whole;
        stream->release();
        return whole;
    }

    LinuxFileSystem* system;
};

// Lets writes beyond a size fail (EFBIG) while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default SIGXFSZ would end the process. Ignored, it lets the write return an error
        // instead, and it stays ignored after the limit is lifted.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        // Only the soft limit is lowered. An ordinary process may not raise its hard limit again,
        // and the destructor has to restore the saved values.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
    rlimit m_saved{};
};

} // namespace linux_fs_test

using namespace linux_fs_test;

TEST_F(LinuxFileSystemTest, NamesMatchWithoutRegardToCase)
{
    iotest::writeFile("Objects/Vehicles/Tank.con", "tank");
    EXPECT_EQ(read("objects/VEHICLES/tank.CON"), "tank");
    EXPECT_EQ(read("Objects\\Vehicles\\Tank.con"), "tank");
    EXPECT_TRUE(system->exists("OBJECTS/vehicles"));
    FileInfo info;
    ASSERT_TRUE(system->getFileInfo("objects/vehicles/TANK.con", info));
    // The name comes back as it is spelled on disk and without its folder, not as the caller wrote
    // it.
    EXPECT_EQ(info.name, "Tank.con");
    EXPECT_EQ(info.size, 4u);
    EXPECT_FALSE(info.isDirectory);
    EXPECT_NE(info.lastWriteTime.value(), 0u);
}

TEST_F(LinuxFileSystemTest, ADanglingLinkOrAPipeSpoilsNothing)
{
    iotest::writeFile("Odd/Real.txt", "real");
    const fs::path folder = fs::path(iotest::workFolder()) / "Odd";
    // The target does not exist, so following the link fails. One such entry must not stop the
    // listing of the whole folder.
    fs::create_symlink("nowhere", folder / "dangling");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0644), 0);
    // The listing still resolves names without regard to case.
    EXPECT_EQ(read("odd/REAL.TXT"), "real");
    std::vector<FileInfo> list;
    EXPECT_GE(system->findFiles("Odd", false, list), 1u);
    // A named pipe is no file: opening it fails at once instead of waiting
    // for a writer.
    EXPECT_EQ(read("Odd/pipe"), "<missing>");
}

TEST_F(LinuxFileSystemTest, ExactMatchFirstThenFirstInByteOrderLoggedOnce)
{
    iotest::writeFile("Dup/ab.txt", "lower");
    iotest::writeFile("Dup/AB.txt", "upper");
    iotest::LogCapture log;
    // An exact spelling decides at once, so neither of these two lookups logs anything.
    EXPECT_EQ(read("Dup/ab.txt"), "lower");
    EXPECT_EQ(read("Dup/AB.txt"), "upper");
    EXPECT_EQ(log.lines().size(), 0u);
    // No file is spelled Ab.txt, so the first match in byte order is taken: "A" (65) comes before
    // "a" (97), which gives AB.txt. The second inexact lookup finds the same file and must not log
    // again.
    EXPECT_EQ(read("dup/Ab.txt"), "upper");
    EXPECT_EQ(read("DUP/aB.TXT"), "upper");
    EXPECT_EQ(log.count("differ only in case"), 1);
}

TEST_F(LinuxFileSystemTest, AFileAddedAfterAListingIsFound)
{
    iotest::writeFile("Late/other.txt", "o");
    // This miss looks into the folder before X.TXT exists. Whatever is remembered from it must not
    // hide the file added next.
    EXPECT_EQ(read("late/x.txt"), "<missing>");
    iotest::writeFile("Late/X.TXT", "added");
    EXPECT_EQ(read("late/x.txt"), "added");
}

TEST_F(LinuxFileSystemTest, NewFilesKeepTheSpellingGivenInsideExistingFolders)
{
    fs::create_directories("NewDir");
    // newdir matches the existing NewDir, which is used as it is, while the new file keeps the
    // spelling given. Where no folder matches, as with Fresh/Sub, the folders are created as
    // spelled.
    ASSERT_TRUE(writeStream("newdir/MyFile.Con", "a\nb\n"));
    ASSERT_TRUE(writeStream("Fresh/Sub/Made.txt", "x"));
    EXPECT_EQ(iotest::listFolder("NewDir"), std::vector<std::string>{"MyFile.Con"});
    EXPECT_FALSE(fs::exists("newdir"));
    EXPECT_TRUE(fs::exists("Fresh/Sub/Made.txt"));
    // Text is written as given: no line-end conversion.
    EXPECT_EQ(iotest::readFile("NewDir/MyFile.Con"), "a\nb\n");
}

TEST_F(LinuxFileSystemTest, ReplacingKeepsTheSpellingOnDiskAndLeavesNoTemporaryFile)
{
    iotest::writeFile("Settings/ServerSettings.con", "old");
    ASSERT_TRUE(system->writeFile("settings/serversettings.con", "new", 3, true));
    // Exactly one name in the folder proves two things: no second file in the caller's spelling,
    // and no temporary file left behind.
    EXPECT_EQ(iotest::listFolder("Settings"), std::vector<std::string>{"ServerSettings.con"});
    EXPECT_EQ(iotest::readFile("Settings/ServerSettings.con"), "new");

    ASSERT_TRUE(writeStream("SETTINGS/SERVERSETTINGS.CON", "streamed"));
    EXPECT_EQ(iotest::listFolder("Settings"), std::vector<std::string>{"ServerSettings.con"});
    EXPECT_EQ(iotest::readFile("Settings/ServerSettings.con"), "streamed");
}

TEST_F(LinuxFileSystemTest, AFailedReplacementKeepsTheOldFile)
{
    iotest::writeFile("Keep/data.con", "precious");
    const std::string big(20000, 'z');
    {
        // 20000 bytes cannot fit under a limit of 4096, so both ways of writing fail partway. The
        // old text survives only if the new data goes to another file first, and the listing below
        // shows that this file is removed again.
        FileSizeLimit limit(4096);
        EXPECT_FALSE(system->writeFile("Keep/data.con", big.data(), static_cast<std::uint32_t>(big.size()), true));
        EXPECT_FALSE(writeStream("Keep/data.con", big));
    }
    EXPECT_EQ(iotest::readFile("Keep/data.con"), "precious");
    EXPECT_EQ(iotest::listFolder("Keep"), std::vector<std::string>{"data.con"});
}

TEST_F(LinuxFileSystemTest, WriteFileReportsWholeWritesOnly)
{
    // Zero bytes still create the file. The last argument allows replacing: with false the
    // existing file is refused, even though it is empty.
    EXPECT_TRUE(system->writeFile("w/empty.bin", "", 0, false));
    EXPECT_TRUE(fs::exists("w/empty.bin"));
    EXPECT_FALSE(system->writeFile("w/empty.bin", "x", 1, false));
    EXPECT_TRUE(system->writeFile("w/empty.bin", "x", 1, true));
    EXPECT_EQ(iotest::readFile("w/empty.bin"), "x");
    {
        FileSizeLimit limit(10);
        // Only 10 of the 16 bytes fit. There was no older file to keep, so the partial one must
        // vanish.
        EXPECT_FALSE(system->writeFile("w/partial.bin", "0123456789abcdef", 16, true));
    }
    EXPECT_FALSE(fs::exists("w/partial.bin"));
}

TEST_F(LinuxFileSystemTest, HiddenNamesAreNotFound)
{
    iotest::writeFile("Hidden/.secret", "s");
    iotest::writeFile("Hidden/seen.txt", "s");
    EXPECT_FALSE(system->exists("Hidden/.secret"));
    // The rule covers each name that starts with a dot, so even the folder's own "." entry is not
    // found.
    EXPECT_FALSE(system->exists("Hidden/."));
    std::vector<FileInfo> list;
    EXPECT_EQ(system->findFiles("Hidden", false, list), 1u);
}

TEST_F(LinuxFileSystemTest, RecursiveListingIsSortedWithoutRegardToCase)
{
    iotest::writeFile("List/b.txt", "1");
    iotest::writeFile("List/A.txt", "22");
    iotest::writeFile("List/Sub/c.txt", "333");
    std::vector<FileInfo> list;
    ASSERT_EQ(system->findFiles("list", true, list), 4u);
    std::vector<std::string> names;
    for (const FileInfo& info : list)
        names.push_back(info.name);
    // Names are relative to the folder listed. Byte order would put Sub before b.txt, since "S"
    // (83) is less than "b" (98); ignoring case puts b.txt first. A folder comes directly before
    // its contents.
    EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "b.txt", "Sub", "Sub/c.txt"}));
    EXPECT_TRUE(list[2].isDirectory);
    EXPECT_EQ(list[3].size, 3u);
    EXPECT_EQ(system->findFiles("List", false, list), 3u);
}

TEST_F(LinuxFileSystemTest, DeleteMoveAndCopy)
{
    iotest::writeFile("Ops/Tree/a.txt", "a");
    iotest::writeFile("Ops/Tree/Deep/b.txt", "b");
    iotest::writeFile("Ops/one.txt", "one");
    iotest::writeFile("Ops/two.txt", "two");

    // A move does not replace an existing target, so one.txt is still there for the next move.
    EXPECT_FALSE(system->moveFile("ops/one.txt", "Ops/two.txt"));
    EXPECT_TRUE(system->moveFile("ops/ONE.txt", "Ops/Moved.txt"));
    EXPECT_EQ(iotest::readFile("Ops/Moved.txt"), "one");
    EXPECT_FALSE(fs::exists("Ops/one.txt"));

    // True as third argument refuses an existing target, false overwrites it. The overwritten file
    // keeps its spelling two.txt, as the listing at the end confirms.
    EXPECT_FALSE(system->copyFile("Ops/Moved.txt", "Ops/two.txt", true));
    EXPECT_TRUE(system->copyFile("Ops/Moved.txt", "ops/TWO.txt", false));
    EXPECT_EQ(iotest::readFile("Ops/two.txt"), "one");
    EXPECT_FALSE(system->copyFile("Ops/none.txt", "Ops/x.txt", false));

    // Deletes a folder together with all it contains, not only an empty one.
    EXPECT_TRUE(system->deleteFile("ops/tree"));
    EXPECT_FALSE(fs::exists("Ops/Tree"));
    EXPECT_TRUE(system->deleteFile("Ops/Moved.txt"));
    EXPECT_FALSE(system->deleteFile("Ops/Moved.txt"));
    EXPECT_EQ(iotest::listFolder("Ops"), std::vector<std::string>{"two.txt"});
}

TEST_F(LinuxFileSystemTest, MoveAcrossFileSystemsCopies)
{
    std::error_code error;
    const fs::path other = fs::path("/dev/shm") / ("qv-move-" + std::to_string(::getpid()));
    struct stat here {};
    struct stat there {};
    // A rename works only within one file system, so the copying path is reached only if the two
    // device numbers differ. Otherwise the test would prove nothing and is skipped.
    if (::stat(".", &here) != 0 || ::stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    iotest::writeFile("Cross/Folder/f.txt", "far");
    iotest::writeFile("Cross/single.txt", "one");
    const std::string target = other.string();
    // The target does not exist yet, so the folder takes that name and f.txt lies directly below
    // it. The next move puts a file into it and needs this one to have succeeded.
    ASSERT_TRUE(system->moveFile("Cross/Folder", target));
    ASSERT_TRUE(system->moveFile("Cross/single.txt", target + "/single.txt"));
    EXPECT_EQ(iotest::readFile(target + "/f.txt"), "far");
    EXPECT_EQ(iotest::readFile(target + "/single.txt"), "one");
    EXPECT_FALSE(fs::exists("Cross/Folder"));
    EXPECT_FALSE(fs::exists("Cross/single.txt"));
    // The target lies outside the work folder, so the environment's teardown would not remove it.
    fs::remove_all(other, error);
}

TEST_F(LinuxFileSystemTest, StreamsHonourTheirAccess)
{
    iotest::writeFile("acc.bin", "0123456789");
    IStream* reader = system->open("acc.bin", FileOpenMode::OpenExisting, FileAccess::Read, Unbuffered);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->write("x", 1), 0u);
    char out[4];
    EXPECT_EQ(reader->read(out, 4), 4u);
    // Position 4 of 10 bytes leaves 6 available. A position before the start is refused.
    EXPECT_TRUE(reader->seek(SeekSet, 4));
    EXPECT_EQ(reader->getPosition(), 4u);
    EXPECT_EQ(reader->getAvailableBytes(), 6u);
    EXPECT_FALSE(reader->seek(SeekSet, -1));
    reader->release();

    IStream* writer = system->open("acc.bin", FileOpenMode::OpenExisting, FileAccess::Write, 0);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->read(out, 4), 0u);
    // OpenExisting keeps the contents, so writing at the end makes 12 bytes of the 10.
    EXPECT_TRUE(writer->seek(SeekEnd, 0));
    EXPECT_EQ(writer->write("AB", 2), 2u);
    writer->release();
    EXPECT_EQ(iotest::readFile("acc.bin"), "0123456789AB");

    // A refused open gives nullptr: CreateNew on an existing file, a mode or access value that is
    // not accepted, or a missing file.
    EXPECT_EQ(system->open("acc.bin", FileOpenMode::CreateNew, FileAccess::Write, 0), nullptr);
    EXPECT_EQ(system->open("acc.bin", static_cast<FileOpenMode>(7), FileAccess::Read, 0), nullptr);
    EXPECT_EQ(system->open("acc.bin", FileOpenMode::OpenExisting, static_cast<FileAccess>(3), 0), nullptr);
    EXPECT_EQ(system->open("Nowhere/none.bin", FileOpenMode::OpenExisting, FileAccess::Read, 0), nullptr);
}

TEST_F(LinuxFileSystemTest, AsynchronousReadsCompleteAtOnce)
{
    iotest::writeFile("async.bin", "abcdefghij");
    IStream* stream = system->open("async.bin", FileOpenMode::OpenExisting, FileAccess::Read, AsyncRead);
    ASSERT_NE(stream, nullptr);
    auto* async = static_cast<IAsyncStream*>(stream->queryInterface(kIdAsyncStream));
    ASSERT_NE(async, nullptr);
    char out[16] = {};
    // Asks for 16 bytes from offset 6 of a 10-byte file, so only the last 4 arrive. The offset
    // belongs to the request, and the stream's own position stays at 0.
    IAsyncRequest* request = async->beginRead(out, 6, 16);
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(async->endRead(request), 4u);
    EXPECT_EQ(std::string(out, 4), "ghij");
    EXPECT_EQ(stream->getPosition(), 0u);
    request->release();
    // The stream was opened for reading, so no write request is made. Nor is a read request that
    // starts at 20, beyond the end.
    EXPECT_EQ(async->beginWrite("x", 0, 1), nullptr);
    EXPECT_EQ(async->beginRead(out, 20, 4), nullptr);
    stream->release();
}

TEST_F(LinuxFileSystemTest, FoldersOfTheProgram)
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The variable counts only if it holds an absolute path. Without one this check is left out.
    if (xdg && xdg[0] == '/') {
        EXPECT_EQ(system->getHomeDirectory(), std::string(xdg) + "/Quarrybound 7300");
    }
    EXPECT_EQ(system->getRootDirectory(), iotest::workFolder());
    const std::string dump = system->getDumpFolder();
    EXPECT_EQ(dump, system->getHomeDirectory() + "/dmp/");
    // The folder has to exist once getDumpFolder has returned its name.
    EXPECT_TRUE(fs::is_directory(dump));

    std::string full = "Some/../Some/File.txt";
    // Rewrites the name in place: the ".." is resolved and the work folder put in front. This test
    // creates no such file, so the name alone is enough.
    ASSERT_TRUE(system->getFullFileName(full));
    EXPECT_EQ(full, iotest::workFolder() + "/Some/File.txt");
}

TEST_F(LinuxFileSystemTest, WritesAreBufferedAndAFailedFlushFailsTheStream)
{
    IStream* writer = system->open("buf/a.bin", FileOpenMode::CreateAlways, FileAccess::Write, 0);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->write("abcd", 4), 4u);
    // The four bytes are still in the stream's buffer, so the file has size 0 until flush.
    EXPECT_EQ(fs::file_size("buf/a.bin"), 0u);
    EXPECT_TRUE(writer->flush());
    EXPECT_EQ(fs::file_size("buf/a.bin"), 4u);
    {
        FileSizeLimit limit(10);
        // The write reports all 10 bytes because it only fills the buffer. The flush would bring
        // the file to 14 bytes, over the limit of 10, and fails. From then on the stream stays
        // failed: writes take nothing and close gives false.
        EXPECT_EQ(writer->write("0123456789", 10), 10u);
        EXPECT_FALSE(writer->flush());
        EXPECT_EQ(writer->write("x", 1), 0u);
        EXPECT_FALSE(writer->close());
    }
    writer->release();

    // Unbuffered on request.
    IStream* direct = system->open("buf/b.bin", FileOpenMode::CreateAlways, FileAccess::Write, Unbuffered);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->write("abcd", 4), 4u);
    EXPECT_EQ(fs::file_size("buf/b.bin"), 4u);
    EXPECT_TRUE(direct->close());
    direct->release();
}

TEST_F(LinuxFileSystemTest, CloseReportsTheCommitOfAReplacement)
{
    iotest::writeFile("rep/data.con", "old");
    IStream* writer = system->open("rep/data.con", FileOpenMode::CreateAlways, FileAccess::Write, 0);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->write("new", 3), 3u);
    EXPECT_TRUE(writer->close());
    // Closing again repeats the first result and does no harm, but a closed stream takes no more
    // data.
    EXPECT_TRUE(writer->close());
    EXPECT_EQ(writer->write("more", 4), 0u);
    writer->release();
    EXPECT_EQ(iotest::readFile("rep/data.con"), "new");

    // The rename fails: a folder took the file's place meanwhile.
    writer = system->open("rep/data.con", FileOpenMode::CreateAlways, FileAccess::Write, 0);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->write("newer", 5), 5u);
    // The new text is not under this name before close, so the old file can be swapped for a
    // folder in between. A file cannot be renamed onto a folder, so close must report the failure
    // and remove the temporary file.
    fs::remove("rep/data.con");
    fs::create_directory("rep/data.con");
    EXPECT_FALSE(writer->close());
    writer->release();
    EXPECT_TRUE(fs::is_directory("rep/data.con"));
    EXPECT_EQ(iotest::listFolder("rep"), std::vector<std::string>{"data.con"});
}

TEST_F(LinuxFileSystemTest, CreateModesCreateAlsoForReadAccess)
{
    for (const FileOpenMode mode : {FileOpenMode::CreateNew, FileOpenMode::CreateAlways, FileOpenMode::OpenAlways}) {
        // The mode's number goes into the name, so each mode starts without an existing file.
        const std::string path = "cr/new" + std::to_string(static_cast<int>(mode)) + ".txt";
        IStream* stream = system->open(path, mode, FileAccess::Read, 0);
        ASSERT_NE(stream, nullptr) << path;
        EXPECT_EQ(stream->getSize(), 0u);
        EXPECT_EQ(stream->write("x", 1), 0u);
        stream->release();
        EXPECT_TRUE(fs::is_regular_file(path)) << path;
    }
    iotest::writeFile("cr/old.txt", "kept");
    ::chmod("cr/old.txt", 0444);
    // The file is read-only, so for an ordinary user this works only if opening for reading asks
    // for no write permission.
    IStream* stream = system->open("cr/old.txt", FileOpenMode::OpenAlways, FileAccess::Read, 0);
    ASSERT_NE(stream, nullptr);
    char text[8];
    EXPECT_EQ(stream->read(text, 8), 4u);
    stream->release();
    EXPECT_EQ(system->open("cr/old.txt", FileOpenMode::CreateNew, FileAccess::Read, 0), nullptr);
}

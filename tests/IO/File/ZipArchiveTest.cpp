/*
 * Mounts prepared zip archives through the file manager and checks what can then be opened, listed
 * and read. A test calls mount() first, because open() resolves its paths below the mount point,
 * and then compares the drained stream with the unpacked copy from source(). Small entries are
 * read whole when opened while larger ones are streamed, so damage shows at open for the first
 * kind and as a short read for the second. Entries that can't be served are dropped with a log
 * line during the mount, so a LogCapture has to exist before mount() is called.
 */
#include "FileTestSupport.h"

#include "IO/File/IArchive.h"
#include "IO/File/MemStream.h"
#include "IO/File/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

using namespace io;
namespace fs = std::filesystem;

// Named, so the fixtures stay usable when the files are combined into one
// unit (unity builds).
namespace zip_archive_test {

class ZipArchiveTest : public ::testing::Test {
protected:
    // Keeps only the last part of the fixture path, since the tests build the names for the
    // manager as folder + "/" + name.
    ZipArchiveTest() : folder(fs::path(iotest::fixtures("zips")).filename().string()) {}

    // Mounting is allowed only for the length of this call. Returns null when the archive is
    // refused; the tests never release the returned archive.
    IArchive* mount(const std::string& name, const std::string& point)
    {
        manager->setMountingAllowed(true);
        IArchive* archive = manager->mountArchive(folder + "/" + name, point, true);
        manager->setMountingAllowed(false);
        return archive;
    }

    std::string source(const std::string& name) { return iotest::readFile(folder + "/src/" + name); }

    // Reads a stream to its end in chunks of the given size.
    static std::string drain(IStream* stream, std::uint32_t chunk)
    {
        // Starts at the stream's current position and stops at the first read of 0 bytes. A failed
        // stream therefore gives a short text and no error, so callers that expect damage compare
        // the length with getSize(). The stream is not released here.
        std::string text;
        std::string buffer(chunk, '\0');
        while (std::uint32_t got = stream->read(buffer.data(), chunk))
            text.append(buffer.data(), got);
        return text;
    }

    // Returns null when nothing can be served; otherwise the caller must release the stream.
    IStream* open(const std::string& path)
    {
        return manager->open(path, FileOpenMode::OpenExisting, FileAccess::Read, 0);
    }

    // An entry small enough to be read whole that neither open nor readFile
    // serves.
    void expectRefusedWhole(const std::string& path)
    {
        EXPECT_EQ(open(path), nullptr) << path;
        // readFile() also refuses a buffer that is too small, so an entry checked here must fit
        // into 2000 bytes for the refusal to say something about its data.
        std::string buffer(2000, '\0');
        std::uint32_t bytes = 0;
        EXPECT_FALSE(manager->readFile(path, buffer.data(), 2000, bytes)) << path;
    }

    // Declared before folder, so the manager already exists when the constructor calls fixtures()
    // to fill folder.
    iotest::ManagerFixture manager;
    std::string folder;
};

} // namespace zip_archive_test

using namespace zip_archive_test;

TEST_F(ZipArchiveTest, EntriesOpenInAnyLetterCase)
{
    ASSERT_NE(mount("mixed.zip", "Content"), nullptr);
    // The spellings differ from the stored name in letter case, and the last also uses
    // backslashes. The mount point "Content" is matched in the same loose way.
    for (const char* name : {"content/objects/vehicles/tank.con", "CONTENT/OBJECTS/VEHICLES/TANK.CON",
                             "Content\\Objects\\Vehicles\\Tank.con"}) {
        IStream* stream = open(name);
        ASSERT_NE(stream, nullptr) << name;
        EXPECT_EQ(drain(stream, 64), source("Objects/Vehicles/Tank.con"));
        stream->release();
    }
    // A trailing slash names a folder, which has no stream.
    EXPECT_EQ(open("content/objects/vehicles/"), nullptr);
    EXPECT_EQ(open("content/Empty"), nullptr);
    // Entries are read only: the same path with ReadWrite gives null.
    EXPECT_EQ(manager->open("content/menu/b.txt", FileOpenMode::OpenExisting, FileAccess::ReadWrite, 0), nullptr);
}

TEST_F(ZipArchiveTest, SmallEntriesAreReadWholeAndLargerOnesStreamed)
{
    ASSERT_NE(mount("mixed.zip", "content"), nullptr);
    IStream* small = open("content/big/exact65535.bin");
    IStream* large = open("content/big/exact65536.bin");
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    // The two sizes sit on either side of the limit: 65535 bytes come back as a memory stream,
    // while 65536 bytes do not.
    EXPECT_NE(small->queryInterface(kIdMemStream), nullptr);
    EXPECT_EQ(large->queryInterface(kIdMemStream), nullptr);
    EXPECT_EQ(small->getSize(), 65535u);
    EXPECT_EQ(large->getSize(), 65536u);
    EXPECT_EQ(drain(small, 4096), source("Big/exact65535.bin"));
    EXPECT_EQ(drain(large, 1000), source("Big/exact65536.bin"));
    small->release();
    large->release();
}

TEST_F(ZipArchiveTest, StreamedEntriesReadSeekAndClone)
{
    ASSERT_NE(mount("mixed.zip", "content"), nullptr);
    const std::string expected = source("Big/large.bin");
    IStream* stream = open("content/BIG/LARGE.BIN");
    ASSERT_NE(stream, nullptr);
    std::string text;
    // The chunks add up to 136317 bytes, and one is larger than 65536. The drain below takes the
    // rest, so a byte lost or repeated between two reads would break the comparison.
    for (std::uint32_t chunk : {1u, 777u, 65536u, 70000u, 3u}) {
        std::string buffer(chunk, '\0');
        // The argument order doesn't matter: data() only gives the address, and append copies
        // after read() has filled the buffer.
        text.append(buffer.data(), stream->read(buffer.data(), chunk));
    }
    text += drain(stream, 100000);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(stream->getAvailableBytes(), 0u);

    ASSERT_TRUE(stream->seek(SeekSet, 0));
    EXPECT_EQ(drain(stream, 50000), expected);
    // Jumps forward and back without reading in between; the bytes that follow must come from
    // 1000, not from 250000.
    ASSERT_TRUE(stream->seek(SeekSet, 250000));
    ASSERT_TRUE(stream->seek(SeekSet, 1000));
    std::string part(10, '\0');
    ASSERT_EQ(stream->read(part.data(), 10), 10u);
    EXPECT_EQ(part, expected.substr(1000, 10));
    // The position is 1010, yet a relative step backwards is refused here, although SeekSet could
    // go back just before.
    EXPECT_FALSE(stream->seek(SeekCurrent, -1));
    EXPECT_TRUE(stream->seek(SeekEnd, 0));
    EXPECT_EQ(stream->read(part.data(), 10), 0u);

    // The original stands at its end, but the copy starts at offset 0.
    IStreamBase* copy = stream->clone();
    ASSERT_NE(copy, nullptr);
    std::string head(100, '\0');
    ASSERT_EQ(copy->read(head.data(), 100), 100u);
    EXPECT_EQ(head, expected.substr(0, 100));
    copy->release();
    stream->release();
}

TEST_F(ZipArchiveTest, ListingsAgreeWithUnzip)
{
    ASSERT_NE(mount("mixed.zip", "content"), nullptr);
    // Needs the unzip tool on the machine; -Z1 prints one entry name per line.
    ASSERT_TRUE(iotest::run("unzip -Z1 " + folder + "/mixed.zip > unzip-list.txt"));
    std::vector<std::string> expected;
    std::istringstream lines(iotest::readFile("unzip-list.txt"));
    for (std::string line; std::getline(lines, line);) {
        // Folder entries end in a slash in unzip's list, while findFiles() reports files only.
        if (!line.empty() && line.back() != '/')
            expected.push_back(line);
    }
    std::vector<FileInfo> list;
    manager->findFiles("CONTENT", true, list);
    std::vector<std::string> names;
    for (const FileInfo& info : list) {
        EXPECT_FALSE(info.isDirectory);
        names.push_back(info.name);
    }
    // Both lists are sorted because the order of the entries is not part of the check.
    std::sort(expected.begin(), expected.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);

    // The folder itself holds one file; the recursive search below finds a second one in a
    // subfolder.
    ASSERT_EQ(manager->findFiles("content/menu", false, list), 1u);
    EXPECT_EQ(list[0].name, "b.txt");
    EXPECT_EQ(list[0].size, 7u);
    ASSERT_EQ(manager->findFiles("content/menu", true, list), 2u);
}

TEST_F(ZipArchiveTest, StoredDeflatedAndOutsideNames)
{
    iotest::LogCapture log;
    IArchive* archive = mount("pyzip.zip", "");
    ASSERT_NE(archive, nullptr);
    // The dropped entries share a single log line, and the archive is still mounted with its other
    // 4 files.
    EXPECT_EQ(log.count("names outside the archive"), 1);
    std::vector<FileInfo> list;
    ASSERT_EQ(archive->findFiles("", true, list), 4u);
    for (const FileInfo& info : list)
        EXPECT_EQ(info.name.find(".."), std::string::npos) << info.name;
    EXPECT_FALSE(archive->exists("../evil.txt"));
    EXPECT_FALSE(archive->exists("abs.txt"));

    IStream* deflated = open("data/deflated.con");
    ASSERT_NE(deflated, nullptr);
    EXPECT_EQ(deflated->getSize(), 5000u);
    deflated->release();
    IStream* stored = open("data/stored65536.bin");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(drain(stored, 4096).size(), 65536u);
    stored->release();
}

TEST_F(ZipArchiveTest, ReadFileNeedsRoomForTheWholeEntry)
{
    ASSERT_NE(mount("mixed.zip", "content"), nullptr);
    const std::string expected = source("Menu/b.txt");
    std::string buffer(64, '\0');
    // Starts at 99 so that the reset to 0 on failure can be seen.
    std::uint32_t bytes = 99;
    EXPECT_FALSE(manager->readFile("content/menu/b.txt", buffer.data(), 6, bytes));
    EXPECT_EQ(bytes, 0u);
    // The entry has 7 bytes and exactly 7 are enough; no room for a terminator is needed.
    ASSERT_TRUE(manager->readFile("content/menu/B.TXT", buffer.data(), 7, bytes));
    EXPECT_EQ(buffer.substr(0, bytes), expected);
}

TEST_F(ZipArchiveTest, ChecksumMismatchesFail)
{
    ASSERT_NE(mount("badcrc.zip", "bad"), nullptr);
    // An entry with a correct checksum is still served, so a mismatch affects its own entry and
    // not the whole archive.
    IStream* good = open("bad/good.txt");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(drain(good, 16), "good\n");
    good->release();

    expectRefusedWhole("bad/small.txt");

    // A streamed entry opens normally because its checksum covers data not yet read. The mismatch
    // shows as fewer bytes than getSize() promised.
    IStream* large = open("bad/large.bin");
    ASSERT_NE(large, nullptr);
    const std::uint32_t size = large->getSize();
    EXPECT_EQ(size, 200000u);
    EXPECT_LT(drain(large, 4096).size(), size);
    large->release();
}

TEST_F(ZipArchiveTest, DamagedArchivesAreRefusedWithOneLogLine)
{
    for (const char* name : {"truncated.zip", "shortdir.zip", "notzip.zip"}) {
        // A new capture for each archive, so the counts don't include the lines of the one before.
        iotest::LogCapture log;
        EXPECT_EQ(mount(name, "broken"), nullptr) << name;
        EXPECT_EQ(log.lines().size(), 1u) << name;
        EXPECT_EQ(log.count(name), 1) << name;
    }
    iotest::LogCapture log;
    // A file that doesn't exist is refused silently, unlike a damaged one.
    EXPECT_EQ(mount("absent.zip", "broken"), nullptr);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(manager->hasMounts());
}

TEST_F(ZipArchiveTest, ManyStreamsOfOneArchiveAtOnce)
{
    IArchive* archive = mount("mixed.zip", "content");
    ASSERT_NE(archive, nullptr);
    IStream* first = open("content/big/large.bin");
    IStream* second = open("content/big/large.bin");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::string a(5000, '\0');
    std::string b(5000, '\0');
    // Each stream must keep its own position: if they shared one, the second read would return
    // bytes 5000 to 9999.
    first->read(a.data(), 5000);
    second->read(b.data(), 5000);
    EXPECT_EQ(a, b);
    // A stream keeps its archive alive after the unmount.
    EXPECT_TRUE(manager->unmountArchive(folder + "/mixed.zip"));
    // The first stream has already given 5000 bytes, so 295000 are left.
    EXPECT_EQ(drain(first, 65536).size(), 300000u - 5000u);
    first->release();
    second->release();
}

TEST_F(ZipArchiveTest, Zip64ExtraFieldsGiveTheRealSizesAndPositions)
{
    // forced64.zip keeps every uncompressed size in a zip64 extra field,
    // offset64.zip every local header position.
    ASSERT_NE(mount("forced64.zip", "f64"), nullptr);
    // With zip64 the 32-bit header field holds only a marker, so a reader that took it as the
    // value would get a wrong size or look for the data in the wrong place.
    ASSERT_NE(mount("offset64.zip", "o64"), nullptr);
    const struct {
        const char* path;
        std::string expected;
    } cases[] = {
        {"f64/menu/b.txt", source("Menu/b.txt")},
        {"f64/objects/readme.txt", source("Objects/readme.TXT")},
        {"f64/big/exact65536.bin", source("Big/exact65536.bin")},
        {"f64/big/large.bin", source("Big/large.bin")},
        {"o64/a.txt", "first entry\n"},
    };
    for (const auto& c : cases) {
        IStream* stream = open(c.path);
        ASSERT_NE(stream, nullptr) << c.path;
        EXPECT_EQ(stream->getSize(), c.expected.size()) << c.path;
        EXPECT_EQ(drain(stream, 4096), c.expected) << c.path;
        stream->release();
        FileInfo info;
        // The file information must give the same size as the opened stream.
        ASSERT_TRUE(manager->getFileInfo(c.path, info)) << c.path;
        EXPECT_EQ(info.size, c.expected.size()) << c.path;
    }
    // These two entries are compared by length only.
    for (const auto& [path, size] : {std::pair<const char*, std::uint32_t>{"o64/b.con", 3000},
                                     std::pair<const char*, std::uint32_t>{"o64/c.bin", 100000}}) {
        IStream* stream = open(path);
        ASSERT_NE(stream, nullptr) << path;
        EXPECT_EQ(drain(stream, 4096).size(), size) << path;
        stream->release();
    }
    std::string buffer(16, '\0');
    std::uint32_t bytes = 0;
    ASSERT_TRUE(manager->readFile("f64/menu/b.txt", buffer.data(), 16, bytes));
    EXPECT_EQ(buffer.substr(0, bytes), source("Menu/b.txt"));
}

TEST_F(ZipArchiveTest, AnEntryOver4GiBIsIgnoredWithItsLogLine)
{
    // A sparse file: a stored entry of 4 GiB + 16 bytes whose data is a hole,
    // then a small entry placed beyond 4 GiB.
    const std::string huge = iotest::fixtures("huge");
    {
        iotest::LogCapture log;
        manager->setMountingAllowed(true);
        // Mounted by hand because mount() would put the zips folder in front of the name. The
        // entry can't be served: stream sizes are 32 bits wide, and 4 GiB + 16 bytes would wrap to
        // 16.
        IArchive* archive =
            manager->mountArchive(fs::path(huge).filename().string() + "/huge.zip", "big", true);
        manager->setMountingAllowed(false);
        ASSERT_NE(archive, nullptr);
        EXPECT_EQ(log.count("sizes over 4 GiB (such as huge.bin)"), 1);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_FALSE(manager->exists("big/huge.bin"));
        EXPECT_EQ(open("big/huge.bin"), nullptr);
        IStream* small = open("big/small.txt");
        ASSERT_NE(small, nullptr);
        EXPECT_EQ(drain(small, 64), "small entry after the large one\n");
        small->release();
        // Unmounts before the folder is deleted below, so that no mount still refers to the file.
        manager->unmountAll();
    }
    fs::remove_all(huge);
}

TEST_F(ZipArchiveTest, EncryptedEntriesAreIgnoredWithTheirLogLine)
{
    iotest::LogCapture log;
    ASSERT_NE(mount("encrypted.zip", "enc"), nullptr);
    EXPECT_EQ(log.count("encryption (such as secret.txt)"), 1);
    EXPECT_FALSE(manager->exists("enc/secret.txt"));
    EXPECT_EQ(open("enc/secret.txt"), nullptr);
    std::vector<FileInfo> list;
    // The encrypted entry is missing from the listing as well, not only refused when opened.
    ASSERT_EQ(manager->findFiles("enc", true, list), 1u);
    EXPECT_EQ(list[0].name, "Menu/b.txt");
    IStream* plain = open("enc/menu/b.txt");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(drain(plain, 16), source("Menu/b.txt"));
    plain->release();
}

TEST_F(ZipArchiveTest, DataEndingBeforeTheDeclaredSizeFailsTheStream)
{
    ASSERT_NE(mount("short.zip", "short"), nullptr);
    // Streamed entries: the reads stop short and the stream is failed.
    for (const char* path : {"short/deflated.con", "short/stored.con"}) {
        IStream* stream = open(path);
        ASSERT_NE(stream, nullptr) << path;
        const std::uint32_t size = stream->getSize();
        EXPECT_LT(drain(stream, 4096).size(), size) << path;
        // A failed stream reports nothing available, although fewer bytes than its declared size
        // were delivered.
        EXPECT_EQ(stream->getAvailableBytes(), 0u) << path;
        // The offset size - 1 lies inside the declared size, so this seek is refused because the
        // stream has failed, not because of its range.
        EXPECT_FALSE(stream->seek(SeekSet, static_cast<std::int32_t>(size - 1))) << path;
        stream->release();
    }
    // An entry read whole is refused.
    expectRefusedWhole("short/small.con");
    // Another entry of the same archive is not affected by the damaged ones.
    IStream* tail = open("short/tail.txt");
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(drain(tail, 16), "after\n");
    tail->release();
}

TEST_F(ZipArchiveTest, EntryNamesAreNormalisedLikeRequestsAndLongOnesLoggedCut)
{
    iotest::LogCapture log;
    ASSERT_NE(mount("names.zip", "n"), nullptr);
    ASSERT_EQ(log.count("names longer than 4095 bytes"), 1);
    for (const std::string& line : log.lines())
        EXPECT_LT(line.size(), 400u);
    std::vector<FileInfo> list;
    manager->findFiles("n", true, list);
    std::vector<std::string> names;
    for (const FileInfo& info : list)
        names.push_back(info.name);
    std::sort(names.begin(), names.end());
    // Sorting goes by byte value, so "Data/Sub" comes before "Data/ok": capitals sort before small
    // letters.
    EXPECT_EQ(names, (std::vector<std::string>{"Data/Double.txt", "Data/Sub/Dot.txt", "Data/ok.txt", "Top.txt"}));
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"n/data/double.txt", "double\n"}, {"n/data//double.txt", "double\n"}, {"n/top.txt", "top\n"},
        {"n/./top.txt", "top\n"},          {"n/data/sub/dot.txt", "dot\n"},    {"n/data/./sub/dot.txt", "dot\n"},
    };
    // Doubled slashes and "./" parts vanish from the requests too, so several spellings reach one
    // entry.
    for (const auto& c : cases) {
        IStream* stream = open(c.path);
        ASSERT_NE(stream, nullptr) << c.path;
        EXPECT_EQ(drain(stream, 16), c.expected) << c.path;
        stream->release();
    }
}

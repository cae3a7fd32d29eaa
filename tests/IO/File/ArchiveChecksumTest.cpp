/*
 * Checks the script and archive digests of ArchiveChecksum against values worked out by other
 * programs: md5sum for the scripts and a Python reference for the sampled archives. Each test sets
 * up a file manager, adds the mod folder and mounts the archives where it needs them, then calls
 * compute and compares the digests as hex text. The tests need a shell with md5sum and Python at
 * the path used below.
 */
#include "FileTestSupport.h"

#include "IO/File/ArchiveChecksum.h"
#include "IO/File/IArchive.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace io;
namespace fs = std::filesystem;

// Named, so the fixtures stay usable when the files are combined into one
// unit (unity builds).
namespace archive_checksum_test {

std::string firstLine(const std::string& text)
{
    // Without a newline find returns npos, and substr then gives the whole text.
    return text.substr(0, text.find('\n'));
}

class ArchiveChecksumTest : public ::testing::Test {
protected:
    ArchiveChecksumTest() : mod(fs::path(iotest::fixtures("checksum")).filename().string() + "/mods/qv7300") {}

    // The archives as they lie on disk, below the mod folder.
    const std::vector<std::string> archives = {"levels/map2/Server.zip", "small.zip", "plus1.zip",
                                               "levels/Map1/server.zip", "B40000.zip", "exact.zip"};
    std::string mod;
};

} // namespace archive_checksum_test

using namespace archive_checksum_test;

TEST(ArchiveDigestText, IsLowerCaseHexByteZeroFirst)
{
    iotest::ManagerFixture manager;
    ArchiveChecksum checksum;
    checksum.compute(true);
    // No script exists: the digest of nothing.
    EXPECT_EQ(ArchiveChecksum::formatDigestHex(checksum.getScriptDigest()), "d41d8cd98f00b204e9800998ecf8427e");
    Digest digest{};
    // The first and last bytes pin the byte order, and 0x01 also shows that a small byte keeps its
    // leading zero.
    digest[0] = 0xab;
    digest[15] = 0x01;
    EXPECT_EQ(ArchiveChecksum::formatDigestHex(digest), "ab000000000000000000000000000001");
}

TEST_F(ArchiveChecksumTest, ScriptDigestEqualsMd5sumOfTheScripts)
{
    iotest::ManagerFixture manager;
    manager->addSearchPath(mod);
    // The order of the files matters, because the digest covers their bytes as one run.
    ASSERT_TRUE(iotest::run("cd '" + mod + "' && cat ClientArchives.con ServerArchives.con GameLogicInit.con | md5sum > " +
                            iotest::workFolder() + "/scripts.md5"));
    ArchiveChecksum checksum;
    checksum.compute(true);
    // md5sum prints the 32 hex digits first and the input's name after them, so the rest is cut
    // off.
    EXPECT_EQ(ArchiveChecksum::formatDigestHex(checksum.getScriptDigest()),
              firstLine(iotest::readFile("scripts.md5")).substr(0, 32));
}

TEST_F(ArchiveChecksumTest, SampledDigestsMatchTheReference)
{
    std::string reference;
    // The slot goes both to the reference and to setSampleSlot, so both sides sample alike.
    for (int slot : {0, 3}) {
        std::string paths;
        for (const std::string& archive : archives)
            paths += " '" + mod + "/" + archive + "'";
        const std::string script = std::string(QV_SOURCE_ROOT) + "/tests/IO/File/archive_digest_reference.py";
        const std::string out = "reference-" + std::to_string(slot) + ".txt";
        ASSERT_TRUE(iotest::run("/usr/bin/python3 '" + script + "' " + std::to_string(slot) + paths + " > " + out));
        const std::string expected = iotest::readFile(out);

        // Mounted in two different orders: the digests do not change.
        for (bool reversed : {false, true}) {
            // A new manager for each pass keeps the mounts of the first order out of the second.
            iotest::ManagerFixture manager;
            manager->addSearchPath(mod);
            manager->setMountingAllowed(true);
            std::vector<std::string> order = archives;
            if (reversed)
                std::reverse(order.begin(), order.end());
            int point = 0;
            // Mount points are numbered by mount order, so exact.zip is m5 in the first pass and
            // m0 in the reversed one. The digests must depend on neither the order nor the mount
            // point.
            for (const std::string& archive : order)
                ASSERT_NE(manager->mountArchive(archive, "m" + std::to_string(point++), true), nullptr) << archive;
            ArchiveChecksum checksum;
            checksum.setSampleSlot(slot);
            checksum.compute(false);
            // The reference prints the archive digest and then the level archive digest, each on
            // its own line, and the text is built the same way here.
            EXPECT_EQ(ArchiveChecksum::formatDigestHex(checksum.getArchiveDigest()) + "\n" +
                          ArchiveChecksum::formatDigestHex(checksum.getLevelArchiveDigest()) + "\n",
                      expected)
                << "slot " << slot;
        }
    }
}

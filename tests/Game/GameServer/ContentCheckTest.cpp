// The content check: the digest lists the server reads, the judgement of a
// client's digests, and the sample mod's committed lists against what the
// script that writes them gives.

#include "ServerTestSupport.h"

#include "Game/GameServer/ContentCheck.h"
#include "IO/File/ArchiveChecksum.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

using namespace game;
namespace fs = std::filesystem;

TEST(ContentDigestListTest, PairsTriplesAndWhereAReadEnds)
{
    // parseDigestList reports no error; it returns what was read before the first thing it cannot
    // take. So a bad key in the middle, as x1 below, loses the good entry after it as well, and a
    // word of 70 characters ends the read too.
    const struct {
        const char* what;
        const char* text;
        bool withNames;
        DigestList expected;
    } cases[] = {
        {"pairs, any white space", "0 aa\r\n1\tbb\n\n  2 cc", false, {{0, "aa"}, {1, "bb"}, {2, "cc"}}},
        {"a later key replaces", "3 aa\n3 bb\n", false, {{3, "bb"}}},
        {"triples, the name unused", "map 0 aa\nmap 7 bb\n", true, {{0, "aa"}, {7, "bb"}}},
        {"signed keys", "-1 aa +2 bb", false, {{-1, "aa"}, {2, "bb"}}},
        {"a key that is no number ends the read", "0 aa\nx1 bb\n2 cc\n", false, {{0, "aa"}}},
        {"a key with trailing letters", "0 aa\n1x bb\n", false, {{0, "aa"}}},
        {"a key past 32 bits", "0 aa 4294967296 bb", false, {{0, "aa"}}},
        {"a level list read as pairs stops at its first name", "map 0 aa", false, {}},
        {"an incomplete last entry is dropped", "0 aa 1", false, {{0, "aa"}}},
        {"an overlong word ends the read", "0 aa 1 " "0123456789012345678901234567890123456789012345678901234567890123456789", false,
         {{0, "aa"}}},
        {"empty", "", false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContentCheck::parseDigestList(c.text, c.withNames, "test.md5"), c.expected) << c.what;

    // The number of keys is bounded; repeats of a known key still count.
    std::string many;
    // With <= this writes kMaxEntries + 1 different keys, one more than the list takes. Reading
    // stops at the surplus key, so the line "0 replaced" after it is not reached and key 0 keeps
    // "d".
    for (std::size_t i = 0; i <= ContentCheck::kMaxEntries; ++i)
        many += std::to_string(i) + " d\n";
    many += "0 replaced\n";
    const DigestList list = ContentCheck::parseDigestList(many, false, "many.md5");
    EXPECT_EQ(list.size(), ContentCheck::kMaxEntries);
    EXPECT_EQ(list.at(0), "d");
}

// The three digests a client answers with, as judge takes them: a is compared with the server's
// own digest, b with the standard list's entry for the key, c with the level list's entry.
struct Digests {
    std::uint8_t a[16] = {};
    std::uint8_t b[16] = {};
    std::uint8_t c[16] = {};
};

// Sixteen equal bytes as hex text, so hexOf(0xb4) matches a client digest filled with 0xb4. Using
// ArchiveChecksum's formatter spares the test any assumption about letter case.
std::string hexOf(std::uint8_t fill)
{
    io::Digest d{};
    d.fill(fill);
    return io::ArchiveChecksum::formatDigestHex(d);
}

TEST(ContentCheckJudgeTest, VerdictsForEachDigest)
{
    ContentCheck check;
    // Key 4 is in both lists and key 5 in the standard list alone, which separates a missing level
    // entry from a missing standard one.
    check.set(hexOf(0xa1), {{4, hexOf(0xb4)}, {5, hexOf(0xb5)}}, true);
    check.setLevel({{4, hexOf(0xc4)}}, true);
    auto answer = [](std::uint8_t a, std::uint8_t b, std::uint8_t c) {
        Digests d;
        std::fill(std::begin(d.a), std::end(d.a), a);
        std::fill(std::begin(d.b), std::end(d.b), b);
        std::fill(std::begin(d.c), std::end(d.c), c);
        return d;
    };
    const struct {
        const char* what;
        int key;
        // The client's connection state, -1 for none. State 1 comes before the level is loaded and
        // is ignored even with wrong digests; -1, 2 and 4 are judged in these cases.
        int state;
        Digests digests;
        ContentVerdict verdict;
    } cases[] = {
        {"all match", 4, 2, answer(0xa1, 0xb4, 0xc4), ContentVerdict::Passed},
        {"without a connection the answer counts", 4, -1, answer(0xa1, 0xb4, 0xc4), ContentVerdict::Passed},
        {"before the level is loaded: ignored", 4, 1, answer(0, 0, 0), ContentVerdict::Ignored},
        {"first digest differs", 4, 4, answer(0xa2, 0xb4, 0xc4), ContentVerdict::Failed},
        {"second digest differs", 4, 2, answer(0xa1, 0xb5, 0xc4), ContentVerdict::Failed},
        {"third digest differs", 4, 2, answer(0xa1, 0xb4, 0xc5), ContentVerdict::Failed},
        {"key only in the standard list", 5, 2, answer(0xa1, 0xb5, 0), ContentVerdict::Failed},
        {"key in neither list", 6, 2, answer(0xa1, 0, 0), ContentVerdict::Failed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check.judge(c.key, c.state, c.digests.a, c.digests.b, c.digests.c), c.verdict) << c.what;
    }

    // Without the level's list only the first digest and the standard key
    // count; a wrong first digest still fails.
    check.setLevel({}, false);
    // The second digest is 0xee, which differs from the 0xb5 filed for key 5, and still passes:
    // without the level list b is not compared. Key 6 fails because it is missing from the
    // standard list.
    const Digests other = answer(0xa1, 0xee, 0xee);
    EXPECT_EQ(check.judge(5, 2, other.a, other.b, other.c), ContentVerdict::Passed);
    EXPECT_EQ(check.judge(6, 2, other.a, other.b, other.c), ContentVerdict::Failed);
    const Digests wrongFirst = answer(0x00, 0xb5, 0);
    EXPECT_EQ(check.judge(5, 2, wrongFirst.a, wrongFirst.b, wrongFirst.c), ContentVerdict::Failed);

    // Without the standard list nothing is checked.
    check.set(hexOf(0xa1), {}, false);
    EXPECT_EQ(check.judge(4, 4, wrongFirst.a, wrongFirst.b, wrongFirst.c), ContentVerdict::Ignored);

    const std::string name = "Able";
    EXPECT_EQ(ContentCheck::kickLine(0, nullptr), "kicking client 0 for using modified data");
    EXPECT_EQ(ContentCheck::kickLine(3, &name), "kicking client 3 (Able) for using modified data");
}

TEST(ContentCheckFilesTest, StartUpAndLevelListsThroughTheFileManager)
{
    test::ServerEnvironment env;
    ContentCheck check;
    // No standard list: the check is off for the run.
    EXPECT_FALSE(check.startUp("mods/qv7300"));
    EXPECT_FALSE(check.isEnabled());
    // The server's digest is that of its start-up scripts (none here).
    EXPECT_EQ(check.getServerDigest(), "d41d8cd98f00b204e9800998ecf8427e");

    env.write("std_archive.md5", "0 aa\n1 bb\n");
    env.write("Init.con", "rem start\n");
    EXPECT_TRUE(check.startUp("mods/qv7300"));
    EXPECT_EQ(check.getStandardList(), (DigestList{{0, "aa"}, {1, "bb"}}));
    io::ArchiveChecksum scripts;
    scripts.compute(true);
    EXPECT_EQ(check.getServerDigest(), io::ArchiveChecksum::formatDigestHex(scripts.getScriptDigest()));
    EXPECT_NE(check.getServerDigest(), "d41d8cd98f00b204e9800998ecf8427e");

    EXPECT_FALSE(check.loadLevel("Levels/", "flats"));
    fs::create_directories(env.folder() + "/Levels/flats");
    env.write("Levels/flats/archive.md5", "flats 0 cc\nflats 1 dd\n");
    EXPECT_TRUE(check.loadLevel("Levels/", "flats"));
    EXPECT_TRUE(check.isLevelChecked());
    EXPECT_EQ(check.getLevelList(), (DigestList{{0, "cc"}, {1, "dd"}}));
    // Another level without a list clears the old one.
    EXPECT_FALSE(check.loadLevel("Levels", "ridge"));
    EXPECT_TRUE(check.getLevelList().empty());

    // A file past the size cap is read up to it, whole words only.
    std::string big;
    // A line is 43 characters: one digit, a blank, 40 letters and the line break. Keys repeat from
    // 0 to 9, so ten entries are expected however many lines fit under the cap.
    for (int key = 0; big.size() < ContentCheck::kMaxFileBytes + 100; ++key)
        big += std::to_string(key % 10) + " " + std::string(40, static_cast<char>('a' + key % 26)) + "\n";
    env.write("std_archive.md5", big);
    EXPECT_TRUE(check.startUp("mods/qv7300"));
    EXPECT_EQ(check.getStandardList().size(), 10u);
}

// --- the sample mod's digest lists -------------------------------------------

std::string slurp(const fs::path& path)
{
    // Binary mode keeps line ends as they are, so lists compare byte for byte. A missing file
    // gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int runShell(const std::string& command)
{
    // The command sits inside single quotes, so it may hold double quotes but no single quote of
    // its own. The result is the status of std::system, 0 on success.
    return std::system(("bash -c '" + command + "'").c_str());
}

class DigestScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The random seed and the object's address make the name, so runs side by side are
        // unlikely to share a folder. A leftover of the same name is deleted before use.
        work = fs::temp_directory_path() /
               ("qv_digests_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::remove_all(work);
        fs::create_directories(work);
    }
    void TearDown() override { fs::remove_all(work); }

    std::string script() const { return std::string(QV_SOURCE_ROOT) + "/scripts/content_digests.sh"; }
    fs::path work;
};

TEST_F(DigestScriptTest, CommittedListsOfTheSampleModAreWhatTheScriptWrites)
{
    const fs::path mod = fs::path(QV_SOURCE_ROOT) / "mods" / "qv7300";
    // The second argument sends the lists to the work folder, leaving the committed ones untouched
    // for the comparison.
    ASSERT_EQ(runShell("bash \"" + script() + "\" \"" + mod.string() + "\" \"" + work.string() + "\""), 0);
    std::vector<fs::path> written;
    for (const auto& entry : fs::recursive_directory_iterator(work)) {
        if (entry.is_regular_file())
            written.push_back(fs::relative(entry.path(), work));
    }
    // With no file written the loop below would pass without comparing a thing.
    ASSERT_FALSE(written.empty());
    for (const fs::path& file : written) {
        ASSERT_TRUE(fs::exists(mod / file)) << file << " is not committed; run scripts/content_digests.sh";
        EXPECT_EQ(slurp(mod / file), slurp(work / file)) << file << " is stale; run scripts/content_digests.sh";
    }
    // Every committed list is one the script still writes.
    for (const auto& entry : fs::recursive_directory_iterator(mod)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && (name == "std_archive.md5" || name == "archive.md5")) {
            EXPECT_TRUE(fs::exists(work / fs::relative(entry.path(), mod))) << entry.path() << " is left over";
        }
    }
}

// The script's sampling against the reference the archive checksum is
// tested with, on archives around the walk's size.
TEST_F(DigestScriptTest, SamplingMatchesTheArchiveChecksumReference)
{
    const fs::path mod = work / "mod";
    fs::create_directories(mod / "Common");
    fs::create_directories(mod / "Levels" / "Flats");
    std::mt19937 random(5);
    auto archive = [&](const fs::path& path, std::size_t size) {
        std::ofstream out(path, std::ios::binary);
        for (std::size_t i = 0; i < size; ++i)
            out.put(static_cast<char>(random()));
    };
    // 8,192,000 bytes, or 500 blocks of 16384. The archives lie around it: b.zip is 49,229 bytes
    // longer and ends in a partial block, exact.zip hits it exactly, A.zip stays far below, and
    // Client.ZIP is a single block.
    const std::size_t walk = 16384u * 500u;
    archive(mod / "Common" / "b.zip", walk + 16384 * 3 + 77);
    archive(mod / "A.zip", 40000);
    archive(mod / "exact.zip", walk);
    archive(mod / "Levels" / "Flats" / "server.zip", 70000);
    archive(mod / "Levels" / "Flats" / "Client.ZIP", 16384);
    // The lines differ in form: a backslash in the path, a carriage return at the end, a capital F
    // in the command, and an archive that does not exist. The temporary stream closes at the end
    // of the statement, so the script finds the file complete.
    std::ofstream(mod / "ServerArchives.con") << "rem the general archives\n"
                                              << "fileManager.mountArchive Common\\b.zip Objects\n"
                                              << "fileManager.mountArchive A.zip Common\r\n"
                                              << "FileManager.mountArchive exact.zip Menu\n"
                                              << "fileManager.mountArchive missing.zip Other\n";
    // Without a second argument the script writes the lists into the mod folder itself, from where
    // they are read below.
    ASSERT_EQ(runShell("bash \"" + script() + "\" \"" + mod.string() + "\""), 0);
    const std::string stdList = slurp(mod / "std_archive.md5");
    const std::string levelList = slurp(mod / "Levels" / "Flats" / "archive.md5");
    const std::string reference = std::string(QV_SOURCE_ROOT) + "/tests/IO/File/archive_digest_reference.py";
    for (int key : {0, 3, 9}) {
        const fs::path out = work / ("reference" + std::to_string(key));
        const std::string m = mod.string();
        // The reference gets the key and the five archives, the general ones in mount order, and
        // prints two lines: the general digest, then the level digest. Three of the ten keys are
        // tried.
        ASSERT_EQ(runShell("/usr/bin/python3 \"" + reference + "\" " + std::to_string(key) + " \"" + m + "/Common/b.zip\" \"" + m +
                           "/A.zip\" \"" + m + "/exact.zip\" \"" + m + "/Levels/Flats/server.zip\" \"" + m +
                           "/Levels/Flats/Client.ZIP\" > \"" + out.string() + "\""),
                  0);
        std::istringstream lines(slurp(out));
        std::string general, level;
        std::getline(lines, general);
        std::getline(lines, level);
        // The line break in the searched text makes sure the digest ends there and is not just the
        // start of a longer one.
        EXPECT_NE(stdList.find(std::to_string(key) + " " + general + "\n"), std::string::npos) << "key " << key;
        EXPECT_NE(levelList.find("Flats " + std::to_string(key) + " " + level + "\n"), std::string::npos)
            << "key " << key;
    }
    // And the lists read back as the server reads them.
    EXPECT_EQ(ContentCheck::parseDigestList(stdList, false, "std").size(), 10u);
    // Ten entries mean that the script's keys are all different and parse, and that the level list
    // carries its name column.
    EXPECT_EQ(ContentCheck::parseDigestList(levelList, true, "level").size(), 10u);
}

} // namespace

// The server log: its name, what each message level produces, and the move
// to the game's name.

#include "AppTestSupport.h"
#include "IoTestSupport.h"

#include "Core/DebugMessage.h"
#include "Core/Dumper.h"
#include "Core/IRefCounted.h"
#include "Game/Main/LogFile.h"
#include "IO/Console/OldConsole.h"
#include "IO/File/IFileSystem.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// Only the characters these cases show as kept pass through: the dot, slash, backslash and
// underscore of the second case survive, while space, hyphen and colon are replaced.
TEST(LogFileName, UnsafeCharactersBecomeUnderscores)
{
    EXPECT_EQ(game::LogFile::makeBaseName("MY PC", "2006-05-01 12:30:00"), "QvLog_MY_PC_2006_05_01_12_30_00");
    EXPECT_EQ(game::LogFile::makeBaseName("a.b/c\\d_e", "t:1"), "QvLog_a.b/c\\d_e_t_1");
    // Replacement goes byte by byte: the two UTF-8 bytes of the accented letter give two
    // underscores, the exclamation mark a third, and the separator before the empty time the
    // fourth.
    EXPECT_EQ(game::LogFile::makeBaseName("h\xc3\xa9!", ""), "QvLog_h____");
}

// Each test gets a fresh environment with its own folder and console. A log declared in a test
// body is destroyed before env, so its closing writes still find both.
struct LogFileTest : ::testing::Test {
    io::test::IoEnvironment env;

    // Builds the path from the log's current base name, so after a move it reads the new file, not
    // the one first opened.
    std::string logText(const game::LogFile& log, const std::string& suffix = "")
    {
        return env.folder.read("Logs/" + log.getBaseName() + suffix + ".log");
    }
    std::vector<std::string> consoleLines()
    {
        std::vector<std::string> lines;
        env.console->getVisibleLines(8, lines);
        return lines;
    }
    // Matches part of a line, so a message is found whatever prefix its level puts before it. Only
    // the lines consoleLines() asks for are searched, so look for recent messages.
    bool consoleShows(const std::string& text)
    {
        for (const std::string& line : consoleLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(LogFileTest, EachLevelGoesWhereItBelongs)
{
    {
        // The block ends the log's life before the last check of the test, which needs the
        // destructor to have run.
        game::LogFile log;
        // Registered before open(), so the first message arrives while there is no file. It must
        // be dropped, not kept back and written later.
        ASSERT_TRUE(log.registerCallbacks());
        QV_LOG << "before the file";
        ASSERT_TRUE(log.open(""));
        ASSERT_TRUE(log.isOpen());
        QV_LOG << "a log line";
        QV_INFO << "an info line";
        // Built directly instead of through a macro, so that path and line number are fixed and
        // the expected texts below can spell them out.
        core::DebugMessage(core::DLWarning, "Game/Main/Test.cpp", 7, "").stream() << "a warning";
        core::DebugMessage(core::DLDebug, "Game/Main/Test.cpp", 8, "").stream() << "a debug line";
        core::DebugMessage(core::DLError, "Game/Main/Test.cpp", 12, "").stream() << "an error";
        core::DebugMessage(core::DLAssert, "Game/Main/Test.cpp", 13, "x > 0").stream() << "an assertion";
        // The expression carries two values parted by a line break: the first is expected as the
        // Hres line, the second as the ErrorString line.
        core::DebugMessage(core::DLDxAssert, "Game/Main/Test.cpp", 14, "0x80004005\nE_FAIL").stream() << "dx";

        // Flushed as written: the file holds every line while the log is open.
        const std::string text = logText(log);
        // Searching backwards from position 0 can only match at the very start, so this is a
        // "starts with" test.
        EXPECT_EQ(text.rfind("Log created ", 0), 0u);
        EXPECT_NE(text.find("\n--------------------------\n\na log line\n"), std::string::npos);
        EXPECT_EQ(text.find("before the file"), std::string::npos);
        EXPECT_EQ(text.find("an info line"), std::string::npos);
        EXPECT_EQ(text.find("a warning"), std::string::npos);
        EXPECT_EQ(text.find("a debug line"), std::string::npos);
        // The expected text stops at the build date, whose value changes from build to build.
        EXPECT_NE(text.find("Debug assertion failed!\nVersion: 1.06.25.0 Build date:"), std::string::npos);
        // An error has no expression, so Text follows Line directly; the assertion checked next
        // has an Expression line between them.
        EXPECT_NE(text.find("Module: Main\nFile: Game/Main/Test.cpp\nLine: 12\nText: an error\nCurrent confile:"),
                  std::string::npos);
        EXPECT_NE(text.find("Line: 13\nExpression: x > 0\nText: an assertion\n"), std::string::npos);
        // This level has a layout of its own: a blank line stands where the other reports give
        // version and build date.
        EXPECT_NE(text.find("Debug assertion failed!\n\nModule: Main\nFile: Game/Main/Test.cpp\nLine: 14\n\n"
                            "Text: dx\nHres: 0x80004005\nErrorString: E_FAIL\n\n"),
                  std::string::npos);

        EXPECT_TRUE(consoleShows("an info line"));
        EXPECT_TRUE(consoleShows("Warning[Main] : a warning"));
        EXPECT_FALSE(consoleShows("a log line"));

        // The crash dump quotes the assertion and error lines.
        const std::string note = core::Dumper::commentText(nullptr);
        EXPECT_NE(note.find("Game/Main/Test.cpp(12): Error: Main: an error"), std::string::npos);
        EXPECT_NE(note.find("Game/Main/Test.cpp(13): Assert: Main: (x > 0) an assertion"), std::string::npos);
    }
    // Deleted: its callbacks are gone.
    QV_INFO << "info after the log";
    // A callback still registered here would print the line, and would be working for a log that
    // no longer exists.
    EXPECT_FALSE(consoleShows("info after the log"));
}

TEST_F(LogFileTest, AGameMovesTheFileToItsName)
{
    game::LogFile log;
    log.registerCallbacks();
    ASSERT_TRUE(log.open(""));
    // The first name is kept because getBaseName() changes with each startGameLog(), and all later
    // names are built on this one.
    const std::string base = log.getBaseName();
    QV_LOG << "first";
    log.startGameLog("", "server");
    EXPECT_EQ(log.getBaseName(), base + "_server");
    // The file is moved, not copied: nothing stays behind under the old name.
    EXPECT_FALSE(env.folder.exists("Logs/" + base + ".log"));
    QV_LOG << "second";
    // A file with the next name belongs to another server of the same
    // second: it is kept, and this log takes the next free name.
    env.folder.write("Logs/" + base + "_server_server.log", "other\n");
    log.startGameLog("", "server");
    // The suffix is added to the current name, which gives base_server_server. That is taken, so
    // the number goes in before the new suffix: base_server_2_server.
    EXPECT_EQ(log.getBaseName(), base + "_server_2_server");
    QV_LOG << "third";
    EXPECT_EQ(env.folder.read("Logs/" + base + "_server_server.log"), "other\n");
    const std::string text = env.folder.read("Logs/" + base + "_server_2_server.log");
    // All three lines stand together in the last file, so both moves carried the earlier text
    // along and writing went on at its end.
    EXPECT_NE(text.find("first\nsecond\nthird\n"), std::string::npos);
    EXPECT_EQ(env.folder.listing("Logs"), base + "_server_2_server.log\n" + base + "_server_server.log\n");
}

TEST_F(LogFileTest, AFloodOfEqualLinesTakesTwoLines)
{
    std::string base;
    {
        game::LogFile log;
        log.registerCallbacks();
        ASSERT_TRUE(log.open(""));
        base = log.getBaseName();
        // The first of the 100000 equal lines is written and the other 99999 are only counted. The
        // count is written when a different line, here "next", ends the run.
        for (int i = 0; i < 100000; ++i)
            QV_LOG << "loop.inc(1): Scripts nested too deep";
        QV_LOG << "next";
        // No different line follows this run, so only closing the log can write its count: one
        // line written, two counted.
        for (int i = 0; i < 3; ++i)
            QV_LOG << "at the end";
    }
    // The count of a run still going when the log closes is written too.
    const std::string text = env.folder.read("Logs/" + base + ".log");
    EXPECT_NE(text.find("\nloop.inc(1): Scripts nested too deep\nLast message repeated 99999 more times\nnext\n"
                        "at the end\nLast message repeated 2 more times\n"),
              std::string::npos)
        << text;
}

TEST_F(LogFileTest, TheLogStopsWithOneLineAtItsSizeCap)
{
    std::string base;
    {
        game::LogFile log;
        log.registerCallbacks();
        ASSERT_TRUE(log.open(""));
        base = log.getBaseName();
        // Set after open(), so the file already holds its header; the size check below counts
        // those bytes too. The loop offers about 42,900 bytes, some ten times the cap.
        log.setSizeCap(4096);
        // Distinct lines: the collapse of equal lines does not help here.
        for (int i = 0; i < 1000; ++i)
            QV_LOG << "script.con(" << i << "): Unknown object or method!";
    }
    const std::string text = env.folder.read("Logs/" + base + ".log");
    const std::string last = "The log reached its size cap of 4096 bytes; further messages are not written to it.\n";
    // The closing notice may go beyond the cap, but nothing else may.
    EXPECT_LE(text.size(), 4096u + last.size());
    // Must stop the test on failure: with a shorter text the unsigned subtraction in the next
    // check would wrap and substr would throw.
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    EXPECT_EQ(text.find("script.con(999)"), std::string::npos);
}

// The disk as a server sees it while another one starts on the same mod in
// the same second: the other server creates its log of the same name just
// before this one creates it.
class RacingDisk final : public core::RefCounted<io::IFileSystem> {
public:
    static constexpr const char* kOtherLog = "the other server's log\n";
    // Takes a reference of its own on the wrapped disk, which the destructor gives back.
    explicit RacingDisk(io::IFileSystem* disk) : m_disk(disk) { m_disk->addRef(); }

    // Where the other server's log went ("" until it made one).
    std::string otherPath;

    // Answers with the wrapped disk's pointer, not this object's. Calls made through that pointer
    // do not pass the open() below.
    void* queryInterface(int id) override { return m_disk->queryInterface(id); }
    void initialize() override { m_disk->initialize(); }
    bool wasLastOpenFromArchive() override { return m_disk->wasLastOpenFromArchive(); }
    io::IStream* open(const std::string& path, io::FileOpenMode mode, io::FileAccess access,
                      std::uint32_t flags) override
    {
        // Strikes once, at the first open that may create a file with a log's name. Opening an
        // existing file is left alone, since no race for the name can happen there.
        if (otherPath.empty() && mode != io::FileOpenMode::OpenExisting && path.find("QvLog_") != std::string::npos) {
            otherPath = path;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            // The temporary stream is closed at the end of the statement, so the other log's text
            // is on disk before the real open below runs.
            std::ofstream(path) << kOtherLog;
        }
        return m_disk->open(path, mode, access, flags);
    }
    bool exists(const std::string& path) override { return m_disk->exists(path); }
    bool deleteFile(const std::string& path) override { return m_disk->deleteFile(path); }
    bool moveFile(const std::string& from, const std::string& to) override { return m_disk->moveFile(from, to); }
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override
    {
        return m_disk->copyFile(from, to, failIfExists);
    }
    bool readFile(const std::string& path, void* buffer, std::uint32_t capacity, std::uint32_t& bytesRead) override
    {
        return m_disk->readFile(path, buffer, capacity, bytesRead);
    }
    bool writeFile(const std::string& path, const void* data, std::uint32_t size, bool overwrite) override
    {
        return m_disk->writeFile(path, data, size, overwrite);
    }
    std::uint32_t findFiles(const std::string& folder, bool recursive, std::vector<io::FileInfo>& out) override
    {
        return m_disk->findFiles(folder, recursive, out);
    }
    bool getFileInfo(const std::string& path, io::FileInfo& out) override { return m_disk->getFileInfo(path, out); }
    bool compareFileTime(const std::string& a, const std::string& b) override { return m_disk->compareFileTime(a, b); }
    bool getFullFileName(std::string& path) override { return m_disk->getFullFileName(path); }
    void update() override { m_disk->update(); }
    std::string getHomeDirectory() override { return m_disk->getHomeDirectory(); }
    std::string getRootDirectory() override { return m_disk->getRootDirectory(); }

private:
    // Private, so the object can only end through release(), not by delete or by leaving a scope.
    ~RacingDisk() override { m_disk->release(); }
    io::IFileSystem* m_disk;
};

TEST_F(LogFileTest, AnotherServersLogOfTheSameNameIsNeverEmptied)
{
    io::IFileSystem* disk = io::g_fileManager->getFileSystem();
    // Keeps the real disk alive while the file manager holds the racing one, so that it can be put
    // back at the end.
    disk->addRef();
    auto* racing = new RacingDisk(disk);
    racing->addRef();
    io::g_fileManager->setFileSystem(racing);
    {
        game::LogFile log;
        ASSERT_TRUE(log.open(""));
        // Proves that the race took place; without it the later checks would say nothing about a
        // lost name.
        ASSERT_FALSE(racing->otherPath.empty());
        EXPECT_TRUE(log.isOpen());
        EXPECT_EQ(log.getBaseName().substr(log.getBaseName().size() - 2), "_2") << log.getBaseName();
        EXPECT_TRUE(env.folder.exists("Logs/" + log.getBaseName() + ".log"));
    }
    // Had the log opened the taken name in a mode that empties the file, this text would be gone.
    EXPECT_EQ(game::test::readFile(racing->otherPath), RacingDisk::kOtherLog);
    // The file manager goes back to the real disk before the test gives up its references.
    io::g_fileManager->setFileSystem(disk);
    disk->release();
    racing->release();
}

TEST_F(LogFileTest, AFileThatCannotBeCreatedLeavesTheLogClosed)
{
    // A plain file takes the name of the folder, so no log can be created below it.
    env.folder.write("Logs", "a file where the folder should be");
    game::LogFile log;
    log.registerCallbacks();
    // open() reports success even though no file came of it; isOpen() is what tells whether lines
    // are being written.
    EXPECT_TRUE(log.open(""));
    EXPECT_FALSE(log.isOpen());
    QV_LOG << "nowhere";
    // Starting a game does not bring a closed log to life.
    log.startGameLog("", "server");
    EXPECT_FALSE(log.isOpen());
}

TEST_F(LogFileTest, LinesThatDoNotReachTheFileAreToldOnStderrOnce)
{
    game::LogFile log;
    log.registerCallbacks();
    ASSERT_TRUE(log.open(""));
    // Long enough that the limit below leaves room for the report on stderr
    // (the limit holds for every file the process writes).
    QV_LOG << "kept " << std::string(400, 'k');
    const std::string path = "Logs/" + log.getBaseName() + ".log";
    // Writes beyond the file's present size fail (EFBIG) while the limit holds.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    // Only the soft limit is lowered, to the size the log has now. The hard limit stays, so the
    // process may raise the soft one again.
    limit.rlim_cur = env.folder.read(path).size();
    testing::internal::CaptureStderr();
    setrlimit(RLIMIT_FSIZE, &limit);
    QV_LOG << "lost one";
    QV_LOG << "lost two";
    // Lifted before the captured text and the log are read, so that the limit touches nothing but
    // the two messages.
    setrlimit(RLIMIT_FSIZE, &saved);
    const std::string told = testing::internal::GetCapturedStderr();
    // The whole output is compared: two lost lines, one report.
    EXPECT_EQ(told, "Writing the log file " + path + " failed; log lines are lost\n");
    const std::string text = env.folder.read(path);
    EXPECT_NE(text.find("kept "), std::string::npos);
    EXPECT_EQ(text.find("lost"), std::string::npos);
}

} // namespace

/*
 * Tests how file changes on disk reach registered clients. The fixture publishes the change
 * manager, turns it on and creates two watched files; tests register clients for them, alter the
 * files and step time with frame. Since the clock is manual, delays are exact and no test sleeps.
 * Clients append what they are told to one shared list, so the tests can check the order of calls
 * across clients as well as their number.
 */
#include "FileTestSupport.h"

#include "IO/File/FileChangeManager.h"
#include "IO/File/IFileSystem.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using namespace io;
namespace fs = std::filesystem;

// Named, so the fixtures stay usable when the files are combined into one
// unit (unity builds).
namespace file_change_test {

// One notification as received: the path and value given at registration, and the id of the client
// that was called.
struct Call {
    std::string path;
    std::int32_t value;
    int client;
};

class Client final : public core::RefCounted<IFileChangeClient> {
public:
    Client(int id, std::vector<Call>& calls) : m_id(id), m_calls(calls) {}
    void* queryInterface(int id) override { return id == 1 ? this : nullptr; }
    void onFileChanged(const std::string& path, std::int32_t value) override
    {
        // Recorded before the client may unregister, so the call that makes it leave still counts.
        m_calls.push_back({path, value, m_id});
        if (unregisterInCall)
            g_fileChangeManager->unregisterClient(this);
    }
    bool unregisterInCall = false;

private:
    int m_id;
    std::vector<Call>& m_calls;
};

// Moves a file's last-write time forward, as a touch a while later would.
void touch(const std::string& path, int seconds = 10)
{
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds));
}

class FileChangeManagerTest : public ::testing::Test {
protected:
    FileChangeManagerTest()
        : changes(static_cast<IFileChangeManager*>(createFileChangeManager(kIdFileChangeManager, nullptr)))
    {
        // Client::onFileChanged unregisters through this global, so it must point at the manager
        // under test.
        g_fileChangeManager = changes;
        changes->setEnabled(true);
        iotest::writeFile("Watched/a.con", "a");
        iotest::writeFile("Watched/b.con", "b");
    }
    ~FileChangeManagerTest() override
    {
        g_fileChangeManager = nullptr;
        // Clients are unregistered before their references go, so the manager is left with no
        // registration for a released client. This also runs for clients that have already left or
        // were never registered.
        for (Client* client : clients)
            changes->unregisterClient(client);
        for (Client* client : clients)
            client->release();
        changes->release();
    }

    Client* client(int id)
    {
        // The fixture keeps the pointer and releases it in its destructor, so tests must not
        // release clients themselves.
        clients.push_back(new Client(id, calls));
        return clients.back();
    }

    // One frame: the file manager polls the notifications, the manager
    // processes what has been quiet long enough.
    void frame(double seconds)
    {
        // The order matters: time moves first, then the file manager picks up new notifications,
        // and only then does the change manager judge which are old enough.
        clock.advanceSeconds(seconds);
        manager->update();
        changes->update();
    }

    platform::ManualClock clock{1'000'000'000};
    iotest::ManagerFixture manager;
    // Declared after the clock and the file manager, which are therefore built before the
    // constructor creates it and still exist when the destructor releases it.
    IFileChangeManager* changes;
    std::vector<Client*> clients;
    std::vector<Call> calls;
};

} // namespace file_change_test

using namespace file_change_test;

TEST_F(FileChangeManagerTest, ATouchedFileCallsItsOwnerOnceAfterTheDelay)
{
    // The path is watched as given; the disk resolves its case.
    EXPECT_EQ(changes->registerFile(client(1), "watched/A.con", 7), "watched/A.con");
    EXPECT_EQ(changes->registerFile(client(2), "Watched/b.con", 8), "Watched/b.con");
    touch("Watched/a.con");
    // This frame notices the touch at time 0. The next one is at 0.05 seconds, still too early,
    // and the third at 0.15 seconds, when the call is due.
    frame(0.0);
    EXPECT_TRUE(calls.empty());
    frame(0.05);
    EXPECT_TRUE(calls.empty());
    frame(0.1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, "watched/A.con");
    EXPECT_EQ(calls[0].value, 7);
    EXPECT_EQ(calls[0].client, 1);
    // Later frames without a new touch must not repeat the call.
    frame(1.0);
    frame(1.0);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(FileChangeManagerTest, FilesChangedTogetherAreReportedInOneStep)
{
    Client* shared = client(1);
    changes->registerFile(shared, "Watched/a.con", 1);
    changes->registerFile(shared, "Watched/b.con", 2);
    changes->registerFile(client(2), "Watched/a.con", 3);
    touch("Watched/a.con");
    frame(0.0);
    // The second touch comes after the first was noticed, so it is picked up at 0.05 seconds. By
    // 0.25 seconds both files have been quiet long enough and are reported in the same frame.
    touch("Watched/b.con");
    frame(0.05);
    frame(0.2);
    ASSERT_EQ(calls.size(), 3u);
    // The calls follow the order of registration, not of the files: client 1 hears of both files
    // before client 2 hears of a.con.
    EXPECT_EQ(calls[0].value, 1);
    EXPECT_EQ(calls[1].value, 2);
    EXPECT_EQ(calls[2].value, 3);
}

TEST_F(FileChangeManagerTest, AFileRenamedIntoTheFolderIsReported)
{
    changes->registerFile(client(1), "Watched/a.con", 1);
    iotest::writeFile("Elsewhere/a.con", "replacement");
    touch("Elsewhere/a.con", 20);
    // The rename puts a different file under the watched name without writing to the old one, so
    // the watch has to follow the name.
    fs::rename("Elsewhere/a.con", "Watched/a.con");
    frame(0.0);
    frame(0.2);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, "Watched/a.con");
}

TEST_F(FileChangeManagerTest, AnOwnerMayUnregisterWhileCalled)
{
    Client* leaving = client(1);
    leaving->unregisterInCall = true;
    changes->registerFile(leaving, "Watched/a.con", 1);
    changes->registerFile(client(2), "Watched/a.con", 2);
    changes->registerFile(client(3), "Watched/b.con", 3);
    touch("Watched/a.con");
    touch("Watched/b.con");
    frame(0.0);
    frame(0.2);
    // The first client leaves in the middle of the round, yet the other client of the same file
    // and the client of the other file are still called.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].client, 1);
    EXPECT_EQ(calls[1].client, 2);
    EXPECT_EQ(calls[2].client, 3);
    touch("Watched/a.con");
    frame(0.0);
    frame(0.2);
    // Only one call is added by the second touch, which shows that the first client is really
    // gone.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[3].client, 2);
}

TEST_F(FileChangeManagerTest, ADisabledManagerCallsNobodyUntilEnabled)
{
    changes->registerFile(client(1), "Watched/a.con", 1);
    changes->setEnabled(false);
    touch("Watched/a.con");
    frame(0.0);
    // Half a second is well past the delay, so only the disabled state holds the call back.
    frame(0.5);
    EXPECT_TRUE(calls.empty());
    changes->setEnabled(true);
    // No time passes here: the change seen while disabled was kept and is reported at once.
    frame(0.0);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(FileChangeManagerTest, ARemovedFileIsReportedAndUnknownFilesAreNotRegistered)
{
    Client* unknown = client(1);
    Client* owner = client(2);
    // An empty result means that nothing was registered, both for a missing file and for an empty
    // path.
    EXPECT_EQ(changes->registerFile(unknown, "Watched/missing.con", 1), "");
    EXPECT_EQ(changes->registerFile(unknown, "", 1), "");
    changes->registerFile(owner, "Watched/b.con", 2);
    fs::remove("Watched/b.con");
    frame(0.0);
    frame(0.2);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].client, 2);
    // The registration is found although the case differs and the file no longer exists. The
    // second attempt finds nothing left to remove.
    EXPECT_TRUE(changes->unregisterFile(owner, "Watched/B.con"));
    EXPECT_FALSE(changes->unregisterFile(owner, "Watched/B.con"));
}

// The launcher's main dialog on the offscreen platform with a stand-in
// process launcher: Start's checks and command line, the four server states
// the Start button shows, the restart of an ended server, Stop and its
// forced end, and Quit with its questions answered in place of a person.

#include "LauncherTestSupport.h"

#include "Core/StringUtils.h"
#include "Game/ServerSettings/MapList.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherMessageBox.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherTexts.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ProcessLauncher.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/QV7ServerLauncherDlg.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ServerCommand.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/ProfileFile.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperButton.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <signal.h>
#include <unistd.h>

namespace fs = std::filesystem;
using launcher::CQV7ServerLauncherDlg;
using launchertest::run;

namespace {

// Records what the dialog asks; its processes run until told otherwise.
class StandInLauncher : public launcher::CProcessLauncher {
public:
    // The request is recorded before refuse is looked at, so programs counts attempts and an empty
    // list proves that the dialog never asked. A null return stands for a start that failed.
    launcher::ProcessInfo* launch(const std::string& program, const std::vector<std::string>& arguments) override
    {
        programs.push_back(program);
        lastArguments = arguments;
        if (refuse)
            return nullptr;
        auto* info = new launcher::ProcessInfo();
        alive.push_back(info);
        return info;
    }
    bool isRunning(const launcher::ProcessInfo* info) const override
    {
        // Compares addresses only and never reads the object, so null and ended processes simply
        // count as not running.
        return info && std::find(alive.begin(), alive.end(), info) != alive.end();
    }
    void requestQuit(launcher::ProcessInfo* info) override
    {
        // Counts the request but leaves the process running, which lets a test play a server that
        // ignores it.
        if (isRunning(info))
            ++quitRequests;
    }
    void kill(launcher::ProcessInfo* info) override
    {
        // Frees the record in either case but counts a kill only if the process was still running,
        // so clearing away a server that ended by itself leaves kills at 0. end comes before
        // delete so that alive holds no freed pointer.
        if (!info)
            return;
        if (isRunning(info))
            ++kills;
        end(info);
        delete info;
    }
    // Plays a server that exits by itself: the record is not freed, because the dialog still holds
    // it and learns of the end at its next poll.
    void end(launcher::ProcessInfo* info) { alive.erase(std::remove(alive.begin(), alive.end(), info), alive.end()); }

    bool refuse = false;
    std::vector<std::string> programs;
    std::vector<std::string> lastArguments;
    std::vector<launcher::ProcessInfo*> alive;
    int quitRequests = 0;
    int kills = 0;
};

// Collects the boxes shown and holds the answer given to all of them, Yes unless a test changes
// it.
struct Answers {
    std::vector<QString> texts;
    std::vector<QString> captions;
    int answer = launcher::IDYES;
};

int answerBox(const QString& text, const QString& caption, unsigned, void* context)
{
    auto* answers = static_cast<Answers*>(context);
    answers->texts.push_back(text);
    answers->captions.push_back(caption);
    return answers->answer;
}

// Base classes are constructed before members, so the application exists before anything the
// fixture holds.
class MainDialogTest : public ::testing::Test, public launchertest::LauncherFirst {
protected:
    void SetUp() override
    {
        launchertest::catalogue(); // the mod's files in the working folder
        launchertest::resetSettings();
        game::MapList::getInstance().clear(true);
        // The file names the configuration to open with, and the quit test writes it; removing it
        // makes each test begin on Default.
        fs::remove(CQV7ServerLauncherDlg::iniFilePath());
        // In place before the dialog is made, so a box shown while it opens is answered instead of
        // waiting for a person.
        launcher::setMessageBoxAnswerer(&answerBox, &answers);
        stand = new StandInLauncher();
        // The dialog owns the launcher given to it; stand is only a way to look inside and must
        // not be used once that dialog is gone.
        dialog = std::make_unique<CQV7ServerLauncherDlg>(stand);
        ASSERT_TRUE(dialog->initDialog());
        // Drops whatever was shown while opening, so the tests count only their own boxes.
        answers.texts.clear();
    }
    void TearDown() override
    {
        // The dialog goes first, while the answerer and the settings it works with are still
        // there.
        dialog.reset();
        launcher::setMessageBoxAnswerer(nullptr, nullptr);
        launchertest::resetSettings();
        game::MapList::getInstance().clear(true);
    }
    // A configuration with the given lines, made current.
    void useConfiguration(const std::string& name, const std::string& lines)
    {
        // The file is closed at the end of its statement, so it is complete when the list is
        // refreshed, and the refresh has to come before select can find the name. Boxes shown on
        // the way are dropped.
        const fs::path folder = fs::path(launchertest::homeFolder()) / "ServerConfigs";
        fs::create_directories(folder);
        std::ofstream(folder / (name + ".con")) << lines;
        dialog->configurations().refreshList();
        dialog->configurations().select(name);
        answers.texts.clear();
    }
    QString startText() const { return dialog->startButton()->text(); }

    Answers answers;
    StandInLauncher* stand = nullptr; // the dialog's
    std::unique_ptr<CQV7ServerLauncherDlg> dialog;
};

TEST_F(MainDialogTest, OpensIdleOnDefaultWithTheTreeReadOnlyAndSaveOff)
{
    EXPECT_EQ(dialog->configurations().getCurrent(), "Default");
    EXPECT_EQ(startText(), "Start");
    EXPECT_FALSE(dialog->stopButton()->isEnabled());
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    EXPECT_TRUE(dialog->pollTimer().isActive());
    EXPECT_EQ(dialog->pollTimer().interval(), 100);
    EXPECT_EQ(dialog->size(), QSize(800, 600));
}

TEST_F(MainDialogTest, StartChecksStopBeforeAnythingRuns)
{
    // An empty map list.
    dialog->onStart();
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0], "No map selected.");

    // A cooperative entry allows 16 players, fewer than the 64 asked for.
    useConfiguration("coop", "sv.maxPlayers 64\nMapList.append sample_flats gpm_coop\n");
    dialog->onStart();
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0], "With the gamemode(s) you have chosen, max number of players allowed is 16.");
    EXPECT_TRUE(stand->programs.empty());
    EXPECT_EQ(startText(), "Start");
    EXPECT_FALSE(dialog->isServerRunning());
}

TEST_F(MainDialogTest, PrintShowsTheCommandLineAndStartsNothing)
{
    useConfiguration("shown", "MapList.append sample_flats gpm_cq\n");
    // The word print takes the program's place and turns the start into a box that shows the line.
    launcher::launcherTexts().exe = "print";
    dialog->onStart();
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.captions[0], "Info");
    // Each option is followed by a blank, the last one too, so the text ends in one.
    EXPECT_EQ(answers.texts[0], "print +ignoreAsserts 1 +dedicated 1 +config \"@HOME@/ServerConfigs/_serverSettings.con\" "
                                "+mapList \"@HOME@/ServerConfigs/_maplist.con\" ");
    EXPECT_TRUE(stand->programs.empty());
    // The start files were written all the same.
    EXPECT_TRUE(fs::exists(fs::path(launchertest::homeFolder()) / "ServerConfigs/_serverSettings.con"));
}

TEST_F(MainDialogTest, RankedStartNeedsTheWholeIdentity)
{
    useConfiguration("ranked", "MapList.append sample_flats gpm_cq\n");
    // Must come before ranked is set; the assertion below stops the test if ranked did not take,
    // as the identity would then not be asked for.
    launchertest::setMedalScripts(true);
    run("sv.internet 1");
    run("sv.ranked 1");
    ASSERT_TRUE(game::g_serverSettings->getRanked());
    // Region is left empty: one missing part of the three is enough to refuse the start.
    launcher::launcherTexts().provider = "acme";
    launcher::launcherTexts().type = "T";
    dialog->onStart();
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0], "You need to set provider, region and type to start a ranked server.");
    EXPECT_TRUE(stand->programs.empty());

    // Complete, the identity follows as options; past the longest line the
    // engine formats, nothing starts.
    launcher::launcherTexts().region = "EU";
    dialog->onStart();
    ASSERT_EQ(stand->programs.size(), 1u);
    // The identity comes last, as three options with one value each, so the final six arguments
    // hold all of it.
    const std::vector<std::string> tail(stand->lastArguments.end() - 6, stand->lastArguments.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"+provider", "acme", "+region", "EU", "+type", "T"}));
    // Brings the dialog back to idle: the grace timer, 2, ends the server, and the poll, 1,
    // notices. Without this the next onStart would only switch the running server to AutoRestart.
    dialog->onStop();
    dialog->onTimer(2);
    dialog->onTimer(1);
    // 5000 characters in one value push the line past the limit. The count of programs stays at
    // the one from the start before.
    launcher::launcherTexts().region = std::string(5000, 'r');
    answers.texts.clear();
    dialog->onStart();
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0].toStdString(), core::kFormatStringTooLong);
    EXPECT_EQ(stand->programs.size(), 1u);
    EXPECT_EQ(startText(), "Start");
    // The scripts lie in the folder that later tests of this process share, and TearDown does not
    // remove them.
    launchertest::setMedalScripts(false);
}

TEST_F(MainDialogTest, AFailedStartStaysIdle)
{
    useConfiguration("failing", "MapList.append sample_flats gpm_cq\n");
    // Makes launch return null, which the dialog has to report while it stays idle.
    stand->refuse = true;
    dialog->onStart();
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0], "Failed to start server!");
    EXPECT_EQ(startText(), "Start");
    EXPECT_FALSE(dialog->isServerRunning());
}

TEST_F(MainDialogTest, RunningAutoRestartRestartingAndStop)
{
    useConfiguration("live", "MapList.append sample_flats gpm_cq\n");
    dialog->onStart();
    ASSERT_EQ(stand->programs.size(), 1u);
    // The program beside the launcher, without ".exe".
    EXPECT_EQ(fs::path(stand->programs[0]).filename(), "QV7300_v32edu");
    EXPECT_EQ(startText(), "Running");
    EXPECT_EQ(dialog->startButton()->customColor(), VivarUzuzedid::makeColor(200, 232, 200));
    EXPECT_TRUE(dialog->startButton()->isToggled());
    EXPECT_TRUE(dialog->stopButton()->isEnabled());
    EXPECT_FALSE(dialog->saveButton()->isEnabled());

    // A second press while the server runs starts nothing; it only moves the state from Running to
    // AutoRestart.
    dialog->onStart();
    EXPECT_EQ(startText(), "AutoRestart");
    EXPECT_EQ(dialog->startButton()->customColor(), VivarUzuzedid::makeColor(232, 232, 200));
    EXPECT_EQ(stand->programs.size(), 1u);

    // Another configuration chosen while it runs, then the server ends: the
    // next poll starts a new one with the new configuration's start files.
    const fs::path folder = fs::path(launchertest::homeFolder()) / "ServerConfigs";
    std::ofstream(folder / "next.con") << "sv.serverName \"Next one\"\nMapList.append sample_ridge gpm_cq\n";
    dialog->configurations().refreshList();
    // Choosing a configuration leaves the running server and its state alone; the choice takes
    // effect at the restart.
    dialog->configurations().select("next");
    EXPECT_EQ(startText(), "AutoRestart");
    EXPECT_EQ(stand->programs.size(), 1u);
    // The dialog is not told of the end. It finds out in the poll, which is called directly here
    // instead of waiting for the timer.
    stand->end(stand->alive.front());
    dialog->onTimer(1);
    EXPECT_EQ(stand->programs.size(), 2u);
    EXPECT_EQ(startText(), "AutoRestart");
    // The restart wrote the start files anew, so the name from next.con must be in them.
    std::ifstream started(folder / "_serverSettings.con");
    const std::string written((std::istreambuf_iterator<char>(started)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("Next one"), std::string::npos) << written;

    // Ended again with the map list emptied: the refused restart keeps
    // "Restarting" and starts nothing.
    game::MapList::getInstance().clear(true);
    dialog->configurations().select("Default");
    // Its file is empty, so it brings no map. It also clears the recorded boxes, so the one
    // counted below comes from the refused restart.
    useConfiguration("empty", "");
    stand->end(stand->alive.front());
    dialog->onTimer(1);
    EXPECT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(startText(), "Restarting");
    EXPECT_EQ(stand->programs.size(), 2u);
    // A further poll keeps the state and does not fall back to Start.
    dialog->onTimer(1);
    EXPECT_EQ(startText(), "Restarting");
}

TEST_F(MainDialogTest, StopAsksFirstAndKillsAfterTheGrace)
{
    useConfiguration("stopping", "MapList.append sample_flats gpm_cq\n");
    dialog->onStart();
    dialog->onStart(); // AutoRestart
    // Stop also gives up the automatic restart: the text goes from AutoRestart back to Running,
    // and the server's end later starts no second program.
    dialog->onStop();
    EXPECT_EQ(stand->quitRequests, 1);
    EXPECT_TRUE(dialog->stopTimer().isActive());
    EXPECT_EQ(dialog->stopTimer().interval(), 3000);
    EXPECT_EQ(dialog->stopTimer().timerType(), Qt::PreciseTimer); // never early
    EXPECT_EQ(startText(), "Running");
    // The server ignores the request: the grace ends it, the poll goes Idle.
    dialog->onTimer(2);
    EXPECT_EQ(stand->kills, 1);
    // The kill alone does not change the button; the state moves at the next poll, which also
    // finds no restart wanted.
    dialog->onTimer(1);
    EXPECT_EQ(startText(), "Start");
    EXPECT_EQ(dialog->startButton()->customColor(), std::nullopt);
    EXPECT_EQ(stand->programs.size(), 1u);
    EXPECT_FALSE(dialog->stopTimer().isActive());
}

TEST_F(MainDialogTest, QuitAsksOnceStopsTheServerAndKeepsTheConfiguration)
{
    useConfiguration("kept", "MapList.append sample_flats gpm_cq\n");
    dialog->onStart();
    // Marks the configuration as changed, which brings up the question about saving.
    dialog->setSettingsChanged(true);
    answers.answer = launcher::IDYES;
    dialog->onQuit();
    // The second call must neither ask again nor send a second request, hence two boxes and one
    // request in all.
    dialog->onQuit();
    ASSERT_EQ(answers.texts.size(), 2u);
    EXPECT_EQ(answers.texts[0], "Do you want to save changes made to active config?");
    EXPECT_EQ(answers.texts[1], "A server is currently running, do you want to shut it down?");
    EXPECT_EQ(stand->quitRequests, 1);
    // Quit only asks the server to end; it does not force it.
    EXPECT_EQ(stand->kills, 0);
    EXPECT_EQ(VivarUzuzedid::readProfileString(CQV7ServerLauncherDlg::iniFilePath(), "Common", "Startup", ""), "kept");

    // The next dialog starts with it; a name that no longer exists, or one
    // too long for the file, leaves "Default".
    dialog.reset();
    // The old dialog is gone and its launcher with it, so stand is not used from here on. The ini
    // file is left in place, unlike in SetUp, because the new dialog has to read it.
    dialog = std::make_unique<CQV7ServerLauncherDlg>(new StandInLauncher());
    ASSERT_TRUE(dialog->initDialog());
    EXPECT_EQ(dialog->configurations().getCurrent(), "kept");
    // A name without a configuration file, and one of 300 characters; each must open Default
    // without failing.
    for (const std::string& name : {std::string("gone"), std::string(300, 'k')}) {
        VivarUzuzedid::writeProfileString(CQV7ServerLauncherDlg::iniFilePath(), "Common", "Startup", name);
        dialog.reset();
        dialog = std::make_unique<CQV7ServerLauncherDlg>(new StandInLauncher());
        ASSERT_TRUE(dialog->initDialog());
        EXPECT_EQ(dialog->configurations().getCurrent(), "Default") << name.size();
    }
}

TEST(ServerCommandTest, ProgramBesideTheLauncherOnly)
{
    // The ending is cut off whatever its case, and the rest is joined to the launcher's folder.
    EXPECT_EQ(launcher::serverProgramPath("QV7300_v32edu.exe", "/opt/qv"), "/opt/qv/QV7300_v32edu");
    EXPECT_EQ(launcher::serverProgramPath("QV7300_v32edu.EXE", "/opt/qv"), "/opt/qv/QV7300_v32edu");
    // An empty text marks a refusal: nothing left once the ending is cut off, a slash or
    // backslash, or the parent folder.
    for (const char* refused : {"", ".exe", "../bin/sh", "/bin/sh", "a\\b", ".."})
        EXPECT_EQ(launcher::serverProgramPath(refused, "/opt/qv"), "") << refused;
}

TEST(ServerCommandTest, RankedLineHasTwoBlanksBeforeTheIdentity)
{
    const launcher::ServerCommand command = launcher::buildServerCommand("sv", true, "p q", "EU", "T");
    // The line for a person puts quotes round the identity's values. The first blank before
    // +provider ends the +mapList option, as in the line without an identity, and the second
    // belongs to the identity.
    EXPECT_EQ(command.commandLine, "sv +ignoreAsserts 1 +dedicated 1 +config \"@HOME@/ServerConfigs/_serverSettings.con\" "
                                   "+mapList \"@HOME@/ServerConfigs/_maplist.con\"  +provider \"p q\" +region \"EU\" "
                                   "+type \"T\"");
    EXPECT_FALSE(command.tooLong);
    // The child gets the values as they are, one argument each.
    EXPECT_EQ(command.arguments[9], "p q");
}

} // namespace

namespace {

// Real child processes: the quit request, the forced end of a program that
// ignores it, and what is never started.
TEST(ProcessLauncherTest, QuitRequestKillAndRefusedPrograms)
{
    launcher::CProcessLauncher processes;
    EXPECT_FALSE(processes.isRunning(nullptr));
    // A null record must be accepted and do nothing.
    processes.kill(nullptr);
    EXPECT_EQ(processes.launch("/no/such/program", {}), nullptr);
    // Only a path: never a name looked up in PATH.
    EXPECT_EQ(processes.launch("sleep", {"30"}), nullptr);

    launcher::ProcessInfo* polite = processes.launch("/bin/sleep", {"30"});
    ASSERT_NE(polite, nullptr);
    EXPECT_TRUE(processes.isRunning(polite));
    processes.requestQuit(polite);
    // A child ended by a signal reports 128 plus the signal's number; SIGTERM is 15, so 143.
    EXPECT_EQ(processes.waitForExit(polite), 128 + 15);
    EXPECT_FALSE(processes.isRunning(polite));
    processes.kill(polite);

    // The shell ignores SIGTERM, and the sleep it starts inherits that, so the request ends
    // neither of them.
    launcher::ProcessInfo* stubborn = processes.launch("/bin/sh", {"-c", "trap '' TERM; sleep 30 & wait; wait"});
    ASSERT_NE(stubborn, nullptr);
    ::usleep(200 * 1000);
    // The pause before gives the shell time to set its trap, as an earlier request would end it.
    // The pause after gives the request time to work, so a shell still running has ignored it.
    processes.requestQuit(stubborn);
    ::usleep(200 * 1000);
    EXPECT_TRUE(processes.isRunning(stubborn));
    // Copied before the kill, after which the record is not touched. Signal 0 sends nothing and
    // only asks whether the id exists, which would still succeed for a child that ended but was
    // not collected.
    const int pid = stubborn->process.pid();
    processes.kill(stubborn);
    // Collected: no process with that id is left (not even a zombie).
    EXPECT_NE(::kill(pid, 0), 0);
}

} // namespace

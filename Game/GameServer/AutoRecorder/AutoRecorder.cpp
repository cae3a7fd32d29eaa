/*
 * Records each round into its own demo file and passes finished files to an external hook program
 * on a worker thread. start() opens a recording, and finish(), called directly or through the
 * end-of-round event, closes it and places the path in the thread's job slot. The worker runs the
 * hook and leaves a result, which pollUploadResult() picks up on a later frame to log a failure or
 * announce the demo. Recorder and worker share one lock, which guards the job, the thread state,
 * the stop flag and the result; it is released while the hook runs.
 */
#include "Game/GameServer/AutoRecorder/AutoRecorder.h"

#include "Core/DebugMessage.h"
#include "Core/SettingsRepository.h"
#include "Core/StringUtils.h"
#include "Core/SystemInfo.h"
#include "Game/Demo/Demo.h"
#include "Game/Demo/DemoController.h"
#include "IO/File/IFileSystem.h"
#include "Platform/File.h"
#include "Platform/Paths.h"

#include <cstring>

namespace game {

namespace {

// finish() stores a job without raising the signal, so this timeout bounds how long a new job
// waits to be noticed, about half a second.
constexpr int kPollMilliseconds = 500;
constexpr int kRoundRunning = 3;
constexpr int kGameStatusEndGame = 2;
// Names tried for one automatic file before giving up.
constexpr int kMaxNameAttempts = 1000;

const char* const kLaunchFailed = "failed to launch hook program";
const char* const kHookFailed = "autodemo hook program failed w/ non-zero exit code";

// Without a file manager, a write path or a file system the name counts as free.
bool fileTaken(const std::string& path)
{
    if (!io::g_fileManager)
        return false;
    std::string onDisk;
    io::g_fileManager->getWritePath(path, onDisk);
    io::IFileSystem* disk = io::g_fileManager->getFileSystem();
    return !onDisk.empty() && disk && disk->exists(onDisk);
}

bool isAbsolute(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

} // namespace

// Puts the file name in place of the first "{file}": "get/{file}/raw" with "a.demo" becomes
// "get/a.demo/raw". Without the placeholder the name is appended directly, so the setting must
// bring its own trailing separator.
std::string demoDownloadAddress(const std::string& url, const std::string& fileName)
{
    std::string address = url;
    const std::size_t at = address.find("{file}");
    if (at == std::string::npos)
        return address + fileName;
    return address.replace(at, 6, fileName);
}

// --- DemoUploadThread ---------------------------------------------------------------

DemoUploadThread::DemoUploadThread(AutoRecorder& owner, core::CriticalSection& lock, const std::string& hookProgram,
                                   const std::string& startFolder)
    : m_hookProgram(hookProgram), m_owner(owner), m_lock(lock), m_startFolder(startFolder)
{
}

void DemoUploadThread::run()
{
    // The lock is held throughout the loop except during the wait and the hook run, so finish()
    // sees state and job change together.
    m_lock.enter();
    while (!m_stop) {
        m_state = kStateWaiting;
        while (!m_stop && m_job.empty()) {
            m_lock.leave();
            m_stopSignal.wait(kPollMilliseconds);
            m_lock.enter();
        }
        if (m_stop)
            break; // a server that shuts down starts no hook
        m_state = kStateRunning;
        // A copy is run while m_job itself stays filled until the hook is done, which keeps
        // finish() from handing over a second file meanwhile.
        const std::string job = m_job;
        m_lock.leave();
        const char* result = launchDemoHook(m_hookProgram, job);
        m_lock.enter();
        m_job.clear();
        m_owner.m_resultReady = true;
        // An empty text stands for success; pollUploadResult() relies on that.
        m_owner.m_resultText = result ? result : "";
    }
    m_state = kStateStopped;
    m_lock.leave();
}

std::string DemoUploadThread::resolveProgram(const std::string& program) const
{
    if (isAbsolute(program) || m_startFolder.empty())
        return program;
    const std::string inStartFolder = m_startFolder + "/" + program;
    platform::FileStatus status;
    // A relative path containing a slash is always taken from the start folder, even if no such
    // file exists there; only a bare name is looked up first.
    if (program.find('/') != std::string::npos || platform::getFileStatus(inStartFolder, status))
        return inStartFolder;
    return program; // looked up in PATH
}

const char* DemoUploadThread::launchDemoHook(const std::string& program, const std::string& file)
{
    {
        // Testing the stop flag and starting the child under one lock leaves no gap: requestStop()
        // either comes first and prevents the start, or comes later and finds a child to kill.
        core::CriticalSectionLock guard(m_lock);
        if (m_stop || !m_child.start(resolveProgram(program), {file}))
            return kLaunchFailed;
    }
    // The hook runs outside the lock; the destructor of the recorder kills
    // its process group when the server shuts down meanwhile.
    m_child.waitUntilEnded();
    int exitCode = -1;
    {
        core::CriticalSectionLock guard(m_lock);
        if (!m_child.collect(exitCode))
            return kHookFailed;
    }
    return exitCode == 0 ? nullptr : kHookFailed;
}

// The caller must hold the lock. The flag is set before the signal so that a woken worker sees it,
// and killing the group ends the wait in launchDemoHook().
void DemoUploadThread::requestStop()
{
    m_stop = true;
    m_stopSignal.set();
    m_child.killGroup();
}

// --- AutoRecorder -------------------------------------------------------------------

AutoRecorder::AutoRecorder(IAutoRecorderHost& server, DemoController& controller)
    : m_server(server), m_controller(controller), m_startFolder(platform::currentFolder())
{
    const std::string hook = m_server.getAutoDemoHook();
    if (!hook.empty()) {
        m_uploadThread = std::make_unique<DemoUploadThread>(*this, m_lock, hook, m_startFolder);
        // A thread that fails to start is dropped, and rounds are still recorded, just without a
        // hook.
        if (!m_uploadThread->start("DemoUploadThread", 2)) {
            QV_LOG << "The demo upload thread could not be started; demos are not handed to " << hook;
            m_uploadThread.reset();
        }
    }
    if (core::g_eventManager)
        core::g_eventManager->registerEventHandler(core::kEventCategoryGameLogic, this, 0);
}

AutoRecorder::~AutoRecorder()
{
    // Unregistered first, so no end-of-round event reaches finish() during the teardown.
    if (core::g_eventManager)
        core::g_eventManager->unregisterEventHandler(core::kEventCategoryGameLogic, this);
    if (m_uploadThread) {
        {
            core::CriticalSectionLock guard(m_lock);
            m_uploadThread->requestStop();
        }
        // Joined after the lock is released: run() needs it to leave its loop, so joining under it
        // would deadlock.
        m_uploadThread->join();
    }
}

std::string AutoRecorder::makeFileName()
{
    std::string time = core::SystemInfo::getInstance().getTimeString();
    for (char& c : time) {
        // strchr also matches the terminating zero, so a zero character needs its own test. A time
        // such as 12:30:05 becomes 12_30_05.
        if (!std::strchr("0123456789_", c) || c == '\0')
            c = '_';
    }
    const std::string modFolder = core::g_settingsRepository
                                      ? core::g_settingsRepository->getString("GSModDirectory", "mods/qv7300")
                                      : std::string("mods/qv7300");
    return modFolder + "/" + kFilePrefix + time + kExtension;
}

std::string AutoRecorder::freeFileName(const std::string& name)
{
    if (!fileTaken(name))
        return name;
    const std::string extension = core::getFileExtension(name);
    // The extra 1 drops the dot. A taken "auto_1.qv7300demo" leads to "auto_1_2.qv7300demo", then
    // "auto_1_3.qv7300demo".
    const std::string stem = extension.empty() ? name : name.substr(0, name.size() - extension.size() - 1);
    const std::string dotted = extension.empty() ? std::string() : "." + extension;
    for (int n = 2; n <= kMaxNameAttempts; ++n) {
        const std::string candidate = stem + "_" + std::to_string(n) + dotted;
        if (!fileTaken(candidate))
            return candidate;
    }
    // The empty name makes start() skip recording this round.
    return std::string();
}

std::string AutoRecorder::hookArgument(const std::string& file) const
{
    std::string path = file;
    if (io::g_fileManager) {
        std::string onDisk;
        io::g_fileManager->getWritePath(file, onDisk);
        if (!onDisk.empty())
            path = onDisk;
    }
    // The start folder, remembered at construction, makes a relative path absolute, so the hook
    // doesn't depend on the working folder.
    if (!isAbsolute(path) && !m_startFolder.empty())
        path = m_startFolder + "/" + path;
    return path;
}

void AutoRecorder::start()
{
    core::CriticalSectionLock guard(m_lock);
    if (m_server.getRoundState() != kRoundRunning || m_recording || !m_server.getAutoRecord())
        return;
    m_currentFile = freeFileName(makeFileName());
    if (m_currentFile.empty())
        return;
    // Only a recording this recorder really started is its own: one that
    // the operator started keeps running untouched.
    m_recording = m_controller.startRecording(m_server, m_currentFile);
    // Kept from the start of the recording, since the server may be on another map by the time the
    // file is announced.
    if (m_recording)
        m_mapName = m_server.getMapName();
}

void AutoRecorder::finish()
{
    core::CriticalSectionLock guard(m_lock);
    if (!m_recording)
        return;
    Demo* demo = m_controller.getDemo();
    // Stops the controller only if it is still recording this very file; playback or a different
    // demo is left alone.
    if (demo && !m_controller.isPlayback() && demo->getSettings().m_demoFile == m_currentFile)
        m_controller.stopRecording();
    if (m_uploadThread) {
        DemoUploadThread& thread = *m_uploadThread;
        // A filled job slot counts as busy too, as the worker may not have picked it up yet. The
        // new file is then not queued for later.
        if (thread.m_state == DemoUploadThread::kStateRunning || !thread.m_job.empty()) {
            QV_LOG << "cannot call auto-recording hook for " << m_currentFile << ", last file (" << m_lastFile
                   << ") is still processing";
        } else {
            QV_INFO << "Uploading demo file " << m_currentFile << " ...";
            m_lastFile = m_currentFile;
            m_lastMapName = m_mapName;
            m_currentFile.clear();
            // Filling the slot is the handover. The names stored above stay behind for
            // pollUploadResult(), because the worker reports only a result text.
            thread.m_job = hookArgument(m_lastFile);
        }
    }
    // Reset even when the hook was busy, or the next start() would refuse to record.
    m_recording = false;
}

void AutoRecorder::handleEvent(int category, int eventId, core::Event*, void* data)
{
    if (category != core::kEventCategoryGameLogic || eventId != 1 || !data)
        return;
    std::int32_t status = 0;
    // Copied bytewise, so the event data needs no particular alignment.
    std::memcpy(&status, data, sizeof(status));
    if (status == kGameStatusEndGame)
        finish();
}

void AutoRecorder::pollUploadResult()
{
    bool announce = false;
    std::string fileName;
    std::string mapName;
    {
        core::CriticalSectionLock guard(m_lock);
        if (!m_resultReady)
            return;
        // Cleared at once so that each result is reported a single time.
        m_resultReady = false;
        fileName = core::getFileName(m_lastFile);
        mapName = m_lastMapName;
        if (!m_resultText.empty())
            QV_INFO << "Demo upload failed. Check 'rotate_demo_err.txt' for more info.";
        else
            announce = true;
    }
    // Called after the lock is released, with copies of the names, so the worker isn't held up
    // while the server tells its clients.
    if (announce)
        m_server.announceDemo(fileName, mapName);
}

bool AutoRecorder::isRecording()
{
    core::CriticalSectionLock guard(m_lock);
    return m_recording;
}

std::string AutoRecorder::getCurrentFile()
{
    core::CriticalSectionLock guard(m_lock);
    return m_currentFile;
}

int AutoRecorder::getUploadState()
{
    core::CriticalSectionLock guard(m_lock);
    return m_uploadThread ? m_uploadThread->m_state : DemoUploadThread::kStateStopped;
}

} // namespace game

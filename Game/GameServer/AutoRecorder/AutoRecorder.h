#pragma once
// Automatic demo recording: with sv.autoRecord every round is recorded into
// a demo file of its own, and with sv.autoDemoHook each finished file is
// handed to that program on a worker thread; when the program succeeds, the
// clients are told where the demo can be downloaded.

#include "Core/CriticalSection.h"
#include "Core/EventManager.h"
#include "Core/SignalEvent.h"
#include "Core/Thread.h"
#include "Game/GameServer/AutoRecorder/AutoRecorderHost.h"
#include "Game/Common/IGameServer.h"
#include "Platform/ChildProcess.h"

#include <memory>
#include <string>

namespace game {

class AutoRecorder;
class DemoController;

// Hands finished demo files to the hook program, one at a time.
class DemoUploadThread final : public core::Thread {
public:
    static constexpr int kStateStopped = 0;
    static constexpr int kStateWaiting = 1;
    static constexpr int kStateRunning = 2;

    DemoUploadThread(AutoRecorder& owner, core::CriticalSection& lock, const std::string& hookProgram,
                     const std::string& startFolder);

    void run() override;
    // Runs the hook on the file and waits for it: null for success, else the
    // failure text. The hook is killed when the thread is told to stop.
    const char* launchDemoHook(const std::string& program, const std::string& file);

private:
    friend class AutoRecorder;

    // The program as it is started: a path relative to the start folder,
    // or a bare name found there or else in PATH.
    std::string resolveProgram(const std::string& program) const;
    // Under the lock: stop, and kill a running hook.
    void requestStop();

    int m_state = kStateStopped;
    std::string m_job;
    std::string m_hookProgram;
    AutoRecorder& m_owner;
    core::CriticalSection& m_lock;
    bool m_stop = false;
    core::SignalEvent m_stopSignal;
    platform::ChildProcess m_child;
    std::string m_startFolder;
};

class AutoRecorder final : public core::IEventHandler, public IRoundRecorder {
public:
    static constexpr const char* kFilePrefix = "demos/auto_";
    static constexpr const char* kExtension = ".qv7300demo";

    // Starts the upload thread when a hook is configured and listens for the
    // end of rounds (event channel 0).
    AutoRecorder(IAutoRecorderHost& server, DemoController& controller);
    // Kills a hook that still runs, then stops the upload thread.
    ~AutoRecorder();
    AutoRecorder(const AutoRecorder&) = delete;
    AutoRecorder& operator=(const AutoRecorder&) = delete;

    // A round has begun: records it when sv.autoRecord is on.
    void start() override;
    // The round has ended or restarts: stops the recording and hands the
    // file to the hook.
    void finish() override;
    // Game status 2 (the round has ended) finishes the recording.
    void handleEvent(int category, int eventId, core::Event* event, void* data) override;
    // Once per frame: reports a failed upload, announces a finished one.
    void pollUploadResult();
    // "<mod folder>/demos/auto_<local time>.qv7300demo".
    std::string makeFileName();

    bool isRecording();
    std::string getCurrentFile();
    // The state of the upload thread (0 without a hook).
    int getUploadState();

private:
    friend class DemoUploadThread;

    // The name, or with "_2", "_3", ... before the extension while a file of
    // that name exists.
    std::string freeFileName(const std::string& name);
    // The demo file as the hook gets it: its full path on disk.
    std::string hookArgument(const std::string& file) const;

    IAutoRecorderHost& m_server;
    DemoController& m_controller;
    bool m_recording = false;
    std::string m_currentFile;
    std::string m_lastFile;
    std::string m_mapName;
    std::string m_lastMapName; // the map of the file handed to the hook
    core::CriticalSection m_lock;
    std::unique_ptr<DemoUploadThread> m_uploadThread;
    bool m_resultReady = false;
    std::string m_resultText;
    std::string m_startFolder;
};

} // namespace game

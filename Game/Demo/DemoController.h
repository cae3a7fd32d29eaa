#pragma once
// The application's demo controller: at most one demo at a time, recorded
// from the game server's demo connection or played back to a client game,
// and its part in every main-loop frame (fixed clocks while rendering, the
// time-demo measurement and report).

#include "Core/EventManager.h"
#include "Game/Common/MainLoopServices.h"

#include <memory>
#include <string>
#include <vector>

namespace io {
class IStream;
}

namespace game {

class Demo;
class IDemoCameraScene;
class IDemoPlaybackClient;
class IDemoRecordingSource;
struct DemoSettings;

struct TimeDemoStats {
    // Starts at -10: the first ten counted frames are not measured.
    int m_frameCount = -10;
    double m_totalTime = 0.0;
    double m_shortestFrameTime = 1.7976931348623157e308;
    int m_shortestFrame = 0;
    double m_longestFrameTime = -1.0;
    int m_longestFrame = 0;
    std::vector<double> m_frameTimes;
    double m_frameStart = 0.0;
};

class DemoController final : public IMainLoopDemo, public core::IEventHandler {
public:
    static constexpr const char* kDemoFolder = "Demos/";
    static constexpr const char* kDemoExtension = ".qv7300demo";
    static constexpr const char* kCameraSuffix = "-def.qv7300cam";
    static constexpr const char* kReportFile = "timedemo_report.txt";
    static constexpr const char* kFrameTimesFile = "timedemo_frametimes.csv";

    // Set by the event channel 2, event 8 (resources loaded); never cleared.
    static bool s_countTimeDemoFrames;

    DemoController();
    ~DemoController() override;
    DemoController(const DemoController&) = delete;
    DemoController& operator=(const DemoController&) = delete;

    // Records the game of source into name: a name without extension
    // becomes "Demos/" + name + ".qv7300demo". Prints "already recording"
    // while a demo exists. True when the recording started; then the source
    // writes into the demo until the recording stops.
    bool startRecording(IDemoRecordingSource& source, const std::string& name);
    // Ends the current demo. A recording first has its source stop writing
    // and gets its end record with the current simulation tick.
    void stopRecording();
    // Opens a demo for playback and hands it to the client.
    bool playFromSettings(IDemoPlaybackClient& client, const DemoSettings& settings);
    // The same from a demo settings file; false when it cannot be read.
    bool playFile(IDemoPlaybackClient& client, const std::string& settingsFile);
    // Closes and frees the demo, its clock and its statistics. A recording
    // is finished as stopRecording does.
    void stop();

    // --- the main loop's frame ---
    void update(ConsoleInputState* consoleInput) override;
    double getFrameTime(double minFrameTime) override;
    bool isInteractive() override;
    bool applyFrameRateLimit() override;
    void adjustSteps(float& stepDelta, int& steps, int& updateSteps, float& stepPeriod,
                     TickAccumulator& accumulator) override;
    void applyCameraInput(int timeScaleValue) override;
    bool endFrame(bool quitRequested) override;

    // Category 2, event 8 starts the time-demo frame count.
    void handleEvent(int category, int eventId, core::Event* event, void* data) override;

    // Opens a report file for writing through the file manager; null when it
    // cannot be opened (reported).
    io::IStream* openReport(const char* name);
    // The report text of the current time demo.
    std::string composeTimeDemoReport() const;

    Demo* getDemo() { return m_demo.get(); }
    bool isPlayback() const { return m_isPlayback; }
    const TimeDemoStats* getTimeDemoStats() const { return m_timeDemo.get(); }
    // The world the cameras of demos opened from now on see.
    void setCameraScene(IDemoCameraScene* scene) { m_cameraScene = scene; }

private:
    void release();
    void writeTimeDemoReport();

    std::unique_ptr<TickAccumulator> m_stepAccumulator;
    std::unique_ptr<Demo> m_demo;
    std::unique_ptr<TimeDemoStats> m_timeDemo;
    bool m_isPlayback = false;
    IDemoRecordingSource* m_recordingSource = nullptr;
    IDemoPlaybackClient* m_playbackClient = nullptr;
    IDemoCameraScene* m_cameraScene = nullptr;
};

} // namespace game

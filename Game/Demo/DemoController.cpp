/*
 * Takes one demo, recording or playback, from opening to closing and replaces the main loop's
 * timing where the demo needs it. startRecording() and playFromSettings() create the step clock
 * and the Demo, the per-frame methods then work on both, and release() tears them down. Within a
 * frame update() must run before endFrame(), which measures against the start time noted there.
 * When the camera track ends or a quit is requested, endFrame() writes any time-demo report and
 * stops the demo.
 */
#include "Game/Demo/DemoController.h"

#include "Core/DebugMessage.h"
#include "Core/SimulationClock.h"
#include "Core/StringUtils.h"
#include "Core/System.h"
#include "Core/Vars.h"
#include "Game/Demo/Demo.h"
#include "Game/Demo/DemoHost.h"
#include "Game/Demo/DemoSettings.h"
#include "Game/Common/ConsoleInputState.h"
#include "Game/Common/TickAccumulator.h"
#include "IO/Console/IConsole.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/Stream.h"

#include <algorithm>
#include <cstdio>
#include <locale>
#include <sstream>

namespace game {

// Shared by all controllers and kept across demos: once true, a later time demo counts from its
// first frame.
bool DemoController::s_countTimeDemoFrames = false;

namespace {

constexpr int kMaxSteps = 10;
constexpr int kStepsPerSecond = 30;
constexpr float kRenderSoundStep = 0.033333335f;

double realTime()
{
    return core::g_system ? core::g_system->getRealTime() : 0.0;
}

std::unique_ptr<TickAccumulator> newAccumulator()
{
    auto accumulator = std::make_unique<TickAccumulator>(kMaxSteps, kStepsPerSecond);
    accumulator->reset(realTime());
    return accumulator;
}

// A server has no one to click a message box: its text goes to the log and
// to stderr.
void showMessageBox(const std::string& title, const std::string& text)
{
    QV_LOG << title << ": " << text;
    std::fprintf(stderr, "%s\n%s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
}

bool writeText(io::IStream* stream, const std::string& text)
{
    const auto size = static_cast<std::uint32_t>(text.size());
    bool ok = stream->write(text.data(), size) == size;
    // close() stands first so that it runs even after a failed write. The stream is released here
    // as well, so the caller must not use it afterwards.
    ok = stream->close() && ok;
    stream->release();
    return ok;
}

} // namespace

DemoController::DemoController() = default;

DemoController::~DemoController()
{
    stop();
}

bool DemoController::startRecording(IDemoRecordingSource& source, const std::string& name)
{
    if (m_demo) {
        io::printToMainConsole("already recording\n");
        return false;
    }
    DemoSettings settings;
    settings.m_demoMode = DMRecord;
    std::string base = core::withSlashesReplaced(name, '/');
    settings.m_demoFile = base;
    // Without an extension, "match" gives the demo file Demos/match.qv7300demo and the camera file
    // Demos/match-def.qv7300cam, since base stays without extension. A name that has one changes
    // only in its slashes, and the camera suffix is put after its extension.
    if (core::getFileExtension(name).empty()) {
        base = kDemoFolder + base;
        settings.m_demoFile = base + kDemoExtension;
    }
    if (source.hasLocalPlayer()) {
        settings.m_cameraFile = base + kCameraSuffix;
        settings.m_cameraMode = DCMRecord;
    }
    m_stepAccumulator = newAccumulator();
    m_demo = std::make_unique<Demo>(settings, &source, m_cameraScene);
    if (!m_demo->isOk()) {
        // m_recordingSource is still null, so stop() goes straight to release() and the source is
        // not told to end a recording it never began.
        stop();
        return false;
    }
    m_recordingSource = &source;
    source.startDemoRecording(*m_demo);
    return true;
}

void DemoController::stopRecording()
{
    if (!m_demo)
        return;
    if (!m_isPlayback && m_recordingSource) {
        // The source lets go of the demo before it is closed.
        IDemoRecordingSource* source = m_recordingSource;
        m_recordingSource = nullptr;
        source->stopDemoRecording();
        // The end record must come last: after the source has stopped adding packets and before
        // release() closes the demo.
        m_demo->writeEnd(static_cast<int>(core::getTick()));
    }
    release();
}

bool DemoController::playFromSettings(IDemoPlaybackClient& client, const DemoSettings& settings)
{
    stop();
    m_stepAccumulator = newAccumulator();
    m_demo = std::make_unique<Demo>(settings, nullptr, m_cameraScene);
    if (!m_demo->isOk()) {
        stop();
        return false;
    }
    // Whether m_timeDemo exists is what marks a time demo for the per-frame methods.
    if (settings.m_timeDemo)
        m_timeDemo = std::make_unique<TimeDemoStats>();
    m_isPlayback = true;
    m_playbackClient = &client;
    return client.startPlayback(*m_demo);
}

bool DemoController::playFile(IDemoPlaybackClient& client, const std::string& settingsFile)
{
    DemoSettings settings;
    if (!readDemoSettingsFile(settings, settingsFile))
        return false;
    return playFromSettings(client, settings);
}

void DemoController::stop()
{
    if (m_demo && !m_isPlayback && m_recordingSource)
        stopRecording();
    else
        release();
}

// Returns the controller to its idle state, also when no demo is open. m_cameraScene is kept
// because it serves demos opened later.
void DemoController::release()
{
    if (m_demo)
        m_demo->close();
    m_demo.reset();
    m_stepAccumulator.reset();
    m_timeDemo.reset();
    m_isPlayback = false;
    m_recordingSource = nullptr;
    m_playbackClient = nullptr;
}

// --- the frame ----------------------------------------------------------------------

void DemoController::update(ConsoleInputState* consoleInput)
{
    // Rendering starts once the initial state has been played; the server
    // has no view to tell.
    if (m_demo && m_demo->takeRenderStart() && consoleInput)
        consoleInput->setActive(false);
    // endFrame() subtracts this from its own time, so a frame time covers only what runs between
    // the two calls.
    if (m_demo && m_timeDemo)
        m_timeDemo->m_frameStart = realTime();
}

double DemoController::getFrameTime(double minFrameTime)
{
    if (m_demo && m_demo->isRenderSound()) {
        if (m_playbackClient)
            m_playbackClient->setTimeScale(100);
        return 1.0 / 30.0;
    }
    return minFrameTime;
}

bool DemoController::isInteractive()
{
    return !(m_demo && (m_demo->isRendering() || m_timeDemo));
}

bool DemoController::applyFrameRateLimit()
{
    if (!m_demo || !core::g_system)
        return false;
    if (m_demo->isRendering() || m_timeDemo) {
        // A settings file may give any number: the clock steps at least
        // once per second.
        const int fps = std::max(1, m_demo->getSettings().m_renderFps);
        // Microseconds per frame, cut to a whole number: 60 frames per second give 16666.
        core::g_system->advanceTime(1000000 / fps);
        return true;
    }
    if (m_demo->isRenderSound()) {
        core::g_system->advanceTime(33333);
        return true;
    }
    return false;
}

void DemoController::adjustSteps(float& stepDelta, int& steps, int& updateSteps, float& stepPeriod,
                                 TickAccumulator& accumulator)
{
    if (!m_demo || !m_stepAccumulator)
        return;
    const int demoSteps = m_stepAccumulator->advance(realTime());
    if (m_demo->isRenderSound()) {
        steps = 1;
        stepDelta = kRenderSoundStep;
    }
    // Too high a count falls to 1, not to the limit: with a maximum of 10, 10 stays and 11 becomes
    // 1. recordCameraFrames() has to get the corrected count, so it follows.
    if (steps > accumulator.getMaxSteps())
        steps = 1;
    m_demo->recordCameraFrames(steps);
    if (m_demo->isPlaying()) {
        // Playback updates follow the demo's own clock, created for 30 steps per second, and not
        // the loop's accumulator.
        updateSteps = demoSteps;
        stepPeriod = m_stepAccumulator->getPeriod();
    }
}

void DemoController::applyCameraInput(int timeScaleValue)
{
    if (!m_demo || !m_stepAccumulator)
        return;
    if (!(m_demo->isPlaying() || m_demo->isRendering() || m_demo->isRenderSound()))
        return;
    float step = m_stepAccumulator->getPeriod();
    // By default the camera ignores slow motion. With the variable above 0, a time scale of 50
    // halves the step; a time scale of 0 leaves the full step, so the camera can still move while
    // the game stands still.
    if (*core::Vars::getFloat("demo-slomo-cam", 0.0f) > 0.0f && timeScaleValue > 0)
        step = static_cast<float>(timeScaleValue) * step * 0.01f;
    m_demo->processCameraInput(step);
}

bool DemoController::endFrame(bool quitRequested)
{
    if (!m_demo)
        return false;
    if (m_timeDemo) {
        TimeDemoStats& t = *m_timeDemo;
        // The first measured frame has count 0 and is stored at index 0. The count rises only
        // after the push, so from then on it equals the size of m_frameTimes between frames.
        if (t.m_frameCount >= 0) {
            const double frameTime = realTime() - t.m_frameStart;
            t.m_totalTime += frameTime;
            if (frameTime < t.m_shortestFrameTime) {
                t.m_shortestFrameTime = frameTime;
                t.m_shortestFrame = t.m_frameCount;
            }
            // Not an else branch, because the first measured frame is both the shortest and the
            // longest.
            if (frameTime > t.m_longestFrameTime) {
                t.m_longestFrameTime = frameTime;
                t.m_longestFrame = t.m_frameCount;
            }
            t.m_frameTimes.push_back(frameTime);
        }
        if (s_countTimeDemoFrames)
            ++t.m_frameCount;
    }
    // The server has no view to tell that the camera track has ended.
    if (!m_demo->isCameraFinished() && !quitRequested)
        return false;
    // Has to precede stop(), which frees the demo and the statistics the report reads.
    if (m_timeDemo)
        writeTimeDemoReport();
    stop();
    return true;
}

void DemoController::handleEvent(int category, int eventId, core::Event*, void*)
{
    if (category == 2 && eventId == 8)
        s_countTimeDemoFrames = true;
}

// --- the time-demo report -----------------------------------------------------------

std::string DemoController::composeTimeDemoReport() const
{
    if (!m_demo || !m_timeDemo)
        return std::string();
    const TimeDemoStats& t = *m_timeDemo;
    const DemoSettings& s = m_demo->getSettings();
    // The rate printed from this is frames over total time, not the mean of the single rates: 300
    // frames in 5 seconds give 60.
    const double average = t.m_totalTime / t.m_frameCount;
    const std::string rule(78, '-');
    std::ostringstream out;
    // Keeps the decimal point and avoids digit grouping whatever the global locale is.
    out.imbue(std::locale::classic());
    out << "\n"
        << rule << "\n"
        << "T I M E D E M O - R E P O R T\n"
        << rule << "\n"
        << "Demo: " << s.m_demoFile << "\n"
        << "Camera: " << s.m_cameraFile << "\n"
        << "Target Frame Rate: " << s.m_renderFps << "\n"
        << "Resolution: " << s.m_renderWidth << "x" << s.m_renderHeight << "\n"
        << "Field of View: " << s.m_renderFieldOfView << "\n"
        << "-\n"
        << "Total Frame Time: " << t.m_totalTime << " seconds\n"
        << "Number of Frames: " << t.m_frameCount << "\n"
        << "Average Frame Rate: " << 1.0 / average << "\n"
        << "Average Frame Time: " << average << "\n"
        << "Shortest Frame Time: " << t.m_shortestFrameTime << " (frame #" << t.m_shortestFrame << ")\n"
        << "Longest Frame Time: " << t.m_longestFrameTime << " (frame #" << t.m_longestFrame << ")\n"
        << rule << "\n";
    return out.str();
}

void DemoController::writeTimeDemoReport()
{
    const std::string report = composeTimeDemoReport();
    if (io::IStream* stream = openReport(kReportFile)) {
        if (!writeText(stream, report))
            QV_LOG << "Writing " << kReportFile << " failed";
    }
    showMessageBox("Time Demo Report", report);

    std::ostringstream csv;
    csv.imbue(std::locale::classic());
    csv << "frameId;frameTime;frameRate;\n";
    // Relies on m_timeDemo being set, which endFrame() checks before the call.
    const std::vector<double>& times = m_timeDemo->m_frameTimes;
    for (std::size_t i = 0; i < times.size(); ++i)
        csv << i << ";" << times[i] << ";" << 1.0 / times[i] << "\n";
    if (io::IStream* stream = openReport(kFrameTimesFile)) {
        if (!writeText(stream, csv.str()))
            QV_LOG << "Writing " << kFrameTimesFile << " failed";
    }
}

// CreateAlways replaces the report of an earlier run. The caller has to close and release the
// stream, which writeText() does. A missing file manager is reported like a failed open.
io::IStream* DemoController::openReport(const char* name)
{
    io::IStream* stream =
        io::g_fileManager ? io::g_fileManager->open(name, io::FileOpenMode::CreateAlways, io::FileAccess::Write, 0)
                          : nullptr;
    if (!stream) {
        // Retry or Cancel: nobody is there to retry, so the file is skipped.
        showMessageBox("Error", std::string("Failed to open file for writing: ") + name);
    }
    return stream;
}

} // namespace game

#pragma once
// The record every demo is opened from, and the demo settings file of
// "demo." keys it can be read from.

#include <string>

namespace game {

enum DemoMode : int {
    DMPlayback = 0,
    DMRecord = 1,
    DMRender = 2,
    DMRenderSound = 3,
};

enum DemoCameraMode : int {
    DCMUser = 0,     // no camera file
    DCMRecord = 1,   // a camera file is written
    DCMPlayback = 2, // a camera file is read
};

struct DemoSettings {
    int m_demoMode = DMPlayback;
    int m_cameraMode = DCMUser;
    std::string m_demoFile;
    std::string m_cameraFile;
    std::string m_renderFile;
    int m_renderWidth = 400;
    int m_renderHeight = 300;
    int m_renderFps = 30;
    float m_renderFieldOfView = 90.0f;
    bool m_renderCompressed = true;
    bool m_renderPanorama = false;
    int m_numPanoramaSlices = 0;
    bool m_syncCameraAndDemo = true;
    bool m_timeDemo = false;
    int m_renderStats = 0;
    int m_vtuneFrame = -1;
    bool m_vtuneRendering = false;
    int m_vtuneRepeatCount = 1;
    int m_numSkipFrames = 0;
    bool m_keepCameraYRot = false;

    // Modes 2 and 3 need the demo and the camera file, mode 0 the demo file
    // (and the camera file with camera mode 2), as the file manager finds
    // them; every other case passes. No message.
    bool validate() const;
};

// Reads a demo settings file (a plain file of the operating system, not
// looked up through the file manager) into settings. False when the path is
// empty or the file cannot be opened. Unknown words are skipped; a value
// that does not parse ends the reading with what was read so far.
bool readDemoSettingsFile(DemoSettings& settings, const std::string& path);

} // namespace game

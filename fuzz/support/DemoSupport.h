#pragma once
// Demo playback as the client game drives it, for the demo targets: the
// files are written to the scratch folder, the demo controller opens them
// from settings, and every step hands the game the next packet and asks the
// camera for its view, until the demo ends.

#include <cstdint>
#include <vector>

namespace fuzz {

struct DemoRun {
    std::vector<std::uint8_t> demoFile;   // the file's bytes, as stored
    bool withCamera = false;
    std::vector<std::uint8_t> cameraFile; // the file's bytes, as stored
    int demoMode = 0;                     // DemoMode
    bool syncCameraAndDemo = true;
    int ticksPerStep = 1;                 // how far the clock moves per step
    int maxSteps = 20000;
};

// A demo file of a header and one end record at tick endTick, compressed.
std::vector<std::uint8_t> minimalDemoFile(int endTick);

// Plays the run to its end (or maxSteps).
void playDemo(const DemoRun& run);

} // namespace fuzz

// Playback of a demo camera file beside a demo that lasts. The first input
// byte chooses how: bit 0 stores the rest of the input as the camera file
// itself, otherwise the rest is the uncompressed track and is stored
// compressed as the recorder stores it; bit 1 plays the track unsynchronised
// with the demo (it starts at the current tick); bits 2-4 set how many ticks
// pass per step.

#include "support/DemoSupport.h"
#include "support/FuzzSupport.h"

#include "Game/Demo/DemoSettings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startFileServices();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputReader input(data, size);
    const std::uint8_t how = input.byte();
    fuzz::DemoRun run;
    run.demoFile = fuzz::minimalDemoFile(1000000);
    run.withCamera = true;
    if (how & 1)
        run.cameraFile.assign(input.rest(), input.rest() + input.restSize());
    else
        run.cameraFile = fuzz::deflate(input.rest(), input.restSize());
    run.syncCameraAndDemo = !(how & 2);
    run.ticksPerStep = 1 + ((how >> 2) & 7) * 20;
    fuzz::playDemo(run);
    return 0;
}

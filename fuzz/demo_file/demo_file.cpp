// Playback of a demo file. The first input byte chooses how: bit 0 stores
// the rest of the input as the file itself (the compressed layer fuzzed
// too), otherwise the rest is the uncompressed content and is stored
// compressed as the recorder stores it; bit 1 plays it for rendering (with
// an empty camera file) instead of plain playback; bits 2-4 set how many
// ticks pass per step.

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
    if (how & 1)
        run.demoFile.assign(input.rest(), input.rest() + input.restSize());
    else
        run.demoFile = fuzz::deflate(input.rest(), input.restSize());
    if (how & 2) {
        run.demoMode = game::DMRender;
        run.withCamera = true;
        run.cameraFile = fuzz::deflate(nullptr, 0);
    }
    run.ticksPerStep = 1 + ((how >> 2) & 7) * 20;
    fuzz::playDemo(run);
    return 0;
}

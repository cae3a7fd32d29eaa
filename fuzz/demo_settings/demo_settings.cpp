// A demo settings file read as the demo controller reads the file it is
// asked to play, then checked as the controller checks settings before it
// opens anything. The files the settings name are not opened: a recording
// mode would create them wherever the file points.

#include "support/FuzzSupport.h"

#include "Game/Demo/DemoSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startFileServices();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::startFileServices();
    const std::string path = fuzz::scratchFolder() + "fuzz.demosettings";
    fuzz::writeFile(path, data, size);
    game::DemoSettings settings;
    if (game::readDemoSettingsFile(settings, path))
        settings.validate();
    return 0;
}

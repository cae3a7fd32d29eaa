// A control-map file: a console script of "ControlMap." commands, run by the
// started server's console on emptied maps. Every map is then written back as
// control-map text, the maps are emptied again and that text is run, as a
// saved file is read at the next start. (Maps live until the process ends,
// so they are emptied, not removed, between inputs.)

#include "support/FuzzSupport.h"
#include "support/ServerSupport.h"

#include "IO/Console/IConsole.h"
#include "IO/Input/ControlMapManager.h"
#include "IO/Input/IControlMap.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

constexpr int kMapIds = 4096;

std::string writtenMaps()
{
    std::ostringstream out;
    if (io::ControlMapManager* maps = io::g_controlMapManager)
        for (int id = 0; id < kMapIds; ++id)
            if (io::IControlMap* map = maps->getMapById(id))
                map->writeConsoleText(out, id % 2 == 0);
    return out.str();
}

void emptyMaps()
{
    if (io::ControlMapManager* maps = io::g_controlMapManager)
        for (int id = 0; id < kMapIds; ++id)
            if (io::IControlMap* map = maps->getMapById(id))
                map->clear();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::server();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (fuzz::namesCrashCommand(data, size))
        return 0;
    fuzz::server();
    const std::string path = fuzz::modFolder() + "Controls.con";
    emptyMaps();
    fuzz::writeFile(path, data, size);
    io::g_mainConsole->run("Controls.con");
    fuzz::resetConsole();
    const std::string written = writtenMaps();
    emptyMaps();
    fuzz::writeFile(path, written);
    io::g_mainConsole->run("Controls.con");
    fuzz::resetConsole();
    return 0;
}

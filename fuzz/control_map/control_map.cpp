// A control-map file: a console script of "ControlMap." commands, run by the
// started server's console. Every map it leaves is then written back as
// control-map text and that text is run again, as a saved file is read at
// the next start.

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

std::string writtenMaps()
{
    std::ostringstream out;
    if (io::ControlMapManager* maps = io::g_controlMapManager)
        for (int id = 0; id < 4096; ++id)
            if (io::IControlMap* map = maps->getMapById(id))
                map->writeConsoleText(out, id % 2 == 0);
    return out.str();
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
    fuzz::writeFile(path, data, size);
    io::g_mainConsole->run("Controls.con");
    fuzz::resetConsole();
    fuzz::writeFile(path, writtenMaps());
    io::g_mainConsole->run("Controls.con");
    fuzz::resetConsole();
    return 0;
}

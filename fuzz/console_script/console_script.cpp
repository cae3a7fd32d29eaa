// Console script text run as the server runs its start-up script: the input
// is the mod's Init.con, run nested with eight empty arguments by the main
// console of the started server.

#include "support/FuzzSupport.h"
#include "support/ServerSupport.h"

#include "IO/Console/IConsole.h"

#include <cstddef>
#include <cstdint>
#include <string>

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
    fuzz::writeFile(fuzz::modFolder() + "Init.con", data, size);
    std::string arguments[io::kMaxScriptArguments];
    std::string result;
    io::g_mainConsole->runNested("Init.con", arguments, io::kMaxScriptArguments, result);
    fuzz::resetConsole();
    return 0;
}

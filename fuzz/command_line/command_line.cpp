// The server's command line: the input's NUL-separated pieces are the
// program's arguments, joined as the program joins them and applied to the
// start-up settings by the application's own parser.

#include "support/FuzzSupport.h"

#include "Core/SettingsRepository.h"
#include "Game/Main/Application.h"
#include "Game/Main/CommandLineOptions.h"
#include "Platform/CommandLine.h"

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

namespace {

game::Application* g_application = nullptr;

game::Application& application()
{
    if (!g_application) {
        fuzz::startFileServices();
        g_application = new game::Application(nullptr);
    }
    return *g_application;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    game::Application& app = application();
    std::vector<std::string> pieces{"QV7300_v32edu"};
    std::string piece;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece.push_back(static_cast<char>(data[i]));
        }
    }
    pieces.push_back(piece);
    std::vector<const char*> argv;
    for (const std::string& p : pieces)
        argv.push_back(p.c_str());
    argv.push_back(nullptr);
    const std::string commandLine = platform::joinCommandLine(static_cast<int>(pieces.size()), argv.data());
    app.parseCommandLine(commandLine);
    // A value is taken whole or not at all: the AI library's name never
    // grows past what one option may hold.
    if (core::g_settingsRepository &&
        core::g_settingsRepository->getString("botmind", "").size() > game::CommandLineOptions::kMaxValueLength)
        std::abort();
    return 0;
}

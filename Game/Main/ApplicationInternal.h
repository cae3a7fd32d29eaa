#pragma once
// What the application's own source files share and nothing else includes:
// the tweak variables the start-up registrations create and the frame reads,
// the start-up settings readers, the log line, and the fixed names and
// places (the mod folder, the user settings file, the demo controller's
// place on the engine events' channel).

#include <string>

namespace game {

struct MainLoopServices;

namespace app {

constexpr const char* kDefaultModDirectory = "mods/qv7300";
constexpr const char* kUserSettingsFile = "Settings/Usersettings.con";
// The demo controller's place on the event channel of the engine events.
constexpr int kDemoEventChannel = 2;
constexpr int kDemoEventOrder = 100;

// The program's tweak variables, created by the start-up registrations (null
// before them).
extern float* g_sleepOverheadVar;
extern int* g_screensaverTimeVar;

// The start-up registrations of every library, in module order: the IO
// library's command lists, main console and settings manager; then the
// application's tweak variables. Once per process.
void runStartupRegistrations();

// The start-up settings repository's values; the default (an empty text)
// without a repository.
std::string readString(const char* name);
bool readBool(const char* name, bool defaultValue);
int readInt(const char* name, int defaultValue);

// One line in the program's log.
void logLine(const std::string& text);

// Puts the frame's steps served by the engine core, the file library, the
// debug counters and the script host, and the tweak values the frame reads,
// into the main loop's services.
void installFrameServices(MainLoopServices& services);

} // namespace app
} // namespace game

// The application's start-up: the log, the settings repository and its
// defaults, the command line, the modules, the file system and mod folders,
// the start-up scripts, the anti-cheat library and the watchdog, in the
// order init runs them.
#include "Game/Main/Application.h"

#include "Core/EventManager.h"
#include "Core/SettingsRepository.h"
#include "Core/StringUtils.h"
#include "Core/Vars.h"
#include "Game/GameLogic/NametagManager.h"
#include "Game/GameLogic/SpawnSystem/SpawnManager.h"
#include "Game/GameServer/RankSettings.h"
#include "Game/GameServer/ReservedSlots.h"
#include "Game/Main/ApplicationInternal.h"
#include "Game/Main/CommandLineOptions.h"
#include "Game/Main/LogFile.h"
#include "Game/Main/ModuleManager.h"
#include "Game/Main/PunkBusterStub.h"
#include "Game/Main/StatusMonitor.h"
#include "Game/Main/Watchdog.h"
#include "Game/MatchMaking/Server/ListingSettings.h"
#include "Game/Persistence/GameSpyAuth.h"
#include "Game/Persistence/HTTPRequest.h"
#include "Game/Persistence/StatsManager.h"
#include "Game/ServerSettings/MapList.h"
#include "Game/ServerSettings/ModInfo.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/ServerSettings/SettingsFiles.h"
#include "IO/Console/IConsole.h"
#include "IO/File/IFileChangeManager.h"
#include "IO/File/IFileSystem.h"
#include "IO/FileProblems.h"
#include "IO/SettingsManager.h"
#include "Platform/File.h"
#include "Platform/Paths.h"
#include "Platform/Process.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace game {

using app::readBool;
using app::readString;

namespace {

// Players from the command line: at most as many as the setting allows.
constexpr int kMaxPlayersLimit = 64;

// A folder named on the command line, as the readers join names to it.
std::string withTrailingSlash(const std::string& folder)
{
    // An empty name stays empty and so keeps meaning the current folder; adding the slash would
    // turn it into the root "/". For example "mods/a" becomes "mods/a/", and "mods/a/" is returned
    // unchanged.
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// The mod folder the server runs on exists, its name matched without regard
// to letter case as every file name is. Otherwise the operator is told why
// the server does not start.
bool modFolderExists(const std::string& modDir)
{
    // Without a file manager, or without its file system, there is nothing to ask, and the test
    // below then accepts any name that is not empty.
    io::IFileSystem* disk = io::g_fileManager ? io::g_fileManager->getFileSystem() : nullptr;
    io::FileInfo info;
    // The order matters: info is read after getFileInfo has succeeded, and a plain file of that
    // name does not count as a mod folder.
    if (!modDir.empty() && (!disk || (disk->getFileInfo(modDir, info) && info.isDirectory)))
        return true;
    // The two failures are reported apart because an empty name would leave the second message
    // with no folder to show.
    if (modDir.empty())
        io::reportFileProblem("The server cannot start:", "+modPath", "the mod folder is empty");
    else
        io::reportFileProblem("The server cannot start on the mod folder", modDir,
                              "no such folder below " + platform::currentFolder());
    return false;
}

// Whether the user settings file can be written at shutdown: its folder can
// be made and takes a new file. A file that cannot is reported now, and
// again when the save fails.
void checkSettingsWritable(const std::string& fileName)
{
    // Without a file manager this stays empty, and the function then returns without a report: the
    // check needs a real place on disk.
    std::string path;
    if (io::g_fileManager)
        io::g_fileManager->getWritePath(fileName, path);
    io::IFileSystem* disk = io::g_fileManager ? io::g_fileManager->getFileSystem() : nullptr;
    // The folders that exist, as they are spelt on disk.
    std::string onDisk = path;
    if (path.empty() || !disk || !disk->getFullFileName(onDisk))
        return;
    // "/srv/q/Settings/Usersettings.con" gives the folder "/srv/q/Settings". A name without a
    // slash gives an empty folder, for which no folder is made below.
    const std::size_t slash = onDisk.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : onDisk.substr(0, slash);
    // Cleared so that the text reported at the end comes from the attempts below and not from some
    // earlier failed call.
    platform::clearLastError();
    platform::File probe;
    std::string probePath;
    // The folder is made first, since the probe is created in it. A temporary file is used so that
    // existing settings are not touched; a folder made here stays behind for the save at shutdown.
    if ((folder.empty() || platform::makeDirectories(folder)) &&
        probe.createTemporary(folder, ".Usersettings.con.", probePath)) {
        probe.close();
        platform::removeFile(probePath);
        return;
    }
    io::reportFileProblem("The user settings cannot be saved to", path, platform::lastErrorText());
}

} // namespace

// Returns false when the start-up must not go on. A refused command line ends it before the module
// manager exists, so nothing is torn down there; a failure in initPaths comes after the modules
// were created and goes through destroySubsystems. The watchdog is started last, once the modules,
// scripts and anti-cheat library have had their time, because the frames that keep it satisfied
// begin after init.
bool Application::init(const std::string& commandLine)
{
    // 1. The log (no file yet) and 2. the settings repository.
    m_logFile = new LogFile();
    // setDefaults and parseCommandLine both write to this repository, so it has to come before
    // them; parseCommandLine refuses to go on without it.
    core::createSettingsRepository();
    // 3.
    setDefaults();
    // 4.
    if (!parseCommandLine(commandLine))
        return false;
    // 5.
    m_moduleManager = new ModuleManager(this);
    m_consoleInput = ConsoleInputState();
    // frame() turns this into a target time of 1/60 s, about 16.7 ms, which it hands to the demo
    // controller and uses in the frame lock. The sleep at the end of a frame goes by kFramePeriod
    // instead.
    m_lockFps = 60;
    // 6.
    m_moduleManager->createModules();
    // The program-wide spawn manager, once the modules exist.
    createProgramSpawnManager();
    // 7. The name of the settings-change event.
    core::registerChangedSettingEvent();
    // 8.
    if (core::g_eventManager) {
        // shutdown() removes this object from the same three channels, so a channel added here
        // must be added there too.
        for (int channel : {5, 10, 11})
            core::g_eventManager->registerEventHandler(channel, this, 0);
        // The application registers with order 0 and the demo handler with kDemoEventOrder, on a
        // channel of its own that the loop above does not cover.
        if (m_demoEvents)
            core::g_eventManager->registerEventHandler(app::kDemoEventChannel, m_demoEvents, app::kDemoEventOrder);
    }
    // Channel 10 is registered a second time here, with the other event manager; shutdown() undoes
    // the two registrations separately.
    if (core::g_frameEventManager)
        core::g_frameEventManager->registerEventHandler(10, this, 0);
    // Tells shutdown() that there are handlers to remove. It is set even if a manager was null,
    // because shutdown() tests each manager again.
    m_listening = true;
    // 9.
    if (!initPaths()) {
        // Takes down what the steps above built: the callbacks are cleared, the spawn manager is
        // released, and the module manager is shut down and deleted.
        destroySubsystems();
        return false;
    }
    // 10.
    if (io::g_mainConsole)
        io::g_mainConsole->setQuitCallback(&quitCallback, this);
    // 11.
    if (readBool("GSFileChangeMonitor", false) && io::g_fileChangeManager)
        io::g_fileChangeManager->setEnabled(true);
    // Empty when no overlay was given, which leaves the paths below relative. The history is
    // loaded from the same place shutdown() saves it to.
    const std::string overlay = readString("GSOverlayPath");
    if (io::g_mainConsole) {
        // 12.
        io::g_mainConsole->loadHistory(overlay + "Logs/QvCommandHistory.con");
        // 13. The outcome is not looked at.
        std::string arguments[io::kMaxScriptArguments];
        std::string result;
        // This runs after initPaths because the script is looked up through the search paths and
        // archives set up there.
        io::g_mainConsole->runNested("Init.con", arguments, io::kMaxScriptArguments, result);
    }
    // 14. The anti-cheat library: below the +pbPath folder, else in "pb"
    // beside the program, where plug-ins live.
    const std::string pbPath = readString("GSPunkBusterPath");
    // The +pbPath value was stored as typed, so it gets its slash here; the overlay folder got its
    // own while the command line was parsed.
    m_punkBuster->init(pbPath.empty() ? platform::executableFolder() + "/" + PunkBusterStub::kLibraryFolder
                                      : withTrailingSlash(pbPath));
    // 15.
    if (io::g_mainConsole)
        io::g_mainConsole->setCommandFilter(&punkBusterCommandHook);
    // 16.
    m_initMarker.reset(new char[1]);
    // 17.
    startWatchdog(CheckServerAliveThread::configuredPeriodMs());
    return true;
}

// Fills two stores: the start-up repository and the settings manager. It runs before
// parseCommandLine so that an option replaces the default, as +modPath does with GSModDirectory,
// and before initPaths loads the user settings file through the same manager.
void Application::setDefaults()
{
    if (core::SettingsRepository* s = core::g_settingsRepository) {
        s->setBool("GSMenu", false);
        s->setString("GSModDirectory", app::kDefaultModDirectory);
        s->setString("GSLevelDirectory", "Levels/");
        s->setInt("GSViewDistance", 850);
        s->setBool("GSLoadObfuscated", true);
    }
    io::SettingsManager* m = io::g_settingsManager;
    if (!m)
        return;
    m->addU32("GSPerfLogAtPlayerCount", 30, true, 0);
    m->addBool("GSUseObjectCache", true, true, 0);
    m->addU32("GSInterpolationTime", 100, true, 0);
    m->addU32("GSExtrapolationTime", 1200, true, 0);
    m->addFloat("GSDefaultLatencyCompensation", 0.1f, true, 0);
    m->addBool("GSUseLatencyCompensation", false, false, 0);
    m->addBool("GSUseClientSidePrediction", true, false, 0);
    m->addBool("GSDebugBitStream", false, false, 0);
    m->addString("GSPlayerName", "DefaultPlayerName", true, 0);
    m->addBool("GSFullScreen", true, false, 0);
    m->addBool("GSExtrapolateFrame", false, true, 0);
    m->addBool("GSShowNetGraph", false, true, 0);
    m->addBool("GSClPunkBuster", false, true, 0);
    m->addBool("GSCameraShake", true, true, 0);
}

// Options are applied in the order given, so a later one overrides an earlier one. Choices that
// depend on each other are gathered in locals and stored after the loop. Returns false without a
// repository or when help was asked for; init then stops.
bool Application::parseCommandLine(const std::string& commandLine)
{
    core::SettingsRepository* s = core::g_settingsRepository;
    if (!s)
        return false;

    // With no options at all the program is a dedicated server.
    bool isServer = true;
    bool dedicated = true;
    bool useAI = false;
    std::string joinAddress;
    std::string levelName;
    std::string aiLibrary = "botmind.dll";
    m_commandLine = commandLine;

    // An empty command line skips the parsing alone; the defaults and fixed settings after the
    // loop still apply.
    if (!commandLine.empty()) {
        CommandLineOptions options;
        options.addServerOptions();
        std::vector<ParsedOption> parsed;
        options.parse(commandLine, parsed);
        // A refused option is named on stderr and does not stop the start-up.
        for (const std::string& name : options.refusedOptions())
            std::fprintf(stderr, "Option +%s ignored: its value is longer than %zu characters\n", name.c_str(),
                         CommandLineOptions::kMaxValueLength);

        for (const ParsedOption& option : parsed) {
            const std::string& value = option.value;
            // Worked out for each option, including those whose value is text; the cases that take
            // a number are the ones that use it.
            const int number = commandLineNumber(value);
            switch (option.id) {
            case CLOHelp:
            case CLOHelpShort:
                options.showUsage(kProgramName);
                return false;
            case CLODedicated:
                // Exactly "1" is needed here: any other text, an empty value included, turns the
                // setting off.
                dedicated = value == "1";
                break;
            case CLOMulti:
                s->setBool("GSAllowMultipleInstances", number != 0);
                break;
            case CLOConfig:
                serverSettings().setConfigFile(value);
                break;
            case CLOMapList:
                MapList::getInstance().setConfigFile(value);
                break;
            case CLOPbPath:
                s->setString("GSPunkBusterPath", value);
                break;
            case CLOJoinServer:
                // The address is stored after the loop, and just when the program is still not a
                // server by then. A later host option with the value "1" makes it a server again,
                // and the join address is then written empty.
                joinAddress = value;
                isServer = false;
                break;
            case CLOPort:
                // startGame passes this to choosePort, where a value equal to kDefaultPort counts
                // as not given, so the port from the server settings is used.
                s->setInt("GSPort", number);
                break;
            case CLOPassword:
                s->setString("GSPassword", value);
                break;
            case CLOModPath:
                s->setString("GSModDirectory", value);
                break;
            case CLOAi:
                // A value other than "1" leaves the flag as it was, so it does not undo an earlier
                // "1".
                if (value == "1")
                    useAI = true;
                break;
            case CLOFullscreen:
                s->setBool("GSFullScreen", number != 0);
                break;
            case CLOWindowX:
                core::Vars::set("opt-window-x", value);
                break;
            case CLOWindowY:
                core::Vars::set("opt-window-y", value);
                break;
            case CLOSizeX:
                s->setInt("GSWindowSizeX", number);
                break;
            case CLOSizeY:
                s->setInt("GSWindowSizeY", number);
                break;
            case CLONoSound:
                core::Vars::set("opt-nosound", value);
                break;
            case CLOOverlayPath:
                // The slash is added here because later code joins names straight onto the
                // setting: "/srv/q" becomes "/srv/q/", and the settings file
                // "/srv/q/Settings/Usersettings.con".
                s->setString("GSOverlayPath", withTrailingSlash(value));
                break;
            case CLORanked:
                // Giving the option is enough; its value is not looked at.
                s->setBool("GSRanked", true);
                break;
            case CLODemo:
                s->setString("GSDemo", value);
                isServer = false;
                break;
            case CLOLoadLevel:
                // An empty value keeps the level named by an earlier option.
                if (!value.empty())
                    levelName = value;
                break;
            case CLOPlayerName:
            case CLOSoldierName:
                m_playerName = value;
                break;
            case CLOZoAccountName:
                s->setString("zoAccountName", value);
                break;
            case CLOZoAccountPassword:
                s->setString("zoAccountPassword", value);
                break;
            case CLOHostServer:
                if (value == "1")
                    isServer = true;
                break;
            case CLOLowPriority:
                // Takes effect at once, while the remaining options are still being read.
                platform::setBelowNormalPriority();
                m_lowPriority = true;
                break;
            case CLOGameMode:
                s->setString("GSGameMode", value);
                s->setString("GSCommandLineGameMode", value);
                break;
            case CLOMaxPlayers:
                // 100 is stored as 64 and 32 stays 32. Both settings get the same limited number.
                s->setInt("GSMaxNrOfPlayers", std::min(number, kMaxPlayersLimit));
                s->setInt("GSCommandLineMaxNrOfPlayers", std::min(number, kMaxPlayersLimit));
                break;
            case CLOProvider:
                s->setString("ServerInfoProvider", value);
                break;
            case CLORegion:
                s->setString("ServerInfoRegion", value);
                break;
            case CLOType:
                s->setInt("ServerInfoType", number);
                break;
            case CLOMasterServer:
                s->setString(matchmaking::kMasterServerSetting, value);
                break;
            case CLOGameKey:
                s->setString(matchmaking::kGameKeySetting, value);
                break;
            case CLOWebBackend:
                s->setString(kWebBackendUrlSetting, value);
                break;
            case CLOTokenKey:
                s->setString(kTokenKeySetting, value);
                break;
            case CLOTokenChainBlock:
                s->setString(kTokenChainBlockSetting, value);
                break;
            case CLOStatsServer:
                s->setString(kStatsServerSetting, value);
                break;
            case CLOStatsTrafficKey:
                s->setString(kStatsTrafficKeySetting, value);
                break;
            case CLOStatsCacheKey:
                s->setString(kStatsCacheKeySetting, value);
                break;
            case CLOBotmind:
                aiLibrary = value;
                break;
            default:
                break;
            }
        }
    }

    // The default paths of the configuration files the command line did not
    // name.
    if (serverSettings().configFile.empty())
        serverSettings().setConfigFile(defaultSettingsFile("serversettings.con"));
    // The list is a pointer that the start-up registrations fill, so it is tested first, unlike
    // the server settings and the map list, which are reached through functions.
    if (g_reservedSlots && g_reservedSlots->getConfigFile().empty())
        g_reservedSlots->setConfigFile(defaultSettingsFile("reservedSlots.con"));
    if (MapList::getInstance().getConfigFile().empty())
        MapList::getInstance().setConfigFile(defaultSettingsFile("maplist.con"));
    // The statistics client's disk cache lives with the settings.
    s->setString(kStatsCacheFileSetting, defaultSettingsFile("StatsCache.dat"));
    // startGame reads this setting to choose between the server's and the client's game class. It
    // is read back so that the branch below follows what the repository holds.
    s->setBool("GSIsServer", isServer);
    isServer = s->getBool("GSIsServer", true);
    s->setBool("GSDedicated", dedicated);
    // Comes after the loop and so replaces any value an option stored under this name.
    core::Vars::set("opt-nosound", "1");
    s->setInt("GSRenderPath", 3);
    s->setInt("GSDeviceType", 1);
    s->setInt("GSDeviceBehavior", 80);
    s->setBool("GSUseEffectTextureAtlas", true);
    // A server clears the join address and stores the level, which is empty if none was named.
    // Otherwise the join address is stored, and a level from the command line is not used.
    if (isServer) {
        s->setString("GSJoinAddress", std::string());
        s->setString("GSLoadLevel", levelName);
    } else {
        s->setString("GSJoinAddress", joinAddress);
    }
    s->setString("botmind", aiLibrary);
    s->setBool("UseAI", useAI);
    return true;
}

// The order is fixed by what each step needs: log callbacks before anything that may log, file
// systems before the mod folder is looked up, search paths before the scripts and settings are
// read. False comes from four places: the log callbacks, the mod folder, opening the log and the
// network manager. Other missing objects just skip their step.
bool Application::initPaths()
{
    // 1.
    if (!m_logFile || !m_logFile->registerCallbacks())
        return false;
    // 2.
    if (io::g_mainConsole)
        io::g_mainConsole->setUseRelativePaths(true);
    // 3.
    if (m_moduleManager)
        m_moduleManager->mountFileSystems();
    // 4. The mod folder must exist (its name matched as file names are); the
    // default mod folder is searched after the chosen one.
    const std::string modDir = readString("GSModDirectory");
    // modFolderExists has already told the operator the reason, so nothing more is reported here.
    if (!modFolderExists(modDir))
        return false;
    const std::string overlay = readString("GSOverlayPath");
    if (io::g_fileManager) {
        // An absolute overlay folder from the command line is kept whole.
        io::g_fileManager->addOperatorFolder(overlay);
        // The default folder is added first and the chosen one last, which gives the search order
        // described above; swapping them would let default files hide the mod's own. If the chosen
        // folder is the default, in whatever letter case, it is added just once.
        if (!core::equalsNoCase(modDir, app::kDefaultModDirectory))
            io::g_fileManager->addSearchPath(app::kDefaultModDirectory);
        io::g_fileManager->addSearchPath(modDir);
    }
    // 5.
    if (!m_logFile->open(overlay))
        return false;
    // 6.
    RankSettings::getInstance().load();
    // 7.
    if (io::g_fileManager)
        io::g_fileManager->setMountingAllowed(true);
    // Mounting is allowed for this one script and switched off right after it, so it is off again
    // when init runs Init.con.
    if (io::g_mainConsole)
        io::g_mainConsole->runNested("ServerArchives.con");
    if (io::g_fileManager)
        io::g_fileManager->setMountingAllowed(false);
    // 8. A file that cannot be read was reported and is kept as it is; one
    // that will not take the settings at shutdown is reported now.
    if (io::g_settingsManager) {
        const std::string settingsFile = overlay + app::kUserSettingsFile;
        const bool loaded = io::g_settingsManager->load(settingsFile);
        // The check runs if the file loaded or does not exist yet. A file that exists but failed
        // to load is left out, since it was already reported.
        if (loaded || !io::g_fileManager || !io::g_fileManager->exists(settingsFile))
            checkSettingsWritable(settingsFile);
    }
    // 9.
    if (!m_statusMonitor && readBool("GSStatusMonitor", true))
        m_statusMonitor = new StatusMonitor(*this);
    // 10.
    if (ModInfo* modInfo = findModInfo())
        modInfo->load();
    // 11.
    if (!m_moduleManager || !m_moduleManager->createNetworkManager())
        return false;
    // 12. The named "NametagManager", or the inert one made here.
    ensureNametagManager();
    return true;
}

} // namespace game

#include "Game/Main/Application.h"

#include "Animation/BoneAnimation/AnimationModule.h"
#include "Core/ClassManager.h"
#include "Core/CoreModule.h"
#include "Core/DebugCounter.h"
#include "Core/DebugMessage.h"
#include "Core/LoadStat.h"
#include "Core/Profiler.h"
#include "Core/SettingsRepository.h"
#include "Core/StringUtils.h"
#include "Core/System.h"
#include "Core/Vars.h"
#include "Game/Demo/DemoConsole.h"
#include "Game/Demo/DemoController.h"
#include "Game/GameLogic/SupplyDropManager.h"
#include "Game/GameLogic/GameLogicCommands.h"
#include "Game/GameLogic/IScoreManager.h"
#include "Game/GameLogic/SpawnSystem/SpawnManager.h"
#include "Game/GameLogic/SpawnSystem/SpawnModule.h"
#include "Game/Objects/MaterialSystem/MaterialModule.h"
#include "Game/GameLogic/ScoreModule.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/Common/IGameLogic.h"
#include "Game/GameServer/GameServer.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/Main/ServerGame.h"
#include "Game/ServerSettings/MapList.h"
#include "Game/Persistence/GameSpyAuth.h"
#include "Game/Persistence/HTTPRequest.h"
#include "Game/ServerSettings/ModInfo.h"
#include "Game/GameServer/AdminCommands.h"
#include "Game/GameServer/BanList.h"
#include "Game/GameServer/GameModule.h"
#include "Game/GameLogic/NametagManager.h"
#include "Game/GameServer/RankSettings.h"
#include "Game/GameServer/ReservedSlots.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/GameServer/ServerSettingsCommands.h"
#include "Game/ServerSettings/SettingsFiles.h"
#include "Game/Main/CommandLineOptions.h"
#include "Game/Objects/Base/EngineTemplateModule.h"
#include "Game/Objects/Game/WorldTemplateModule.h"
#include "Game/Objects/Vehicle/VehiclePartTemplateModule.h"
#include "Game/Objects/GameLogicComp/TemplateComponentModule.h"
#include "Game/Main/LogFile.h"
#include "Game/Main/ModuleManager.h"
#include "Game/Main/PunkBusterAdapter.h"
#include "Game/Persistence/StatsManager.h"
#include "Game/Main/PunkBusterServerHost.h"
#include "Game/Main/PunkBusterStub.h"
#include "Game/Main/StatusMonitor.h"
#include "Game/Main/Version.h"
#include "Game/Main/Watchdog.h"
#include "Game/Persistence/StatsModule.h"
#include "Game/MatchMaking/Server/ListingSettings.h"
#include "Game/MatchMaking/Server/MatchMakingServer.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Python/PythonHostCommands.h"
#include "IO/Console/IConsole.h"
#include "IO/File/IFileChangeManager.h"
#include "IO/File/IFileSystem.h"
#include "IO/FileProblems.h"
#include "IO/IoModules.h"
#include "IO/SettingsManager.h"
#include "Physics/PhysicsModule.h"
#include "Platform/File.h"
#include "Platform/Paths.h"
#include "Platform/Process.h"
#include "Platform/Signals.h"
#include "Scene/Object/WorldCommandLists.h"
#include "Scene/Effects/EffectsModule.h"
#include "Scene/Sound/SoundModule.h"
#include "memcore/memcore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

Application* g_application = nullptr;
double Application::lastFrameTime = 0.0;

namespace {

constexpr const char* kDefaultModDirectory = "mods/qv7300";
constexpr const char* kSource = "Game/Main/Application";
// Players from the command line: at most as many as the setting allows.
constexpr int kMaxPlayersLimit = 64;
// The demo controller's place on the event channel of the engine events.
constexpr int kDemoEventChannel = 2;
constexpr int kDemoEventOrder = 100;

// The program's tweak variables, created by the start-up registrations.
float* g_sleepOverheadVar = nullptr;
int* g_screensaverTimeVar = nullptr;

float clampDelta(double x)
{
    x = std::min(x, static_cast<double>(Application::kMaxDelta));
    return static_cast<float>(std::max(x, static_cast<double>(Application::kMinDelta)));
}

// The start-up registrations of every library, in module order: the IO
// library's command lists, main console and settings manager; then the
// application's tweak variables. Once per process.
void runStartupRegistrations()
{
    io::runIoStartupRegistrations();
    world::runWorldStartupRegistrations();
    physics::runPhysicsStartupRegistrations();
    anim::runAnimationStartupRegistrations();
    runMaterialStartupRegistrations();
    runScoreStartupRegistrations();
    // The script host exists for the whole program; it runs scripts once the
    // game server starts its interpreter.
    g_pythonHost = &pythonHostInstance();
    // So do the supply drops.
    g_supplyDropManager = &supplyDropManagerInstance();
    world::runEngineTemplateRegistrations();
    sound::runSoundStartupRegistrations();
    world::runEffectsStartupRegistrations();
    game::runVehiclePartTemplateRegistrations();
    game::runWorldTemplateRegistrations();
    game::runTemplateComponentRegistrations();
    game::runSpawnSystemRegistrations();
    runGameLogicStartupRegistrations();
    // The reserved-slots list lives until shutdown; a later application of
    // the same process gets a new one.
    createReservedSlots();
    if (!g_sleepOverheadVar) {
        // The game module's objects Game, Vars and demo (with the demo
        // camera's tweak variables), and the statistics module's renderer
        // commands.
        addGameModuleCommands(gameCommandList());
        addFogCommand(gameCommandList());
        addRendererCommands(statsCommandList());
        // The game server's settings objects, built before any script runs,
        // and their console objects in the statistics module's list.
        registerServerSettings();
        RankSettings::getInstance();
        addReservedSlotsCommands(statsCommandList());
        addServerSettingsCommands(statsCommandList());
        addRankSettingsCommands(statsCommandList());
        MapList::getInstance();
        addMapListCommands(statsCommandList());
        addAdminCommands(statsCommandList());
        addPythonHostCommands(statsCommandList());
        addMiscCommands(statsCommandList(), &getVersionString);
        // The sleep of a Linux frame does not overshoot: no overhead.
        g_sleepOverheadVar = core::Vars::getFloat("server-sleep-overhead-time", 0.0f);
        g_screensaverTimeVar = core::Vars::getInt("screensaver-time", 180);
    }
}

std::string readString(const char* name)
{
    core::SettingsRepository* s = core::g_settingsRepository;
    return s ? s->getString(name, std::string()) : std::string();
}

bool readBool(const char* name, bool defaultValue)
{
    core::SettingsRepository* s = core::g_settingsRepository;
    return s ? s->getBool(name, defaultValue) : defaultValue;
}

int readInt(const char* name, int defaultValue)
{
    core::SettingsRepository* s = core::g_settingsRepository;
    return s ? s->getInt(name, defaultValue) : defaultValue;
}

void logLine(const std::string& text)
{
    core::DebugMessage(core::DLLog, kSource, __LINE__, "").stream() << text;
}

float sleepOverhead()
{
    // A negative or non-finite value would keep the frame's sleep loop from
    // ever ending: the overhead only ever shortens the sleep.
    const float value = g_sleepOverheadVar ? *g_sleepOverheadVar : 0.0f;
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

bool perfHudFrameLock()
{
    return readBool("NVPerfHUD", false);
}

// The frame's steps served by the engine core and the file library.
struct FrameEventsHook final : IFrameHook {
    void onFrame(float stepDelta) override
    {
        if (core::g_frameEventManager)
            core::g_frameEventManager->update(stepDelta);
    }
};

struct FileMonitorHook final : IFrameHook {
    void onFrame(float) override
    {
        if (!readBool("GSFileChangeMonitor", false))
            return;
        if (io::g_fileManager)
            io::g_fileManager->update();
        if (io::g_fileChangeManager)
            io::g_fileChangeManager->update();
    }
};

struct DebugCountersHook final : IFrameHook {
    void onFrame(float) override
    {
        if (core::g_debugCounterManager)
            core::g_debugCounterManager->nextFrame();
    }
};

// The script host's step: administration update, timers and triggers.
struct PythonFrameHook final : IFrameHook {
    void onFrame(float) override { pythonHostUpdate(); }
};

FrameEventsHook g_frameEventsHook;
PythonFrameHook g_pythonFrameHook;
FileMonitorHook g_fileMonitorHook;
DebugCountersHook g_debugCountersHook;

constexpr const char* kUserSettingsFile = "Settings/Usersettings.con";

// A folder named on the command line, as the readers join names to it.
std::string withTrailingSlash(const std::string& folder)
{
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// The mod folder the server runs on exists, its name matched without regard
// to letter case as every file name is. Otherwise the operator is told why
// the server does not start.
bool modFolderExists(const std::string& modDir)
{
    io::IFileSystem* disk = io::g_fileManager ? io::g_fileManager->getFileSystem() : nullptr;
    io::FileInfo info;
    if (!modDir.empty() && (!disk || (disk->getFileInfo(modDir, info) && info.isDirectory)))
        return true;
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
    std::string path;
    if (io::g_fileManager)
        io::g_fileManager->getWritePath(fileName, path);
    io::IFileSystem* disk = io::g_fileManager ? io::g_fileManager->getFileSystem() : nullptr;
    // The folders that exist, as they are spelt on disk.
    std::string onDisk = path;
    if (path.empty() || !disk || !disk->getFullFileName(onDisk))
        return;
    const std::size_t slash = onDisk.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : onDisk.substr(0, slash);
    platform::clearLastError();
    platform::File probe;
    std::string probePath;
    if ((folder.empty() || platform::makeDirectories(folder)) &&
        probe.createTemporary(folder, ".Usersettings.con.", probePath)) {
        probe.close();
        platform::removeFile(probePath);
        return;
    }
    io::reportFileProblem("The user settings cannot be saved to", path, platform::lastErrorText());
}

// Option names whose values are secrets.
bool isSecretOption(const std::string& text, std::size_t at, std::size_t& valueStart)
{
    for (const char* name : {"password", "zoAccountPassword", "gameKey", "tokenKey", "tokenChainBlock",
                             "statsTrafficKey", "statsCacheKey"}) {
        const std::size_t n = std::char_traits<char>::length(name);
        if (text.compare(at, n, name) == 0 && at + n < text.size() && text[at + n] == ' ') {
            valueStart = at + n + 1;
            return true;
        }
    }
    return false;
}

// The application as the console objects Game and demo see it.
class DemoConsoleApplication final : public IDemoConsoleApplication {
public:
    explicit DemoConsoleApplication(Application& application) : m_application(application) {}
    DemoController* getDemoController() override { return m_application.demoController(); }
    int getLockFps() override { return m_application.getLockFps(); }
    void setLockFps(int fps) override { m_application.setLockFps(fps); }
    void stopGame() override { m_application.stopGame(); }

private:
    Application& m_application;
};

} // namespace

Application::Application(ApplicationShell* shell) : m_shell(shell), m_punkBuster(new PunkBusterStub())
{
    runStartupRegistrations();
    m_classManager = new core::ClassManager();
    core::g_classManager = m_classManager;
    g_application = this;
    setAISystem(this);
    m_mainThread = platform::currentThread();
    m_services.python = &g_pythonFrameHook;
    m_services.frameEvents = &g_frameEventsHook;
    m_services.fileMonitor = &g_fileMonitorHook;
    m_services.debugCounters = &g_debugCountersHook;
    m_services.sleepOverhead = &sleepOverhead;
    m_services.perfHudFrameLock = &perfHudFrameLock;
    m_demoController = std::make_unique<DemoController>();
    setDemoController(m_demoController.get(), m_demoController.get());
    m_demoConsole = std::make_unique<DemoConsoleApplication>(*this);
    demoConsoleServices().application = m_demoConsole.get();
    // The anti-cheat adapter, registered with the stub before any library
    // is loaded.
    m_punkBusterHost = std::make_unique<PunkBusterServerHost>(
            [this]() -> GameServer* {
                return m_gameObject ? dynamic_cast<GameServer*>(static_cast<IGameServer*>(m_gameObject)) : nullptr;
            },
            *m_punkBuster);
    m_punkBusterAdapter = std::make_unique<PunkBusterAdapter>(*m_punkBusterHost, *m_punkBuster);
    m_punkBusterAdapter->install();
}

Application::~Application()
{
    stopWatchdog();
    if (m_moduleManager)
        destroySubsystems();
    delete m_logFile;
    m_logFile = nullptr;
    // The screen goes last: it gives the terminal back.
    delete m_statusMonitor;
    m_statusMonitor = nullptr;
    m_punkBusterAdapter.reset();
    m_punkBusterHost.reset();
    m_punkBuster.reset();
    if (demoConsoleServices().application == m_demoConsole.get())
        demoConsoleServices().application = nullptr;
    m_demoConsole.reset();
    if (core::g_classManager == m_classManager)
        core::g_classManager = nullptr;
    m_classManager->release();
    if (g_application == this)
        g_application = nullptr;
    if (getAISystem() == this)
        setAISystem(nullptr);
}

bool Application::loadAIModule()
{
    return m_moduleManager && m_moduleManager->createAIModule();
}

void Application::unloadAI()
{
    if (m_moduleManager)
        m_moduleManager->unloadAIModule();
}

bool Application::init(const std::string& commandLine)
{
    // 1. The log (no file yet) and 2. the settings repository.
    m_logFile = new LogFile();
    core::createSettingsRepository();
    // 3.
    setDefaults();
    // 4.
    if (!parseCommandLine(commandLine))
        return false;
    // 5.
    m_moduleManager = new ModuleManager(this);
    m_consoleInput = ConsoleInputState();
    m_lockFps = 60;
    // 6.
    m_moduleManager->createModules();
    // The program-wide spawn manager, once the modules exist.
    createProgramSpawnManager();
    // 7. The name of the settings-change event.
    core::registerChangedSettingEvent();
    // 8.
    if (core::g_eventManager) {
        for (int channel : {5, 10, 11})
            core::g_eventManager->registerEventHandler(channel, this, 0);
        if (m_demoEvents)
            core::g_eventManager->registerEventHandler(kDemoEventChannel, m_demoEvents, kDemoEventOrder);
    }
    if (core::g_frameEventManager)
        core::g_frameEventManager->registerEventHandler(10, this, 0);
    m_listening = true;
    // 9.
    if (!initPaths()) {
        destroySubsystems();
        return false;
    }
    // 10.
    if (io::g_mainConsole)
        io::g_mainConsole->setQuitCallback(&quitCallback, this);
    // 11.
    if (readBool("GSFileChangeMonitor", false) && io::g_fileChangeManager)
        io::g_fileChangeManager->setEnabled(true);
    const std::string overlay = readString("GSOverlayPath");
    if (io::g_mainConsole) {
        // 12.
        io::g_mainConsole->loadHistory(overlay + "Logs/QvCommandHistory.con");
        // 13. The outcome is not looked at.
        std::string arguments[io::kMaxScriptArguments];
        std::string result;
        io::g_mainConsole->runNested("Init.con", arguments, io::kMaxScriptArguments, result);
    }
    // 14. The anti-cheat library: below the +pbPath folder, else in "pb"
    // beside the program, where plug-ins live.
    const std::string pbPath = readString("GSPunkBusterPath");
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

void Application::setDefaults()
{
    if (core::SettingsRepository* s = core::g_settingsRepository) {
        s->setBool("GSMenu", false);
        s->setString("GSModDirectory", kDefaultModDirectory);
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

bool Application::parseCommandLine(const std::string& commandLine)
{
    core::SettingsRepository* s = core::g_settingsRepository;
    if (!s)
        return false;

    bool isServer = true;
    bool dedicated = true;
    bool useAI = false;
    std::string joinAddress;
    std::string levelName;
    std::string aiLibrary = "botmind.dll";
    m_commandLine = commandLine;

    if (!commandLine.empty()) {
        CommandLineOptions options;
        options.addServerOptions();
        std::vector<ParsedOption> parsed;
        options.parse(commandLine, parsed);
        for (const std::string& name : options.refusedOptions())
            std::fprintf(stderr, "Option +%s ignored: its value is longer than %zu characters\n", name.c_str(),
                         CommandLineOptions::kMaxValueLength);

        for (const ParsedOption& option : parsed) {
            const std::string& value = option.value;
            const int number = commandLineNumber(value);
            switch (option.id) {
            case CLOHelp:
            case CLOHelpShort:
                options.showUsage(kProgramName);
                return false;
            case CLODedicated:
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
                joinAddress = value;
                isServer = false;
                break;
            case CLOPort:
                s->setInt("GSPort", number);
                break;
            case CLOPassword:
                s->setString("GSPassword", value);
                break;
            case CLOModPath:
                s->setString("GSModDirectory", value);
                break;
            case CLOAi:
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
                s->setString("GSOverlayPath", withTrailingSlash(value));
                break;
            case CLORanked:
                s->setBool("GSRanked", true);
                break;
            case CLODemo:
                s->setString("GSDemo", value);
                isServer = false;
                break;
            case CLOLoadLevel:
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
                platform::setBelowNormalPriority();
                m_lowPriority = true;
                break;
            case CLOGameMode:
                s->setString("GSGameMode", value);
                s->setString("GSCommandLineGameMode", value);
                break;
            case CLOMaxPlayers:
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
    if (g_reservedSlots && g_reservedSlots->getConfigFile().empty())
        g_reservedSlots->setConfigFile(defaultSettingsFile("reservedSlots.con"));
    if (MapList::getInstance().getConfigFile().empty())
        MapList::getInstance().setConfigFile(defaultSettingsFile("maplist.con"));
    // The statistics client's disk cache lives with the settings.
    s->setString(kStatsCacheFileSetting, defaultSettingsFile("StatsCache.dat"));
    s->setBool("GSIsServer", isServer);
    isServer = s->getBool("GSIsServer", true);
    s->setBool("GSDedicated", dedicated);
    core::Vars::set("opt-nosound", "1");
    s->setInt("GSRenderPath", 3);
    s->setInt("GSDeviceType", 1);
    s->setInt("GSDeviceBehavior", 80);
    s->setBool("GSUseEffectTextureAtlas", true);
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
    if (!modFolderExists(modDir))
        return false;
    const std::string overlay = readString("GSOverlayPath");
    if (io::g_fileManager) {
        // An absolute overlay folder from the command line is kept whole.
        io::g_fileManager->addOperatorFolder(overlay);
        if (!core::equalsNoCase(modDir, kDefaultModDirectory))
            io::g_fileManager->addSearchPath(kDefaultModDirectory);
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
    if (io::g_mainConsole)
        io::g_mainConsole->runNested("ServerArchives.con");
    if (io::g_fileManager)
        io::g_fileManager->setMountingAllowed(false);
    // 8. A file that cannot be read was reported and is kept as it is; one
    // that will not take the settings at shutdown is reported now.
    if (io::g_settingsManager) {
        const std::string settingsFile = overlay + kUserSettingsFile;
        const bool loaded = io::g_settingsManager->load(settingsFile);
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

bool Application::startGame(bool)
{
    // 1.
    m_gameStarted.reset(new char[1]);
    m_gameStartFailure.clear();
    core::ClassManager* classes = core::g_classManager;
    // 2.
    const bool isServer = readBool("GSIsServer", false);
    const int classId = isServer ? kClassIdGameServer : kClassIdGameClient;
    std::string className;
    if (!classes || !classes->getClassName(classId, className)) {
        // 4. This program has no client game; and until the game server is
        // built there is no server game either: no game runs.
        if (isServer)
            logLine("No game server in this build: the server runs without a game");
        return false;
    }
    // 3. The game object, the singleton "Game".
    core::SingletonInfo info;
    info.name = "Game";
    info.pptr = &m_gameObject;
    info.interfaceId = kIdGame;
    info.classId = classId;
    info.flags = core::SRFImmediateCreation;
    classes->registerSingleton(info);
    if (!m_gameObject) {
        classes->unregisterSingleton("Game");
        if (isServer)
            m_gameStartFailure = "the game server (" + className + ") could not be created";
        return false;
    }
    auto* server = dynamic_cast<GameServer*>(static_cast<IGameServer*>(m_gameObject));
    if (!server)
        return true;
    // 5. The game server's init (with the demo controller its automatic
    // recorder uses); the log moves to the game's file.
    server->setDemoController(m_demoController.get());
    server->setOnlineBackendsFactory(&matchmaking::createMatchMakingServer);
    server->hooks().antiCheatLoaded = [this] { return m_punkBuster->isLoaded(); };
    server->hooks().antiCheatPacket = [this](const std::uint8_t* bytes, std::uint32_t length,
                                             const std::string& sender) {
        m_punkBusterAdapter->filterPacket(bytes, length, sender);
    };
    server->init();
    if (m_logFile)
        m_logFile->startGameLog(readString("GSOverlayPath"), LogFile::kGameLogSuffix);
    // The server game logic.
    if (GameLogic* logic = createGameLogic(kClassIdServerGameLogic))
        logic->init();
    m_serverGame = std::make_unique<ServerGame>(*server);
    m_services.game = m_serverGame.get();
    m_services.serverStatus = m_serverGame.get();
    server->setStatusRefresh([this] { updateStatusMonitor(true); });
    // The game port: sv.serverPort unless the command line named another.
    ServerSettings* settings = g_serverSettings;
    const int port = choosePort(settings ? settings->serverPort : kDefaultPort, readInt("GSPort", kDefaultPort));
    if (!server->start(settings ? settings->serverIP : std::string(), port)) {
        m_gameStartFailure = "the game server could not start on port " + std::to_string(port);
        requestQuit();
        stopGame();
        return false;
    }
    return true;
}

int Application::choosePort(int serverSettingsPort, int commandLinePort)
{
    return commandLinePort != kDefaultPort ? commandLinePort : serverSettingsPort;
}

void Application::stopGame()
{
    if (!m_services.game && !m_gameObject)
        return;
    // The watchdog sees no game from here on.
    publishGameStatus(0);
    if (core::g_system)
        core::g_system->setTimeScale(100);
    // A demo being recorded ends before its source, the game server, goes.
    if (m_demoController)
        m_demoController->stopRecording();
    if (core::g_eventManager)
        core::g_eventManager->sendEvent(core::kEventCategoryCore, core::ECCoreCEShutdownGame, nullptr);
    // A new game starts with no rounds won.
    if (IScoreManager* scores = findScoreManager()) {
        scores->setRoundsWon(1, 0);
        scores->setRoundsWon(2, 0);
    }
    m_services.game = nullptr;
    m_services.serverStatus = nullptr;
    if (core::ClassManager* classes = core::g_classManager) {
        // The game server shuts down with its singleton (the level unloads
        // through the game logic, which goes after it).
        if (m_gameObject)
            classes->unregisterSingleton("Game");
        for (const char* name : {"Terrain", "HeightMap"}) {
            if (classes->getSingleton(name))
                classes->unregisterSingleton(name);
        }
    }
    m_gameObject = nullptr;
    m_serverGame.reset();
    if (IGameLogic* logic = g_gameLogic) {
        g_gameLogic = nullptr;
        logic->release();
    }
}

bool Application::playDemo(bool fromFile, const std::string& name)
{
    stopGame();
    if (core::g_settingsRepository)
        core::g_settingsRepository->setBool("GSIsServer", false);
    // The client game plays the demo; this program has none, so the server
    // goes on without a game.
    if (!startGame(true))
        return true;
    (void)fromFile;
    (void)name;
    return true;
}

void Application::endGameRequest()
{
    if (m_services.game && m_services.game->agreesToEndGame())
        stopGame();
}

bool Application::shutdown()
{
    // 1.
    stopWatchdog();
    // 2.
    setDemoController(m_services.demo, nullptr);
    const std::string overlay = readString("GSOverlayPath");
    // 3.
    if (io::g_mainConsole)
        io::g_mainConsole->saveHistory(overlay + "Logs/QvCommandHistory.con");
    // 4.
    if (io::g_settingsManager)
        io::g_settingsManager->save(overlay + kUserSettingsFile, 0);
    // 5.
    if (m_listening) {
        if (core::g_eventManager) {
            core::g_eventManager->unregisterEventHandler(5, this);
            core::g_eventManager->unregisterEventHandler(10, this);
        }
        if (core::g_frameEventManager)
            core::g_frameEventManager->unregisterEventHandler(10, this);
        if (core::g_eventManager)
            core::g_eventManager->unregisterEventHandler(11, this);
        m_listening = false;
    }
    // 6.
    stopGame();
    // 7.
    m_initMarker.reset();
    // 8. The world's terrain and templates are released here with the
    // world objects.
    // 9. The ban list goes with the game it served (the network server
    // has stopped asking).
    destroyReservedSlots();
    BanList::destroyInstance();
    // 10.
    core::unregisterChangedSettingEvent();
    // 11.
    destroySubsystems();
    return true;
}

bool Application::destroySubsystems()
{
    m_gameStarted.reset();
    setDemoController(nullptr, nullptr);
    m_demoController.reset();
    m_consoleInput = ConsoleInputState();
    if (core::g_loadStat)
        core::g_loadStat->setKeepAliveCallback(nullptr);
    if (io::g_mainConsole) {
        io::g_mainConsole->setQuitCallback(nullptr, nullptr);
        io::g_mainConsole->setCommandFilter(nullptr);
    }
    // The spawn manager goes before the modules whose network ids its
    // groups hold.
    releaseProgramSpawnManager();
    if (m_moduleManager) {
        m_moduleManager->shutdown();
        delete m_moduleManager;
        m_moduleManager = nullptr;
    }
    return true;
}

void Application::destroyLogFile()
{
    delete m_logFile;
    m_logFile = nullptr;
}

void Application::setDemoController(IMainLoopDemo* demo, core::IEventHandler* events)
{
    if (m_demoEvents && core::g_eventManager)
        core::g_eventManager->unregisterEventHandler(kDemoEventChannel, m_demoEvents);
    m_services.demo = demo;
    m_demoEvents = events;
    if (m_demoEvents && m_listening && core::g_eventManager)
        core::g_eventManager->registerEventHandler(kDemoEventChannel, m_demoEvents, kDemoEventOrder);
}

void Application::handleEvent(int category, int eventId, core::Event*, void* data)
{
    if (category != core::kEventCategoryCore)
        return;
    switch (eventId) {
    case core::ECCoreCECollectSystemInfo:
        if (auto* list = static_cast<core::SystemInfoList*>(data)) {
            list->emplace_back("- QV7Engine -", std::string());
            list->emplace_back("Command line", maskedCommandLine(m_commandLine));
            if (g_gameLogic && g_gameLogic->isServer() && g_serverSettings)
                list->emplace_back("Server settings", g_serverSettings->writeText(true));
        }
        break;
    case core::ECCoreCEActivateApp:
        // The event carries the bool as its data (non-null: active).
        m_appActive = data != nullptr;
        break;
    case core::ECCoreCEPeakWinMessages:
        if (m_shell)
            m_shell->pumpWindowMessages();
        break;
    default:
        break;
    }
}

std::string Application::maskedCommandLine(const std::string& commandLine)
{
    std::string text;
    std::size_t i = 0;
    while (i < commandLine.size()) {
        std::size_t valueStart = 0;
        if (commandLine[i] == '+' && isSecretOption(commandLine, i + 1, valueStart)) {
            text.append(commandLine, i, valueStart - i);
            // Up to the next option: a value may hold quotes and blanks of its
            // own, and no part of it may show.
            std::size_t end = commandLine.find(" +", valueStart);
            if (end == std::string::npos)
                end = commandLine.size();
            text += "***";
            i = end;
            continue;
        }
        text += commandLine[i++];
    }
    return text;
}

bool Application::updateStatusMonitor(bool keepKeys)
{
    return m_statusMonitor ? m_statusMonitor->update(keepKeys) : false;
}

void Application::countAliveFrame()
{
    core::CriticalSectionLock lock(m_aliveLock);
    ++m_aliveCounter;
}

int Application::getAliveCounter() const
{
    core::CriticalSectionLock lock(m_aliveLock);
    return m_aliveCounter;
}

bool Application::isWatchdogStopRequested()
{
    core::CriticalSectionLock lock(m_stopLock);
    return m_watchdogStop;
}

int Application::readAliveCounterForWatchdog()
{
    core::CriticalSectionLock lock(m_aliveLock);
    const int status = m_gameStatus.load();
    if (status != 0 && status != 1)
        ++m_aliveCounter;
    return m_aliveCounter;
}

void Application::startWatchdog(int periodMs, WatchdogStallHandler onStall, void* stallData)
{
    if (m_watchdog)
        return;
    m_watchdog = new CheckServerAliveThread(this, periodMs);
    m_watchdog->setStallHandler(onStall, stallData);
    if (!m_watchdog->start("CheckServerAliveThread", 2)) {
        delete m_watchdog;
        m_watchdog = nullptr;
        return;
    }
    if (core::g_loadStat)
        core::g_loadStat->setKeepAliveCallback(&game::countAliveFrame);
}

void Application::stopWatchdog()
{
    if (!m_watchdog)
        return;
    {
        core::CriticalSectionLock lock(m_stopLock);
        m_watchdogStop = true;
    }
    m_watchdog->wake();
    m_watchdog->join();
    delete m_watchdog;
    m_watchdog = nullptr;
    core::CriticalSectionLock lock(m_stopLock);
    m_watchdogStop = false;
}

void Application::publishGameStatusOfGame()
{
    publishGameStatus(m_services.game ? m_services.game->getGameStatus() : 0);
}

int Application::getAverageFps() const
{
    float sum = 0.0f;
    for (float t : m_frameTimes)
        sum += t;
    float mean = sum / static_cast<float>(kFrameTimeCount);
    if (mean <= 1.1920929e-7f)
        mean = 1.0f;
    return static_cast<int>(std::floor(1.0f / mean + 0.5f));
}

bool Application::frame()
{
    core::System& system = *core::g_system;
    MainLoopServices& sv = m_services;

    // 1. Quit, or an inactive application idles.
    if (m_quitRequested)
        return false;
    if (!m_appActive)
        system.sleep(100);

    // 2. The game asked to stop.
    if (sv.game && sv.game->stopRequested())
        stopGame();
    publishGameStatusOfGame();

    // 3. Demo controller.
    if (sv.demo)
        sv.demo->update(&m_consoleInput);

    // 4. Target frame time.
    double minFrameTime = m_lockFps != 0 ? 1.0 / m_lockFps : 0.0;
    double targetFrameTime = sv.demo ? sv.demo->getFrameTime(minFrameTime) : minFrameTime;

    // 5. Elapsed real time.
    double now = system.getRealTime();
    double elapsed = now - lastFrameTime;
    const double frameStart = now;

    // 6. Frame lock, only with an overhead above one second.
    float overhead = sv.sleepOverhead ? sv.sleepOverhead() : 0.0f;
    bool interactive = sv.demo ? sv.demo->isInteractive() : true;
    if (interactive && overhead > 1.0f) {
        double target = now + targetFrameTime - elapsed;
        if (sv.perfHudFrameLock && sv.perfHudFrameLock()) {
            now = system.getRealTime();
        } else {
            do {
                now = system.getRealTime();
            } while (now < target);
        }
    }

    // 7. Real frame delta.
    m_frameDelta = clampDelta(now - lastFrameTime);
    lastFrameTime = now;

    // 8. Game clock.
    double before = system.getTime();
    if (!(sv.demo && sv.demo->applyFrameRateLimit()))
        system.update();
    double stepDelta = system.getTime() - before;
    m_frameTimeIndex = (m_frameTimeIndex + 1) % kFrameTimeCount;
    m_frameTimes[m_frameTimeIndex] = static_cast<float>(stepDelta);
    m_stepDelta = clampDelta(stepDelta);

    // 9.
    const bool paused = system.getTimeScale() == 0;

    // 10. Whole simulation steps.
    int steps = m_tickAccumulator.advance(system.getTime());
    int updateSteps = steps;
    m_stepPeriod = m_tickAccumulator.getPeriod();

    // 11. The demo controller may change this frame's steps.
    if (sv.game && sv.demo) {
        sv.demo->adjustSteps(m_stepDelta, steps, updateSteps, m_stepPeriod, m_tickAccumulator);
        if (sv.game)
            sv.demo->applyCameraInput(sv.game->getTimeScaleValue());
    }

    // 12. Simulation.
    if (steps > 0 && sv.game && sv.game->hasGameLogic() && !paused) {
        if (!sv.game->update(steps, kStepLength))
            stopGame();
        publishGameStatusOfGame();
    }

    // 13. Script host.
    if (updateSteps > 0 && sv.python)
        sv.python->onFrame(m_stepDelta);

    // 14. Per-frame events.
    if (sv.frameEvents)
        sv.frameEvents->onFrame(m_stepDelta);

    // 15. Objects, ragdolls and players.
    if (sv.game && !paused) {
        sv.game->preUpdateObjects();
        sv.game->updateRagdolls(m_stepDelta);
        sv.game->updateObjects(m_stepDelta);
        sv.game->updatePlayers(m_stepDelta);
    }

    // 16. File changes.
    if (sv.fileMonitor)
        sv.fileMonitor->onFrame(m_stepDelta);

    // 17. Debug counters.
    if (sv.debugCounters)
        sv.debugCounters->onFrame(m_stepDelta);

    // 18. Status console.
    if (m_statusMonitor)
        m_statusMonitor->update(false);

    // 19. Sleep the rest of the frame, 1/30 s less the overhead: one sleep
    // to the frame's deadline on the monotonic clock. A frame that began
    // within a period of the previous deadline keeps the beat: its deadline
    // is one period after the previous one, so a late wake does not lengthen
    // the period. A longer frame starts the beat afresh (nothing is caught
    // up).
    overhead = sv.sleepOverhead ? sv.sleepOverhead() : 0.0f;
    const double period = kFramePeriod - overhead;
    const double late = frameStart - m_frameDeadline;
    m_frameDeadline = (late > -period && late < period ? m_frameDeadline : frameStart) + period;
    if (m_frameDeadline > system.getRealTime())
        system.sleepUntil(m_frameDeadline);

    // 20. Tell the allocator a frame ended.
    vosk::zum::memory::nextVisualFrame();

    // 21. End of a played demo.
    if (sv.demo && sv.demo->endFrame(m_quitRequested))
        m_quitRequested = true;

    // 22. Keep the watchdog satisfied.
    countAliveFrame();

    // 23. Anti-cheat frame.
    if (sv.game && sv.game->runsAntiCheat())
        m_punkBuster->serverFrame();

    return !m_quitRequested;
}

// --- shell and entry ------------------------------------------------------

ApplicationShell::~ApplicationShell() { destroyApplication(); }

bool ApplicationShell::init(const std::string& commandLine)
{
    // 1.
    m_application = new Application(this);
    if (!m_application->init(commandLine))
        return false;
    // 2.
    vosk::zum::memory::memory_update_modules(nullptr);
    // 3.
    return startFirstGame();
}

bool ApplicationShell::startFirstGame()
{
    if (!m_application)
        return false;
    const bool start = readBool("GSDedicated", false) || !readString("GSLoadLevel").empty() ||
                       !readString("GSJoinAddress").empty() || readInt("playNow", 0) == 1;
    if (!start || m_application->startGame(false))
        return true;
    // A server game that exists in this build but cannot start ends the
    // program: a service manager sees the failure instead of a server that
    // idles without a game.
    const std::string& failure = m_application->getGameStartFailure();
    if (!readBool("GSIsServer", false) || failure.empty())
        return true;
    logLine("The server game could not be started: " + failure);
    return false;
}

void ApplicationShell::pumpWindowMessages()
{
    if (platform::quitSignalled() && m_application)
        m_application->requestQuit();
}

void ApplicationShell::destroyApplication()
{
    delete m_application;
    m_application = nullptr;
}

void quitCallback(void* data)
{
    if (data)
        static_cast<Application*>(data)->requestQuit();
}

const std::string& getCrashDumpName(const std::string& folder)
{
    static const std::string name = folder + "qv7300_v" + getVersionString() + ".dmp";
    return name;
}

} // namespace game

#include "ServerTestSupport.h"

#include "Core/ClassManager.h"
#include "Core/SettingsRepository.h"
#include "Core/System.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/GameServer/BanList.h"
#include "Game/GameServer/PlayerLookup.h"
#include "Game/GameServer/RankSettings.h"
#include "Game/GameServer/ReservedSlots.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/GameServer/ServerSettingsCommands.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/IConsole.h"
#include "IO/Console/OldConsole.h"
#include "IO/File/FileManager.h"
#include "IO/File/LinuxFileSystem.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace game::test {

namespace {

const char* testVersion()
{
    return "1.06.25.0";
}

// A function passed to ServerEnvironment replaces this set rather than adding to it, so it has to
// register every command its test runs.
void addDefaultCommands(io::ConsoleMethodList& list)
{
    addReservedSlotsCommands(list);
    addServerSettingsCommands(list);
    addRankSettingsCommands(list);
    addMiscCommands(list, &testVersion);
    addFogCommand(list);
}

} // namespace

bool StandInGameServer::loadLevel(const std::string& mapName)
{
    // Recorded before onLoad runs, so a load that the callback refuses is still listed. Without a
    // callback the load succeeds.
    loads.push_back(mapName);
    return onLoad ? onLoad(mapName) : true;
}

bool StandInGameServer::unloadLevel()
{
    ++unloads;
    return onUnload ? onUnload() : true;
}

// A null event is still counted and leaves -1 in sentTypes, but adds nothing to sent or sentTo.
// After one null and one real event, sentTypes has two entries and sent has one, so indexes match
// only between sent and sentTo.
void StandInGameServer::sendEventToAll(NetworkEvent* event)
{
    ++eventsSent;
    sentTypes.push_back(event ? event->getTypeId() : -1);
    if (event) {
        event->addRef();
        sent.push_back(event);
        sentTo.push_back(-1);
    }
}

void StandInGameServer::sendEventToConnectedPlayer(NetworkEvent* event, int playerIndex)
{
    if (!event)
        return;
    sendEventToAll(event);
    // sendEventToAll has just appended -1 for this event; the null check above ensures that the
    // last entry is the one to overwrite.
    sentTo.back() = playerIndex;
    // A second reference, because forgetSends releases the event once for sent and once for
    // sentToPlayer.
    event->addRef();
    sentToPlayer.emplace_back(playerIndex, event);
}

StandInGameServer::~StandInGameServer()
{
    forgetSends();
}

// Event pointers a test took from these lists may dangle afterwards, unless it holds its own
// reference. eventsSent is not reset and keeps counting.
void StandInGameServer::forgetSends()
{
    for (NetworkEvent* event : sent)
        event->release();
    sent.clear();
    sentTo.clear();
    sentTypes.clear();
    for (auto& item : sentToPlayer)
        item.second->release();
    sentToPlayer.clear();
}

bool StandInGameServer::isPlayerConnected(int playerIndex)
{
    return addresses.count(playerIndex) != 0;
}

// Returns false and leaves out untouched both for an unknown index and for a connected player
// whose address is empty.
bool StandInGameServer::getPlayerAddress(int playerIndex, std::string& out)
{
    auto it = addresses.find(playerIndex);
    if (it == addresses.end() || it->second.empty())
        return false;
    out = it->second;
    return true;
}

// The player stays in addresses, so isPlayerConnected remains true after a kick until the test
// erases the entry.
void StandInGameServer::kickPlayer(int playerIndex, int reason, const std::string& text)
{
    if (BanList* bans = BanList::existingInstance())
        bans->notifyKick(playerIndex);
    kicks.push_back(Kick{playerIndex, reason, text});
}

// An empty result means the player was found and kicked; otherwise the text is the error message.
std::string StandInGameServer::kickPlayerByNameOrIndex(const std::string& text)
{
    world::IPlayer* player = findPlayerByNameOrIndex(text);
    if (!player)
        return "Player not found.";
    kickPlayer(player->getIndex(), kKickReasonAdmin, std::string());
    return std::string();
}

// Rosters may be nested, but must be destroyed in reverse order, since each one puts back the
// pointer it found.
NamedPlayerRoster::NamedPlayerRoster() : m_previous(world::g_playerManager)
{
    world::g_playerManager = this;
}

NamedPlayerRoster::~NamedPlayerRoster()
{
    world::g_playerManager = m_previous;
}

world::IPlayer* NamedPlayerRoster::add(const std::string& name, int index)
{
    // Each player is allocated on its own, so the raw pointers in players stay valid when m_owned
    // grows. Names and indexes are not checked for duplicates; findPlayer returns the first match.
    m_owned.push_back(std::make_unique<NamedPlayer>(name, index));
    players.push_back(m_owned.back().get());
    return m_owned.back().get();
}

world::IPlayer* NamedPlayerRoster::findPlayer(const std::string& name)
{
    for (world::IPlayer* player : players) {
        if (player->getName() == name)
            return player;
    }
    return nullptr;
}

ServerEnvironment::ServerEnvironment(void (*addCommands)(io::ConsoleMethodList&))
{
    // One working folder per process: the file system fixes its root on
    // first use.
    const fs::path p = fs::temp_directory_path() / ("qv_server_" + std::to_string(getpid()));
    fs::remove_all(p);
    fs::create_directories(p / "mods" / "qv7300" / "Settings");
    m_root = p.string();
    m_folder = (p / "mods" / "qv7300").string();
    m_oldCwd = fs::current_path().string();
    // Must come before the file setup below, which uses paths relative to this folder, such as
    // mods/qv7300.
    fs::current_path(p);

    core::g_system = new core::System();
    core::g_system->init();
    repository = new core::SettingsRepository();
    core::g_settingsRepository = repository;
    repository->setString("GSModDirectory", "mods/qv7300");
    m_classes = new core::ClassManager();
    core::g_classManager = m_classes;

    m_files = static_cast<io::IFileManager*>(io::createFileManager(io::kIdFileManager, nullptr));
    auto* disk = static_cast<io::IFileSystem*>(io::createLinuxFileSystem(io::kIdFileSystem, nullptr));
    m_files->setFileSystem(disk);
    // Gives up the reference held since creation; disk is not used past this point.
    disk->release();
    m_files->addSearchPath("mods/qv7300");
    io::g_fileManager = m_files;

    io::createConsoleSingletons();
    m_previousSettings = g_serverSettings;
    settings = new ServerSettings();
    g_serverSettings = settings;
    createReservedSlots();
    g_reservedSlots->setConfigFile("mods/qv7300/Settings/reservedSlots.con");
    ranks = new RankSettings();
    m_previousRanks = g_rankSettings;
    g_rankSettings = ranks;
    m_commands = new io::ConsoleMethodList();
    (addCommands ? addCommands : &addDefaultCommands)(*m_commands);
    io::g_consoleObjects->registerMethods(*m_commands);
}

ServerEnvironment::~ServerEnvironment()
{
    // Comes first because it unregisters "Game" from m_classes, which is released further down.
    stopServer();
    BanList::destroyInstance();
    // The methods leave the console while both the list and g_consoleObjects still exist.
    io::g_consoleObjects->unregisterMethods(*m_commands);
    delete m_commands;
    g_serverSettings = m_previousSettings;
    delete settings;
    g_rankSettings = m_previousRanks;
    delete ranks;
    destroyReservedSlots();
    io::destroyConsoleSingletons();
    io::g_fileManager = nullptr;
    m_files->release();
    core::g_classManager = nullptr;
    m_classes->release();
    core::g_settingsRepository = nullptr;
    repository->release();
    core::g_system->release();
    core::g_system = nullptr;
    // Leaves the temporary folder before it is deleted. The error code overload keeps a failed
    // removal from throwing out of the destructor.
    fs::current_path(m_oldCwd);
    std::error_code ec;
    fs::remove_all(m_root, ec);
}

bool ServerEnvironment::exists(const std::string& name) const
{
    return fs::exists(fs::path(m_folder) / name);
}

void ServerEnvironment::write(const std::string& name, const std::string& text) const
{
    const fs::path p = fs::path(m_folder) / name;
    fs::create_directories(p.parent_path());
    // Replaces any earlier content. The temporary stream closes at the end of the statement, so
    // the text can be read back at once.
    std::ofstream(p, std::ios::binary) << text;
}

// A missing file reads as an empty string, just like an empty one; exists tells them apart.
std::string ServerEnvironment::read(const std::string& name) const
{
    std::ifstream in(fs::path(m_folder) / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The mask is applied twice, through the access scope and in the call itself. Mask 7 is 1 + 2 + 4,
// so a scripted line carries the bit of a typed one and two more.
std::string ServerEnvironment::run(const std::string& line, int mask)
{
    auto* console = static_cast<io::OldConsole*>(io::g_mainConsole);
    io::ConsoleAccessScope access(mask, console);
    std::string result;
    const int code = console->handleCommand(line, result, mask);
    return code == io::CRError ? "error: " + result : result;
}

std::string ServerEnvironment::typed(const std::string& line)
{
    return run(line, 1);
}

std::string ServerEnvironment::scripted(const std::string& line)
{
    return run(line, 7);
}

void publishSingleton(core::ClassManager& classes, const char* name, void** pointer, int interfaceId)
{
    core::SingletonInfo info;
    info.name = name;
    info.pptr = pointer;
    info.interfaceId = interfaceId;
    info.flags = core::SRFExternal;
    classes.registerSingleton(info);
}

// Calling it again while published only changes the initialized flag, so startServer(false) can
// turn a running server into an uninitialized one.
void ServerEnvironment::startServer(bool initialized)
{
    server.initialized = initialized;
    if (m_published)
        return;
    // A void pointer loses its type and cannot be adjusted later, so it has to hold the address of
    // the IRefCounted base itself.
    m_gamePointer = static_cast<core::IRefCounted*>(static_cast<IGameServer*>(&server));
    publishSingleton(*m_classes, "Game", &m_gamePointer, kIdGameServer);
    m_published = true;
}

// Does nothing when not published, so a test may call it before the destructor does. The name is
// unregistered before the pointer behind it is cleared.
void ServerEnvironment::stopServer()
{
    if (!m_published)
        return;
    m_classes->unregisterSingleton("Game");
    m_gamePointer = nullptr;
    m_published = false;
}

} // namespace game::test

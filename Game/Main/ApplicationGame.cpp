// The hosted game's start and stop: the game object made through the class
// manager, the game server's init and start on its port, the server game
// logic; and the orderly stop that drops them again.
#include "Game/Main/Application.h"

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Core/SettingsRepository.h"
#include "Core/System.h"
#include "Game/Common/IGameLogic.h"
#include "Game/Demo/DemoController.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/IScoreManager.h"
#include "Game/GameServer/GameServer.h"
#include "Game/Main/ApplicationInternal.h"
#include "Game/Main/LogFile.h"
#include "Game/Main/PunkBusterAdapter.h"
#include "Game/Main/PunkBusterStub.h"
#include "Game/Main/ServerGame.h"
#include "Game/MatchMaking/Server/MatchMakingServer.h"
#include "Game/ServerSettings/ServerSettings.h"

namespace game {

using app::logLine;
using app::readBool;
using app::readInt;
using app::readString;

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

} // namespace game

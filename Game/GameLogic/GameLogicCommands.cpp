/*
 * Builds the list of console commands through which scripts and the console read and change the
 * game logic, players and combat areas. Each command is tied either to a target function that
 * finds the object to act on, or to an activeWhen condition that tells whether it can be used,
 * since the list is built at start-up when those objects need not exist yet. Most bodies therefore
 * use global pointers without testing them and rely on that registration. The start-up function
 * runs once, registers the value types first and then fills the list. The message manager and the
 * commander-tool flag are set from outside later.
 */
#include "Game/GameLogic/GameLogicCommands.h"

#include "Core/DebugMessage.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/Common/RequestEvents.h"
#include "Game/GameLogic/CombatArea.h"
#include "Game/GameLogic/CombatAreaManager.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/GameLogicEnumerations.h"
#include "Game/GameLogic/IMessageManager.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Common/IGameServer.h"
#include "Game/Objects/Game/TemplateEnumerations.h"
#include "Game/GameLogic/SquadManager/SquadManagerCommands.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleMethod.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

namespace game {

// Stays null until an owner sets it, and createObject tests it before each call.
SpawnObjectInFront g_spawnObjectInFront = nullptr;

namespace {

// Plain pointer without ownership: whoever registers a manager has to clear it with
// setMessageManager(nullptr) before destroying it.
IMessageManager* g_registeredMessageManager = nullptr;
// One half of the condition in hasCommanderToolValues; the other half is that a game logic exists.
bool g_commanderToolValuesReady = false;
bool g_gameLogicRegistrationsDone = false;

// ------------------------------------------------------------- targets

ServerGameLogic* serverLogic()
{
    return static_cast<ServerGameLogic*>(getServerGameLogic());
}

// The game logic as the ticket values need it: this server's game logic
// is the server game logic.
ServerGameLogic* ticketLogic()
{
    // The dynamic cast gives null when the current game logic is of another type, whereas the
    // static cast in serverLogic relies on getServerGameLogic returning nothing but a
    // ServerGameLogic.
    return dynamic_cast<ServerGameLogic*>(getGameLogic());
}

bool hasServerLogic()
{
    return getServerGameLogic() != nullptr;
}

bool isServerOnly()
{
    // Both conditions matter: the reset command calls through getGameLogic without a test of its
    // own.
    GameLogic* logic = getGameLogic();
    return logic && logic->isServer();
}

bool hasCommanderToolValues()
{
    // With this condition the gated values are offered only while the flag is set and there is a
    // game logic to hold them.
    return g_commanderToolValuesReady && getGameLogic();
}

bool hasMessageManager()
{
    // The message commands call getMessageManager without a null test, so this check is what keeps
    // them from running before a manager is registered.
    return getGameLogic() && getMessageManager();
}

bool hasActivePlayer()
{
    return world::g_playerManager && world::g_playerManager->getActivePlayer();
}

CombatAreaManager* combatAreas()
{
    return g_combatAreaManager;
}

bool hasCombatAreaManager()
{
    return g_combatAreaManager != nullptr;
}

// ------------------------------------------------------------- bodies

world::IPlayer* localOrFirstPlayer()
{
    world::IPlayerManager* players = world::g_playerManager;
    if (!players)
        return nullptr;
    // The local player wins; a machine without one, such as a dedicated server, falls back to the
    // first non-null entry in the player list.
    if (world::IPlayer* local = players->getLocalPlayer())
        return local;
    for (world::IPlayer* p : players->getPlayers())
        if (p)
            return p;
    return nullptr;
}

bool becomeSquadLeader(bool)
{
    // A client asks for its own player through the squad manager, which the
    // squads bring; until it exists no request is granted (and a dedicated
    // server has no local player to ask for).
    return false;
}

bool remoteCommand(int command, int a, int b, int c, int d)
{
    world::IPlayer* local = world::g_playerManager ? world::g_playerManager->getLocalPlayer() : nullptr;
    // 255 stands for having no local player, so the event can still be built on a dedicated
    // server.
    const int playerIndex = local ? local->getIndex() : 255;
    // The script command event for every client (target player -1); a
    // machine without a running server sends nothing.
    auto* event = new PythonCommandEvent(command, playerIndex, false, false, a, b, c, d);
    if (IGameServerServices* services = getGameServerServices())
        services->sendEventToAll(event);
    // Released whether or not it was sent, so the event does not leak when there are no server
    // services.
    event->release();
    // The result is true even when nothing was sent; it does not tell the caller that the command
    // reached anyone.
    return true;
}

void createObject(const std::string& templateName)
{
    world::IPlayer* player = localOrFirstPlayer();
    // Without a player there is no place to put the object, and without the hook nothing can
    // create it; both cases end silently.
    if (!player || !g_spawnObjectInFront)
        return;
    g_spawnObjectInFront(templateName, player);
}

// The returned text is the command's answer: an error message on refusal, an empty string after a
// successful move.
std::string movePlayerTo(math::Vec3 position)
{
    GameLogic* logic = getGameLogic();
    // Only an existing game logic that is not a server refuses the move; with no game logic at all
    // the checks go on to the player.
    if (logic && !logic->isServer())
        return "Cannot move player from client.";
    world::IPlayer* player = world::g_playerManager ? world::g_playerManager->getActivePlayer() : nullptr;
    world::IObject* vehicle = player ? player->getVehicle() : nullptr;
    if (!vehicle)
        return "Player has no vehicle.";
    // The vehicle may hang below other objects, so the climb goes to the topmost parent and the
    // position is set there, which moves the whole tree instead of pulling one part out of place.
    world::IObject* root = vehicle;
    while (root->getParent())
        root = root->getParent();
    root->setAbsolutePosition(position);
    return std::string();
}

// Kits are kept by team * 256 + kit: a team outside 0 .. 255 would reach
// another team's kits or overflow the key.
void setKit(int team, KitType kit, const std::string& kitTemplate, const std::string& second,
            const std::string& third)
{
    // Team 2 with kit 5 has the key 2 * 256 + 5 = 517. The refusal is logged and leaves the stored
    // kits unchanged.
    if (team < 0 || team > 255) {
        QV_DEBUG_MESSAGE(core::DLLog, "") << "gameLogic.setKit: team " << team << " refused (0 to 255)";
        return;
    }
    // There is no null test because the command is registered on the getGameLogic target; a direct
    // call from elsewhere would need a game logic first.
    getGameLogic()->setKit(team, kit, kitTemplate, second, third);
}

void addAreaPoint(math::Vec2 point)
{
    CombatArea* area = getActiveCombatArea();
    // With no active area the point is dropped without a message; the log line is written only
    // when an existing area refuses it.
    if (area && !area->addPoint(point))
        QV_DEBUG_MESSAGE(core::DLLog, "") << "combatArea.addAreaPoint: area \"" << area->getName()
                                          << "\" holds " << CombatArea::kMaxPoints << " points; point refused";
}

void createCombatArea(const std::string& name)
{
    // Uses the manager unchecked, as the command is registered with hasCombatAreaManager as its
    // condition.
    if (!g_combatAreaManager->createArea(name))
        QV_DEBUG_MESSAGE(core::DLLog, "") << "combatArea.create " << name << ": " << CombatAreaManager::kMaxAreas
                                          << " areas exist; none created";
}

// ------------------------------------------------------------- the list

void addGameLogicCommands(io::ConsoleMethodList& list)
{
    using io::ConsoleCommandBuilder;
    const ConsoleCommandBuilder b(list);
    // Three targets for one family of objects: the general game logic, the same object seen as a
    // server game logic, and the registered server game logic. The functions are passed, not their
    // results, because at start-up there may be nothing to return yet.
    const auto logic = b.on(&getGameLogic);
    const auto tickets = b.on(&ticketLogic);
    const auto server = b.on(&serverLogic);

    // An object call opens the console object to which the following commands belong. This one and
    // LocalPlayer have no commands added here, but still take their place in the order.
    b.object("qv7Engine", 2);

    // GameLogic is opened twice with different second arguments, and togglePause is the one
    // command under the first. Moving it below the next object call would change which of the two
    // it belongs to.
    b.object("GameLogic", 1);
    b.method("togglePause", [] { getServerGameLogic()->togglePause(); }).activeWhen(&hasServerLogic);

    b.object("GameLogic", 2);
    logic.property("maximumLevelViewDistance", &GameLogic::getMaximumLevelViewDistance,
                   &GameLogic::setMaximumLevelViewDistance);
    // Unlike the view distance above, this value is offered only with the commander tools, like
    // the scan, UAV and bombardment values further down.
    logic.property("extraUAVVehicleFlightHeight", &GameLogic::getExtraUAVVehicleFlightHeight,
                   &GameLogic::setExtraUAVVehicleFlightHeight)
        .activeWhen(&hasCommanderToolValues);
    b.method("reset", [] { getGameLogic()->reset(); }).activeWhen(&isServerOnly);
    logic.method("setTeamLanguage", &GameLogic::setTeamLanguage);
    logic.method("getTeamLanguage", &GameLogic::getTeamLanguage);
    logic.method("setTeamName", &GameLogic::setTeamName);
    logic.method("getTeamName", &GameLogic::getTeamName);
    logic.method("setTeamFlag", &GameLogic::setTeamFlag);
    logic.method("becomeSquadLeader", &becomeSquadLeader);
    logic.property("enableVoHelp", &GameLogic::getEnableVoHelp, &GameLogic::setEnableVoHelp);
    logic.property("supplyDropHeight", &GameLogic::getSupplyDropHeight, &GameLogic::setSupplyDropHeight);
    logic.property("supplyDropNumSecsToLive", &GameLogic::getSupplyDropNumSecsToLive,
                   &GameLogic::setSupplyDropNumSecsToLive);
    logic.property("satelliteScanReloadTime", &GameLogic::getSatelliteScanReloadTime,
                   &GameLogic::setSatelliteScanReloadTime)
        .activeWhen(&hasCommanderToolValues);
    logic.property("uavReloadTime", &GameLogic::getUavReloadTime, &GameLogic::setUavReloadTime)
        .activeWhen(&hasCommanderToolValues);
    logic.property("orbitalBombardmentHeight", &GameLogic::getOrbitalBombardmentHeight,
                   &GameLogic::setOrbitalBombardmentHeight)
        .activeWhen(&hasCommanderToolValues);
    // The messages commands are added without a target, so each needs hasMessageManager as its
    // condition; a new one added without it could call through a null manager.
    b.method("messages.setVolumes", [](float first, float second) { getMessageManager()->setVolumes(first, second); })
        .activeWhen(&hasMessageManager);
    b.method("messages.addMessage", [](const std::string& name) { return getMessageManager()->addMessage(name); })
        .activeWhen(&hasMessageManager);
    // The two defaults fill the last parameters: called with voice, radio file and text alone, it
    // passes an empty positional file and flags 1.
    b.method("messages.addRadioVoice",
             [](const std::string& voice, const std::string& radioFile, const std::string& text,
                const std::string& positionalFile, int flags) {
                 return getMessageManager()->addRadioVoice(voice, radioFile, text, positionalFile, flags);
             })
        .optional({"", "1"})
        .activeWhen(&hasMessageManager);
    b.method("messages.addEmoteTrigger", [](const std::string& name) { getMessageManager()->addEmoteTrigger(name); })
        .activeWhen(&hasMessageManager);
    b.method("messages.addRadioFilter",
             [](const std::string& name, const std::string& filter) {
                 return getMessageManager()->addRadioFilter(name, filter);
             })
        .activeWhen(&hasMessageManager);
    b.method("messages.addHelpMessage",
             [](const std::string& name, const std::string& sound) {
                 return getMessageManager()->addHelpMessage(name, sound);
             })
        .activeWhen(&hasMessageManager);
    logic.method("setKit", &setKit);
    // Only the command number is required: remoteCommand 7 sends 7 with a, b, c and d all 0.
    logic.method("remoteCommand", &remoteCommand).optional({"0", "0", "0", "0"});
    server.method("createObject", &createObject);
    server.property("spawnAtCameraPosition", &ServerGameLogic::getSpawnAtCameraPosition,
                    &ServerGameLogic::setSpawnAtCameraPosition);
    logic.method("setBeforeSpawnCamera", &GameLogic::setBeforeSpawnCamera);
    // The console side takes unsigned numbers while the game logic works with int, so this and the
    // other ticket lambdas convert in both directions.
    tickets.method("setDefaultNumberOfTickets", [](unsigned team, unsigned count) {
        ticketLogic()->setDefaultNumberOfTickets(static_cast<int>(team), static_cast<int>(count));
    });
    tickets.method("getDefaultNumberOfTickets", [](unsigned team) {
        return static_cast<unsigned>(ticketLogic()->getDefaultNumberOfTickets(static_cast<int>(team)));
    });
    logic.property("useColdBreath", &GameLogic::getUseColdBreath, &GameLogic::setUseColdBreath);
    // The setter is a static function and needs no instance, but it is registered on the ticket
    // target together with its getter, which does call through one.
    tickets.method("setDefaultNumberOfTicketsEx", [](unsigned mapSize, unsigned team, unsigned count) {
        ServerGameLogic::setDefaultNumberOfTicketsEx(mapSize, static_cast<int>(team), static_cast<int>(count));
    });
    tickets.method("getDefaultNumberOfTicketsEx", [](unsigned mapSize, unsigned team) {
        return static_cast<unsigned>(ticketLogic()->getDefaultNumberOfTicketsEx(mapSize, static_cast<int>(team)));
    });
    // The running ticket counts go through the server target, whereas the default counts and loss
    // rates use the ticket target.
    server.method("setNumberOfTickets", [](unsigned team, unsigned count) {
        serverLogic()->setTickets(static_cast<int>(team), static_cast<int>(count));
    });
    server.method("getNumberOfTickets",
                  [](unsigned team) { return static_cast<unsigned>(serverLogic()->getTickets(static_cast<int>(team))); });
    tickets.property("defaultTimeToNextAIWave", &ServerGameLogic::getDefaultTimeToNextAIWave,
                     &ServerGameLogic::setDefaultTimeToNextAIWave);
    tickets.method("setTicketLossAtEndPerMin", &ServerGameLogic::setTicketLossAtEndPerMin);
    tickets.method("getTicketLossAtEndPerMin", &ServerGameLogic::getTicketLossAtEndPerMin);
    tickets.method("setTicketLossPerMin", [](unsigned team, float value) {
        ticketLogic()->setTicketLossPerMin(static_cast<int>(team), value);
    });
    tickets.method("getTicketLossPerMin",
                   [](unsigned team) { return ticketLogic()->getTicketLossPerMin(static_cast<int>(team)); });
    server.property("spawnObjectSpeed", &ServerGameLogic::getSpawnObjectSpeed, &ServerGameLogic::setSpawnObjectSpeed);

    b.object("Player", 2);
    // The condition guarantees an active player when the command is offered; movePlayerTo still
    // checks again, and also needs a vehicle.
    b.method("moveTo", &movePlayerTo).activeWhen(&hasActivePlayer);

    b.object("LocalPlayer", 2);

    b.object("CombatArea", 2);
    // The commands on b that follow dereference g_combatAreaManager directly, so each carries the
    // same condition.
    b.method("create", &createCombatArea).activeWhen(&hasCombatAreaManager);
    b.method("deleteActiveCombatArea", [] { g_combatAreaManager->deleteActiveArea(); })
        .activeWhen(&hasCombatAreaManager);
    b.method("active", [](const std::string& name) { g_combatAreaManager->setActiveArea(name); })
        .activeWhen(&hasCombatAreaManager);
    b.method("getActiveCombatAreaName", [] { return g_combatAreaManager->getActiveAreaName(); })
        .activeWhen(&hasCombatAreaManager);
    // The fields below act on whichever area is active, so a script has to create or select an
    // area before it sets them.
    const auto area = b.on(&getActiveCombatArea);
    area.field("layer", &CombatArea::layer);
    area.field("team", &CombatArea::team);
    area.field("min", &CombatArea::min);
    area.field("max", &CombatArea::max);
    area.field("vehicles", &CombatArea::vehicles);
    area.field("usedByPathFinding", &CombatArea::usedByPathFinding);
    area.method("addAreaPoint", &addAreaPoint);

    b.object("CombatAreaManager", 2);
    const auto manager = b.on(&combatAreas);
    manager.method("use", &CombatAreaManager::setUse);
    manager.method("addVehicleDamage", [](VehicleCategory category, float damage) {
        g_combatAreaManager->setVehicleDamage(category, damage);
    });
    manager.method("addVehicleTimer", [](VehicleCategory category, float seconds) {
        g_combatAreaManager->setVehicleTimer(category, seconds);
    });
    // The getter needs a lambda because getDamage takes an argument that a console property cannot
    // supply; null is passed here and for timeAllowedOutside.
    manager.property("damage", [] { return g_combatAreaManager->getDamage(nullptr); }, &CombatAreaManager::setDamage);
    manager.property("timeAllowedOutside", [] { return g_combatAreaManager->getTimeAllowedOutside(nullptr); },
                     &CombatAreaManager::setTimeAllowedOutside);
}

} // namespace

void setCommanderToolValuesReady(bool ready)
{
    g_commanderToolValuesReady = ready;
}

IMessageManager* getMessageManager()
{
    return g_registeredMessageManager;
}

void setMessageManager(IMessageManager* manager)
{
    // Passing null unregisters the manager, and the messages commands are then no longer offered.
    g_registeredMessageManager = manager;
}

io::ConsoleMethodList& gameLogicCommandList()
{
    // Built on the first call, so the list is ready for use whatever the order in which other
    // static objects are constructed.
    static io::ConsoleMethodList list;
    return list;
}

void runGameLogicStartupRegistrations()
{
    if (g_gameLogicRegistrationsDone)
        return;
    // Set before the work starts, so a repeated or nested call returns at once and no command is
    // added twice. There is no lock, so the calls have to come from one thread.
    g_gameLogicRegistrationsDone = true;
    // The types come first because setKit takes a KitType. Squad manager commands are appended
    // last, which keeps the list in its fixed order.
    registerGameLogicEnumerationTypes();
    addGameLogicCommands(gameLogicCommandList());
    addSquadManagerCommands(gameLogicCommandList());
}

} // namespace game

// The Player console commands: creating, selecting, listing and saving the
// players of the player manager, and the flags, name and vehicle of the
// active player. They reach the player manager through g_playerManager and
// are inactive while none is published.

#include "Core/DebugMessage.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/File/IFileSystem.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/WorldCommandLists.h"
#include "Scene/Object/WorldConsoleValues.h"

#include <string>
#include <utility>
#include <vector>

namespace world {

namespace {

bool hasPlayerManager()
{
    return g_playerManager != nullptr;
}

// Null both when no manager is published and when no player is active, so callers need only one
// test.
IPlayer* activePlayer()
{
    return g_playerManager ? g_playerManager->getActivePlayer() : nullptr;
}

bool hasActivePlayer()
{
    return activePlayer() != nullptr;
}

// Without a manager the proxy holds a null player.
PlayerProxy createPlayer(const std::string& typeName, const std::string& name)
{
    return PlayerProxy{g_playerManager ? g_playerManager->createPlayer(typeName, name, -1) : nullptr};
}

PlayerProxy getActivePlayerProxy()
{
    return PlayerProxy{activePlayer()};
}

// A proxy holding null is passed on as it is, leaving the manager to decide what that selects.
void setActivePlayerProxy(PlayerProxy proxy)
{
    if (g_playerManager)
        g_playerManager->setActivePlayer(proxy.player);
}

// Gives one type name per line, in the order the manager lists them; the class ids are dropped.
std::string listPlayerClasses()
{
    std::string text;
    if (!g_playerManager)
        return text;
    std::vector<std::pair<int, std::string>> classes;
    g_playerManager->listPlayerClasses(classes);
    for (const auto& entry : classes) {
        text += entry.second;
        text += '\n';
    }
    return text;
}

std::string listPlayers()
{
    std::string text;
    if (!g_playerManager)
        return text;
    // Names are written as they are, one per line, so a listing is meant for reading and not for
    // running as a script.
    for (IPlayer* player : g_playerManager->getPlayers()) {
        text += player->getName();
        text += '\n';
    }
    return text;
}

// The file name keeps its meaning below the file manager's roots; a path
// that would leave them is refused.
bool saveAll(const std::string& fileName)
{
    if (!g_playerManager)
        return false;
    // Tested before the manager is called, so a refused name never reaches the code that opens
    // files.
    if (!io::isPlainWritePath(fileName)) {
        QV_LOG << "Player.saveAll: refused to write " << fileName << ": not a plain relative path";
        return false;
    }
    return g_playerManager->saveAll(fileName);
}

// The flag is a template argument so that each flag gets a plain function of its own, whose
// address the command builder can take. False also when no player is active.
template <std::uint32_t Flag>
bool getPlayerFlag()
{
    IPlayer* p = activePlayer();
    return p && p->hasFlags({Flag, 0});
}

// The first value of the pair names the flags to set and the second those to clear, so exactly one
// of them is filled. Does nothing without an active player.
template <std::uint32_t Flag>
void setPlayerFlag(bool value)
{
    if (IPlayer* p = activePlayer()) {
        if (value)
            p->changeFlags({Flag, 0});
        else
            p->changeFlags({0, Flag});
    }
}

std::string playerName()
{
    IPlayer* p = activePlayer();
    return p ? p->getName() : std::string();
}

PlainObjectProxy getVehicle()
{
    IPlayer* p = activePlayer();
    return PlainObjectProxy{p ? p->getVehicle() : nullptr};
}

// Passes -1 where setVehicleWithInputId passes the caller's input id, and drops the result that
// the other command returns.
void setVehicle(PlainObjectProxy proxy)
{
    if (IPlayer* p = activePlayer())
        p->setVehicle(proxy.object, -1, false);
}

bool setVehicleWithInputId(PlainObjectProxy proxy, int inputId)
{
    IPlayer* p = activePlayer();
    return p && p->setVehicle(proxy.object, inputId, false);
}

} // namespace

// Two conditions divide the commands: those that create, select, list or save need only the
// manager, while those on a single player also need an active one. A script must therefore create
// or select a player before it touches flags, name or vehicle.
void addPlayerCommands(const io::ConsoleCommandBuilder& b)
{
    b.object("Player", 2, 0);
    b.method("create", &createPlayer).dynamic(false).activeWhen(&hasPlayerManager).objectNameAsPassed();
    b.property("active", &getActivePlayerProxy, &setActivePlayerProxy).dynamic(false).activeWhen(&hasPlayerManager).objectNameAsPassed();
    b.method("listPlayerClasses", &listPlayerClasses)
        .dynamic(false)
        .activeWhen(&hasPlayerManager)
        .objectNameAsPassed();
    b.method("list", &listPlayers).dynamic(false).activeWhen(&hasPlayerManager).objectNameAsPassed();
    // Called without an argument, it saves to the default name given here, which goes through the
    // same path test as a typed one.
    b.method("saveAll", &saveAll)
        .optional({"level/players.con"})
        .dynamic(false)
        .activeWhen(&hasPlayerManager)
        .objectNameAsPassed();
    b.property("isAi", &getPlayerFlag<PFIsAi>, &setPlayerFlag<PFIsAi>).activeWhen(&hasActivePlayer);
    b.property("isNetwork", &getPlayerFlag<PFIsNetwork>, &setPlayerFlag<PFIsNetwork>).activeWhen(&hasActivePlayer);
    b.readOnlyProperty("name", &playerName).activeWhen(&hasActivePlayer);
    b.property("vehicle", &getVehicle, &setVehicle).activeWhen(&hasActivePlayer);
    b.method("setVehicleWithInputId", &setVehicleWithInputId).activeWhen(&hasActivePlayer);
}

} // namespace world

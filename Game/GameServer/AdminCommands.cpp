/*
 * Binds the operator's console commands to the objects that do the work: round control, map list,
 * ban list and game server. The wrappers hold no state and fetch their target on each call. Most
 * use the pointer without a check, because addAdminCommands() pairs every command with an
 * availability test, and the wrappers rely on that test having held.
 */
#include "Game/GameServer/AdminCommands.h"

#include "Core/SettingsRepository.h"
#include "Game/GameServer/BanList.h"
#include "Game/Common/IGameServer.h"
#include "Game/ServerSettings/MapList.h"
#include "IO/Console/ConsoleBinding.h"

namespace game {

namespace {

MapList& adminMapList()
{
    return g_mapList ? *g_mapList : MapList::getInstance();
}

// --- availability

bool adminHasServerGameLogic()
{
    core::SettingsRepository* settings = core::g_settingsRepository;
    // Settings are tested first, so a program without a repository counts as no server instead of
    // dereferencing null.
    return settings && settings->getBool("GSIsServer", false) && getAdminRoundControl();
}

bool adminHasBanList()
{
    return BanList::getInstance() != nullptr;
}

bool adminHasGameServer()
{
    return getGameServerServices() != nullptr;
}

// --- the map rotation

void adminRunNextLevel()
{
    getAdminRoundControl()->runNextLevel();
}

int adminCurrentLevel()
{
    return adminMapList().getCurrentIndex();
}

int adminGetNextLevel()
{
    const MapList& maps = adminMapList();
    // Works out the index without moving the rotation. With nothing stored (-1) on entry 4 of 5 it
    // yields 0, the wrap to the first map; an empty list yields -1.
    return nextLevelIndex(getAdminRoundControl()->getStoredNextLevel(), maps.getCurrentIndex(), maps.getMapCount());
}

void adminSetNextLevel(int index)
{
    getAdminRoundControl()->setNextLevel(index);
}

void adminRestartMap()
{
    getAdminRoundControl()->restartRound();
}

void adminRunLevel(const std::string& mapName, const std::string& gameMode, int size)
{
    MapList& maps = adminMapList();
    // If the list refuses the entry, nothing has been changed yet and the running level goes on.
    if (!maps.append(mapName, gameMode, size, false))
        return;
    // The new entry is taken to be the last one, hence count - 1. The index has to be stored
    // before runNextLevel(), which would otherwise change level without knowing of the requested
    // map.
    getAdminRoundControl()->setNextLevel(maps.getMapCount() - 1);
    getAdminRoundControl()->runNextLevel();
}

// --- bans

std::string adminBanPlayer(const std::string& player, const std::string& duration)
{
    return BanList::getInstance()->banPlayer(player, duration);
}

std::string adminAddAddressToBanList(const std::string& address, const std::string& duration)
{
    return BanList::getInstance()->addAddressBan(address, duration);
}

void adminRemoveAddressFromBanList(const std::string& address)
{
    BanList::getInstance()->removeAddressBan(address);
}

void adminClearBanList()
{
    BanList::getInstance()->clear();
}

std::string adminListBannedAddresses()
{
    return BanList::getInstance()->listBannedAddresses();
}

// --- players

std::string adminKickPlayer(const std::string& player)
{
    // The server's lookup: an empty text names nobody.
    return getGameServerServices()->kickPlayerByNameOrIndex(player);
}

std::string adminListPlayers()
{
    return getGameServerServices()->listPlayers();
}

} // namespace

int nextLevelIndex(int storedIndex, int currentIndex, int mapCount)
{
    // Also keeps the modulo below from dividing by zero.
    if (mapCount <= 0)
        return -1;
    // Widened before adding, so a current index at the top of the int range can't overflow.
    const long long index = storedIndex >= 0 ? storedIndex : static_cast<long long>(currentIndex) + 1;
    // The remainder takes the sign of the index in C++, so the count is added and the modulo taken
    // again to land in 0 to mapCount - 1. Index -2 of 5 maps gives -2, then 3; index 7 gives 2,
    // then 7, then 2.
    return static_cast<int>(((index % mapCount) + mapCount) % mapCount);
}

void addAdminCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("admin", 1);
    // The wrapper dereferences the round control unchecked, so this condition must stay with every
    // map command; the ban and player commands below depend on theirs in the same way.
    b.method("runNextLevel", &adminRunNextLevel).activeWhen(&adminHasServerGameLogic);
    b.method("currentLevel", &adminCurrentLevel).activeWhen(&adminHasServerGameLogic);
    b.property("nextLevel", &adminGetNextLevel, &adminSetNextLevel).activeWhen(&adminHasServerGameLogic);
    b.method("restartMap", &adminRestartMap).activeWhen(&adminHasServerGameLogic);
    b.method("runLevel", &adminRunLevel).activeWhen(&adminHasServerGameLogic);
    b.method("banPlayer", &adminBanPlayer).optional({""}).activeWhen(&adminHasBanList);
    b.method("addAddressToBanList", &adminAddAddressToBanList).optional({""}).activeWhen(&adminHasBanList);
    b.method("removeAddressFromBanList", &adminRemoveAddressFromBanList).activeWhen(&adminHasBanList);
    b.method("clearBanList", &adminClearBanList).activeWhen(&adminHasBanList);
    b.method("listBannedAddresses", &adminListBannedAddresses).activeWhen(&adminHasBanList);
    b.method("kickPlayer", &adminKickPlayer).activeWhen(&adminHasGameServer);
    b.method("listPlayers", &adminListPlayers).activeWhen(&adminHasGameServer);
    b.object("Admin", 2);
}

} // namespace game

/*
 * Connects console commands to the squad operations of the game server, holding no state of its
 * own. Registration binds each command to a small function that fetches the server and forwards
 * its arguments; the two list commands return the server's text. All of them share one activity
 * test, which has to hold before a command runs.
 */
#include "Game/GameLogic/SquadManager/SquadManagerCommands.h"

#include "Game/Common/IGameServer.h"
#include "IO/Console/ConsoleBinding.h"

#include <string>

namespace game {

namespace {

// The command functions call through findGameServer() without a null test and rely on this one, so
// a new command must be registered with activeWhen too.
bool squadCommandsHaveServer()
{
    return findGameServer() != nullptr;
}

// The commands are active only while the server exists; each asks for it
// again when it runs.
void squadCommandJoin(int squadId)
{
    findGameServer()->joinSquad(squadId);
}

void squadCommandLeave(int squadId)
{
    findGameServer()->leaveSquad(squadId);
}

void squadCommandApply()
{
    findGameServer()->makeMeCommander();
}

void squadCommandPopApplicant(int team)
{
    findGameServer()->popNextCommanderApplicant(team);
}

// The flag is read and not used.
void squadCommandRename(std::string name, bool)
{
    findGameServer()->changeSquadName(name);
}

std::string squadCommandListMembers(int team, int squadId)
{
    return findGameServer()->listSquadMembers(team, squadId);
}

std::string squadCommandListSquads(int team)
{
    return findGameServer()->listSquads(team);
}

} // namespace

void addSquadManagerCommands(io::ConsoleMethodList& list)
{
    const io::ConsoleCommandBuilder b(list);
    b.object("SquadManager", 2, 0);
    b.method("joinSquad", &squadCommandJoin).activeWhen(&squadCommandsHaveServer);
    b.method("leaveSquad", &squadCommandLeave).activeWhen(&squadCommandsHaveServer);
    b.method("makeMeCommander", &squadCommandApply).activeWhen(&squadCommandsHaveServer);
    b.method("popNextCommanderApplicant", &squadCommandPopApplicant).activeWhen(&squadCommandsHaveServer);
    b.method("changeSquadName", &squadCommandRename).activeWhen(&squadCommandsHaveServer);
    b.method("listSquadMembers", &squadCommandListMembers).activeWhen(&squadCommandsHaveServer);
    b.method("listSquads", &squadCommandListSquads).activeWhen(&squadCommandsHaveServer);
}

} // namespace game

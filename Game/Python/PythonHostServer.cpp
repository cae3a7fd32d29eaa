// The `host` functions of the server: the server settings the scripts
// read, the commander switch, the connection and rank checks of the game
// server, the console lines of remote administrators and their feedback,
// and the host's own log stream.

#include "Game/Python/PythonApi.h"

#include "Game/Python/PythonArguments.h"
#include "Game/Python/PythonHost.h"
#include "Game/Python/PythonHostFunctions.h"

#include "Core/DebugMessage.h"
#include "Core/EventManager.h"
#include "Core/StringUtils.h"
#include "Game/Common/IGameServer.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "IO/Console/IConsole.h"

#include <cstdint>

namespace game {

namespace {

constexpr int kServerHudEventChannel = 2;
constexpr int kServerEnableCommanderEvent = 71;

// Who sent the remote line being run (a sender is set), as the log names
// him.
std::string rconSenderText()
{
    const int sender = PythonHost::getInstance().getRemoteSender();
    if (sender == -1)
        return "the server console";
    std::string address;
    IGameServerServices* services = getGameServerServices();
    if (!services || !services->getPlayerAddress(sender, address))
        address = "no address";
    return "player " + std::to_string(sender) + " (" + address + ")";
}

// A line as the log shows it: the value of a password setting masked.
std::string rconLogText(const std::string& text)
{
    std::string line = text;
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            c = ' ';
    const std::size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return line;
    const std::size_t end = line.find_first_of(" \t", begin);
    const std::string command = line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    if (end != std::string::npos && core::findNoCase(command, "password") >= 0)
        return command + " ****";
    return line;
}

} // namespace

PyObject* hostSsGetParam(PyObject*, PyObject* args)
{
    std::string name;
    if (!python::getStringArg(args, 0, name))
        return nullptr;
    static const ServerSettings defaults;
    const ServerSettings& s = g_serverSettings ? *g_serverSettings : defaults;
    if (name == "maxPlayers")
        return PyLong_FromLong(s.getMaxPlayers());
    if (name == "ticketRatio")
        return PyLong_FromLong(s.getTicketRatio());
    if (name == "teamRatioPct")
        return PyFloat_FromDouble(s.getTeamRatioPercent());
    if (name == "gameMode") {
        IGameServer* server = findGameServer();
        return pythonText(server ? server->getGameModeName() : std::string());
    }
    if (name == "mapName") {
        IGameServerServices* services = getGameServerServices();
        return pythonText(services ? services->getMapName() : std::string());
    }
    if (name == "timeLimit")
        return PyLong_FromLong(s.timeLimit);
    if (name == "scoreLimit")
        return PyLong_FromLong(s.scoreLimit);
    if (name == "autoBalance")
        return PyLong_FromLong(s.autoBalanceTeam ? 1 : 0);
    if (name == "tkpEnabled")
        return PyLong_FromLong(s.tkPunishEnabled ? 1 : 0);
    if (name == "tkpNeeded")
        return PyLong_FromLong(s.tkNumPunishToKick);
    if (name == "tkpDefault")
        return PyLong_FromLong(s.tkPunishByDefault ? 1 : 0);
    if (name == "globRank")
        return PyLong_FromLong(s.getUseGlobalRank() ? 1 : 0);
    if (name == "globUnlocks")
        return PyLong_FromLong(s.getUseGlobalUnlocks() ? 1 : 0);
    if (name == "ranked")
        return PyLong_FromLong(s.getRanked() ? 1 : 0);
    if (name == "maxRank")
        return PyLong_FromLong(s.getMaxRank());
    python::raise("unknown serversetting");
    return nullptr;
}

PyObject* hostShSetEnableCommander(PyObject*, PyObject* args)
{
    int value = 0;
    if (!python::getIntArg(args, 0, value))
        return nullptr;
    std::int32_t flag = value;
    if (core::g_eventManager)
        core::g_eventManager->sendEvent(kServerHudEventChannel, kServerEnableCommanderEvent, &flag);
    Py_RETURN_NONE;
}

PyObject* hostGsAbortCurrentConnectionAttempt(PyObject*, PyObject* args)
{
    int playerIndex = 0;
    if (!python::getIntArg(args, 0, playerIndex))
        return nullptr;
    if (IGameServerServices* services = getGameServerServices())
        services->setAbortedConnection(playerIndex);
    Py_RETURN_NONE;
}

PyObject* hostGsHandleRankChallenge(PyObject*, PyObject* args)
{
    int playerIndex = 0;
    int rank = 0;
    python::getIntArg(args, 0, playerIndex);
    python::getIntArg(args, 1, rank);
    if (PyErr_Occurred())
        return nullptr;
    if (IGameServerServices* services = getGameServerServices())
        services->handleRankChallenge(playerIndex, rank);
    Py_RETURN_NONE;
}

PyObject* hostRconInvoke(PyObject*, PyObject* args)
{
    std::string text;
    if (!python::getStringArg(args, 0, text))
        return nullptr;
    if (text.empty())
        return pythonText(std::string());
    if (text.back() != '\n')
        text += '\n';
    std::string output;
    if (io::IConsole* console = io::g_mainConsole) {
        // A line a remote administrator sent (the scripts are handling his
        // command) runs with the access of a line typed at the server
        // console and is logged with its sender, each line on its own so
        // that no text makes a log line up. A script's own lines (a game
        // mode reading the score values, a timer) keep the script's access.
        const bool remote = PythonHost::getInstance().getRemoteSender() != PythonHost::kNoRemoteSender;
        if (remote) {
            const std::string sender = rconSenderText();
            for (std::size_t at = 0; at < text.size();) {
                const std::size_t next = text.find('\n', at);
                const std::string line = text.substr(at, next - at);
                at = next == std::string::npos ? text.size() : next + 1;
                if (line.find_first_not_of(" \t\r") != std::string::npos)
                    core::DebugMessage(core::DLLog, kPythonHostSource, __LINE__, "").stream()
                        << "Remote command from " << sender << ": " << rconLogText(line);
            }
        }
        // Nothing run from here stops the process.
        io::ConsoleAccessScope access(remote ? 1 : console->getAccessMask(), console);
        console->refuseProcessStops(true);
        console->execute(text, output, false, false, false, false, false);
        console->refuseProcessStops(false);
    }
    if (output.empty() || output.back() != '\n')
        output += '\n';
    return pythonText(output);
}

PyObject* hostRconFeedback(PyObject*, PyObject* args)
{
    int playerIndex = 0;
    std::string text;
    python::getIntArg(args, 0, playerIndex);
    python::getStringArg(args, 1, text);
    if (PyErr_Occurred())
        return nullptr;
    RemoteConsoleFeedback feedback;
    feedback.playerIndex = playerIndex;
    feedback.text = "rcon: " + text;
    if (core::g_eventManager)
        core::g_eventManager->sendEvent(core::kEventCategoryNetwork, kNetworkEventRemoteConsoleFeedback, &feedback);
    Py_RETURN_NONE;
}

PyObject* hostLog(PyObject*, PyObject* args)
{
    std::string text;
    if (!python::getStringArg(args, 0, text))
        return nullptr;
    if (std::string* stream = PythonHost::getInstance().getLogStream()) {
        *stream += text;
        *stream += '\n';
    }
    Py_RETURN_NONE;
}

} // namespace game

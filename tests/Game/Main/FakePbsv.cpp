// An anti-cheat server library for tests: it keeps what the stub hands it,
// and lets the test call the program back through what it was registered
// with. In a server program (the environment names a folder in
// QV_FAKE_PBSV_DIR) it also acts on the lines a test appends to
// "pbsv.commands" there, once per frame, and appends what it got and what
// the program answered to "pbsv.log":
//   query101 | query102 INDEX | query103 NAME   -> "answerNNN:<answer>"
//   drop ARGUMENT                                -> DropClient
//   exec TEXT                                    -> Cmd_Exec
// and every packet as "packet:KIND:INDEX:BYTES".

#include "Game/Main/PunkBusterLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {
char g_log[8192];
std::size_t g_length = 0;
PbsvCallbacks g_callbacks{};
bool g_registered = false;

void append(const char* text, std::size_t n)
{
    if (g_length + n < sizeof(g_log)) {
        std::memcpy(g_log + g_length, text, n);
        g_length += n;
        g_log[g_length] = 0;
    }
}

void append(const char* text)
{
    append(text, std::strlen(text));
}

// The folder of the scripted mode, empty without it.
std::string fakeFolder()
{
    const char* folder = std::getenv("QV_FAKE_PBSV_DIR");
    return folder ? folder : "";
}

void fileLog(const std::string& text)
{
    if (!fakeFolder().empty())
        std::ofstream(fakeFolder() + "/pbsv.log", std::ios::app) << text << "\n";
}

std::size_t g_linesDone = 0;

void runFakeLine(const std::string& line)
{
    const std::size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (word.rfind("query", 0) == 0) {
        char buffer[PBSV_QUERY_BUFFER_SIZE] = {};
        std::strncpy(buffer, rest.c_str(), sizeof buffer - 1);
        PbsvPlayerRecord player{};
        const int id = std::atoi(word.c_str() + 5);
        const char* error = g_callbacks.query(id, buffer, &player);
        std::string answer = error ? error : buffer;
        if (id == PBSV_QUERY_PLAYER && !error)
            answer = std::string(player.name) + "|" + player.address + "|" + player.info;
        fileLog("answer" + std::to_string(id) + ":" + answer);
    } else if (word == "drop") {
        g_callbacks.command("DropClient", rest.c_str());
    } else if (word == "exec") {
        g_callbacks.command("Cmd_Exec", rest.c_str());
    }
}

void runFakeCommands()
{
    if (fakeFolder().empty() || !g_registered)
        return;
    std::ifstream in(fakeFolder() + "/pbsv.commands");
    std::string line;
    std::size_t number = 0;
    while (std::getline(in, line))
        if (++number > g_linesDone) {
            g_linesDone = number;
            runFakeLine(line);
        }
}
} // namespace

extern "C" void pbsv_command(const char* text)
{
    append("command:");
    append(text);
    append("\n");
}

extern "C" void pbsv_frame()
{
    append("frame\n");
    runFakeCommands();
}

extern "C" void pbsv_register(const PbsvCallbacks* callbacks)
{
    g_callbacks = *callbacks;
    g_registered = true;
    append("register\n");
}

extern "C" void pbsv_packet(int kind, int playerIndex, const char* bytes, int length)
{
    char head[64];
    std::snprintf(head, sizeof head, "packet:%d:%d:", kind, playerIndex);
    append(head);
    append(bytes, static_cast<std::size_t>(length));
    append("\n");
    fileLog(head + std::string(bytes, static_cast<std::size_t>(length)));
}

extern "C" const char* pbsv_test_log()
{
    return g_log;
}

// The program's callbacks, as the library would call them.
extern "C" const char* pbsv_test_query(int id, char* buffer, PbsvPlayerRecord* player)
{
    return g_registered ? g_callbacks.query(id, buffer, player) : "not registered";
}

extern "C" int pbsv_test_command(const char* name, const char* argument)
{
    return g_registered ? g_callbacks.command(name, argument) : -1;
}

extern "C" void pbsv_test_print(const char* text)
{
    if (g_registered)
        g_callbacks.consolePrint(text);
}

extern "C" void pbsv_test_send_to_player(int playerIndex, const char* payload, int length)
{
    if (g_registered)
        g_callbacks.sendToPlayer(playerIndex, payload, length);
}

extern "C" void pbsv_test_send_datagram(const char* address, int port, const char* payload, int length)
{
    if (g_registered)
        g_callbacks.sendDatagram(address, port, payload, length);
}

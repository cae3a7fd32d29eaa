// An anti-cheat server library for tests: it keeps what the stub hands it,
// and lets the test call the program back through what it was registered
// with.

#include "Game/Main/PunkBusterLibrary.h"

#include <cstdio>
#include <cstring>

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

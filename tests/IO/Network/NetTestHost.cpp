// Runs the network server on 127.0.0.1 on a free port for the Python
// client test, with a hand-driven clock. Reads one command a line from
// stdin and answers on stdout:
//
//   password <text>            server password ("-" for none)
//   reserved <password> <n>    reserved slots ("-" for an empty password)
//   max <n>                    setMaxConnections(n)
//   peraddress <n>             setMaxConnectionsPerAddress(n)
//   open                       -> "port <n>"
//   ban <a.b.c.d> | unban      the stand-in ban list
//   advance <ms>               advances the clock, runs the time-out and
//                              receive passes -> "ok"
//   poll                       -> "result <id> <code> <hex>" per message or
//                              result, then "end"
//   send <id> <hex>            queues and flushes a message -> "code <c>"
//   disconnect <id> <reason> <text...>  -> "code <c>"
//   quit

#include "Core/SettingsRepository.h"
#include "IO/Network/NetServer.h"
#include "IO/Network/NetServices.h"
#include "IO/Network/PacketHeaders.h"
#include "IO/Network/SocketFactory.h"
#include "Platform/Clock.h"

#include <array>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct StandInBanList final : net::INetBanList {
    bool active = false;
    std::array<std::uint8_t, 4> address{};
    bool isBanned(const std::uint8_t ip[4]) override
    {
        return active && ip[0] == address[0] && ip[1] == address[1] && ip[2] == address[2] && ip[3] == address[3];
    }
};

std::string hex(const std::uint8_t* bytes, std::uint32_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint32_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    // An empty message becomes "-", so the result line keeps all its space-separated fields.
    return out.empty() ? "-" : out;
}

std::vector<std::uint8_t> unhex(const std::string& text)
{
    std::vector<std::uint8_t> out;
    // Takes whole pairs only: "2f0" gives the single byte 0x2f. The "-" that hex writes for an
    // empty message is too short for a pair and so gives no bytes.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

} // namespace

int main()
{
    platform::ManualClock clock(1'000'000'000);
    // Settings, socket factory and ban list are put in place before the server is created, and the
    // server is released before they are taken away at the end.
    auto* settings = new core::SettingsRepository();
    core::g_settingsRepository = settings;
    net::g_socketFactory = new net::SocketFactory();
    StandInBanList bans;
    net::netServices().banList = &bans;
    auto* server = new net::NetServer();
    server->setNetworkVersion(0x16001900);

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "password") {
            std::string text;
            in >> text;
            // Reading with >> cannot yield an empty word, hence the "-" for no password.
            server->setPassword(text == "-" ? "" : text);
            std::printf("ok\n");
        } else if (command == "reserved") {
            std::string text;
            int n = 0;
            in >> text >> n;
            server->setReservedSlots(text == "-" ? "" : text, n);
            std::printf("ok\n");
        } else if (command == "max") {
            int n = 0;
            in >> n;
            server->setMaxConnections(n);
            std::printf("ok\n");
        } else if (command == "peraddress") {
            int n = 0;
            in >> n;
            server->setMaxConnectionsPerAddress(n);
            std::printf("ok\n");
        } else if (command == "open") {
            // Port 0 lets the system pick a free port; the client learns it from the answer.
            const net::PRResult result = server->open("127.0.0.1", 0, false);
            if (result != net::PROk) {
                std::printf("error %d\n", result);
                std::fflush(stdout);
                // Without an open server there is nothing to drive, so the process ends here with
                // status 1. This path never reaches the flush at the end of the loop and does its
                // own.
                return 1;
            }
            std::printf("port %d\n", server->getPort());
        } else if (command == "ban") {
            std::string text;
            in >> text;
            // Parts missing from the text stay 0, so "10.0.0" bans 10.0.0.0.
            unsigned a = 0, b = 0, c = 0, d = 0;
            std::sscanf(text.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
            bans.address = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c),
                            static_cast<std::uint8_t>(d)};
            bans.active = true;
            std::printf("ok\n");
        } else if (command == "unban") {
            bans.active = false;
            std::printf("ok\n");
        } else if (command == "advance") {
            int ms = 0;
            in >> ms;
            // The clock moves before update, so time-outs are judged at the new time. Dividing by
            // 1000.0 keeps fractions: 1500 ms is 1.5 seconds.
            clock.advanceSeconds(ms / 1000.0);
            int id = 0;
            server->update(id);
            std::printf("ok\n");
        } else if (command == "poll") {
            // Drains the server until it reports PRNoPacket. Every other code is printed too,
            // since connection results arrive by the same call as messages.
            for (;;) {
                // Set anew each round, so a result that fills in neither id nor length prints -1
                // and "-" instead of the previous round's values.
                int id = -1;
                std::uint8_t buffer[net::kMaxDatagramBytes];
                std::uint32_t length = 0;
                const net::PRResult result = server->receive(id, buffer, sizeof buffer, length);
                if (result == net::PRNoPacket)
                    break;
                std::printf("result %d %d %s\n", id, static_cast<int>(result), hex(buffer, length).c_str());
            }
            // The number of result lines varies, so the client needs this line to know when to
            // stop reading.
            std::printf("end\n");
        } else if (command == "send") {
            int id = 0;
            std::string text;
            in >> id >> text;
            const std::vector<std::uint8_t> bytes = unhex(text);
            net::PRResult result = server->sendMessage(id, bytes.data(), static_cast<std::uint32_t>(bytes.size()), false);
            // Flushed only if queuing worked; the code answered is that of the first step that
            // failed, or PROk.
            if (result == net::PROk)
                result = server->flushConnection(id);
            std::printf("code %d\n", static_cast<int>(result));
        } else if (command == "disconnect") {
            int id = 0;
            int reason = 0;
            in >> id >> reason;
            std::string text;
            // Takes the rest of the line, because the text may contain spaces. Skipping white
            // space first drops the blank after the reason number; with no text given, the string
            // stays empty.
            std::getline(in >> std::ws, text);
            std::printf("code %d\n", static_cast<int>(server->disconnect(id, reason, text)));
        } else if (command == "quit") {
            break;
        }
        // Output to a pipe is buffered in blocks. Without this flush the client would wait for an
        // answer still held here, while this loop waits for its next command.
        std::fflush(stdout);
    }
    // The order matters: the server goes first, while its socket factory and settings still exist.
    // Resetting the services then drops the pointer to bans, which lives on this function's stack.
    server->close();
    server->release();
    delete net::g_socketFactory;
    net::g_socketFactory = nullptr;
    net::netServices() = net::NetServices{};
    core::g_settingsRepository = nullptr;
    settings->release();
    return 0;
}

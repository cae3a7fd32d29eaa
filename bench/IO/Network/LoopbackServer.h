#pragma once
// A network server on 127.0.0.1 for the transport benchmarks, with the
// settings and socket factory it needs, torn down at the end of the scope.

#include "Core/SettingsRepository.h"
#include "IO/Network/NetServer.h"
#include "IO/Network/SocketFactory.h"
#include "Platform/Socket.h"

namespace netbench {

struct LoopbackServer {
    LoopbackServer()
    {
        core::g_settingsRepository = settings;
        net::g_socketFactory = new net::SocketFactory();
        server = new net::NetServer();
    }
    ~LoopbackServer()
    {
        server->close();
        server->release();
        delete net::g_socketFactory;
        net::g_socketFactory = nullptr;
        core::g_settingsRepository = nullptr;
        settings->release();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    bool open()
    {
        if (server->open("127.0.0.1", 0, false) != net::PROk)
            return false;
        address.ip = {127, 0, 0, 1};
        address.port = static_cast<std::uint16_t>(server->getPort());
        return true;
    }
    core::SettingsRepository* settings = new core::SettingsRepository();
    net::NetServer* server = nullptr;
    platform::SocketAddress address;
};

} // namespace netbench

#pragma once
// A network server without clients for the game server's tests: it opens,
// nothing ever arrives, and it notes whom it was asked to disconnect.

#include "IO/Network/NetServer.h"

#include <string>
#include <vector>

namespace game::test {

// A network server without clients: it opens, and nothing ever arrives.
class QuietNetServer final : public net::NetServer {
public:
    net::PRResult open(const std::string&, int, bool) override { return net::PROk; }
    void close() override {}
    net::PRResult receive(int&, void*, std::uint32_t, std::uint32_t& length) override
    {
        length = 0;
        return net::PRNoPacket;
    }
    net::PRResult disconnect(int id, std::int32_t, const std::string&) override
    {
        disconnects.push_back(id);
        return net::PROk;
    }
    bool popDelivery(int, bool&) override { return false; }
    bool getLastRoundTrip(int, std::uint32_t&) override { return false; }
    std::vector<int> disconnects;
};

} // namespace game::test

#pragma once
// A network server whose receive results a test scripts: each receive
// hands out the next queued result (then "no packet"), sends are counted
// per player and disconnects recorded; nothing touches a socket.

#include "IO/Network/BitStream.h"
#include "IO/Network/NetServer.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace game::servertest {

struct ScriptedResult {
    net::PRResult result;
    int id;
};

class ScriptedNetServer final : public net::NetServer {
public:
    net::PRResult open(const std::string&, int, bool) override { return openResult; }
    void close() override {}
    net::PRResult receive(int& id, void*, std::uint32_t, std::uint32_t& length) override
    {
        length = 0;
        if (results.empty())
            return net::PRNoPacket;
        const ScriptedResult next = results.front();
        results.pop_front();
        id = next.id;
        return next.result;
    }
    net::PRResult sendStream(int id, const net::BitStream&, bool) override
    {
        ++sends[id];
        return net::PROk;
    }
    net::PRResult flushConnection(int) override { return net::PROk; }
    bool popDelivery(int, bool&) override { return false; }
    net::PRResult disconnect(int id, std::int32_t reason, const std::string&) override
    {
        disconnects.push_back({id, reason});
        return net::PROk;
    }
    bool getLastRoundTrip(int, std::uint32_t&) override { return false; }

    net::PRResult openResult = net::PROk;
    std::deque<ScriptedResult> results;
    std::map<int, int> sends;
    std::vector<std::pair<int, int>> disconnects;
};

} // namespace game::servertest

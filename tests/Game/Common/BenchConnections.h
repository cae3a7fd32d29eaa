#pragma once
// What the send-step benchmarks share: a set of connections in play, one
// per player, each player riding one of the networked objects and looking
// from it, every object released to every connection and the send and
// scoping timers staggered; and the timed part of one server step (state
// collection, the merge into every connection and the packets of the
// connections that are due).

#include "Game/Common/ServerConnection.h"
#include "tests/Game/Common/NetworkTestSupport.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace game {
class NetworkManager;
}

namespace ghosttest {

class BenchConnections {
public:
    BenchConnections(int count, const std::vector<world::IObject*>& objects, std::uint32_t packetBytes, float step);

    // Before a step (not timed): the timers advance and every packet sent
    // is delivered.
    void advance();
    // One step of the server's send work; the bytes and packets written are
    // added to the totals.
    void sendStep(game::NetworkManager& network, int tick);

    std::vector<std::unique_ptr<game::ServerConnection>> connections;
    std::vector<std::unique_ptr<nettest::TestPlayer>> players;
    std::uint64_t bytes = 0;
    std::uint64_t packets = 0;

private:
    float m_step;
};

} // namespace ghosttest

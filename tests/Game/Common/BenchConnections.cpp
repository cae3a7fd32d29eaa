/*
 * Sets up a repeatable server load and runs its send step. The constructor spreads players over
 * the objects and staggers the timers; each tick then calls advance, which acknowledges earlier
 * packets, and sendStep, which merges changed states into every connection before building packets
 * for those that are due.
 */
#include "tests/Game/Common/BenchConnections.h"

#include "Game/Common/GhostManager.h"
#include "Game/Common/NetworkManager.h"
#include "IO/Network/BitStream.h"

#include <algorithm>

namespace ghosttest {

BenchConnections::BenchConnections(int count, const std::vector<world::IObject*>& objects,
                                   std::uint32_t packetBytes, float step)
    : m_step(step)
{
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<nettest::TestPlayer>();
        p->index = i;
        p->team = 1 + i % 2;
        p->fieldOfView = 1.2f;
        // Objects are shared in turn when there are more players; the list must not be empty.
        p->vehicle = objects[static_cast<std::size_t>(i) % objects.size()];
        p->camera = &p->vehicle->getAbsoluteTransformation();
        auto c = std::make_unique<game::ServerConnection>();
        c->setConnectionId(i);
        c->setPlayer(p.get());
        c->state = 4;
        c->setPacketSize(packetBytes);
        // Starts at 0, 1 or 2 steps, so the connections aren't all due together.
        c->sendTimer = static_cast<float>(i % 3) * step;
        c->scopingTimer = static_cast<float>(i % 4) * step;
        for (world::IObject* o : objects)
            c->setReleasedForTree(o, true);
        connections.push_back(std::move(c));
        players.push_back(std::move(p));
    }
}

void BenchConnections::advance()
{
    for (auto& c : connections) {
        c->sendTimer -= m_step;
        c->scopingTimer -= m_step;
        while (c->getSentPacketCount() > 0)
            c->packetNotify(true);
    }
}

void BenchConnections::sendStep(game::NetworkManager& network, int tick)
{
    network.updateStates();
    for (auto& c : connections)
        c->getGhostStream()->mergeChangedStates(network);
    int passes = 0;
    // The first connection moves to the back, so the order changes each step. There must be at
    // least one.
    std::rotate(connections.begin(), connections.begin() + 1, connections.end());
    for (auto& c : connections) {
        if (c->sendTimer > 0.0f)
            continue;
        // Added rather than assigned, so lateness carries over: at 20 packets a second, -0.01
        // becomes 0.04.
        c->sendTimer += 1.0f / static_cast<float>(c->getPacketsPerSecond());
        c->buildPacket(tick, 500.0f, passes);
        // Bits rounded up to whole bytes: 9 bits count as 2.
        bytes += (c->getPacketStream().getLength() + 7) / 8;
        ++packets;
    }
}

} // namespace ghosttest

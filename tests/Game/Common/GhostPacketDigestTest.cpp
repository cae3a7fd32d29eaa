// The packets a server writes for a seeded match: 16 connections whose
// players ride objects of a level of 400 (a part of it near each view),
// objects moving and changing, projectiles fired and ended, packets lost
// at random and the lost state sent again, over 240 steps of state
// collection, merge, scoping and sending. Every byte of every packet goes
// into one digest, recorded from a build whose ghosting walked every
// connection's ghosts and changed entries plainly: a change to how the
// ghosts are kept, walked or merged that alters what any client receives
// fails here.

#include "GhostTestSupport.h"
#include "NetworkTestSupport.h"

#include "Game/Common/GhostManager.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/ServerConnection.h"
#include "IO/Network/BitStream.h"
#include "tests/Game/Common/BenchConnections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace game;

struct Digest {
    std::uint64_t value = 1469598103934665603ull;
    void add(std::uint8_t byte)
    {
        value ^= byte;
        value *= 1099511628211ull;
    }
    void add32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            add(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

struct MatchRun {
    std::uint64_t digest = 0;
    std::uint64_t packets = 0;
    std::uint64_t lost = 0;
    std::uint64_t ghostEntries = 0;
};

MatchRun playSeededMatch()
{
    constexpr int kConnections = 16;
    constexpr int kObjects = 400;
    constexpr int kSteps = 240;
    constexpr float kStep = 1.0f / 30.0f;

    NetworkManager nm;
    g_networkManager = &nm;
    auto world = std::make_unique<ghosttest::GhostWorld>(nm);
    std::mt19937 random(96);
    std::uniform_real_distribution<float> place(0.0f, 1500.0f);
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<world::IObject*> objects;
    for (int i = 0; i < kObjects; ++i)
        objects.push_back(world->make(math::Vec3(place(random), 0, place(random))));
    ghosttest::BenchConnections set(kConnections, objects, 600, kStep);
    // The first objects carry the players and stay; the others may end.
    std::vector<world::IObject*> transient(objects.begin() + kConnections, objects.end());

    MatchRun run;
    Digest digest;
    for (int tick = 1; tick <= kSteps; ++tick) {
        // Play: a third of the objects move and change, the ridden ones
        // always; now and then one ends and another appears.
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (i >= kConnections && percent(random) >= 33)
                continue;
            math::Vec3 p = objects[i]->getAbsolutePosition();
            p.x += 2.0f;
            p.z += static_cast<float>(percent(random) % 5) - 2.0f;
            objects[i]->setAbsolutePosition(p);
            ghosttest::GhostWorld::net(objects[i])->value += 1;
        }
        if (tick % 4 == 0 && !transient.empty()) {
            const std::size_t at = static_cast<std::size_t>(percent(random)) % transient.size();
            world::IObject* gone = transient[at];
            RegistrationEntry* entry = world->entry(gone);
            for (auto& c : set.connections) {
                c->getGhostStream()->markForRemoval(entry);
                c->getGhostStream()->removeFromReleaseSet(entry->id);
            }
            objects.erase(std::find(objects.begin(), objects.end(), gone));
            world->destroy(gone);
            world::IObject* fresh = world->make(math::Vec3(place(random), 0, place(random)));
            objects.push_back(fresh);
            transient[at] = fresh;
            for (auto& c : set.connections)
                c->setReleasedForTree(fresh, true);
        }
        // The server's step: collection, merge, then the packets of the
        // connections that are due.
        nm.updateStates();
        for (auto& c : set.connections)
            c->getGhostStream()->mergeChangedStates(nm);
        int passes = 0;
        for (auto& c : set.connections) {
            c->sendTimer -= kStep;
            c->scopingTimer -= kStep;
            if (c->sendTimer > 0.0f)
                continue;
            c->sendTimer += 1.0f / static_cast<float>(c->getPacketsPerSecond());
            EXPECT_TRUE(c->buildPacket(tick, 500.0f, passes));
            const net::BitStream& packet = c->getPacketStream();
            const std::uint32_t bytes = (packet.getLength() + 7) / 8;
            digest.add32(static_cast<std::uint32_t>(c->getConnectionId()));
            digest.add32(packet.getLength());
            for (std::uint32_t b = 0; b < bytes; ++b)
                digest.add(packet.getData()[b]);
            ++run.packets;
            run.ghostEntries += static_cast<std::uint64_t>(c->getGhostStream()->getEntriesThisPacket());
        }
        // Deliveries: one packet in ten is lost.
        for (auto& c : set.connections)
            while (c->getSentPacketCount() > 0) {
                const bool delivered = percent(random) >= 10;
                run.lost += delivered ? 0 : 1;
                c->packetNotify(delivered);
            }
    }
    run.digest = digest.value;
    set.connections.clear();
    world.reset();
    g_networkManager = nullptr;
    return run;
}

TEST(GhostPacketDigestTest, ASeededMatchWritesTheRecordedPackets)
{
    nettest::registerTestEvents();
    const MatchRun run = playSeededMatch();
    // The match is not idle: packets carry entries and some are lost.
    EXPECT_GT(run.packets, 1000u);
    EXPECT_GT(run.ghostEntries, 10000u);
    EXPECT_GT(run.lost, 100u);
    // Recorded from the plain walks; the same run twice gives the same.
    EXPECT_EQ(run.digest, playSeededMatch().digest);
    EXPECT_EQ(run.digest, 0xd18a450ea56baa85ull) << std::hex << run.digest << std::dec << " over " << run.packets
                                               << " packets, " << run.ghostEntries << " entries";
}

} // namespace

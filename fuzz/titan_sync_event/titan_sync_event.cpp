// Feeds channel-9 events with arbitrary payloads to a client's titan
// manager (two titans over a stand-in world), then lets it simulate.
//
// Input: records of one byte (the event type in its low 2 bits, the payload
// length in the rest: 36 when the rest is 0) and the payload. Whatever
// arrives, every titan state stays finite, the titans' bodies keep finite
// positions, and a server's manager takes none of the events.

#include "Core/SimulationClock.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/GameLogic/TitanManager.h"
#include "Scene/Object/IObject.h"
#include "support/FuzzSupport.h"

#include "tests/Game/GameLogic/TitanTestSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void fuzzTitanFinite(game::TitanManager& manager)
{
    for (int team = 1; team <= 2; ++team) {
        game::TitanPhysicsSync* titan = manager.getSync(team);
        if (!titan)
            fuzz::fail("a titan's sync went away");
        for (const auto& [tick, s] : titan->getStates())
            if (!std::isfinite(s.position.x) || !std::isfinite(s.position.z) || !std::isfinite(s.velocity.x) ||
                !std::isfinite(s.velocity.z))
                fuzz::fail("a titan state is not finite");
        const math::Vec3 at = titan->getPosition();
        if (!std::isfinite(at.x) || !std::isfinite(at.z))
            fuzz::fail("a titan's body left the finite positions");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputReader input(data, size);
    titantest::StandInTitanWorld world;
    world.add(0.0f, 100.0f, 0.0f, 1, 20.0f);
    world.add(500.0f, 100.0f, 0.0f, 2, 20.0f);
    world.obstacles.push_back(world.add(250.0f, 100.0f, 30.0f, 0, 10.0f));
    game::TitanManager client;
    client.setWorld(&world);
    client.setRole(0);
    client.setGameMode("gpm_ti");
    client.init();
    game::TitanManager server;
    server.setWorld(&world);
    server.setRole(1);
    server.init();
    const std::size_t serverStates = server.getSync(1)->getStateCount();

    unsigned tick = 0;
    while (input.restSize() > 0) {
        const std::uint8_t head = input.byte();
        const int type = head & 3;
        int length = head >> 2;
        if (length == 0)
            length = 36;
        std::vector<std::uint8_t> payload;
        for (int i = 0; i < length && input.restSize() > 0; ++i)
            payload.push_back(input.byte());
        game::RemoteEngineEvent event;
        event.engineEventId = type;
        event.payload = payload.data();
        event.length = static_cast<int>(payload.size());
        client.handleEvent(game::kTitanSyncChannel, type, &event, nullptr);
        server.handleEvent(game::kTitanSyncChannel, type, &event, nullptr);
        // Time goes on a little with every event.
        tick += 3;
        core::setTick(tick);
        client.update(tick);
        fuzzTitanFinite(client);
    }
    if (server.getSync(1)->getStateCount() != serverStates || server.getSync(1)->hasOrders())
        fuzz::fail("the server's titans took a channel-9 event");
    core::setTick(0);
    return 0;
}

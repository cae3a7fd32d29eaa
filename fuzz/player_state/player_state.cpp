// Feeds arbitrary bits to a client's copy of a player: its networkable's
// update reader and its control-state reader, with a controlled object
// whose three weapon positions hold firearms (one using heat), so that the
// control figures' widths come from real magazine figures.
//
// Input: byte 0 chooses the reader (bit 0: the control state), byte 1 the
// magazine size, byte 2 the maximum magazines (minus one), byte 3 a forced
// full update; the rest is the stream. Whatever arrives, the player keeps
// values its own update can send again (the server's writer accepts a full
// update of it), and no figure it keeps is NaN or infinite.

#include "Core/SimulationClock.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/PlayerNetworkable.h"
#include "Game/GameLogic/PlayerScore.h"
#include "IO/Network/BitStream.h"
#include "support/FuzzSupport.h"

#include "tests/Game/GameLogic/PlayerTestObjects.h"
#include "tests/Scene/Object/WorldTestObjects.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

struct FuzzArmedWorld {
    worldtest::TestTemplate* vehicleTemplate = new worldtest::TestTemplate("vehicle", 50370);
    worldtest::TestTemplate* weaponTemplate = new worldtest::TestTemplate("gun", 38099);
    playertest::ArmedVehicle* vehicle = new playertest::ArmedVehicle(vehicleTemplate);
    playertest::StandInFireArm* firearms[3] = {};
    FuzzArmedWorld()
    {
        for (int i = 0; i < 3; ++i) {
            firearms[i] = new playertest::StandInFireArm(weaponTemplate);
            vehicle->weapons[i] = firearms[i];
        }
        firearms[1]->heatUser = true;
    }
};

FuzzArmedWorld& fuzzArmedWorld()
{
    static FuzzArmedWorld* world = new FuzzArmedWorld();
    return *world;
}

void fuzzCheckFinite(float v, const char* what)
{
    if (!std::isfinite(v))
        fuzz::fail(what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputReader input(data, size);
    const bool control = input.byte() & 1;
    FuzzArmedWorld& world = fuzzArmedWorld();
    const int magazineSize = input.byte();
    const int maxMagazines = static_cast<int>(input.byte()) - 1;
    const bool forceFull = input.flag();
    for (auto* f : world.firearms) {
        f->magazineSize = magazineSize;
        f->maxMagazines = maxMagazines;
        f->heat = 0.0f;
    }
    core::setTick(1000);

    game::Player* player = new game::Player(3);
    player->setVehicle(world.vehicle, 0, false);
    net::BitStream stream(nullptr, 0);
    stream.setReadBuffer(input.rest(), static_cast<std::uint32_t>(input.restSize()));
    stream.setMode(net::BitStream::kModeRead);
    game::PlayerNetworkable& networkable = game::playerNetworkableOf(*player);
    if (control) {
        if (!player->readControlState(stream, world.vehicle))
            fuzz::fail("the control-state reader refused its input");
        for (int i = 0; i < 3; ++i)
            fuzzCheckFinite(player->getControlFigures(i).heat, "a control figure's heat is not finite");
        fuzzCheckFinite(player->getMarkerRange().value, "the range marker is not finite");
        net::BitStream out(64);
        if (!player->writeControlState(out, world.vehicle))
            fuzz::fail("the control state read cannot be written again");
    } else {
        if (!networkable.readUpdate(stream, 1.0f, forceFull, nullptr, 2))
            fuzz::fail("the update reader refused its input");
        if (stream.hasError())
            fuzz::fail("the reader left the stream's error set");
        for (auto* f : world.firearms)
            fuzzCheckFinite(f->heat, "a firearm's heat is not finite");
    }
    // What the player holds now can be sent in full.
    std::uint32_t mask = 0;
    networkable.captureState(mask);
    net::BitStream out(512);
    if (!networkable.writeUpdate(out, nullptr, game::kPlayerStateAllBits, 2))
        fuzz::fail("the player's state cannot be written in full");
    player->setVehicle(nullptr, -1, false);
    player->release();
    return 0;
}

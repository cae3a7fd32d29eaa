// Feeds arbitrary orders and senders to the commander's tools: UAV and
// satellite scan orders as the game-logic channel carries them, strike
// targets for both controllers of both teams, steps of the asset state and
// the drones, and a UAV station that falls and stands again.
//
// Input: records of one operation byte, then the raw fields the operation
// takes (a float x, a float z, a 32-bit team and a 32-bit player, all
// little-endian), until the bytes end.
//
// What must hold: an order acts only for an ordering commander's own team
// (a player who is not a commander changes no timer and makes no drone,
// whatever team the order names); a refused order leaves the team's block
// and the drones as they were; every position a player is told is finite;
// a drone flies only while its team's UAV time runs.

#include "CommanderWorld.h"

#include "Core/SimulationClock.h"
#include "Game/GameLogic/CommanderAssets.h"
#include "Game/GameLogic/StrikeControllers.h"
#include "Game/GameLogic/UAVManager.h"
#include "support/FuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using namespace commandertest;

struct CommanderOrdersReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool take(void* out, std::size_t n)
    {
        if (size - at < n)
            return false;
        std::memcpy(out, data + at, n);
        at += n;
        return true;
    }
};

struct CommanderOrdersWorld : CommanderWorldBase {
    CommanderOrdersWorld()
    {
        control = new RemoteTemplate("UAVControlObject", 0, 0.0f);
        control->uavTemplate = "uav_drone";
        control->uavSpeed = 25.0f;
        control->uavRadius = 40.0f;
        control->uavHeight = 80.0f;
        control->uavSamples = 300.0f;
        templates.add(control);
        templates.add(new worldtest::TestTemplate("uav_drone"));
        p1.commander = true;
        station = &addStructure(1, 3, 0.0f);
        addStructure(1, 2, 0.0f);
        addStructure(2, 3, 0.0f);
        Structure& gun = addStructure(1, 1, 20.0f);
        gun.weapon->barrels = {math::Vec3(0, 12, 0)};
        addStructure(2, 4, 5.0f);
        assets.setUavManager(&uavs);
        strikes.create();
    }
    ~CommanderOrdersWorld() override
    {
        strikes.destroy();
        uavs.clear();
    }
    RemoteTemplate* control = nullptr;
    Structure* station = nullptr;
    game::CommanderAssets assets{registry, nullptr};
    game::UAVManager uavs{assets, nullptr};
    game::StrikeControllers strikes{registry};
};

bool commanderOrdersSameBlock(const game::CommanderAssetBlock& a, const game::CommanderAssetBlock& b)
{
    return std::memcmp(&a.uavTimeLeft, &b.uavTimeLeft, sizeof(float) * 4) == 0 &&
           std::memcmp(&a.uavPosition, &b.uavPosition, sizeof a.uavPosition) == 0;
}

void commanderOrdersCheckNotices(const RecordingServer& server)
{
    for (const Notice& n : server.notices) {
        if ((n.id == game::kUavOrderedNotice || n.id == game::kStrikeNoticeArtillery || n.id == game::kStrikeNoticeOrbital) && n.length >= 12)
            for (int i = 0; i < 3; ++i)
                if (!std::isfinite(n.f(i)))
                    fuzz::fail("a player was told a position that is not finite");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CommanderOrdersWorld world;
    CommanderOrdersReader in{data, size};
    std::uint8_t op = 0;
    while (in.take(&op, 1)) {
        float x = 0.0f, z = 0.0f;
        std::int32_t team = 0, player = 0;
        switch (op % 6) {
        case 0:
        case 1: {
            if (!in.take(&x, 4) || !in.take(&z, 4) || !in.take(&team, 4) || !in.take(&player, 4))
                break;
            const game::CommanderOrderNotice order{x, z, team, player};
            const game::CommanderAssetBlock before1 = *world.assets.getBlock(1);
            const game::CommanderAssetBlock before2 = *world.assets.getBlock(2);
            const std::size_t made = world.server.created.size();
            const bool accepted = op % 6 == 0 ? world.assets.orderUav(order) : world.assets.orderScan(order);
            world::IPlayer* orderer = world.players.getPlayer(player);
            const bool commander = orderer && orderer->isCommander();
            if (accepted && !commander)
                fuzz::fail("an order was accepted from a player who is not a commander");
            if (!commanderOrdersSameBlock(before2, *world.assets.getBlock(2)))
                fuzz::fail("an order changed the block of a team nobody commands");
            if (!accepted) {
                if (!commanderOrdersSameBlock(before1, *world.assets.getBlock(1)))
                    fuzz::fail("a refused order changed the team's timers");
                if (world.server.created.size() != made)
                    fuzz::fail("a refused order made a drone");
            }
            break;
        }
        case 2:
        case 3: {
            if (!in.take(&x, 4) || !in.take(&z, 4) || !in.take(&team, 4))
                break;
            game::IStrikeController* controller = world.strikes.getStrikeController(team, op % 6 == 3);
            if (!controller)
                break;
            const bool accepted = controller->acceptsTarget(x, z);
            if (accepted && (!std::isfinite(x) || !std::isfinite(z)))
                fuzz::fail("a strike target that is not finite was accepted");
            if (accepted)
                controller->fire(x, z, 1);
            else
                controller->reportRefusal(1);
            break;
        }
        case 4: {
            std::uint8_t steps = 0;
            in.take(&steps, 1);
            for (int i = 0; i < steps % 40; ++i) {
                core::advanceTicks(3);
                world.assets.update(0.1f);
                world.uavs.update(0.1f);
                world.strikes.update(0.1f);
                math::Vec3 centre;
                for (int t = 1; t <= 2; ++t)
                    if (world.uavs.getUav(t) && !world.assets.getUavPosition(t, centre))
                        fuzz::fail("a drone flies after its team's UAV time ran out");
            }
            break;
        }
        default:
            world.station->armor->hitPoints = world.station->armor->hitPoints > 0.0f ? 0.0f : 100.0f;
            break;
        }
        commanderOrdersCheckNotices(world.server);
    }
    return 0;
}

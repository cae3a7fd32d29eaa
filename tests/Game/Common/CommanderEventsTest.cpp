// The commander, spotting, titan and missile events: their layouts, the
// commander's orders reaching the artillery, the titans, the supply drops,
// the UAV and the overhead camera, the relays of the commander tools, and
// the orders the game server refuses from anyone but the commander of the
// sender's own team.

#include "RoundEventTestSupport.h"

#include "../../Scene/Object/WorldTestObjects.h"

#include "Core/SimulationClock.h"
#include "Game/Common/CommanderEvents.h"
#include "Game/Common/ISupplyDropManager.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/ISquadManager.h"
#include "Game/Common/IStrikeControllers.h"
#include "Game/Common/ITitanManager.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace game;
using eventtest::as;

// Plays both the lookup and the controller: getStrikeController hands back this same object, so
// every question, shot and refusal lands in one record that a test can compare as a whole.
struct StandInStrikes final : IStrikeControllers, IStrikeController {
    IStrikeController* getStrikeController(int team, bool second) override
    {
        // The flag is kept as 1 or 0, so {1, 1} reads as team 1 asked for its second list.
        asked.push_back({team, second ? 1 : 0});
        return this;
    }
    bool acceptsTarget(float, float) override { return accept; }
    // The player index becomes a float so that one vector can hold the whole shot; small indices
    // convert exactly and still compare equal.
    void fire(float x, float z, int player) override { fired.push_back({x, z, static_cast<float>(player)}); }
    void reportRefusal(int player) override { refused.push_back(player); }
    bool accept = true;
    std::vector<std::vector<int>> asked;
    std::vector<std::vector<float>> fired;
    std::vector<int> refused;
};

struct StandInTitans final : ITitanManager, ITitanPhysicsSync {
    // Only teams 1 and 2 have a titan here. Any other team gets null, which the order for team 3
    // relies on.
    ITitanPhysicsSync* getTitan(int team) override { return team == 1 || team == 2 ? this : nullptr; }
    void setMoveTarget(unsigned step, float x, float z) override { targets.push_back({step, x, z}); }
    // The parameter is a reference to an array of exactly 36 bytes, so a caller with a record of
    // another size does not compile.
    bool fillState(std::uint8_t (&record)[36]) override
    {
        record[0] = 0x5A;
        return synced;
    }
    struct Target {
        unsigned step;
        float x, z;
    };
    bool synced = true;
    std::vector<Target> targets;
};

struct StandInDrops final : ISupplyDropManager {
    bool requestSupplyDrop(int team, float x, float z) override
    {
        drops.push_back({static_cast<float>(team), x, z});
        return true;
    }
    std::vector<std::vector<float>> drops;
};

class CommanderEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        four = &world.players.add(4, 1);
        four->commander = true;
        world.players.add(5, 1);
        world.players.add(6, 1);
        nine = &world.players.add(9, 2);
        nine->commander = true;
        world.publishServer();
        world.logic.server = true;
        g_strikeControllers = &strikes;
        g_titanManager = &titans;
        g_supplyDropManager = &drops;
        g_squadManager = &squads;
    }
    void TearDown() override
    {
        g_strikeControllers = nullptr;
        g_titanManager = nullptr;
        g_supplyDropManager = nullptr;
        g_squadManager = nullptr;
    }
    // Executes an event as if it had come from the given connection, then gives up the caller's
    // reference, so tests can pass a new event inline and must not touch it afterwards.
    static bool from(int sender, NetworkEvent* e)
    {
        // The result is taken before release, which may destroy the event.
        const bool r = e->executeFrom(sender);
        e->release();
        return r;
    }

    eventtest::EventWorld world;
    eventtest::Player* four = nullptr;
    eventtest::Player* nine = nullptr;
    StandInStrikes strikes;
    StandInTitans titans;
    StandInDrops drops;
    eventtest::Squads squads;
};

// Lengths are checked first, then values. A length alone would not show two fields of equal width
// that have been swapped, and a round trip alone would not show a width that both directions get
// wrong.
TEST_F(CommanderEventsTest, LayoutsRoundTripFieldForField)
{
    // The sums spell out the field widths in order. Some lengths depend on the mode:
    // ArtilleryEvent takes 98, 130 and 146 bits in modes 0, 1 and 2, and TitanEvent takes 98 bits
    // in mode 1 but 50 in mode 2.
    const struct {
        NetworkEvent* event;
        unsigned bits;
    } sizes[] = {
        {new SpottedEvent(1, 2, 0.5f, -1.5f, 2, 7, 31), 16 + 16 + 32 + 32 + 8 + 32 + 32},
        {new ArtilleryEvent(0, 1, 1, 2, 0, 0, 0), 2 + 96},
        {new ArtilleryEvent(1, 1, 1, 2, 4, 0, 0), 2 + 128},
        {new ArtilleryEvent(2, 1, 1, 2, 0, 77, 5), 146},
        {new TitanEvent(1, 2, 3, 4, 0), 2 + 32 + 64},
        {new TitanEvent(2, 2, 0, 0, 900), 2 + 32 + 16},
        {new CommanderCamEvent(math::Vec3(1, 2, 3)), 96},
        {new SupplyDropEvent(2, 10, 20), 96},
        {new MissileInitEvent(300, 4, 9, true), 16 + 8 + 4 + 1},
        {new UAVEvent(1, 2, 1, true), 32 + 32 + 8 + 1},
        {new TargetDirectionEvent(12, 2, math::Vec3(1, 2, 3), math::Vec3(0, 1, 0)), 16 + 8 + 96 + 96},
        {new SiloSyncEvent(40, 3), 24},
        {new CommanderToolEvent(3, 200), 64},
        {new MissileSiloFireEvent(300, 40), 32},
        {new CommanderToolsUpdateEvent(2, {1, -2, 3, -4, 5}), 32 + 160},
    };
    for (const auto& s : sizes) {
        EXPECT_EQ(eventtest::fieldBits(s.event), static_cast<int>(s.bits)) << s.event->getTypeId();
        s.event->release();
    }

    auto spotted = eventtest::roundTrip(new SpottedEvent(1, 2, 0.5f, -1.5f, 2, 7, 31));
    auto* sp = as<SpottedEvent>(spotted->received);
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->getFirstObjectId(), 1);
    EXPECT_EQ(sp->getRequestingObjectId(), 2);
    // Exact comparison is right here: 0.5 and -1.5 have exact binary forms, so a 32-bit float
    // field must return them unchanged.
    EXPECT_EQ(sp->getFirstValue(), 0.5f);
    EXPECT_EQ(sp->getSecondValue(), -1.5f);
    EXPECT_EQ(sp->getTeam(), 2);
    EXPECT_EQ(sp->getThirdValue(), 7);
    EXPECT_EQ(sp->getNoticeId(), 31);

    // The last argument has all 32 bits set, so a field that is too narrow would show up as a
    // smaller value.
    auto art = eventtest::roundTrip(new ArtilleryEvent(2, 1, 100.25f, -8.0f, 0, 77, 0xFFFFFFFF));
    auto* a = as<ArtilleryEvent>(art->received);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getMode(), 2);
    EXPECT_EQ(a->getTeam(), 1);
    EXPECT_EQ(a->getX(), 100.25f);
    EXPECT_EQ(a->getZ(), -8.0f);
    EXPECT_EQ(a->getGunObjectId(), 77);
    EXPECT_EQ(a->getShotValue(), 0xFFFFFFFFu);

    auto dir = eventtest::roundTrip(new TargetDirectionEvent(12, 2, math::Vec3(1, 2, 3), math::Vec3(0, 1, 0)));
    auto* d = as<TargetDirectionEvent>(dir->received);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getVehicleId(), 12);
    EXPECT_EQ(d->getItemIndex(), 2);
    EXPECT_EQ(d->getOrigin().z, 3.0f);
    EXPECT_EQ(d->getDirection().y, 1.0f);

    auto tools = eventtest::roundTrip(new CommanderToolsUpdateEvent(2, {1, -2, 3, -4, 5}));
    auto* t = as<CommanderToolsUpdateEvent>(tools->received);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getTool(), 2);
    // Values are counted from 0, so index 3 is the fourth one. Being negative, it also shows that
    // the sign survives the trip.
    EXPECT_EQ(t->getValue(3), -4);

    auto missile = eventtest::roundTrip(new MissileInitEvent(300, 4, 9, true));
    auto* m = as<MissileInitEvent>(missile->received);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getMissileId(), 300);
    EXPECT_EQ(m->getPlayerIndex(), 4);
    EXPECT_EQ(m->getWeaponIndex(), 9);
    EXPECT_TRUE(m->isFromDefaultVehicle());

    // A 32-bit field that holds a byte is read back into a byte.
    NetworkEvent* e = eventtest::readFields(SupplyDropEvent::kTypeId, {0x1202, 0, 0}, {32, 32, 32});
    ASSERT_NE(e, nullptr);
    // Of 0x1202 only the low byte 0x02 is kept, hence team 2 and not 4610.
    EXPECT_EQ(as<SupplyDropEvent>(e)->getTeam(), 2);
    e->release();
}

TEST_F(CommanderEventsTest, CommanderOrdersReachTheirManagers)
{
    // Artillery: kind 4 takes the second list; a refused target is reported.
    EXPECT_TRUE(from(4, new ArtilleryEvent(1, 1, 10, 20, 4, 0, 0)));
    // From here the controller turns targets down, so the second order is still looked up but must
    // end in reportRefusal instead of fire.
    strikes.accept = false;
    EXPECT_TRUE(from(4, new ArtilleryEvent(1, 1, 30, 40, 1, 0, 0)));
    // Kind 4 gave {1, 1} and kind 1 gave {1, 0}. Two lookups, one shot and one refusal together
    // show that no order took both paths.
    EXPECT_EQ(strikes.asked, (std::vector<std::vector<int>>{{1, 1}, {1, 0}}));
    EXPECT_EQ(strikes.fired, (std::vector<std::vector<float>>{{10, 20, 4}}));
    EXPECT_EQ(strikes.refused, std::vector<int>{4});
    // Only mode 1 orders on the server, only mode 2 shots on a client.
    EXPECT_FALSE(from(4, new ArtilleryEvent(2, 1, 10, 20, 0, 5, 0)));
    auto* shot = new ArtilleryEvent(1, 1, 0, 0, 0, 0, 0);
    // Executed without a sender, this takes the client's path, where a mode 1 order is not
    // accepted. The helper is not used, so the event is released by hand.
    EXPECT_FALSE(shot->execute());
    shot->release();

    // Titans: a target two seconds ahead and the sync record to everyone.
    core::setTick(300);
    EXPECT_TRUE(from(4, new TitanEvent(1, 1, 5, 6, 0)));
    ASSERT_EQ(titans.targets.size(), 1u);
    // The clock stands at 300 and two seconds are 60 steps, at 30 steps a second, which gives 360.
    EXPECT_EQ(titans.targets[0].step, 360u);
    EXPECT_EQ(titans.targets[0].x, 5.0f);
    ASSERT_EQ(world.server.sent.size(), 1u);
    EXPECT_EQ(world.server.sent[0].how, "ready");
    auto* sync = as<PostRemoteEvent>(world.server.sent[0].event);
    EXPECT_EQ(sync->getTypeId(), PostRemoteEvent::kTypeId);
    EXPECT_EQ(sync->getChannel(), 9);
    // The length is that of the whole record which fillState fills.
    EXPECT_EQ(sync->getLength(), 36);
    // The server's own order for a team without a titan does nothing.
    EXPECT_TRUE(from(255, new TitanEvent(1, 3, 5, 6, 0)));
    // The count is still 1 from the commander's order: the lookup for team 3 gave null, yet the
    // event reported success.
    EXPECT_EQ(titans.targets.size(), 1u);
    core::setTick(0);

    // Supply drops and the UAV for the commander's team.
    EXPECT_TRUE(from(4, new SupplyDropEvent(1, 7, 8)));
    EXPECT_EQ(drops.drops, (std::vector<std::vector<float>>{{1, 7, 8}}));
    // The last argument picks the notice: false leads to id 17 and true to id 18, both in the
    // order they were sent.
    EXPECT_TRUE(from(9, new UAVEvent(11, 12, 2, false)));
    EXPECT_TRUE(from(9, new UAVEvent(13, 14, 2, true)));
    ASSERT_EQ(world.notices.notices.size(), 2u);
    EXPECT_EQ(world.notices.notices[0].category, 0);
    EXPECT_EQ(world.notices.notices[0].id, 17);
    EXPECT_EQ(world.notices.notices[1].id, 18);

    // The overhead camera of the commander's team moves, when it is one.
    auto* cameraTemplate = new worldtest::TestTemplate("overhead", world::kClassIdOverheadCameraTemplate);
    // The class id of its template is what marks this object as an overhead camera.
    auto* camera = new worldtest::CountingObject(cameraTemplate);
    squads.camera = camera;
    EXPECT_TRUE(from(4, new CommanderCamEvent(math::Vec3(1, 200, 3))));
    EXPECT_EQ(camera->getAbsolutePosition().y, 200.0f);
    squads.camera = nullptr;
    camera->release();
    cameraTemplate->release();

    // The tools are relayed to the ready clients as they came.
    world.server.clear();
    EXPECT_TRUE(from(4, new CommanderToolEvent(3, 9)));
    EXPECT_TRUE(from(4, new CommanderToolsUpdateEvent(2, {1, 2, 3, 4, 5})));
    // The titan's sync message was cleared above, so these two are the relays alone.
    ASSERT_EQ(world.server.sent.size(), 2u);
    EXPECT_EQ(as<CommanderToolEvent>(world.server.sent[0].event)->getValue(), 9);
    EXPECT_EQ(as<CommanderToolsUpdateEvent>(world.server.sent[1].event)->getValue(4), 5);
    EXPECT_TRUE(world.logLines().empty());
}

// The team in a spotting report is not taken from the event: the sender's own team decides both
// who is told and what the payload says.
TEST_F(CommanderEventsTest, SpottingTellsTheSendersTeam)
{
    // Six words of four bytes make the payload of 24 bytes expected below.
    world.notices.wordsToCopy[2] = 6;
    // The event names team 2; the sender plays on team 1.
    EXPECT_TRUE(from(5, new SpottedEvent(21, 22, 1.5f, 2.5f, 2, 8, 40)));
    std::vector<int> told;
    for (const auto& s : world.server.sent) {
        EXPECT_EQ(s.how, "connected");
        told.push_back(s.player);
        auto* notice = as<PostRemoteEvent>(s.event);
        EXPECT_EQ(notice->getChannel(), 2);
        EXPECT_EQ(notice->getEngineEventId(), 40);
        ASSERT_EQ(notice->getLength(), 24);
        const std::uint8_t* p = notice->getPayload();
        // The payload is read as four-byte words with the low byte first. The values are below
        // 256, so one byte of each word is enough: the two object ids at 0 and 4, the team at 16
        // and the third value at 20.
        EXPECT_EQ(p[0], 21);
        EXPECT_EQ(p[4], 22);
        EXPECT_EQ(p[16], 1); // the sender's team
        EXPECT_EQ(p[20], 8);
    }
    // The sender is told too, while player 9 on team 2 is not. The comparison also catches the
    // case where nothing was sent and the loop above checked nothing.
    EXPECT_EQ(told, (std::vector<int>{4, 5, 6}));
}

// The senders in the table are all different, because a connection is logged only at its first
// refusal and the final count depends on that.
TEST_F(CommanderEventsTest, ForgedOrdersChangeNothingAndLogOnceAConnection)
{
    // Players 9 and 4 send it for their own teams, so being not finite is the only reason to
    // refuse those orders.
    const float nan = std::nanf("");
    const struct {
        int sender;
        NetworkEvent* event;
    } forged[] = {
        {5, new ArtilleryEvent(1, 1, 10, 20, 4, 0, 0)},  // not a commander
        {4, new ArtilleryEvent(1, 2, 10, 20, 4, 0, 0)},  // another team
        {9, new TitanEvent(1, 2, nan, 1, 0)},            // not finite
        {30, new SupplyDropEvent(1, 1, 1)},              // no player
        {6, new UAVEvent(1, 2, 1, false)},               // not a commander
        {31, new CommanderCamEvent(math::Vec3(1, 2, 3))}, // no player
        {32, new CommanderToolEvent(1, 1)},              // no player
        {33, new CommanderToolsUpdateEvent(1, {1, 1, 1, 1, 1})},
        {34, new SpottedEvent(1, 1, 1, 1, 1, 1, 1)},
        {2, new SpottedEvent(1, 1, 1, 1, 1, 1, 1)},
    };
    for (const auto& f : forged)
        EXPECT_FALSE(from(f.sender, f.event));
    // More from connections already reported add no lines.
    EXPECT_FALSE(from(5, new SupplyDropEvent(1, 1, 1)));
    // The silence holds for the connection and not for the kind of event: 4 was first refused an
    // artillery order and now a UAV.
    EXPECT_FALSE(from(4, new UAVEvent(nan, 0, 1, true)));
    // Not even the lookup was made, so the sender is checked before the strike controllers are
    // asked.
    EXPECT_TRUE(strikes.asked.empty());
    EXPECT_TRUE(titans.targets.empty());
    EXPECT_TRUE(drops.drops.empty());
    EXPECT_TRUE(world.notices.notices.empty());
    EXPECT_TRUE(world.server.sent.empty());
    // Connections 5, 4, 9, 30, 6, 31, 32, 33, 34, 2.
    EXPECT_EQ(world.logLines().size(), 10u);
}

// Owning the vehicle is what counts here: player 5 is no commander and still gets through.
TEST_F(CommanderEventsTest, TargetDirectionsOnlyForTheSendersVehicle)
{
    auto* vehicleTemplate = new worldtest::TestTemplate("tank");
    auto* tank = new worldtest::CountingObject(vehicleTemplate);
    auto* other = new worldtest::CountingObject(vehicleTemplate);
    world.server.objects[12] = tank;
    world.server.objects[13] = other;
    eventtest::Player& five = *static_cast<eventtest::Player*>(world.players.getPlayer(5));
    five.vehicle = tank;
    EXPECT_TRUE(from(5, new TargetDirectionEvent(12, 0, math::Vec3(1, 2, 3), math::Vec3(0, 0, 1))));
    // Object 13 exists on the server, so this is refused because it is not the sender's vehicle.
    EXPECT_FALSE(from(5, new TargetDirectionEvent(13, 0, math::Vec3(1, 2, 3), math::Vec3(0, 0, 1))));
    EXPECT_FALSE(from(6, new TargetDirectionEvent(12, 0, math::Vec3(std::nanf(""), 2, 3), math::Vec3(0, 0, 1))));
    // One line each for connections 5 and 6.
    EXPECT_EQ(world.logLines().size(), 2u);
    // The player must not keep a pointer to the tank once it is released.
    five.vehicle = nullptr;
    tank->release();
    other->release();
    vehicleTemplate->release();
}

} // namespace

// The UAV and the satellite scan: the assets a team has, orders that act
// for the ordering commander's own team, the reload, the drone placed above
// the highest ground of its orbit and removed when its station falls, and
// the drone object itself.

#include "Game/GameLogic/CommanderAssets.h"
#include "Game/GameLogic/UAVManager.h"
#include "Game/Objects/Game/UAVVehicle.h"

#include "CommanderFixture.h"

#include <cmath>

namespace {

using namespace commandertest;
using game::CommanderOrderNotice;

// Joins a CommanderAssets and a UAVManager to the shared world and drives both by hand with
// step(). The two refer to each other: uavs is built with assets, and assets learns of uavs
// through setUavManager. That is why uavs is declared after assets and destroyed before it.
class CommanderAssetsTest : public CommanderWorld {
protected:
    CommanderAssetsTest()
    {
        // The template map owns this object and control is just a handle to it. A test changes the
        // drone's values by writing to control's fields before it gives the order.
        control = new RemoteTemplate("UAVControlObject", 0, 0.0f);
        control->uavTemplate = "uav_drone";
        control->uavSpeed = 30.0f;
        control->uavRadius = 50.0f;
        control->uavHeight = 100.0f;
        control->uavSamples = 8.0f;
        templates.add(control);
        templates.add(new worldtest::TestTemplate("uav_drone"));
        // p1 of team 1 is the one commander at the start. p3 is on the same team without command,
        // and p2 is on team 2.
        p1.commander = true;
        assets.setUavManager(&uavs);
    }
    // Clears the drones while the world is still published; the base destructor runs later and
    // destroys the objects that the server made.
    ~CommanderAssetsTest() override { uavs.clear(); }

    // Steps the asset state and the drones once.
    void step(float dt = 0.1f)
    {
        // The clock moves first so that both updates see the new time. The assets go before the
        // drones, so a station lost since the last step already counts when the drones are
        // updated.
        core::setGameTime(core::getGameTime() + dt);
        assets.update(dt);
        uavs.update(dt);
    }
    int broadcastsOf(int id) const
    {
        int n = 0;
        for (int b : server.broadcasts)
            n += b == id;
        return n;
    }

    RemoteTemplate* control = nullptr;
    game::CommanderAssets assets{registry, nullptr};
    game::UAVManager uavs{assets, nullptr};
};

TEST_F(CommanderAssetsTest, TheAssetWalkCountsEachTeamsStationsAndTheirHealth)
{
    // Health is the mean of hit points over the maximum, with negative values raised to 0. Team
    // 1's two type 1 structures give (50 / 100 + 0) / 2 = 0.25.
    addStructure(1, 1, 0.0f).armor->hitPoints = 50.0f;
    addStructure(1, 1, 0.0f).armor->hitPoints = -20.0f; // counts as 0
    addStructure(1, 3, 0.0f, false, false);              // no armor: whole
    addStructure(2, 2, 0.0f).armor->hitPoints = 25.0f;
    addStructure(2, 4, 0.0f);
    addStructure(0, 3, 0.0f); // no team
    addStructure(1, 7, 0.0f); // not a command asset
    step();
    const game::CommanderAssetBlock* one = assets.getBlock(1);
    const game::CommanderAssetBlock* two = assets.getBlock(2);
    EXPECT_EQ(one->count[game::CATArtillery], 2);
    EXPECT_FLOAT_EQ(one->health[game::CATArtillery], 0.25f);
    EXPECT_EQ(one->count[game::CATUavStation], 1);
    EXPECT_FLOAT_EQ(one->health[game::CATUavStation], 1.0f);
    EXPECT_EQ(one->count[game::CATSatelliteStation], 0);
    EXPECT_EQ(two->count[game::CATSatelliteStation], 1);
    EXPECT_FLOAT_EQ(two->health[game::CATSatelliteStation], 0.25f);
    EXPECT_EQ(two->count[game::CATOrbitalStrike], 1);
    EXPECT_EQ(two->count[game::CATUavStation], 0);
    // A team number without a block gives null, not an empty block.
    EXPECT_EQ(assets.getBlock(3), nullptr);
    EXPECT_TRUE(assets.isUavAvailable(1));
    EXPECT_FALSE(assets.isUavAvailable(2));
    EXPECT_TRUE(assets.isScanAvailable(2));
    EXPECT_FALSE(assets.isScanAvailable(1));
}

TEST_F(CommanderAssetsTest, AnOrderWithoutAWorkingStationCreatesNothing)
{
    Structure& station = addStructure(1, 3, 0.0f);
    // The station stays registered, but 0 hit points make it useless. The order must then leave no
    // object, no notice and no drone.
    station.armor->hitPoints = 0.0f;
    step();
    EXPECT_FALSE(assets.orderUav(CommanderOrderNotice{10.0f, 20.0f, 1, 1}));
    EXPECT_TRUE(server.created.empty());
    EXPECT_TRUE(server.noticesWithId(game::kUavOrderedNotice).empty());
    EXPECT_EQ(uavs.getUav(1), nullptr);
}

TEST_F(CommanderAssetsTest, OrdersActForTheOrderingCommandersOwnTeam)
{
    addStructure(1, 3, 0.0f);
    addStructure(2, 3, 0.0f);
    step();
    // Not a commander: nothing, whatever the order names.
    EXPECT_FALSE(assets.orderUav(CommanderOrderNotice{0.0f, 0.0f, 1, 3}));
    // A commander of team 1 naming team 2 orders for team 1.
    EXPECT_TRUE(assets.orderUav(CommanderOrderNotice{0.0f, 0.0f, 2, 1}));
    // The notice holds x, z, team and player, and the player decides. p1 is on team 1, so team 1
    // gets the drone and uses up its UAV, while team 2's stays available.
    EXPECT_NE(uavs.getUav(1), nullptr);
    EXPECT_EQ(uavs.getUav(2), nullptr);
    EXPECT_FALSE(assets.isUavAvailable(1));
    EXPECT_TRUE(assets.isUavAvailable(2));
    // An order that is not a finite position is refused.
    p2.commander = true;
    // Team 2 has a whole station and now a commander, so the NaN coordinate is all that can cause
    // the refusal.
    EXPECT_FALSE(assets.orderUav(CommanderOrderNotice{NAN, 0.0f, 2, 2}));
    EXPECT_EQ(uavs.getUav(2), nullptr);
}

TEST_F(CommanderAssetsTest, AnAcceptedUavFliesAboveTheHighestGroundOfItsOrbitAndTheTeamHears)
{
    addStructure(1, 3, 0.0f);
    terrain->hill = true;
    step();
    ASSERT_TRUE(assets.orderUav(CommanderOrderNotice{200.0f, 300.0f, 1, 1}));
    ASSERT_EQ(server.created.size(), 1u);
    world::IObject* uav = uavs.getUav(1);
    ASSERT_EQ(uav, server.created[0]);
    // The hill (ground + 40) lies in the (+, +) quarter of the search.
    EXPECT_EQ(uav->getAbsolutePosition().x, 250.0f);
    // Ground 10, hill 40 and flight height 100 add up to 150. Sideways the drone starts one radius
    // from the ordered centre along x, 200 + 50 = 250, with z unchanged.
    EXPECT_EQ(uav->getAbsolutePosition().y, 10.0f + 40.0f + 100.0f);
    EXPECT_EQ(uav->getAbsolutePosition().z, 300.0f);
    // The sine of the turn is speed / (30 x radius) = 30 / 1500 = 0.02, or about 1.146 degrees;
    // the factor makes that about -0.603.
    EXPECT_NEAR(uavs.getTurn(1), std::asin(30.0 / 1500.0) * 57.29578 * -0.5263158, 1e-5);
    std::vector<Notice> notices = server.noticesWithId(game::kUavOrderedNotice);
    // Team 1's players p1 and p3 are told, and p2 is not. The 12 bytes are three floats, x first
    // and z last.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].player, 1);
    EXPECT_EQ(notices[1].player, 3);
    EXPECT_EQ(notices[0].length, 12);
    EXPECT_EQ(notices[0].f(0), 200.0f);
    EXPECT_EQ(notices[0].f(2), 300.0f);
    EXPECT_EQ(broadcastsOf(game::kUavCreatedEvent), 1);
    math::Vec3 centre;
    // The position reported for a team is the centre of the orbit, x = 200, and not the drone's
    // own 250.
    EXPECT_TRUE(assets.getUavPosition(1, centre));
    EXPECT_EQ(centre.x, 200.0f);
}

TEST_F(CommanderAssetsTest, RadiusZeroIsATenthAndTheGroundSearchIsBounded)
{
    addStructure(1, 3, 0.0f);
    control->uavRadius = 0.0f;
    control->uavSpeed = 30.0f; // above 30 x radius: the turn's sine is 1
    control->uavSamples = 1.0e9f;
    step();
    // Read after step(), so the difference counts just the getHeight calls made by the order.
    const long before = terrain->samples;
    ASSERT_TRUE(assets.orderUav(CommanderOrderNotice{0.0f, 0.0f, 1, 1}));
    EXPECT_LE(terrain->samples - before, 4 * game::kUavMaxGroundSamples + 2);
    EXPECT_FLOAT_EQ(uavs.getUav(1)->getAbsolutePosition().x, 0.1f);
    // With the radius raised to 0.1 the sine would be 30 / (30 x 0.1) = 10. It is held at 1, which
    // is 90 degrees, so the turn is about -47.37.
    EXPECT_NEAR(uavs.getTurn(1), 90.0 * -0.5263158, 1e-4);
}

TEST_F(CommanderAssetsTest, ASecondOrderWithinDurationAndReloadIsRefusedQuietly)
{
    addStructure(1, 3, 0.0f);
    step();
    ASSERT_TRUE(assets.orderUav(CommanderOrderNotice{0.0f, 0.0f, 1, 1}));
    const std::size_t heard = server.noticesWithId(game::kUavOrderedNotice).size();
    for (int i = 0; i < 340; ++i) // 34 s: inside 30 + 5
        step();
    EXPECT_FALSE(assets.orderUav(CommanderOrderNotice{0.0f, 0.0f, 1, 1}));
    EXPECT_EQ(server.noticesWithId(game::kUavOrderedNotice).size(), heard);
    // The UAV time ran out: the drone was removed.
    EXPECT_EQ(uavs.getUav(1), nullptr);
    EXPECT_EQ(broadcastsOf(game::kUavRemovedEvent), 1);
    // Eleven steps more make 35.1 s since the order, just past 30 + 5. Ten would land on the limit
    // itself.
    for (int i = 0; i < 11; ++i)
        step();
    EXPECT_TRUE(assets.orderUav(CommanderOrderNotice{0.0f, 0.0f, 1, 1}));
}

TEST_F(CommanderAssetsTest, DestroyingTheStationEndsTheUavAtTheNextUpdate)
{
    Structure& station = addStructure(1, 3, 0.0f);
    step();
    ASSERT_TRUE(assets.orderUav(CommanderOrderNotice{0.0f, 0.0f, 1, 1}));
    // An update with the station whole keeps the drone, so the removal below can be put down to
    // the lost station.
    step();
    EXPECT_NE(uavs.getUav(1), nullptr);
    station.armor->hitPoints = 0.0f;
    step();
    EXPECT_EQ(uavs.getUav(1), nullptr);
    EXPECT_FALSE(uavs.isActive(1));
    EXPECT_EQ(broadcastsOf(game::kUavRemovedEvent), 1);
}

TEST_F(CommanderAssetsTest, AScanRunsElevenSecondsAndTellsTheOrderingPlayer)
{
    addStructure(1, 2, 0.0f);
    step();
    // The notice names team 2 but comes from p1, so the scan runs for team 1. Only p1 is told,
    // whereas the UAV notice also reaches p3.
    ASSERT_TRUE(assets.orderScan(CommanderOrderNotice{0.0f, 0.0f, 2, 1}));
    std::vector<Notice> started = server.noticesWithId(game::kScanStartedNotice);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].player, 1);
    EXPECT_TRUE(assets.isScanActive(1));
    EXPECT_FALSE(assets.isScanActive(2));
    EXPECT_FALSE(assets.orderScan(CommanderOrderNotice{0.0f, 0.0f, 1, 1}));
    // 111 steps are 11.1 s, just past the scan's eleven.
    for (int i = 0; i < 111; ++i)
        step();
    EXPECT_FALSE(assets.isScanActive(1));
    // A round reset sets the clock back: no reload is left behind.
    core::setGameTime(1.0);
    step();
    EXPECT_TRUE(assets.isScanAvailable(1));
}

TEST_F(CommanderAssetsTest, TheDroneTellsItsTeamWhenItIsDestroyed)
{
    auto* t = new game::UAVVehicleTemplate();
    EXPECT_EQ(t->castToClass(game::kClassIdUAVVehicleTemplate), t);
    EXPECT_NE(t->getFlags() & 64u, 0u);
    // The drone comes straight from its template and not through the server, so the world does not
    // clean it up. The test must release the drone and the template itself.
    auto* drone = static_cast<game::UAVVehicle*>(t->createObject());
    drone->setTeam(2);
    EXPECT_FALSE(drone->isGone());
    drone->destroy(true);
    EXPECT_TRUE(drone->isGone());
    std::vector<Notice> notices = server.noticesWithId(game::kUavVehicleDestroyedNotice);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].player, 2);
    drone->release();
    t->release();
}

} // namespace

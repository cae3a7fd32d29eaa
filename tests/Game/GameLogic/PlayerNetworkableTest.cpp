// The player's networkable on a real player: what a capture takes from the
// player, what a client applies, and the control state between two players.

#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/PlayerNetworkable.h"
#include "Game/GameLogic/PlayerScore.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetworkDescriptor.h"

#include "PlayerTestObjects.h"
#include "RulesTestSupport.h"
#include "../../Scene/Object/WorldTestObjects.h"

#include <gtest/gtest.h>

namespace {

using game::Player;
using game::PlayerNetworkable;

// Joins two players of the same index as the two ends of a connection, with no network between
// them. send() captures the server player's state, writes the parts marked in the mask to a bit
// stream and has the client player's networkable read them, so what is set on one shows in the
// other's getters. A capture marks what differs from the one before, so a test that wants only its
// own changes in an update sends once beforehand.
struct PlayerPair {
    Player* server = new Player(3);
    Player* client = new Player(3);
    ~PlayerPair()
    {
        server->release();
        client->release();
    }
    // One capture on the server and the update it writes, read on the client.
    std::uint32_t send(std::uint32_t* bits = nullptr)
    {
        PlayerNetworkable& out = game::playerNetworkableOf(*server);
        std::uint32_t mask = 0;
        out.captureState(mask);
        net::BitStream stream(512);
        EXPECT_TRUE(out.writeUpdate(stream, nullptr, mask, 2));
        if (bits)
            *bits = stream.getPosition();
        net::BitStream in(512);
        in.setReadBuffer(stream.getData(), 512);
        in.setMode(net::BitStream::kModeRead);
        in.setLength(stream.getPosition());
        EXPECT_TRUE(game::playerNetworkableOf(*client).readUpdate(in, 1.0f, false, nullptr, 2));
        return mask;
    }
};

TEST(PlayerNetworkable, AnsweredByThePlayerAndCountedWithIt)
{
    Player* p = new Player(4);
    auto* n = static_cast<game::NetworkableBase*>(p->queryInterface(game::kIdNetworkablePart));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->priority, -1.0f);
    EXPECT_EQ(n->getStateMask(2), 0xFFFFFFFFu);
    // One addRef here takes the player's count to 2, so it stood at 1: queryInterface added no
    // reference of its own, and releasing the player is enough at the end.
    n->addRef();
    EXPECT_EQ(p->getRefCount(), 2);
    n->release();
    EXPECT_EQ(p->getRefCount(), 1);
    p->release();
}

TEST(PlayerNetworkable, ClientAppliesWhatTheServerCaptured)
{
    PlayerPair pair;
    std::uint32_t bits = 0;
    // The first update settles the starting state; the second shows that an update without changes
    // still costs 32 bits.
    pair.send(&bits);
    pair.send(&bits);
    EXPECT_EQ(bits, 32u); // nothing changed

    Player& s = *pair.server;
    s.setIsAlive(true);
    // Beyond what the update carries: the client reads 1023, the largest ten-bit number.
    s.setPing(5000);
    s.setSgr(300);
    s.setKitIndex(7);
    s.setSquadId(4);
    s.setStatusBits(0x11);
    s.setKillerIndex(12);
    s.setFholder(true);
    s.getScore()->kills = 5000; // clamped to 2047
    s.getScore()->score = -12;
    s.getScore()->setRank(20, &s);
    const std::uint32_t mask = pair.send();
    EXPECT_TRUE(mask & game::PSBPing);
    EXPECT_FALSE(mask & game::PSBSgr); // 300 is captured as 0, the old value

    Player& c = *pair.client;
    EXPECT_TRUE(c.isAlive());
    EXPECT_EQ(c.getPing(), 1023);
    EXPECT_EQ(c.getSgr(), 0);
    EXPECT_EQ(c.getKitIndex(), 7);
    EXPECT_EQ(c.getSquadId(), 4);
    EXPECT_EQ(c.getStatusBits(), 0x11);
    EXPECT_EQ(c.getKillerIndex(), 12);
    EXPECT_TRUE(c.getFholder());
    EXPECT_EQ(c.getScore()->kills, 2047);
    EXPECT_EQ(c.getScore()->score, -12);
    EXPECT_EQ(c.getScore()->getRank(), 20);
}

TEST(PlayerNetworkable, CommandGroupAndConnected)
{
    PlayerPair pair;
    // Brings both ends level, so that the next update has to carry the three changes by itself.
    pair.send();
    Player& s = *pair.server;
    s.setIsCommander(true);
    s.setUavAvailable(true);
    s.setIsConnected(true);
    pair.send();
    Player& c = *pair.client;
    EXPECT_TRUE(c.isCommander());
    EXPECT_TRUE(c.getUavAvailable());
    EXPECT_TRUE(c.isConnected());
}

TEST(PlayerNetworkable, DescriptorCountsWrittenAndReadBits)
{
    net::registerNetworkDescriptors();
    net::NetworkDescriptor* d = net::NetworkDescriptor::find("Player");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->r, 240.0f);
    EXPECT_EQ(d->g, 100.0f);
    EXPECT_EQ(d->b, 100.0f);
    // The descriptor is shared and may have counted other updates already, so the test compares
    // differences: counter 0 grows by the bits written, counter 1 by the bits read.
    const int written = d->frameCounters[0];
    const int read = d->frameCounters[1];
    PlayerPair pair;
    std::uint32_t bits = 0;
    pair.send(&bits);
    EXPECT_EQ(d->frameCounters[0] - written, static_cast<int>(bits));
    EXPECT_EQ(d->frameCounters[1] - read, static_cast<int>(bits));
}

// Weapon figures come from the firearms of the controlled object.
class PlayerWeaponFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) {
            firearms[i] = new playertest::StandInFireArm(weaponTemplate);
            vehicle->weapons[i] = firearms[i];
        }
        // Slot 0 holds more rounds than a capture keeps, slot 1 stays at its defaults and slot 2
        // uses heat, so the tests meet both kinds of figures.
        firearms[0]->rounds = 100;
        firearms[0]->magazineSize = 100;
        firearms[0]->magazines = 3;
        firearms[2]->heatUser = true;
        firearms[2]->heat = 2.0f;
        player->setVehicle(vehicle, 0, false);
    }
    void TearDown() override
    {
        // The player lets go of the vehicle before anything is released; the templates go last,
        // after the objects made from them.
        player->setVehicle(nullptr, -1, false);
        player->release();
        for (auto* f : firearms)
            f->release();
        vehicle->release();
        vehicleTemplate->release();
        weaponTemplate->release();
    }

    // The player's control state read by a new player of the same index,
    // which takes its field widths from the same firearms.
    Player* controlStateOnAClient()
    {
        net::BitStream stream(256);
        EXPECT_TRUE(player->writeControlState(stream, vehicle));
        auto* client = new Player(2);
        net::BitStream in(256);
        in.setReadBuffer(stream.getData(), 256);
        in.setMode(net::BitStream::kModeRead);
        in.setLength(stream.getPosition());
        EXPECT_TRUE(client->readControlState(in, vehicle));
        // A field read with another width than it was written with would leave the two positions
        // apart.
        EXPECT_EQ(in.getReadPosition(), stream.getPosition());
        // The caller owns this reference and has to release it.
        return client;
    }

    worldtest::TestTemplate* vehicleTemplate = new worldtest::TestTemplate("vehicle", 50370);
    worldtest::TestTemplate* weaponTemplate = new worldtest::TestTemplate("gun", 38099);
    playertest::ArmedVehicle* vehicle = new playertest::ArmedVehicle(vehicleTemplate);
    playertest::StandInFireArm* firearms[3] = {};
    Player* player = new Player(2);
};

TEST_F(PlayerWeaponFixture, CaptureClampsRoundsAndResendWritesAllSlots)
{
    PlayerNetworkable& n = game::playerNetworkableOf(*player);
    std::uint32_t mask = 0;
    n.captureState(mask);
    // The 100 rounds are stored as 62, and the 3 magazines show up as a flag that a spare one
    // exists.
    EXPECT_EQ(n.getHistory().current().slots[0].rounds, 62);
    EXPECT_EQ(n.getHistory().current().slots[0].hasSpareMagazine, 1);
    // The firearms have not changed since the first capture, so it is this request that brings
    // their slots into the next mask.
    player->requestWeaponStateResend();
    mask = 0;
    n.captureState(mask);
    EXPECT_TRUE(mask & game::PSBAllWeaponSlots);
    net::BitStream stream(256);
    ASSERT_TRUE(n.writeUpdate(stream, nullptr, mask, 2));
    // Overheated heat of the heat-using firearm rides on its own scale.
    EXPECT_EQ(stream.getPosition(), 30u + 22u + 22u + 24u + 2u);
}

TEST_F(PlayerWeaponFixture, ControlStateRoundTripsThroughTheFirearms)
{
    firearms[1]->zoomLevel = 2;
    firearms[1]->rounds = 7;
    firearms[1]->magazines = 9; // above the maximum of 4
    player->setMarkerRange(10.0f);
    player->setStatusBits(0x80);
    player->setIsInsideCP(true);
    Player* client = controlStateOnAClient();
    EXPECT_EQ(client->getStatusBits(), 0x80);
    EXPECT_TRUE(client->getIsInsideCP());
    const game::PlayerControlFigures& f = client->getControlFigures(1);
    EXPECT_TRUE(f.present);
    EXPECT_EQ(f.zoomLevel, 2);
    EXPECT_EQ(f.rounds, 7);
    EXPECT_EQ(f.magazines, 4);
    // 2 of 6 is exactly 85 of 255, so this heat loses nothing when it is scaled to a byte.
    EXPECT_NEAR(client->getControlFigures(2).heat, 85.0f / 255.0f * 6.0f, 1e-5); // 2 of 6
    EXPECT_NEAR(client->getMarkerRange().value, 10.0f, 25.0f / 255.0f);
    client->release();
}

// Health comes from the armor of the player's own soldier, the zoom charge
// from the zoom of the weapon in the lead position.
TEST_F(PlayerWeaponFixture, ControlStateCarriesSoldierHealthAndZoomCharge)
{
    struct Case {
        const char* what;
        int ownObjectClass; // 0: no own soldier
        bool armored;
        float health;
        int zoomPosition; // -1: no zoom
        float charge;
        int healthByte;
        float chargeRead; // -1: none sent
    };
    // Health is rounded up to a whole point and then scaled from 100 to 255: 74.2 becomes 75, then
    // 191.25, sent as 191, the same as for 75.0. The charge is cut down to a byte: 0.5 gives
    // 127.5, read back as 127/255. A charge of 0 differs from -1, which means that the lead weapon
    // has no zoom.
    const Case cases[] = {
        {"armored soldier", 38035, true, 75.0f, -1, 0.0f, 191, -1.0f},
        {"health rounds up", 38035, true, 74.2f, -1, 0.0f, 191, -1.0f},
        {"a wreck shows 0", 38035, true, -20.0f, -1, 0.0f, 0, -1.0f},
        {"soldier without armor", 38035, false, 75.0f, -1, 0.0f, 0, -1.0f},
        {"armored object of another class", 50370, true, 75.0f, -1, 0.0f, 0, -1.0f},
        {"no own soldier", 0, false, 0.0f, -1, 0.0f, 0, -1.0f},
        {"half charged zoom", 0, false, 0.0f, 0, 0.5f, 0, 127.0f / 255.0f},
        {"charge kept within 0..1", 0, false, 0.0f, 0, 1.7f, 0, 1.0f},
        {"uncharged zoom still sends its bit", 0, false, 0.0f, 0, 0.0f, 0, 0.0f},
        {"zoom only on the second weapon", 0, false, 0.0f, 1, 0.5f, 0, -1.0f},
    };
    playertest::StandInZoom zoom;
    // Distinctive values, so that a shift of the fields behind health and charge would be noticed.
    player->setSpawnTick(123456);
    player->setIsInsideCP(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* soldierTemplate = new worldtest::TestTemplate("soldier", c.ownObjectClass);
        auto* soldier = new world::Object(soldierTemplate);
        // Lives on the stack for one pass, so the soldier's extension has to be cleared before the
        // pass ends.
        game::rulestest::RulesArmor armor(c.health, 100.0f);
        if (c.armored)
            soldier->setExtension(world::kExtArmor, &armor);
        player->setDefaultVehicle(c.ownObjectClass ? soldier : nullptr);
        zoom.charge = c.charge;
        // Sets all three slots on each pass, so a zoom from the case before is gone; position -1
        // matches no slot.
        for (int i = 0; i < 3; ++i)
            firearms[i]->zoom = i == c.zoomPosition ? &zoom : nullptr;

        Player* client = controlStateOnAClient();
        EXPECT_EQ(client->getControlHealthByte(), c.healthByte);
        EXPECT_NEAR(client->getControlZoomCharge(), c.chargeRead, 1e-6);
        // The fields after the two keep their places.
        EXPECT_EQ(client->getSpawnTick(), player->getSpawnTick());
        EXPECT_EQ(client->getIsInsideCP(), player->getIsInsideCP());
        client->release();

        // The player gives up the soldier before the soldier loses its armor, and the template is
        // released after the soldier made from it.
        player->setDefaultVehicle(nullptr);
        soldier->setExtension(world::kExtArmor, nullptr);
        soldier->release();
        soldierTemplate->release();
    }
}

TEST_F(PlayerWeaponFixture, AMarkerGoesOutInTheNextTwoControlStatesOnly)
{
    // Writing has a side effect here: a call uses up one of the two sendings of a pending marker,
    // so the number and order of calls matter.
    auto controlBits = [this] {
        net::BitStream stream(256);
        EXPECT_TRUE(player->writeControlState(stream, vehicle));
        return stream.getPosition();
    };
    // The size without markers, in which their flags are already counted; range and direction then
    // add a byte each, 8 + 8 = 16 bits.
    const auto quiet = controlBits();
    player->setMarkerRange(10.0f);
    player->setMarkerDirection(math::Vec3(1.0f, 0.0f, 0.0f));
    // Each marker adds its byte to the next two updates, then only its flag.
    EXPECT_EQ(controlBits(), quiet + 16u);
    EXPECT_EQ(controlBits(), quiet + 16u);
    EXPECT_EQ(controlBits(), quiet);
}

TEST_F(PlayerWeaponFixture, ClientPushesReceivedFiguresIntoItsFirearms)
{
    PlayerNetworkable& n = game::playerNetworkableOf(*player);
    std::uint32_t mask = 0;
    // Sets the baseline; activating slot 0 is then a change for the second capture to pick up.
    n.captureState(mask);
    player->setWeaponSlotActive(0, true);
    mask = 0;
    n.captureState(mask);
    net::BitStream stream(256);
    ASSERT_TRUE(n.writeUpdate(stream, nullptr, mask, 2));
    // Altered after the writing, so the values checked at the end can only have come from the
    // update.
    firearms[0]->rounds = 0;
    firearms[0]->magazines = 1;
    net::BitStream in(256);
    in.setReadBuffer(stream.getData(), 256);
    in.setMode(net::BitStream::kModeRead);
    in.setLength(stream.getPosition());
    // The same player reads it back as a client would.
    ASSERT_TRUE(n.readUpdate(in, 2.0f, false, nullptr, 2));
    EXPECT_EQ(firearms[0]->rounds, 62);
    // The capture notes a spare magazine as a yes or no, so the firearm ends with 2 rather than
    // the 3 it had.
    EXPECT_EQ(firearms[0]->magazines, 2);
}

} // namespace

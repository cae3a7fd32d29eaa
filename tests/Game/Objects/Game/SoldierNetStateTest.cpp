// The soldier object behind its network state: a server soldier's look,
// pose, movement inputs and ladder reach a client soldier through the
// soldier networkable, and the soldier's own full-resend request marks the
// whole state.

#include "SoldierTestSupport.h"

#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Networkables/SoldierNetworkable.h"
#include "IO/Network/BitStream.h"

#include <gtest/gtest.h>

namespace {

using game::Soldier;
using game::SoldierNetworkable;

// Two soldiers made from one template stand in for the two ends of a connection: index 0 is the
// server's, index 1 the client's, each with its own networkable attached. A test changes soldier
// 0, calls capture() to take its state into the networkable and get the changed bits, then send()
// to pass that record through a bit stream into soldier 1.
class SoldierNetStateTest : public soldiertest::SoldierFixture {
protected:
    void SetUp() override
    {
        SoldierFixture::SetUp();
        run("ObjectTemplate.create Soldier netsol\n"
            "ObjectTemplate.skeleton1P " + skeletons + "soldier_1p.skeleton\n"
            "ObjectTemplate.skeleton3P " + skeletons + "soldier_3p.skeleton\n"
            "ObjectTemplate.inventorySize 4");
        for (int i = 0; i < 2; ++i) {
            soldierObjects[i] = objects->createObject(templates->findTemplate("netsol"), 0, nullptr);
            ASSERT_NE(soldierObjects[i], nullptr);
            soldiers[i] = static_cast<Soldier*>(game::asGameSoldier(soldierObjects[i]));
            ASSERT_NE(soldiers[i], nullptr);
            nets[i] = new SoldierNetworkable();
            nets[i]->attach(soldierObjects[i]);
        }
    }
    void TearDown() override
    {
        // A failed assertion in SetUp still leads here with the arrays partly filled, hence the
        // null checks. Each networkable is released before the soldier it is attached to is
        // deleted.
        for (int i = 0; i < 2; ++i) {
            if (nets[i])
                nets[i]->release();
            if (soldierObjects[i])
                objects->deleteObject(soldierObjects[i]);
        }
        objects->processDestroyedObjects();
        SoldierFixture::TearDown();
    }
    std::uint32_t capture()
    {
        // Starts from zero on each call, so the result holds only the bits this capture reports.
        std::uint32_t mask = 0;
        nets[0]->captureState(mask);
        return mask;
    }
    // Writes the server's newest record and reads it into the client.
    bool send(std::uint32_t mask, int mode)
    {
        net::BitStream out(1024);
        // A false result can therefore come from the write as well as from the read.
        if (!nets[0]->writeUpdate(out, nullptr, mask, mode))
            return false;
        net::BitStream in(1024);
        // The position counts bits and the buffer length bytes, so a partly filled last byte is
        // rounded up: 13 bits give (13 + 7) / 8 = 2 bytes.
        in.setReadBuffer(out.getData(), (out.getPosition() + 7) / 8);
        in.setMode(net::BitStream::kModeRead);
        return nets[1]->readUpdate(in, 1000.0f, true, nullptr, mode);
    }

    world::IObject* soldierObjects[2] = {};
    Soldier* soldiers[2] = {};
    SoldierNetworkable* nets[2] = {};
};

TEST_F(SoldierNetStateTest, ServerSoldierValuesReachTheClientSoldier)
{
    Soldier& server = *soldiers[0];
    Soldier& client = *soldiers[1];
    EXPECT_EQ(server.getItemSlotCount(), 4);
    server.setYaw(90.0f);
    server.setPitch(-20.0f);
    server.setRoll(15.0f);
    // Pose and wanted pose get different values, 1 and 2, so a mix-up of the two would show on the
    // client.
    server.state().pose = 1;
    server.setWantedPose(2);
    server.setSmoothedForward(25.0f);
    server.setSmoothedStrafe(-10.0f);
    server.setInputEdgeFlags(2);
    server.setItemRaised(true);
    server.enterLadder(7);
    server.setLadderPosition(0.5f);
    capture();
    // Sends with every bit set instead of the mask capture() returned.
    ASSERT_TRUE(send(0xFFFFFFFFu, 3));

    EXPECT_FLOAT_EQ(client.getYaw(), 90.0f);
    EXPECT_FLOAT_EQ(client.getPitch(), -20.0f);
    EXPECT_FLOAT_EQ(client.getRoll(), 15.0f);
    EXPECT_EQ(client.getPose(), 1);
    EXPECT_EQ(client.getWantedPose(), 2);
    // The movement inputs may arrive up to 0.05 off, while the angles above must match to float
    // precision.
    EXPECT_NEAR(client.getSmoothedForward(), 25.0f, 0.05f);
    EXPECT_NEAR(client.getSmoothedStrafe(), -10.0f, 0.05f);
    EXPECT_EQ(client.getInputEdgeFlags(), 2);
    EXPECT_TRUE(client.isItemRaised());
    EXPECT_EQ(client.getLadderId(), 7);
    EXPECT_EQ(client.getActiveItemIndex(), -1);
}

TEST_F(SoldierNetStateTest, FullResendRequestMarksTheStateMaskOnce)
{
    // Takes up the initial state, so that the zero below proves nothing is pending and later bits
    // come from the change alone.
    capture();
    EXPECT_EQ(capture(), 0u);
    soldiers[0]->setWantedPose(1);
    EXPECT_EQ(capture(), SoldierNetworkable::kPose) << "the soldier's wanted pose is what the networkable sends";
    soldiers[0]->requestFullResend();
    // Bits outside the state mask are ignored here; the next capture shows that one request marks
    // the state only once.
    EXPECT_EQ(capture() & SoldierNetworkable::kStateMask, SoldierNetworkable::kStateMask);
    EXPECT_EQ(capture(), 0u);
}

TEST_F(SoldierNetStateTest, SelectingAnItemTakesOnlyCarriedItems)
{
    Soldier& s = *soldiers[0];
    EXPECT_EQ(s.getItemInHands(), nullptr);
    s.selectItem(soldierObjects[1]);
    EXPECT_EQ(s.getActiveItemIndex(), -1) << "an item the soldier does not carry changes nothing";
    // The template gives 4 slots, so valid indices are 0 to 3.
    s.setActiveItemIndex(9);
    EXPECT_EQ(s.getItemInHands(), nullptr) << "an index past the slots names no item";
}

} // namespace

// Control points and target objects between a server object and a client
// object: progress and rate under one bit, the rate's drop to 0, the
// progress range on the wire, values applied in order, and refused input.

#include "../../../Scene/Object/WorldTestSupport.h"

#include "Game/Objects/Game/IControlPoint.h"
#include "Game/Objects/Game/ITargetObject.h"
#include "Game/Objects/Networkables/ControlPointNetworkable.h"
#include "Game/Objects/Networkables/TargetObjectNetworkable.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/Object.h"

#include <cmath>
#include <string>

using game::ControlPointNetworkable;
using game::TargetObjectNetworkable;
using math::Vec3;

namespace {

// A control point keeping the values its networkable reads and sets, and
// the calls that reached it, in order.
class PointBody final : public world::Object, public game::IControlPoint {
public:
    explicit PointBody(world::IObjectTemplate* t) : world::Object(t) {}
    void* queryInterface(int id) override
    {
        // The cast comes before the conversion to void* because the class has two bases: the
        // caller turns the pointer back into an IControlPoint, so it must hold the address of that
        // part and not of the Object part.
        if (id == game::kIdControlPoint)
            return static_cast<game::IControlPoint*>(this);
        return world::Object::queryInterface(id);
    }
    int getControlPointId() override { return 1; }
    int getControlPointGroup() override { return 0; }
    void resetCaptureState() override {}
    int getTeam() override { return team; }
    void setTeam(int value) override
    {
        team = value;
        // Each setter appends its word and a space to calls, so one string comparison checks both
        // which setters ran and in what order.
        calls += "team ";
    }
    float getProgress() override { return progress; }
    void setProgress(float value) override
    {
        progress = value;
        calls += "progress ";
    }
    // Only teams 1 and 2 can have the permission; for another number, such as 3, the second half
    // of the condition gives false.
    bool getAllowCaptureByTeam(int t) override { return t == 1 ? allow1 : t == 2 && allow2; }
    void setAllowCaptureByTeam(int t, bool value) override
    {
        (t == 1 ? allow1 : allow2) = value;
        calls += "allow" + std::to_string(t) + " ";
    }
    bool getIsVisible() override { return visible; }
    void setIsVisible(bool value) override
    {
        visible = value;
        calls += "visible ";
    }
    float getTakeOverChangePerSecond() override { return rate; }
    void setTakeOverChangePerSecond(float value) override
    {
        rate = value;
        calls += "rate ";
    }
    int getFlag() override { return flag; }
    void setFlag(int index, bool force) override
    {
        flag = index;
        // The exclamation mark records a forced change, so a test that expects plain "flag" also
        // checks that force was false.
        calls += force ? "flag! " : "flag ";
    }
    using game::IControlPoint::setFlag;
    // No trailing space here: the expected strings end with this word, so a call arriving after it
    // would run into it and fail the comparison.
    void applyFlagHeight() override { calls += "height"; }

    int team = 0;
    float progress = 0.0f;
    bool allow1 = false;
    bool allow2 = false;
    bool visible = true;
    float rate = 0.0f;
    int flag = 0;
    std::string calls;

protected:
    ~PointBody() override = default;
};

// A target object keeping its active state and value.
class TargetBody final : public world::Object, public game::ITargetObject {
public:
    explicit TargetBody(world::IObjectTemplate* t) : world::Object(t) {}
    void* queryInterface(int id) override
    {
        if (id == game::kIdTargetObject)
            return static_cast<game::ITargetObject*>(this);
        return world::Object::queryInterface(id);
    }
    int getTargetId() override { return 1; }
    int getTargetKind() override { return 2; }
    bool isTargetActive() override { return active; }
    world::IObject* getTargetWorldObject() override { return this; }
    void setIsActive(bool on, bool keepOff) override
    {
        active = on;
        stayOff = keepOff;
    }
    std::uint8_t getTargetValue() override { return value; }
    void setTargetValue(std::uint8_t v) override { value = v; }

    bool active = false;
    bool stayOff = false;
    std::uint8_t value = 0;

protected:
    ~TargetBody() override = default;
};

// Holds one server point and one client point made from the same template, each with its own
// networkable. Tests set the server's fields directly, call capture() to record them and get the
// changed bits, then send() to carry that record through a bit stream into the client. The order
// matters, since send() writes what was last captured and not the server's current fields.
class ControlPointNetworkableTest : public worldtest::WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        templ = makeTemplate("point");
        server = new PointBody(templ);
        client = new PointBody(templ);
        sn = new ControlPointNetworkable();
        sn->attach(server);
        cn = new ControlPointNetworkable();
        cn->attach(client);
    }
    void TearDown() override
    {
        // The networkables go first, while the objects they are attached to still exist. The
        // destroyed objects are then processed before the template they were built from is
        // released.
        sn->release();
        cn->release();
        server->destroy(true);
        client->destroy(true);
        manager->processDestroyedObjects();
        templ->release();
        WorldFixture::TearDown();
    }
    std::uint32_t capture()
    {
        std::uint32_t mask = 0;
        sn->captureState(mask);
        return mask;
    }
    // Writes the newest record with mask; reads it into the client.
    bool send(std::uint32_t mask)
    {
        net::BitStream out(64);
        if (!sn->writeUpdate(out, nullptr, mask, 2))
            return false;
        bits = out.getPosition();
        net::BitStream in(64);
        // Rounds up to whole bytes so that the last partial byte is kept: 55 bits give (55 + 7) /
        // 8 = 7 bytes.
        in.setReadBuffer(out.getData(), (bits + 7) / 8);
        // Cleared before the read, so calls lists only what this one update applied.
        client->calls.clear();
        return cn->readUpdate(in, 100.0f, false, nullptr, 2);
    }

    worldtest::TestTemplate* templ = nullptr;
    PointBody* server = nullptr;
    PointBody* client = nullptr;
    ControlPointNetworkable* sn = nullptr;
    ControlPointNetworkable* cn = nullptr;
    std::uint32_t bits = 0;
};

TEST_F(ControlPointNetworkableTest, StateReachesTheClientInBitOrder)
{
    server->team = 2;
    server->visible = false;
    server->progress = 0.5f;
    server->rate = -0.1f;
    server->allow1 = true;
    server->flag = 2;
    // A first capture marks all six fields, even allow2, which still has its default value.
    EXPECT_EQ(capture(), 0x3Fu);
    ASSERT_TRUE(send(0x3F));
    // Mask 6, team 4, visibility 1, progress and rate 16 each, two permissions and the flag 4
    // each: 55 bits.
    EXPECT_EQ(bits, 6u + 4u + 1u + 32u + 4u + 4u + 4u);
    EXPECT_EQ(client->calls, "team visible progress rate allow1 allow2 flag height");
    EXPECT_EQ(client->team, 2);
    EXPECT_FALSE(client->visible);
    // The tolerance is one step of a signed 16-bit number scaled to 1.25, about 0.000038.
    EXPECT_NEAR(client->progress, 0.5f, 1.25f / 32767.0f);
    EXPECT_NEAR(client->rate, -0.1f, 1.25f / 32767.0f);
    EXPECT_TRUE(client->allow1);
    EXPECT_FALSE(client->allow2);
    EXPECT_EQ(client->flag, 2);
    EXPECT_EQ(capture(), 0u);

    // Only what arrived is applied again.
    server->allow2 = true;
    ASSERT_TRUE(send(capture()));
    // The height is applied again although no flag bit was sent, and it still comes last.
    EXPECT_EQ(client->calls, "allow2 height");
}

TEST_F(ControlPointNetworkableTest, RateTravelsWithProgressAndItsDropToZeroAlways)
{
    server->progress = 0.2f;
    server->rate = 0.05f;
    // Takes up the first capture, which marks everything; without it the first row's mask would
    // not be 0. The rows then build on each other, each compared with the state the one before it
    // left.
    capture();
    ASSERT_TRUE(send(0x3F));
    struct Row {
        const char* name;
        float progress;
        float rate;
        bool sent;
        float clientRate;
    };
    const Row rows[] = {
        {"rate changes alone", 0.2f, 0.08f, false, 0.05f},
        {"progress moves: both go", 0.3f, 0.08f, true, 0.08f},
        {"rate drops to 0", 0.3f, 0.0f, true, 0.0f},
        {"stays at 0", 0.3f, 0.0f, false, 0.0f},
        {"rate picks up alone", 0.3f, -0.07f, false, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server->progress = row.progress;
        server->rate = row.rate;
        const std::uint32_t mask = capture();
        EXPECT_EQ(mask, row.sent ? ControlPointNetworkable::kProgress : 0u);
        // A mask of 0 must also be written and read successfully, leaving the client's rate at its
        // earlier value, as in the first row, where it stays 0.05 while the server has 0.08.
        ASSERT_TRUE(send(mask));
        EXPECT_NEAR(client->rate, row.clientRate, 1e-4f);
    }
}

TEST_F(ControlPointNetworkableTest, ProgressTravelsWithin125HundredthsIn16BitSteps)
{
    const float step = 2.5f / 65535.0f;
    struct Row {
        float sent;
        float read;
    };
    // Values outside the range are clamped, so 3 arrives as 1.25 and -7 as -1.25. The last row is
    // about 0.8 of a step and must arrive as exactly 0, which rounding to the nearest step would
    // not give.
    const Row rows[] = {{1.25f, 1.25f}, {3.0f, 1.25f}, {-7.0f, -1.25f}, {1.0f, 1.0f},
                        {-0.6f, -0.6f}, {0.0f, 0.0f}, {0.00003f, 0.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sent);
        server->progress = row.sent;
        capture();
        // The progress bit is passed explicitly, so the value is written whatever the capture
        // marked.
        ASSERT_TRUE(send(ControlPointNetworkable::kProgress));
        EXPECT_NEAR(client->progress, row.read, step);
        EXPECT_LE(client->progress, 1.25f);
        if (row.read == 0.0f) {
            EXPECT_EQ(client->progress, 0.0f);
        }
    }
}

TEST_F(ControlPointNetworkableTest, ValuesThisSideDoesNotHaveAreRefusedWhole)
{
    // Field, value: each fits its signed 4-bit field but names no team,
    // permission or flag here.
    struct Row {
        std::uint32_t bit;
        int value;
    };
    // A signed 4-bit field holds -8 to 7, so these values survive the stream and must be refused
    // for their meaning.
    const Row rows[] = {{ControlPointNetworkable::kTeam, 3},       {ControlPointNetworkable::kTeam, -1},
                        {ControlPointNetworkable::kTeamValue1, 2}, {ControlPointNetworkable::kTeamValue2, -1},
                        {ControlPointNetworkable::kFlagIndex, 3},  {ControlPointNetworkable::kFlagIndex, -2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.bit << ": " << row.value);
        net::BitStream out(16);
        const std::uint32_t mask = row.bit | ControlPointNetworkable::kFlagA;
        out.writeBits(&mask, 6);
        // Fields follow in the reader's order: team before the one-bit value, permissions and flag
        // after it. In the later rows a valid value is therefore read before the bad one, and the
        // empty calls string shows that it was not applied either.
        if (row.bit == ControlPointNetworkable::kTeam)
            out.writeSignedInt(row.value, 4);
        out.writeBool(false);
        if (row.bit != ControlPointNetworkable::kTeam)
            out.writeSignedInt(row.value, 4);
        net::BitStream in(16);
        in.setReadBuffer(out.getData(), 2);
        client->calls.clear();
        EXPECT_FALSE(cn->readUpdate(in, 100.0f, false, nullptr, 2));
        // The 11 bits fit in the 2 bytes given, so the refusal comes from the value and not from
        // running out of data.
        EXPECT_FALSE(in.hasError());
        EXPECT_EQ(client->calls, "");
        // Still true after each row, because a refused update adds nothing to the history.
        EXPECT_TRUE(cn->history.firstUpdate);
    }
    // A server value beyond a 4-bit field fails the write, leaving the
    // stream clean.
    server->flag = 9;
    capture();
    net::BitStream out(16);
    EXPECT_FALSE(sn->writeUpdate(out, nullptr, ControlPointNetworkable::kFlagIndex, 2));
    EXPECT_FALSE(out.hasError());
}

TEST_F(ControlPointNetworkableTest, TargetObjectAppliesPositionActiveStateAndValue)
{
    auto* st = new TargetBody(templ);
    auto* ct = new TargetBody(templ);
    auto* tsn = new TargetObjectNetworkable();
    auto* tcn = new TargetObjectNetworkable();
    tsn->attach(st);
    tcn->attach(ct);
    st->setAbsolutePosition(Vec3(3, 4, 5));
    st->active = true;
    st->value = 17;
    std::uint32_t mask = 0;
    tsn->captureState(mask);
    EXPECT_EQ(mask, 0x7u);
    net::BitStream out(64);
    ASSERT_TRUE(tsn->writeUpdate(out, nullptr, mask, 2));
    // Mask 5, position 98, active state 1, value 8: 112 bits, exactly 14 bytes.
    EXPECT_EQ(out.getPosition(), 5u + 98u + 1u + 8u);
    net::BitStream in(64);
    in.setReadBuffer(out.getData(), (out.getPosition() + 7) / 8);
    ASSERT_TRUE(tcn->readUpdate(in, 100.0f, false, nullptr, 2));
    EXPECT_NEAR(ct->getAbsolutePosition().y, 4.0f, 0.0005f);
    EXPECT_TRUE(ct->active);
    // The reader passes keepOff as true even when it switches the target on.
    EXPECT_TRUE(ct->stayOff);
    EXPECT_EQ(ct->value, 17);
    mask = 0;
    tsn->captureState(mask);
    EXPECT_EQ(mask, 0u);

    // A position that is not a number: nothing applied.
    net::BitStream bad(64);
    const std::uint32_t both = TargetObjectNetworkable::kPosition | TargetObjectNetworkable::kActive;
    bad.writeBits(&both, 5);
    bad.writePosition(Vec3(INFINITY, 0, 0), 0.0005f);
    // A valid "inactive" follows the bad position; the target staying active below shows that the
    // update is refused as a whole.
    bad.writeBool(false);
    net::BitStream badIn(64);
    badIn.setReadBuffer(bad.getData(), (bad.getPosition() + 7) / 8);
    EXPECT_FALSE(tcn->readUpdate(badIn, 200.0f, false, nullptr, 2));
    EXPECT_TRUE(ct->active);
    EXPECT_NEAR(ct->getAbsolutePosition().y, 4.0f, 0.0005f);

    // These four belong to this test and not to the fixture, so they are let go here, before
    // TearDown releases the template they share.
    tsn->release();
    tcn->release();
    st->destroy(true);
    ct->destroy(true);
}

} // namespace

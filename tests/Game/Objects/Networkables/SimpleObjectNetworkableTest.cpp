// A simple object's network state between a server body and a client body
// with point physics nodes: what a capture marks, the ghost and control
// update forms, the reference records, refused input, the client's
// placement between and past received states; and the owner's own values
// (armor, weapons, control values, children, no-collision, titans).

#include "../../../Physics/PhysicsTestSupport.h"
#include "NetworkableStandIns.h"

#include "Game/Common/ISupplyObjectState.h"
#include "Game/Common/ReferenceStateBuffer.h"
#include "Game/Objects/Networkables/SimpleObjectNetworkable.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetworkableInfo.h"
#include "Physics/PointPhysicsNode.h"
#include "Physics/ResponsePhysics.h"
#include "Scene/Object/WorldQueryServices.h"

#include <memory>

#include <cmath>
#include <cstring>

using game::SimpleObjectNetworkable;
using math::Vec3;

namespace {

// A template whose objects name a networkable info.
class InfoTemplate : public worldtest::TestTemplate {
public:
    // The info name is what the control update test varies: objects whose template names the
    // ground info and those naming the air info are expected to write different fixed masks.
    InfoTemplate(const std::string& name, const std::string& infoName) : TestTemplate(name), info(infoName) {}
    const std::string& getNetworkableInfo() override { return info; }
    std::string info;
};

// Two bodies in one process stand for server and client. The usual order is to change the server
// body, call capture() to record it, then send() that record and, where placement is tested, call
// update() on the client's networkable with a clock in milliseconds.
class SimpleObjectNetworkableTest : public physicstest::PhysicsFixture {
protected:
    // The networkables go first, then the info they were given, and the physics fixture is torn
    // down last.
    void TearDown() override
    {
        for (SimpleObjectNetworkable* n : made)
            n->release();
        info->release();
        PhysicsFixture::TearDown();
    }
    // A body at p with a point node and its networkable.
    SimpleObjectNetworkable* make(physicstest::Body*& b, const Vec3& p, world::IObjectTemplate* t = nullptr)
    {
        b = body(p, 1.0f, t);
        attach<physics::PointPhysicsNode>(b, false);
        auto* n = new SimpleObjectNetworkable();
        n->attach(b);
        // One info serves both ends, so a test that sets PMUsePhysics on it changes the client's
        // placement as well.
        n->setInfo(info);
        made.push_back(n);
        return n;
    }
    // Writes the newest record with mask and mode; reads it into to at time.
    bool send(SimpleObjectNetworkable* from, SimpleObjectNetworkable* to, float time, std::uint32_t mask, int mode,
              game::ReferenceStateBuffer* outRef = nullptr, game::ReferenceStateBuffer* inRef = nullptr)
    {
        // Nothing is captured here and the mask is passed on unfiltered. A caller must capture
        // after changing the object, or the write carries the older record, and must apply
        // getStateMask() itself when it wants a delta's field limits.
        net::BitStream out(512);
        if (!from->writeUpdate(out, outRef, mask, mode))
            return false;
        // Set only once a write has succeeded. False from send() can mean a refused write or a
        // refused read.
        bits = out.getPosition();
        net::BitStream in(512);
        in.setReadBuffer(out.getData(), (out.getPosition() + 7) / 8);
        return to->readUpdate(in, time, false, inRef, mode);
    }
    std::uint32_t capture(SimpleObjectNetworkable* n)
    {
        // The mask starts at zero, so the result holds just the bits of this capture. Each call
        // also moves the baseline: asking twice without a change in between returns 0 the second
        // time.
        std::uint32_t mask = 0;
        n->captureState(mask);
        return mask;
    }

    net::NetworkableInfo* info = new net::NetworkableInfo();
    std::vector<SimpleObjectNetworkable*> made;
    std::uint32_t bits = 0;
};

TEST_F(SimpleObjectNetworkableTest, CaptureMarksChangesOnlyAndNothingWhenDisabledOrAtRest)
{
    physicstest::Body* b = nullptr;
    SimpleObjectNetworkable* n = make(b, Vec3(1, 2, 3));
    auto* node = physics::getPhysicsNode(b);
    // The first capture after attach marks every field it samples.
    EXPECT_EQ(capture(n), 0x00011F8Fu);
    // Unchanged: nothing to send.
    EXPECT_EQ(capture(n), 0u);

    b->setAbsolutePosition(Vec3(1, 2.5f, 3));
    node->setVelocity(Vec3(0, 4, 0));
    // Exactly these two bits: fields that kept their value since the last capture stay unmarked.
    EXPECT_EQ(capture(n), SimpleObjectNetworkable::kPosition | SimpleObjectNetworkable::kVelocity);

    // With the disabled flag set, even the move to (9, 9, 9) is expected to give an empty mask.
    b->updateFlags(world::OFIsDisabled, 0);
    b->setAbsolutePosition(Vec3(9, 9, 9));
    EXPECT_EQ(capture(n), 0u);
}

TEST_F(SimpleObjectNetworkableTest, GhostUpdatesCarryTheStateAtTheirPrecision)
{
    physicstest::Body* sb = nullptr;
    physicstest::Body* cb = nullptr;
    info->setPredictionMode(net::PMUsePhysics);
    SimpleObjectNetworkable* sn = make(sb, Vec3(10, 20, 30));
    SimpleObjectNetworkable* cn = make(cb, Vec3());
    auto* snode = physics::getPhysicsNode(sb);
    auto* cnode = physics::getPhysicsNode(cb);
    math::Mat4 turned;
    turned.setRotationY(30.0f);
    turned.setTranslation(Vec3(10, 20, 30));
    sb->setAbsoluteTransformation(turned);
    snode->setVelocity(Vec3(1, -2, 3));
    snode->setAngularVelocity(Vec3(0.5f, 0, -0.25f));

    // The initial full write: everything, at full precision.
    capture(sn);
    ASSERT_TRUE(send(sn, cn, 1000.0f, 0xFFFFFFFFu, 3));
    // The body is checked before any update() call, since a mode 3 read places it directly. That
    // is also why the last update mode is still -1 further down.
    const Vec3 at = cb->getAbsolutePosition();
    EXPECT_NEAR(at.x, 10.0f, 0.0005f);
    EXPECT_NEAR(at.z, 30.0f, 0.0005f);
    EXPECT_NEAR(cnode->getVelocity().y, -2.0f, 0.001f);
    EXPECT_EQ(cn->getLastUpdateMode(), -1);
    math::Quat sent;
    sent.fromMatrix(sb->getAbsoluteTransformation());
    math::Quat got;
    got.fromMatrix(cb->getAbsoluteTransformation());
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::fabs(sent.x * got.x + sent.y * got.y + sent.z * got.z + sent.w * got.w), 1.0f, 1e-4f);

    // A delta update of a move: the state mask filters velocity out.
    sb->setAbsolutePosition(Vec3(11, 20, 30));
    // This velocity is captured but must not arrive. If it did, the client would show 7 instead of
    // the 10 expected at the end.
    snode->setVelocity(Vec3(7, 7, 7));
    const std::uint32_t dirty = capture(sn);
    ASSERT_TRUE(dirty & SimpleObjectNetworkable::kVelocity);
    ASSERT_TRUE(send(sn, cn, 1100.0f, dirty & sn->getStateMask(2), 2));
    // The clock is 100 ms ahead of the record because placement runs 100 ms behind it, so the
    // render time is exactly 1100. The velocity comes from the two positions: (11 - 10) / 0.1 s =
    // 10.
    cn->update(1100.0f + 100.0f);
    EXPECT_NEAR(cb->getAbsolutePosition().x, 11.0f, 0.0005f);
    EXPECT_NEAR(cnode->getVelocity().x, 10.0f, 0.01f) << "placement derives velocity from the positions";
}

TEST_F(SimpleObjectNetworkableTest, ControlUpdatesUseReferencesAndAFixedMask)
{
    struct Row {
        const char* info;
        std::uint32_t mask;
    };
    // These masks are what a control update writes whatever the caller asks for: the send below
    // passes 0xFFFFFFFF and the written mask is still the row's value.
    const Row rows[] = {
        {"GroundPhysicsNodeInfo", 0x00496D8Fu},
        {"AirPhysicsNodeInfo", 0x0048600Fu},
    };
    for (const Row& row : rows) {
        auto* t = new InfoTemplate("vehicle", row.info);
        extraTemplates.push_back(t);
        physicstest::Body* sb = nullptr;
        physicstest::Body* cb = nullptr;
        SimpleObjectNetworkable* sn = make(sb, Vec3(100, 5, 100), t);
        // The client body starts at the origin, far from the server's, so it depends on the
        // absolute update below before a difference can mean anything to it.
        SimpleObjectNetworkable* cn = make(cb, Vec3(), t);
        physics::getPhysicsNode(sb)->setVelocity(Vec3(3, 0, 0));
        capture(sn);
        // Both ends hold the same reference from an absolute update.
        ASSERT_TRUE(send(sn, cn, 1000.0f, 0xFFFFFFFFu, 3));
        // Each end saves a reference from its own newest record. The two must describe the same
        // state, because the next update is a difference that the client adds to its own copy.
        game::ReferenceStateBuffer serverRef;
        game::ReferenceStateBuffer clientRef;
        ASSERT_TRUE(sn->saveReferenceState(serverRef));
        ASSERT_TRUE(cn->saveReferenceState(clientRef));
        EXPECT_EQ(serverRef.getUsed(), SimpleObjectNetworkable::kReferenceRecordBytes);

        sb->setAbsolutePosition(Vec3(100.25f, 5, 100));
        capture(sn);
        // Rewinding puts the cursor on the record just saved. The exchange then moves each cursor
        // by one record of 36 bytes, which leaves nothing for the further send at the end of the
        // loop.
        serverRef.rewind();
        clientRef.rewind();
        ASSERT_TRUE(send(sn, cn, 1033.0f, 0xFFFFFFFFu, 3, &serverRef, &clientRef)) << row.info;
        EXPECT_EQ(sn->getLastWrittenMask(), row.mask) << row.info;
        EXPECT_EQ(serverRef.getCursor(), 36);
        EXPECT_EQ(clientRef.getCursor(), 36);
        // With the default prediction mode the new position is expected at the clock of its
        // arrival, with no render delay.
        cn->update(1033.0f);
        EXPECT_NEAR(cb->getAbsolutePosition().x, 100.25f, 0.001f) << row.info;

        // A delta without a reference record left fails on both ends.
        EXPECT_FALSE(send(sn, cn, 1066.0f, 0xFFFFFFFFu, 3, &serverRef, &clientRef));
    }
}

TEST_F(SimpleObjectNetworkableTest, ReferenceBufferHoldsFourteenRecords)
{
    physicstest::Body* b = nullptr;
    SimpleObjectNetworkable* n = make(b, Vec3(1, 1, 1));
    capture(n);
    game::ReferenceStateBuffer buffer;
    int stored = 0;
    // The buffer's refusal is the expected way out; the bound of 100 merely stops the test from
    // looping forever if it never comes.
    while (n->saveReferenceState(buffer) && stored < 100)
        ++stored;
    EXPECT_EQ(stored, 14);
    // 14 records take 504 of the buffer's 512 bytes, and the remaining 8 are too few for a record
    // of 36.
    EXPECT_EQ(buffer.getUsed(), 14 * 36);
}

TEST_F(SimpleObjectNetworkableTest, RefusedUpdatesLeaveTheRecordsAlone)
{
    physicstest::Body* cb = nullptr;
    // The start position doubles as the proof: after each refused update the x coordinate must
    // still be 4.
    SimpleObjectNetworkable* cn = make(cb, Vec3(4, 5, 6));
    const float nan = std::nanf("");
    struct Row {
        const char* what;
        std::uint32_t mask;
        bool titan;
        float raw[3];
        std::uint32_t bytes;
    };
    // A complete update here is 25 + 1 + 2 + 96 = 124 bits, so 32 bytes are plenty. In the row
    // with 5 bytes, 40 bits remain after the cut: 28 for the header and 12 of the first 32-bit
    // coordinate.
    const Row rows[] = {
        {"non-finite position", SimpleObjectNetworkable::kPosition, false, {nan, 0, 0}, 32},
        {"infinite position", SimpleObjectNetworkable::kPosition, false, {0, INFINITY, 0}, 32},
        {"cut short", SimpleObjectNetworkable::kPosition, false, {1, 2, 3}, 5},
    };
    for (const Row& row : rows) {
        // The update is built by hand, as a normal write is not the way to get such values onto
        // the wire. The order is mask, titan bit, two bits of cls, then three raw coordinates.
        net::BitStream out(64);
        std::uint32_t m = row.mask;
        out.writeBits(&m, 25);
        out.writeBool(row.titan);
        std::uint32_t cls = 0;
        out.writeBits(&cls, 2);
        for (float f : row.raw) {
            std::uint32_t raw = 0;
            // Copying the bytes keeps the exact bit pattern of the float, including that of the
            // NaN.
            std::memcpy(&raw, &f, 4);
            out.writeBits(&raw, 32);
        }
        net::BitStream in(64);
        in.setReadBuffer(out.getData(), row.bytes);
        EXPECT_FALSE(cn->readUpdate(in, 100.0f, false, nullptr, 2)) << row.what;
        // A refusal is told by the return value alone. The stream's error state must be clear
        // afterwards, even when the read ran out of data.
        EXPECT_FALSE(in.hasError()) << row.what;
        cn->update(200.0f);
        const Vec3 at = cb->getAbsolutePosition();
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << row.what;
        EXPECT_EQ(at.x, 4.0f) << row.what;
        // Nothing was taken in: the next update is still the first, full one.
        EXPECT_TRUE(cn->history.firstUpdate) << row.what;
        // No record was added, so the update at 200 has nothing to place the body from.
        EXPECT_EQ(cn->history.count, 0) << row.what;
    }
}

TEST_F(SimpleObjectNetworkableTest, PlacementInterpolatesExtrapolatesAndStops)
{
    info->setPredictionMode(net::PMUsePhysics);
    physicstest::Body* sb = nullptr;
    physicstest::Body* cb = nullptr;
    SimpleObjectNetworkable* sn = make(sb, Vec3(0, 0, 0));
    SimpleObjectNetworkable* cn = make(cb, Vec3(50, 50, 50));
    // Capture and send belong together, one record per step. A failed ASSERT inside the lambda
    // only leaves the lambda.
    auto step = [&](float x, float time) {
        sb->setAbsolutePosition(Vec3(x, 0, 0));
        capture(sn);
        ASSERT_TRUE(send(sn, cn, time, 0xFFFFFFFFu, 3));
    };
    // Nothing is placed before the first update arrives.
    cn->update(0.0f);
    EXPECT_EQ(cn->getLastUpdateMode(), -1);

    EXPECT_EQ(cn->getAverageUpdateInterval(), 0.0f);
    step(0.0f, 1000.0f);
    step(10.0f, 1100.0f);
    // Two records 100 ms apart: the span over the count.
    EXPECT_EQ(cn->getAverageUpdateInterval(), 50.0f);
    struct Row {
        float clock;
        int mode;
        float x;
    };
    // Clocks are 100 ms ahead of render time. 1150 renders 1050, halfway from 0 to 10. 1300
    // renders 1200, so 10 + 0.1 s * 100 = 20. The last row is exactly 1200 ms past the newest
    // record and still extrapolates: 10 + 1.2 s * 100 = 130.
    const Row rows[] = {
        {1150.0f, 2, 5.0f},    // half-way between the records 100 ms apart
        {1300.0f, 1, 20.0f},   // 100 ms past the newest at 100 per second
        {1100.0f + 100.0f + 1200.0f, 1, 130.0f},
    };
    for (const Row& row : rows) {
        cn->update(row.clock);
        EXPECT_EQ(cn->getLastUpdateMode(), row.mode) << row.clock;
        EXPECT_NEAR(cb->getAbsolutePosition().x, row.x, 0.01f) << row.clock;
    }
    // Past the extrapolation time the object stays where it was.
    cn->update(1100.0f + 100.0f + 1300.0f);
    EXPECT_NEAR(cb->getAbsolutePosition().x, 130.0f, 0.01f);

    // Records 600 ms apart are not blended: the newest one is taken.
    step(40.0f, 1700.0f);
    // The render time is 1400, between the records at 1100 and 1700, and the body still goes
    // straight to 40.
    cn->update(1500.0f);
    EXPECT_EQ(cn->getLastUpdateMode(), 0);
    EXPECT_NEAR(cb->getAbsolutePosition().x, 40.0f, 0.01f);
}

} // namespace

namespace {

TEST_F(SimpleObjectNetworkableTest, ExtremeReceivedStatesKeepTheObjectFinite)
{
    info->setPredictionMode(net::PMUsePhysics);
    physicstest::Body* sb = nullptr;
    physicstest::Body* cb = nullptr;
    SimpleObjectNetworkable* sn = make(sb, Vec3());
    SimpleObjectNetworkable* cn = make(cb, Vec3());
    // Raw positions near the float range: their difference is not a number.
    const float rows[] = {3.0e38f, -3.0e38f};
    float time = 1000.0f;
    for (float x : rows) {
        sb->setAbsolutePosition(Vec3(x, 0, 0));
        capture(sn);
        ASSERT_TRUE(send(sn, cn, time += 100.0f, 0xFFFFFFFFu, 3));
    }
    // The records arrive at 1100 and 1200, so the render times 1050, 1150 and 1500 fall before the
    // first, between the two and past the newest. Position and velocity must stay finite in each
    // case.
    for (float clock : {1150.0f, 1250.0f, 1600.0f}) {
        cn->update(clock);
        const Vec3 at = cb->getAbsolutePosition();
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << clock;
        EXPECT_TRUE(std::isfinite(physics::getPhysicsNode(cb)->getVelocity().x)) << clock;
    }
}

} // namespace

namespace {

using ValueArmor = networkabletest::StandInArmor;
using ArmedBody = networkabletest::StandInVehicle<physicstest::Body>;

// Stands in for the world's titan lookup with at most one titan, which belongs to team 1. While
// none is set, no object counts as a titan, and a null object never does.
class TitanWorld final : public world::IWorldTitans {
public:
    world::IObject* getTitan(int team) override { return team == 1 ? titan : nullptr; }
    bool isTitan(world::IObject* object) override { return object && object == titan; }
    world::IObject* titan = nullptr;
};

// Adds what an owner has beyond its motion: armor, children with armors, and three weapon
// positions. The armors are held by unique_ptr members, which are destroyed after TearDown, so the
// pointers set as extensions stay valid while the networkables and bodies are torn down.
class SimpleObjectValuesTest : public SimpleObjectNetworkableTest {
protected:
    void TearDown() override
    {
        // The registered TitanWorld is a local of the test body and is already gone when this
        // runs, so the pointer is cleared before the base teardown touches any objects.
        world::setWorldTitans(nullptr);
        SimpleObjectNetworkableTest::TearDown();
    }
    // A vehicle with an armor, its networkable, and the given children
    // (each with an armor).
    SimpleObjectNetworkable* vehicle(ArmedBody*& b, const std::vector<ValueArmor*>& childArmors)
    {
        b = new ArmedBody(templ, 1.0f);
        bodies.push_back(b);
        attach<physics::PointPhysicsNode>(b, false);
        // The arguments are hit points, maximum and wreck hit points: this armor starts full and
        // may go down to -20.
        armors.push_back(std::make_unique<ValueArmor>(100.0f, 100.0f, 20.0f));
        b->armor = armors.back().get();
        b->setExtension(world::kExtArmor, b->armor);
        // Children keep the order of the list, and server and client are matched by position, so
        // both vehicles need their armors listed in the same order.
        for (ValueArmor* armor : childArmors) {
            physicstest::Body* child = body(Vec3());
            child->setExtension(world::kExtArmor, armor);
            b->addChild(child);
        }
        // Each of the three positions gets three weapons of its own. weaponBodies holds them all
        // in one flat list as well, and it keeps growing with each vehicle made.
        for (int p = 0; p < 3; ++p)
            for (int i = 0; i < 3; ++i) {
                weaponBodies.push_back(body(Vec3()));
                b->weapons[p].push_back(weaponBodies.back());
            }
        auto* n = new SimpleObjectNetworkable();
        n->attach(b);
        n->setInfo(info);
        made.push_back(n);
        return n;
    }
    // Takes ownership of a raw pointer, so a test can build an armor in place and still use it by
    // name.
    ValueArmor* keep(ValueArmor* armor)
    {
        armors.emplace_back(armor);
        return armor;
    }
    std::vector<std::unique_ptr<ValueArmor>> armors;
    std::vector<physicstest::Body*> weaponBodies;
};

TEST_F(SimpleObjectValuesTest, ArmorControlsAndChildrenTravelAndApply)
{
    // The fourth argument makes a child graded, sent in eighths of its maximum. The other kind is
    // sent as alive or dead. The client's copies start full, so any change seen on them comes from
    // the update.
    ValueArmor* sg = keep(new ValueArmor(30, 100, 10, true));
    ValueArmor* sa = keep(new ValueArmor(0, 50, 5));
    ValueArmor* cg = keep(new ValueArmor(100, 100, 10, true));
    ValueArmor* ca = keep(new ValueArmor(50, 50, 5));
    ArmedBody* sb = nullptr;
    ArmedBody* cb = nullptr;
    SimpleObjectNetworkable* sn = vehicle(sb, {sg, sa});
    SimpleObjectNetworkable* cn = vehicle(cb, {cg, ca});
    ValueArmor& serverArmor = *sb->armor;
    ValueArmor& clientArmor = *cb->armor;
    serverArmor.hp = 37.2f;
    serverArmor.emp = 3;
    sb->active[0] = sb->weapons[0][2];
    sb->active[1] = sb->weapons[1][0];
    sb->controlValue = 7;
    sb->flagB = true;
    // The client's list of position 2 is shorter: an index past it is ignored.
    sb->active[2] = sb->weapons[2][2];
    // The server's choice has index 2, while the client's list now ends at index 1. The update is
    // still accepted, and the client keeps the weapon it had selected.
    cb->weapons[2].pop_back();
    cb->active[2] = cb->weapons[2][0];

    capture(sn);
    ASSERT_TRUE(send(sn, cn, 1000.0f, 0xFFFFFFFFu, 3));
    EXPECT_EQ(clientArmor.hp, 38.0f) << "hit points go rounded up";
    EXPECT_EQ(clientArmor.emp, 3);
    EXPECT_EQ(cb->active[0], cb->weapons[0][2]);
    EXPECT_EQ(cb->active[1], cb->weapons[1][0]);
    EXPECT_EQ(cb->active[2], cb->weapons[2][0]);
    EXPECT_EQ(cb->controlValue, 7);
    // The two flags are checked apart: only flagB was set on the server, so a mix-up between them
    // would show here.
    EXPECT_FALSE(cb->flagA);
    EXPECT_TRUE(cb->flagB);
    // 30 of 100 is 2.4 eighths: 2, applied as 25; the dead child goes to
    // minus its wreck hit points.
    EXPECT_EQ(cg->hp, 25.0f);
    EXPECT_EQ(ca->hp, -5.0f);

    // No active weapon goes as 0 and changes nothing on the client.
    sb->active[0] = nullptr;
    // The kObjectState bits are masked out, which leaves the comparison to the owner's values:
    // dropping the weapon of position 0 marks that weapon and nothing else.
    EXPECT_EQ(capture(sn) & ~SimpleObjectNetworkable::kObjectState, SimpleObjectNetworkable::kWeapon0);
    ASSERT_TRUE(send(sn, cn, 1033.0f, SimpleObjectNetworkable::kWeapon0, 2));
    EXPECT_EQ(cb->active[0], cb->weapons[0][2]);

    // A child below one eighth still counts as one; a graded child above its
    // maximum is outside the field's range and fails the write.
    struct Row {
        float hp;
        bool writes;
        float applied;
    };
    // 5 of 100 is 0.4 of an eighth, is sent as 1 and is applied as 12.5. 0 is applied as minus the
    // 10 wreck hit points. 120 would be 9.6 eighths, more than the field takes.
    for (const Row& row : {Row{5.0f, true, 12.5f}, Row{0.0f, true, -10.0f}, Row{120.0f, false, 0.0f}}) {
        sg->hp = row.hp;
        EXPECT_TRUE(capture(sn) & SimpleObjectNetworkable::kChildren) << row.hp;
        // Written on its own first, so that the refusal is known to come from the write. send()
        // below then writes the same captured record again, which works because writing does not
        // use the record up.
        net::BitStream out(512);
        EXPECT_EQ(sn->writeUpdate(out, nullptr, SimpleObjectNetworkable::kChildren, 2), row.writes) << row.hp;
        EXPECT_FALSE(out.hasError());
        if (row.writes) {
            ASSERT_TRUE(send(sn, cn, 1066.0f, SimpleObjectNetworkable::kChildren, 2));
            EXPECT_EQ(cg->hp, row.applied) << row.hp;
        }
    }
}

TEST_F(SimpleObjectValuesTest, OutOfRangeValuesFailTheWriteAndRefuseTheRead)
{
    ArmedBody* sb = nullptr;
    ArmedBody* cb = nullptr;
    SimpleObjectNetworkable* sn = vehicle(sb, {});
    SimpleObjectNetworkable* cn = vehicle(cb, {});
    capture(sn);
    // A full exchange first, so that the client already has a record when the refused updates
    // arrive below.
    ASSERT_TRUE(send(sn, cn, 1000.0f, 0xFFFFFFFFu, 3));
    // Hit points above the maximum, or a control value above 15.
    struct Row {
        const char* what;
        void (*set)(ArmedBody&, ValueArmor&);
    };
    // Each row spoils one value of a fresh vehicle, so a failed write can be put down to that
    // value. With a maximum of 100 and 20 wreck hit points, 101 and -21 lie just outside the
    // range. 1e30 fits no int, and C++ leaves such a conversion undefined.
    const Row rows[] = {
        {"hit points 101 of 100", [](ArmedBody&, ValueArmor& a) { a.hp = 101.0f; }},
        {"hit points below the wreck limit", [](ArmedBody&, ValueArmor& a) { a.hp = -21.0f; }},
        {"hit points past any whole number", [](ArmedBody&, ValueArmor& a) { a.hp = 1e30f; }},
        {"control value 16", [](ArmedBody& b, ValueArmor&) { b.controlValue = 16; }},
    };
    for (const Row& row : rows) {
        ArmedBody* b = nullptr;
        SimpleObjectNetworkable* n = vehicle(b, {});
        row.set(*b, *b->armor);
        // The capture itself accepts the bad value; it is the write that fails. The stream must
        // then be free of errors, although the update was given up partway.
        capture(n);
        net::BitStream out(512);
        EXPECT_FALSE(n->writeUpdate(out, nullptr, 0xFFFFFFFFu, 3)) << row.what;
        EXPECT_FALSE(out.hasError()) << row.what;
    }
    // Received: a weapon index of 9 in its 4 bits, a control value of 20.
    struct Wire {
        const char* what;
        std::uint32_t mask;
        std::uint32_t value;
        std::uint32_t width;
    };
    // Weapons travel as index + 1, so index 9 is sent as 10, which fits 4 bits but is not
    // accepted. Likewise 20 fits 5 bits but lies above the limit of 15.
    for (const Wire& w : {Wire{"weapon 9", SimpleObjectNetworkable::kWeapon0, 10, 4},
                          Wire{"control value 20", SimpleObjectNetworkable::kControlValue, 20, 5}}) {
        net::BitStream out(64);
        out.writeBits(&w.mask, 25);
        // The titan bit. The mask names no motion field, so the value follows directly, without
        // the two bits that come before a position.
        out.writeBool(false);
        out.writeBits(&w.value, w.width);
        net::BitStream in(64);
        // The update is only 30 or 31 bits long, so 8 bytes leave room to spare and the refusal is
        // due to the value, not to missing data.
        in.setReadBuffer(out.getData(), 8);
        const int countBefore = cn->history.count;
        EXPECT_FALSE(cn->readUpdate(in, 2000.0f, false, nullptr, 2)) << w.what;
        // A refused update adds no record, even though its mask and titan bit were readable.
        EXPECT_EQ(cn->history.count, countBefore) << w.what;
        EXPECT_EQ(cb->controlValue, 15) << w.what;
    }
}

TEST_F(SimpleObjectValuesTest, OnlyTheFirstSixteenChildrenAreSyncedAndReportedOnce)
{
    std::vector<ValueArmor*> children;
    // 18 children are two more than are carried. Indexes 0 to 15 are synced, so index 15 below is
    // the last one whose death must be marked.
    for (int i = 0; i < 18; ++i)
        children.push_back(keep(new ValueArmor(10, 10, 1)));
    ArmedBody* sb = nullptr;
    SimpleObjectNetworkable* sn = vehicle(sb, children);
    EXPECT_TRUE(capture(sn) & SimpleObjectNetworkable::kChildren);
    children[17]->hp = 0.0f;
    EXPECT_FALSE(capture(sn) & SimpleObjectNetworkable::kChildren) << "the 18th child is not carried";
    children[15]->hp = 0.0f;
    EXPECT_TRUE(capture(sn) & SimpleObjectNetworkable::kChildren);
    // Repeated messages are flushed before counting, so that any held back would show up. Three
    // captures of the same vehicle must have produced a single report.
    core::flushRepeatedDebugMessages();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("first 16"), std::string::npos) << reports[0];
}

TEST_F(SimpleObjectValuesTest, TitansLeaveTheirMotionToTheirOwnChannel)
{
    TitanWorld titans;
    world::setWorldTitans(&titans);
    ArmedBody* sb = nullptr;
    ArmedBody* cb = nullptr;
    SimpleObjectNetworkable* sn = vehicle(sb, {});
    SimpleObjectNetworkable* cn = vehicle(cb, {});
    // The titan is named after both networkables were attached, so the status has to be looked up
    // when capturing and when asking for the mask. The client's vehicle stays an ordinary one.
    titans.titan = sb;
    physics::getPhysicsNode(sb)->setVelocity(Vec3(5, 0, 0));
    const std::uint32_t dirty = capture(sn);
    EXPECT_EQ(dirty & SimpleObjectNetworkable::kTitanMotion, 0u);
    EXPECT_TRUE(dirty & SimpleObjectNetworkable::kHitPoints);
    EXPECT_EQ(sn->getStateMask(2), SimpleObjectNetworkable::kTitanStateMask);
    EXPECT_EQ(cn->getStateMask(2), SimpleObjectNetworkable::kStateMask);
    // Even with motion bits asked for, the received titan bit makes the
    // reader skip the physics block: both ends stay in step.
    sb->armor->hp = 60.0f;
    capture(sn);
    // The hit points come after the motion fields in the update. If the reader expected a velocity
    // that was not written, it would take the wrong bits for them, and the 60 checked below would
    // not come out.
    ASSERT_TRUE(send(sn, cn, 1000.0f, SimpleObjectNetworkable::kVelocity | SimpleObjectNetworkable::kHitPoints, 3));
    EXPECT_EQ(cb->armor->hp, 60.0f);
    EXPECT_EQ(physics::getPhysicsNode(cb)->getVelocity().x, 0.0f);
}

TEST_F(SimpleObjectValuesTest, AParachuteSendsItsDescentStateInPlaceOfItsControls)
{
    // The template's class id is what sets this body apart from the other vehicles of the fixture.
    auto* chute = new worldtest::TestTemplate("chute", world::kClassIdParachuteTemplate);
    extraTemplates.push_back(chute);
    // Unlike vehicle(), this gives the body no armor, children or weapons. It returns the body and
    // its networkable as a pair.
    auto parachute = [&](int descent) {
        auto* b = new ArmedBody(chute, 1.0f);
        bodies.push_back(b);
        attach<physics::PointPhysicsNode>(b, false);
        b->descent = descent;
        auto* n = new SimpleObjectNetworkable();
        n->attach(b);
        n->setInfo(info);
        made.push_back(n);
        return std::make_pair(b, n);
    };
    auto [sb, sn] = parachute(1);
    auto [cb, cn] = parachute(0);
    EXPECT_TRUE(capture(sn) & SimpleObjectNetworkable::kParachuteState);
    EXPECT_FALSE(capture(sn) & SimpleObjectNetworkable::kParachuteState) << "unchanged";
    // Both values change before one capture, so the two checks that follow show which of them a
    // parachute reports.
    sb->descent = 2;
    sb->controlValue = 9;
    const std::uint32_t dirty = capture(sn);
    EXPECT_TRUE(dirty & SimpleObjectNetworkable::kParachuteState);
    EXPECT_FALSE(dirty & SimpleObjectNetworkable::kControlValue) << "a parachute sends no controls";
    ASSERT_TRUE(send(sn, cn, 1000.0f, SimpleObjectNetworkable::kParachuteState, 3));
    // Copied because the member is overwritten by the next successful write in send().
    const std::uint32_t sent = bits;
    EXPECT_EQ(cb->descent, 2) << "the client's parachute takes the state";
    // A state the field cannot hold fails the write.
    sb->descent = 8;
    capture(sn);
    net::BitStream out(512);
    EXPECT_FALSE(sn->writeUpdate(out, nullptr, SimpleObjectNetworkable::kParachuteState, 3));
    EXPECT_GT(sent, 0u);
}

// The team-change points of an object travel rounded up in a byte and are
// set on the client's copy; an object without the component sends nothing
// for them, and both ends stay in step.
TEST_F(SimpleObjectValuesTest, TheComponentValueTravelsAndApplies)
{
    ArmedBody* sb = nullptr;
    ArmedBody* cb = nullptr;
    SimpleObjectNetworkable* sn = vehicle(sb, {});
    SimpleObjectNetworkable* cn = vehicle(cb, {});
    // These are locals, while the bodies live until TearDown. Setting the extensions to null near
    // the end of the test also takes these pointers away before the two objects go out of scope.
    networkabletest::StandInTeamChange serverPoints(100.0f), clientPoints(100.0f);
    sb->setExtension(world::kExtTeamChange, &serverPoints);
    cb->setExtension(world::kExtTeamChange, &clientPoints);
    EXPECT_TRUE(capture(sn) & SimpleObjectNetworkable::kComponentValue) << "the first capture";
    EXPECT_FALSE(capture(sn) & SimpleObjectNetworkable::kComponentValue) << "unchanged";
    // Values are rounded up and held to 0 to 255: 37.2 gives 38, -4 gives 0, 300 gives 255, and
    // 254.5 reaches 255 by rounding.
    const struct {
        float server;
        float client;
    } rows[] = {{37.2f, 38.0f}, {0.0f, 0.0f}, {-4.0f, 0.0f}, {300.0f, 255.0f}, {254.5f, 255.0f}};
    float time = 1000.0f;
    for (const auto& row : rows) {
        serverPoints.value = row.server;
        capture(sn);
        // The armor takes the same value where it is within its maximum of 100 and 50 otherwise,
        // since hit points above the maximum would fail the write for a reason that has nothing to
        // do with this test.
        sb->armor->hp = row.server > 0.0f && row.server <= 100.0f ? row.server : 50.0f;
        // The newest record is the one sent, so the hit points need a capture of their own. It
        // samples the points again too, and the mask is passed in full below, so the change marked
        // by the first capture is not lost.
        capture(sn);
        // Hit points travel behind the value: a misread shifts them.
        const std::uint32_t mask = SimpleObjectNetworkable::kComponentValue | SimpleObjectNetworkable::kHitPoints;
        ASSERT_TRUE(send(sn, cn, time += 33.0f, mask, 2)) << row.server;
        EXPECT_EQ(clientPoints.value, row.client) << row.server;
        EXPECT_EQ(cb->armor->hp, std::ceil(sb->armor->hp)) << row.server;
    }
    // Without the component on either end, only the hit points travel.
    sb->setExtension(world::kExtTeamChange, nullptr);
    cb->setExtension(world::kExtTeamChange, nullptr);
    sb->armor->hp = 12.0f;
    capture(sn);
    // The mask still asks for the points. Had either end handled a value the other did not, the
    // hit points would not come out as 12. The client's points keep the 255 of the last row.
    ASSERT_TRUE(send(sn, cn, time += 33.0f,
                     SimpleObjectNetworkable::kComponentValue | SimpleObjectNetworkable::kHitPoints, 2));
    EXPECT_EQ(cb->armor->hp, 12.0f);
    EXPECT_EQ(clientPoints.value, 255.0f);
}

TEST_F(SimpleObjectValuesTest, ClientNoCollisionEndsWhenTheServerSays)
{
    // The first round keeps no-collision active on the server, the second has none there. In both,
    // the client has its own active beforehand.
    for (bool serverActive : {true, false}) {
        ArmedBody* sb = nullptr;
        ArmedBody* cb = nullptr;
        SimpleObjectNetworkable* sn = vehicle(sb, {});
        SimpleObjectNetworkable* cn = vehicle(cb, {});
        auto* serverResponse = new physics::ResponsePhysics();
        sb->setExtension(world::kExtResponse, serverResponse);
        // The body keeps the response alive through its own reference, so the local one can be
        // dropped and the pointer used further on.
        serverResponse->release();
        auto* clientResponse = new physics::ResponsePhysics();
        cb->setExtension(world::kExtResponse, clientResponse);
        clientResponse->release();
        // One process plays both roles, so the flag is switched by hand: on for the server's
        // capture, off before the client sets its own object and reads.
        game.server = true;
        if (serverActive)
            serverResponse->setNoCollisionObject(weaponBodies[0]);
        // Marked in both rounds, as this is the first capture. The inactive state therefore
        // travels too, and that is what ends the client's.
        EXPECT_TRUE(capture(sn) & SimpleObjectNetworkable::kNoCollision);
        game.server = false;
        // A different object from the server's, so the client's state cannot be mistaken for
        // something it received.
        clientResponse->setNoCollisionObject(weaponBodies[1]);
        ASSERT_TRUE(send(sn, cn, 1000.0f, SimpleObjectNetworkable::kNoCollision, 2));
        EXPECT_EQ(clientResponse->isNoCollisionActive(), serverActive) << serverActive;
    }
}

} // namespace

namespace {

// A crate that answers the supply face: its landed flag, and the flags a
// client's copy is handed.
class LandingCrate final : public physicstest::Body, public game::ISupplyObjectState {
public:
    using Body::Body;
    // With two base classes, the supply face lies at its own address inside the crate. The cast
    // picks that part before the pointer loses its type. Other ids go on to Body.
    void* queryInterface(int id) override
    {
        return id == game::kIdSupplyObjectState ? static_cast<game::ISupplyObjectState*>(this)
                                                : Body::queryInterface(id);
    }
    bool getHasLanded() override { return landed; }
    // Keeps each call in order, so a test can tell a flag that was handed over again from one that
    // was left alone.
    void setHitFlag(bool value) override
    {
        received.push_back(value);
        landed = value;
    }
    bool landed = false;
    std::vector<bool> received;

protected:
    // Protected, so a crate cannot be made as a local or deleted directly by a test.
    ~LandingCrate() override = default;
};

// A crate's landed flag is marked when it changes, carried by delta updates
// and handed to the client's copy; a body that is no crate never marks it.
TEST_F(SimpleObjectNetworkableTest, ACrateSendsItsLandedFlagAndTheClientCopyTakesIt)
{
    constexpr std::uint32_t kFlag = SimpleObjectNetworkable::kSupplyFlag;
    // Builds what make() builds, but around a LandingCrate, so the grid and collision flags are
    // set by hand here.
    auto crate = [&] {
        auto* b = new LandingCrate(templ, 1.0f);
        b->updateFlags(world::OFIsInGrid | world::OFHasCollision, 0);
        bodies.push_back(b);
        attach<physics::PointPhysicsNode>(b, false);
        auto* n = new SimpleObjectNetworkable();
        n->attach(b);
        n->setInfo(info);
        made.push_back(n);
        return std::make_pair(b, n);
    };
    auto [sb, sn] = crate();
    auto [cb, cn] = crate();
    EXPECT_TRUE(capture(sn) & kFlag) << "the first capture";
    ASSERT_TRUE(send(sn, cn, 1000.0f, 0xFFFFFFFFu, 3));
    // The first full update hands the flag over even though it is false and the client's copy
    // already was false.
    EXPECT_EQ(cb->received, std::vector<bool>{false});
    EXPECT_FALSE(capture(sn) & kFlag) << "unchanged";

    sb->landed = true;
    const std::uint32_t dirty = capture(sn);
    ASSERT_TRUE(dirty & kFlag);
    ASSERT_TRUE(sn->getStateMask(2) & kFlag) << "delta updates carry it";
    ASSERT_TRUE(send(sn, cn, 1100.0f, dirty & sn->getStateMask(2), 2));
    // Exactly one more call, for the one update that carried the change.
    EXPECT_EQ(cb->received, (std::vector<bool>{false, true}));
    EXPECT_TRUE(cb->landed);

    physicstest::Body* plain = nullptr;
    SimpleObjectNetworkable* pn = make(plain, Vec3());
    // This is the plain body's first capture, which marks each field it samples, so the missing
    // bit shows that the flag is not sampled for an object that does not answer the supply face.
    EXPECT_FALSE(capture(pn) & kFlag);
}

} // namespace

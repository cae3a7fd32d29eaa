// Springs and leg assemblies between a server part and a client part: a
// spring's ordinary update is one 0 bit however far it moved, its state
// travels in full-state writes with the spring value only where both ends
// synchronise it and only below 256; a leg update re-applies every value of
// the newest state; refused writes and reads.

#include "../Base/TemplateTestSupport.h"

#include "Game/Objects/Base/Bundle.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Networkables/MechLegsNetworkable.h"
#include "Game/Objects/Networkables/SpringNetworkable.h"
#include "Game/Objects/Vehicle/IMechLegs.h"
#include "Game/Objects/Vehicle/ISpringObject.h"
#include "IO/Network/BitStream.h"

#include <bit>
#include <cmath>

using namespace world;

namespace {

class StandInSpring final : public Bundle, public ISpringObject {
public:
    explicit StandInSpring(BundleTemplate* t) : Bundle(t) {}
    bool hasSpringNode() override { return node; }
    math::Vec3 getSpringVector() override { return vector; }
    void setSpringVector(const math::Vec3& v) override { vector = v; }
    float getSpringValue() override { return value; }
    void setSpringValue(float v) override
    {
        value = v;
        ++valuesSet;
    }
    bool getSyncSpringValueSetting() override { return syncSetting; }
    bool getResponseSyncFlag() override { return responseFlag; }

    bool node = true;
    math::Vec3 vector;
    float value = 0.0f;
    int valuesSet = 0;
    bool syncSetting = true;
    bool responseFlag = true;

private:
    ~StandInSpring() override = default;
};

class StandInLegs final : public Bundle, public IMechLegs {
public:
    explicit StandInLegs(BundleTemplate* t) : Bundle(t) {}
    int getLegState() override { return state; }
    bool getLegFlagA() override { return flagA; }
    bool getLegFlagB() override { return flagB; }
    void setLegValues(int s, bool a, bool b) override
    {
        state = s;
        flagA = a;
        flagB = b;
        ++applied;
    }

    int state = 0;
    bool flagA = false;
    bool flagB = false;
    int applied = 0;

private:
    ~StandInLegs() override = default;
};

class VehiclePartNetworkableTest : public templatetest::TemplateFixture {
protected:
    void SetUp() override
    {
        TemplateFixture::SetUp();
        run("ObjectTemplate.create Bundle part\n");
        part = static_cast<BundleTemplate*>(templates->findTemplate("part", kClassIdBundleTemplate));
    }
    void TearDown() override
    {
        for (game::Networkable* n : made)
            n->release();
        for (IObject* o : objects_)
            o->destroy(true);
        TemplateFixture::TearDown();
    }
    template <class T>
    T* make()
    {
        auto* o = new T(part);
        o->initialize();
        objects_.push_back(o);
        return o;
    }
    // A spring is a part of a vehicle: its position is relative to it.
    StandInSpring* spring()
    {
        IObject* vehicle = part->createObject();
        vehicle->initialize();
        auto* s = new StandInSpring(part);
        s->initialize();
        vehicle->addChild(s);
        objects_.push_back(vehicle);
        return s;
    }
    template <class N>
    N* attach(IObject* o)
    {
        auto* n = new N();
        n->attach(o);
        made.push_back(n);
        return n;
    }
    // Writes the newest state with the mask and mode; the client reads it.
    bool send(game::Networkable* from, game::Networkable* to, std::uint32_t mask, int mode, bool full, float time)
    {
        net::BitStream out(256);
        if (!from->writeUpdate(out, nullptr, mask, mode))
            return false;
        lastBits = out.getPosition();
        net::BitStream in(256);
        in.setReadBuffer(out.getData(), (out.getPosition() + 7) / 8);
        in.setLength(out.getPosition());
        return to->readUpdate(in, time, full, nullptr, mode);
    }
    void placeAt(IObject* o, const math::Vec3& at)
    {
        math::Mat4 m = o->getTransformation();
        m.setTranslation(at);
        o->setTransformation(m);
    }

    BundleTemplate* part = nullptr;
    std::vector<game::Networkable*> made;
    std::vector<IObject*> objects_;
    std::uint32_t lastBits = 0;
};

TEST_F(VehiclePartNetworkableTest, SpringDeltaIsOneZeroBitAndFullStateCarriesIt)
{
    auto* server = spring();
    auto* client = spring();
    auto* sn = attach<game::SpringNetworkable>(server);
    auto* cn = attach<game::SpringNetworkable>(client);
    EXPECT_EQ(sn->getStateMask(2), 0u);
    placeAt(server, math::Vec3(1.0f, -0.5f, 2.0f));
    server->vector = math::Vec3(0.0f, 0.25f, 0.0f);
    server->value = 100.0f;
    std::uint32_t mask = 0;
    sn->captureState(mask);
    EXPECT_EQ(mask, game::SpringNetworkable::kPosition);
    // However far it moved, an ordinary update is the single bit 0.
    ASSERT_TRUE(send(sn, cn, mask & sn->getStateMask(2), 2, true, 10.0f));
    EXPECT_EQ(lastBits, 1u);
    EXPECT_EQ(client->getTransformation().getTranslation().x, 0.0f);
    // The full-state write: a full update places the client's spring and
    // hands the vector and the value to its node.
    ASSERT_TRUE(send(sn, cn, 0xFFFFFFFFu, 3, true, 20.0f));
    EXPECT_NEAR(client->getTransformation().getTranslation().x, 1.0f, 0.002f);
    EXPECT_NEAR(client->getTransformation().getTranslation().y, -0.5f, 0.002f);
    EXPECT_NEAR(client->vector.y, 0.25f, 0.002f);
    EXPECT_NEAR(client->value, 100.0f, 256.0f * 2.0f / 65535.0f);
}

TEST_F(VehiclePartNetworkableTest, SpringValueOnlyBelow256AndWhereBothSync)
{
    auto* server = spring();
    auto* client = spring();
    auto* sn = attach<game::SpringNetworkable>(server);
    auto* cn = attach<game::SpringNetworkable>(client);
    // Value on the server, whether it was sent, what the client holds.
    struct Row {
        float value;
        bool sent;
        float received;
    };
    const Row rows[] = {
        {-255.9f, true, -255.9f}, {0.0f, true, 0.0f}, {256.0f, false, 0.0f}, {-300.0f, false, 0.0f},
        {42.0f, true, 42.0f},
    };
    float time = 0.0f;
    for (const Row& row : rows) {
        server->value = row.value;
        std::uint32_t mask = 0;
        sn->captureState(mask);
        const int before = client->valuesSet;
        ASSERT_TRUE(send(sn, cn, 0xFFFFFFFFu, 3, false, time += 10.0f));
        EXPECT_EQ(client->valuesSet, before + (row.sent ? 1 : 0)) << row.value;
        // A value not sent leaves the client's as it was.
        EXPECT_NEAR(client->value, row.received, 0.01f) << row.value;
    }
    // Without the response's flag no value bits at all, on either end.
    server->responseFlag = false;
    client->responseFlag = false;
    ASSERT_TRUE(send(sn, cn, 0xFFFFFFFFu, 3, false, time += 10.0f));
    const std::uint32_t withoutValue = lastBits;
    server->responseFlag = true;
    client->responseFlag = true;
    ASSERT_TRUE(send(sn, cn, 0xFFFFFFFFu, 3, false, time += 10.0f));
    EXPECT_EQ(lastBits, withoutValue + 1u + 16u);
    // The setting is taken at reset: a spring whose settings do not ask for
    // it sends no value even with the flag.
    server->syncSetting = false;
    client->syncSetting = false;
    sn->resetState();
    cn->resetState();
    std::uint32_t mask = 0;
    sn->captureState(mask);
    ASSERT_TRUE(send(sn, cn, 0xFFFFFFFFu, 3, true, time += 10.0f));
    EXPECT_EQ(lastBits, withoutValue);
}

TEST_F(VehiclePartNetworkableTest, SpringRefusesStatesThatAreNotFinite)
{
    auto* client = spring();
    auto* cn = attach<game::SpringNetworkable>(client);
    placeAt(client, math::Vec3(3.0f, 0.0f, 0.0f));
    // The position as class 0 of delta B: three raw floats, one infinite.
    net::BitStream bad(64);
    bad.writeBool(true);
    game::writeNetworkableBits(bad, 0, 2);
    game::writeNetworkableBits(bad, std::bit_cast<std::uint32_t>(INFINITY), 32);
    game::writeNetworkableBits(bad, 0, 32);
    game::writeNetworkableBits(bad, 0, 32);
    game::writeNetworkableBits(bad, 0, 2);
    game::writeNetworkableBits(bad, 0, 32);
    game::writeNetworkableBits(bad, 0, 32);
    game::writeNetworkableBits(bad, 0, 32);
    bad.writeBool(false);
    net::BitStream in(64);
    in.setReadBuffer(bad.getData(), (bad.getPosition() + 7) / 8);
    in.setLength(bad.getPosition());
    EXPECT_FALSE(cn->readUpdate(in, 10.0f, true, nullptr, 3));
    EXPECT_FALSE(in.hasError());
    EXPECT_EQ(client->getTransformation().getTranslation().x, 3.0f);
    EXPECT_TRUE(cn->history.firstUpdate);
}

TEST_F(VehiclePartNetworkableTest, LegUpdatesReapplyEveryValue)
{
    auto* server = make<StandInLegs>();
    auto* client = make<StandInLegs>();
    auto* sn = attach<game::MechLegsNetworkable>(server);
    auto* cn = attach<game::MechLegsNetworkable>(client);
    server->state = 5;
    server->flagB = true;
    std::uint32_t mask = 0;
    sn->captureState(mask);
    EXPECT_EQ(mask, 7u);
    ASSERT_TRUE(send(sn, cn, mask, 2, true, 10.0f));
    EXPECT_EQ(lastBits, 3u + 4u + 1u + 1u);
    // Only flag A changes: the update carries it alone, and the client takes
    // the previous state and flag B again with it.
    server->flagA = true;
    mask = 0;
    sn->captureState(mask);
    EXPECT_EQ(mask, game::MechLegsNetworkable::kLegFlagA);
    client->state = 0;
    client->flagB = false;
    ASSERT_TRUE(send(sn, cn, mask, 2, false, 20.0f));
    EXPECT_EQ(lastBits, 3u + 1u);
    EXPECT_EQ(client->state, 5);
    EXPECT_TRUE(client->flagA);
    EXPECT_TRUE(client->flagB);
    EXPECT_EQ(client->applied, 2);
    // A leg state beyond 4 bits fails the write and leaves nothing.
    server->state = 16;
    mask = 0;
    sn->captureState(mask);
    net::BitStream out(16);
    EXPECT_FALSE(sn->writeUpdate(out, nullptr, mask, 2));
    EXPECT_EQ(out.getLength(), 0u);
    EXPECT_FALSE(out.hasError());
    // Cut short: refused, nothing applied.
    net::BitStream cut(16);
    game::writeNetworkableBits(cut, 1, 3);
    net::BitStream in(16);
    in.setReadBuffer(cut.getData(), 1);
    in.setLength(5);
    EXPECT_FALSE(cn->readUpdate(in, 30.0f, false, nullptr, 2));
    EXPECT_EQ(client->applied, 2);
}

} // namespace

// Destroyable objects and window bundles between a server object and a
// client object: hit points in the armor's range, the last hit in steps of
// 100/1023, child alive bits for the first eight children, objects without
// an armor, refused writes and reads; the window mask written whole in the
// bundle's window count.

#include "../Base/TemplateTestSupport.h"

#include "Game/Objects/Base/Bundle.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Game/IDestroyableWindowsBundle.h"
#include "Game/Objects/Networkables/DestroyableObjectNetworkable.h"
#include "Game/Objects/Networkables/DestroyableWindowsBundleNetworkable.h"
#include "Core/DebugMessage.h"
#include "IO/Network/BitStream.h"
#include "../GameLogicComp/RealArmorSupport.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ObjectFlags.h"

#include <memory>

using namespace world;

namespace {

class CrateArmor final : public IArmorComponent {
public:
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int id) override { return id == kExtArmor ? this : nullptr; }
    int getEmpLevel() override { return 0; }
    bool takesEmpDamage() override { return false; }
    int getEmpDamageNumStep() override { return 0; }
    float getHitPoints() override { return hitPoints; }
    float getMaxHitPoints() override { return maximum; }
    float getWreckHitPoints() override { return wreck; }
    void setHitPoints(float value) override { hitPoints = value; }
    math::Vec3 getLastHitDirection() override { return direction; }
    void setLastHitDirection(const math::Vec3& v, bool force) override
    {
        direction = v;
        forced = forced && force;
    }
    float getOneTickValue() override { return tick; }
    void setOneTickValue(float v, bool force) override
    {
        tick = v;
        forced = forced && force;
    }

    float hitPoints = 100.0f;
    float maximum = 100.0f;
    float wreck = 20.0f;
    math::Vec3 direction;
    float tick = 1.0f;
    bool forced = true;
};

class StandInWindows final : public Bundle, public IDestroyableWindowsBundle {
public:
    explicit StandInWindows(BundleTemplate* t) : Bundle(t) {}
    std::uint32_t getWindowMask() override { return mask; }
    void setBrokenWindows(std::uint32_t m) override
    {
        mask = m;
        ++applied;
    }
    int getNumWindows() override { return windows; }

    std::uint32_t mask = 0xFFFFFFFFu;
    int windows = 5;
    int applied = 0;

private:
    ~StandInWindows() override = default;
};

int g_destroyableReports = 0;

void countDestroyableReports(int, const std::string&, const std::string&, int, const std::string&,
                             const std::string& text, const std::string&, void*)
{
    if (text.find("has 10 children") != std::string::npos)
        ++g_destroyableReports;
}

class DestroyableNetworkableTest : public templatetest::TemplateFixture {
protected:
    void TearDown() override
    {
        for (game::Networkable* n : made)
            n->release();
        for (IObject* o : objects_) {
            for (IObject* c = o->getFirstChild(); c; c = c->getNextSibling())
                c->setExtension(kExtArmor, nullptr);
            o->setExtension(kExtArmor, nullptr);
            o->destroy(true);
        }
        TemplateFixture::TearDown();
    }
    // A bundle with the given number of child parts, each with an armor;
    // the bundle too when armored.
    IObject* crate(int children, bool armored)
    {
        // One template per shape: a second create of a name would add to it.
        const std::string name = "crate" + std::to_string(children);
        if (!templates->findTemplate(name)) {
            std::string lines = "ObjectTemplate.create SimpleObject part\nObjectTemplate.create Bundle " + name + "\n";
            for (int i = 0; i < children; ++i)
                lines += "ObjectTemplate.addTemplate part\n";
            run(lines);
        }
        IObject* o = templates->findTemplate(name)->createObject();
        o->initialize();
        objects_.push_back(o);
        if (armored)
            o->setExtension(kExtArmor, armor(o));
        for (IObject* c = o->getFirstChild(); c; c = c->getNextSibling())
            c->setExtension(kExtArmor, armor(c));
        return o;
    }
    CrateArmor* armor(IObject* o)
    {
        armors.push_back(std::make_unique<CrateArmor>());
        owners.push_back(o);
        return armors.back().get();
    }
    CrateArmor* armorOf(IObject* o)
    {
        for (std::size_t i = 0; i < owners.size(); ++i)
            if (owners[i] == o)
                return armors[i].get();
        return nullptr;
    }
    template <class N>
    N* attach(IObject* o)
    {
        auto* n = new N();
        n->attach(o);
        made.push_back(n);
        return n;
    }
    // Captures and writes what changed; the client reads it. False when
    // either end refused.
    bool send(game::Networkable* from, game::Networkable* to, float time)
    {
        std::uint32_t mask = 0;
        from->captureState(mask);
        net::BitStream out(256);
        if (!from->writeUpdate(out, nullptr, mask & from->getStateMask(2), 2))
            return false;
        lastBits = out.getPosition();
        net::BitStream in(256);
        in.setReadBuffer(out.getData(), (out.getPosition() + 7) / 8);
        in.setLength(out.getPosition());
        return to->readUpdate(in, time, false, nullptr, 2);
    }

    std::vector<std::unique_ptr<CrateArmor>> armors;
    std::vector<IObject*> owners;
    std::vector<game::Networkable*> made;
    std::vector<IObject*> objects_;
    std::uint32_t lastBits = 0;
};

TEST_F(DestroyableNetworkableTest, HitPointsLastHitAndChildrenReachTheClient)
{
    IObject* server = crate(3, true);
    IObject* client = crate(3, true);
    auto* sn = attach<game::DestroyableObjectNetworkable>(server);
    auto* cn = attach<game::DestroyableObjectNetworkable>(client);
    CrateArmor& hull = *armorOf(server);
    hull.hitPoints = 75.9f; // truncated when captured
    hull.direction = math::Vec3(0.0f, 0.6f, 0.8f);
    hull.tick = 37.0f;
    IObject* second = server->getFirstChild()->getNextSibling();
    armorOf(second)->hitPoints = 0.0f;
    ASSERT_TRUE(send(sn, cn, 10.0f));
    CrateArmor& copy = *armorOf(client);
    EXPECT_EQ(copy.hitPoints, 75.0f);
    EXPECT_NEAR(copy.direction.y, 0.6f, 0.01f);
    EXPECT_NEAR(copy.direction.z, 0.8f, 0.01f);
    EXPECT_NEAR(copy.tick, 37.0f, 100.0f / 1023.0f);
    EXPECT_TRUE(copy.forced);
    // Alive children go to their maximum, dead ones to minus the wreck limit.
    IObject* c = client->getFirstChild();
    const float expected[] = {100.0f, -20.0f, 100.0f};
    for (float hp : expected) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(armorOf(c)->getHitPoints(), hp);
        c = c->getNextSibling();
    }
    // Nothing changed: the mask alone.
    ASSERT_TRUE(send(sn, cn, 20.0f));
    EXPECT_EQ(lastBits, 3u);
    // The wreck end of the range travels; beyond the maximum the write fails
    // and leaves nothing.
    hull.hitPoints = -20.0f;
    ASSERT_TRUE(send(sn, cn, 30.0f));
    EXPECT_EQ(copy.hitPoints, -20.0f);
    hull.hitPoints = 101.0f;
    std::uint32_t mask = 0;
    sn->captureState(mask);
    net::BitStream out(64);
    EXPECT_FALSE(sn->writeUpdate(out, nullptr, mask, 2));
    EXPECT_EQ(out.getLength(), 0u);
    EXPECT_FALSE(out.hasError());
}

TEST_F(DestroyableNetworkableTest, ARealArmorsHitPointsAndLastHitReachTheClientsArmor)
{
    // Each bundle holds an armor of 100 hit points and 20 wreck hit points.
    IObject* server = crate(0, false);
    IObject* client = crate(0, false);
    game::ArmorGLComp* hull = armortest::installArmor(server, 100.0f, 20.0f);
    game::ArmorGLComp* copy = armortest::installArmor(client, 100.0f, 20.0f);
    auto* sn = attach<game::DestroyableObjectNetworkable>(server);
    auto* cn = attach<game::DestroyableObjectNetworkable>(client);

    hull->setHitPoints(75.9f);
    hull->setLastHitDirection(math::Vec3(0.0f, 0.6f, 0.8f), true);
    ASSERT_TRUE(send(sn, cn, 10.0f));
    EXPECT_EQ(copy->getHitPoints(), 75.0f);
    EXPECT_NEAR(copy->getLastHitDirection().y, 0.6f, 0.01f);
    EXPECT_NEAR(copy->getLastHitDirection().z, 0.8f, 0.01f);

    // Below zero the client's armor turns into a wreck as the server's did.
    hull->setHitPoints(-5.0f);
    ASSERT_TRUE(send(sn, cn, 20.0f));
    EXPECT_EQ(copy->getHitPoints(), -5.0f);
    EXPECT_TRUE(copy->isWreck());
    EXPECT_EQ(copy->getDamageState(), 1);
}

TEST_F(DestroyableNetworkableTest, LastHitValueTravelsInStepsOfAHundredOver1023)
{
    IObject* server = crate(0, true);
    IObject* client = crate(0, true);
    auto* sn = attach<game::DestroyableObjectNetworkable>(server);
    auto* cn = attach<game::DestroyableObjectNetworkable>(client);
    // Sent value, received value.
    const std::pair<float, float> rows[] = {
        {0.0f, 0.0f},
        {50.0f, 511.0f / 1023.0f * 100.0f},
        {99.99f, 1022.0f / 1023.0f * 100.0f},
        {100.0f, 100.0f},
        {250.0f, 100.0f},
        {-5.0f, 0.0f},
    };
    float time = 0.0f;
    for (const auto& [sent, received] : rows) {
        armorOf(server)->tick = sent;
        ASSERT_TRUE(send(sn, cn, time += 10.0f));
        EXPECT_FLOAT_EQ(armorOf(client)->tick, received) << sent;
    }
}

TEST_F(DestroyableNetworkableTest, ObjectsWithoutArmorAndWithManyChildren)
{
    // Without an armor only the mask and the child bits go out.
    IObject* bare = crate(2, false);
    auto* bn = attach<game::DestroyableObjectNetworkable>(bare);
    std::uint32_t mask = 0;
    bn->captureState(mask);
    EXPECT_EQ(mask, game::DestroyableObjectNetworkable::kChildren);
    net::BitStream out(64);
    ASSERT_TRUE(bn->writeUpdate(out, nullptr, 0xFFFFFFFFu, 2));
    EXPECT_EQ(out.getPosition(), 3u + 2u);

    // Ten children: the first eight travel, the last two are left alone,
    // and the object is reported once.
    IObject* big = crate(10, true);
    IObject* bigClient = crate(10, true);
    auto* sn = attach<game::DestroyableObjectNetworkable>(big);
    auto* cn = attach<game::DestroyableObjectNetworkable>(bigClient);
    g_destroyableReports = 0;
    core::setDebugCallback(core::DLLog, &countDestroyableReports, nullptr);
    EXPECT_EQ(sn->childCount(), 8);
    EXPECT_EQ(sn->childCount(), 8);
    core::setDebugCallback(core::DLLog, nullptr, nullptr);
    EXPECT_EQ(g_destroyableReports, 1);
    for (IObject* c = big->getFirstChild(); c; c = c->getNextSibling())
        armorOf(c)->hitPoints = 0.0f;
    ASSERT_TRUE(send(sn, cn, 10.0f));
    int dead = 0;
    int untouched = 0;
    for (IObject* c = bigClient->getFirstChild(); c; c = c->getNextSibling()) {
        dead += armorOf(c)->getHitPoints() == -20.0f;
        untouched += armorOf(c)->getHitPoints() == 100.0f;
    }
    EXPECT_EQ(dead, 8);
    EXPECT_EQ(untouched, 2);
}

TEST_F(DestroyableNetworkableTest, RefusedReadsLeaveTheArmorAlone)
{
    IObject* client = crate(1, true);
    auto* cn = attach<game::DestroyableObjectNetworkable>(client);
    CrateArmor& hull = *armorOf(client);
    hull.hitPoints = 50.0f;
    // Hit points field: 0..120 in 7 bits; 127 lies beyond it. A raw
    // direction that is not finite. An update cut short.
    struct Row {
        std::uint32_t mask;
        std::uint32_t value;
        std::uint32_t bits;
    };
    const Row rows[] = {
        {1u, 127u, 7u},
        {2u, 0u, 2u}, // class 0 of the direction, then floats that are missing
        {4u, 0u, 0u}, // a child bit missing
    };
    for (const Row& row : rows) {
        net::BitStream bad(64);
        game::writeNetworkableBits(bad, row.mask, 3);
        if (row.bits)
            game::writeNetworkableBits(bad, row.value, row.bits);
        net::BitStream in(64);
        in.setReadBuffer(bad.getData(), 8);
        in.setLength(bad.getPosition());
        EXPECT_FALSE(cn->readUpdate(in, 10.0f, false, nullptr, 2)) << row.mask;
        EXPECT_FALSE(in.hasError());
        EXPECT_EQ(hull.hitPoints, 50.0f);
        EXPECT_TRUE(cn->history.firstUpdate);
    }
}

TEST_F(DestroyableNetworkableTest, WindowMaskIsWrittenWholeInTheWindowCount)
{
    run("ObjectTemplate.create Bundle windows\n");
    auto* t = static_cast<BundleTemplate*>(templates->findTemplate("windows", kClassIdBundleTemplate));
    auto* server = new StandInWindows(t);
    auto* client = new StandInWindows(t);
    for (StandInWindows* w : {server, client}) {
        w->initialize();
        objects_.push_back(w);
    }
    auto* sn = attach<game::DestroyableWindowsBundleNetworkable>(server);
    auto* cn = attach<game::DestroyableWindowsBundleNetworkable>(client);
    server->mask = 0xFFFFFFF5u; // windows 1 and 3 broken
    ASSERT_TRUE(send(sn, cn, 10.0f));
    EXPECT_EQ(lastBits, 5u);
    EXPECT_EQ(client->mask, 0x15u);
    EXPECT_EQ(client->applied, 1);
    // Unchanged, it still goes out whole and is applied again.
    ASSERT_TRUE(send(sn, cn, 20.0f));
    EXPECT_EQ(lastBits, 5u);
    EXPECT_EQ(client->applied, 2);
    // 32 windows fill the 32-bit state; none write nothing.
    server->windows = client->windows = 32;
    server->mask = 0x80000001u;
    ASSERT_TRUE(send(sn, cn, 30.0f));
    EXPECT_EQ(lastBits, 32u);
    EXPECT_EQ(client->mask, 0x80000001u);
    server->windows = client->windows = 0;
    ASSERT_TRUE(send(sn, cn, 40.0f));
    EXPECT_EQ(lastBits, 0u);
    // A count beyond 32 (no bundle takes one) is refused on either side.
    server->windows = client->windows = 33;
    net::BitStream out(64);
    EXPECT_FALSE(sn->writeUpdate(out, nullptr, 1, 2));
    net::BitStream in(64);
    in.setReadBuffer(out.getData(), 8);
    EXPECT_FALSE(cn->readUpdate(in, 50.0f, false, nullptr, 2));
    // Cut short: refused, nothing applied.
    client->windows = 5;
    const int applied = client->applied;
    net::BitStream cut(64);
    game::writeNetworkableBits(cut, 3, 3);
    net::BitStream shortIn(64);
    shortIn.setReadBuffer(cut.getData(), 1);
    shortIn.setLength(3);
    EXPECT_FALSE(cn->readUpdate(shortIn, 60.0f, false, nullptr, 2));
    EXPECT_EQ(client->applied, applied);
}

} // namespace

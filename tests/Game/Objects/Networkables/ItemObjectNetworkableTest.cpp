// Items and kits between a server object and a client object: positions
// and item values applied at once, a change of the second value that only
// marks the mask, the widths of the signed fields, and refused input.

#include "../../../Scene/Object/WorldTestSupport.h"

#include "Game/Objects/Networkables/ItemObjectNetworkable.h"
#include "Game/Objects/Networkables/KitObjectNetworkable.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/ISoldier.h"
#include "Scene/Object/Object.h"

#include <cmath>

using game::ItemObjectNetworkable;
using game::KitObjectNetworkable;
using math::Vec3;

namespace {

// An item object keeping the values the networkable reads and sets, with
// the calls that changed them counted.
class ItemBody final : public world::Object, public world::IItem {
public:
    explicit ItemBody(world::IObjectTemplate* t) : world::Object(t) {}
    void* queryInterface(int id) override
    {
        // ItemBody has two bases, so the cast moves the pointer to its IItem part. The caller gets
        // a void* and must cast it back to IItem and to nothing else.
        if (id == world::kIdItem)
            return static_cast<world::IItem*>(this);
        return world::Object::queryInterface(id);
    }
    int getItemIndex() override { return 0; }
    int getItemTeam() override { return team; }
    bool isKit() override { return false; }
    int getHolderIndex() override { return holder; }
    // The setters count themselves so that a test can tell an applied value from one that was
    // already there. Writing holder, team or second directly, as the tests do on the server side,
    // leaves calls alone.
    void setHolderIndex(int index) override
    {
        holder = index;
        ++calls;
    }
    int getSecondItemValue() override { return second; }
    bool isEnabled() override { return enabled; }
    // Returns true only when the item was disabled before. The first argument of updateFlags sets
    // bits and the second clears them, so this clears OFIsDisabled and disable sets it.
    bool enable() override
    {
        ++calls;
        const bool was = enabled;
        enabled = true;
        updateFlags(0, world::OFIsDisabled);
        return !was;
    }
    void disable() override
    {
        ++calls;
        enabled = false;
        updateFlags(world::OFIsDisabled, 0);
    }
    void setItemTeam(int value) override
    {
        team = value;
        ++calls;
    }

    int holder = -1;
    int second = -1;
    bool enabled = true;
    int team = -1;
    int calls = 0;

protected:
    ~ItemBody() override = default;
};

class ItemObjectNetworkableTest : public worldtest::WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        templ = makeTemplate("item");
    }
    void TearDown() override
    {
        // The networkables go first, while the objects they are attached to still exist, and the
        // template goes after the objects built from it.
        for (game::Networkable* n : made)
            n->release();
        for (world::IObject* o : objects)
            o->destroy(true);
        manager->processDestroyedObjects();
        templ->release();
        WorldFixture::TearDown();
    }
    // Lists the object and its new networkable for TearDown. Pass each object once: a second call
    // would list it again and destroy it twice. An object that is not passed here is not destroyed
    // by TearDown.
    template <class N>
    N* make(world::IObject* object)
    {
        objects.push_back(object);
        auto* n = new N();
        n->attach(object);
        made.push_back(n);
        return n;
    }
    ItemBody* item(const Vec3& p)
    {
        auto* b = new ItemBody(templ);
        b->setAbsolutePosition(p);
        return b;
    }
    std::uint32_t capture(game::Networkable* n)
    {
        std::uint32_t mask = 0;
        n->captureState(mask);
        return mask;
    }
    // Writes the newest record with mask; reads it into to.
    bool send(game::Networkable* from, game::Networkable* to, std::uint32_t mask, float time = 100.0f)
    {
        net::BitStream out(64);
        // A refused write ends here, before bits is set, so bits still holds the size of the last
        // record that was written.
        if (!from->writeUpdate(out, nullptr, mask, 2))
            return false;
        bits = out.getPosition();
        net::BitStream in(64);
        in.setReadBuffer(out.getData(), (bits + 7) / 8);
        return to->readUpdate(in, time, false, nullptr, 2);
    }

    worldtest::TestTemplate* templ = nullptr;
    std::vector<game::Networkable*> made;
    std::vector<world::IObject*> objects;
    std::uint32_t bits = 0;
};

TEST_F(ItemObjectNetworkableTest, ItemValuesAndPositionApplyAsTheyArrive)
{
    ItemBody* server = item(Vec3(1, 2, 3));
    ItemBody* client = item(Vec3());
    auto* sn = make<ItemObjectNetworkable>(server);
    auto* cn = make<ItemObjectNetworkable>(client);
    server->holder = 7;
    server->team = 2;
    server->second = 4;
    EXPECT_EQ(capture(sn), 0x1Fu) << "the first capture marks every field";
    ASSERT_TRUE(send(sn, cn, 0x1F));
    EXPECT_NEAR(client->getAbsolutePosition().z, 3.0f, 0.0005f);
    EXPECT_EQ(client->holder, 7);
    EXPECT_EQ(client->team, 2);
    EXPECT_EQ(capture(sn), 0u);

    struct Row {
        const char* name;
        void (*change)(ItemBody*);
        std::uint32_t mask;
        std::uint32_t bits;
    };
    // Each record opens with a 5-bit mask, one bit per field. The enabled flag adds 1 bit, the
    // holder 9 and the team 5, which gives 6, 14 and 10.
    const Row rows[] = {
        // The second value is marked but has no field: five bits, nothing
        // applied.
        {"second value alone", [](ItemBody* b) { b->second = 9; }, ItemObjectNetworkable::kValueB, 5},
        {"picked up", [](ItemBody* b) { b->disable(); }, ItemObjectNetworkable::kEnabled, 6},
        {"holder", [](ItemBody* b) { b->holder = -1; }, ItemObjectNetworkable::kValueA, 14},
        {"team", [](ItemBody* b) { b->team = 1; }, ItemObjectNetworkable::kValueC, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.change(server);
        // The server keeps the changes of earlier rows, and each capture compares with the one
        // before it, so the mask shows this row's change alone.
        const std::uint32_t mask = capture(sn);
        EXPECT_EQ(mask, row.mask);
        const int callsBefore = client->calls;
        ASSERT_TRUE(send(sn, cn, mask));
        EXPECT_EQ(bits, row.bits);
        EXPECT_EQ(client->calls, callsBefore + (row.mask == ItemObjectNetworkable::kValueB ? 0 : 1));
        // None of these records carries a position, so the client must stay where the first update
        // put it.
        EXPECT_NEAR(client->getAbsolutePosition().z, 3.0f, 0.0005f);
    }
    EXPECT_TRUE(client->getFlags() & world::OFIsDisabled) << "disabled without a move";
    EXPECT_EQ(client->holder, -1);
    EXPECT_EQ(client->team, 1);
    EXPECT_EQ(client->second, -1) << "the second value never travels";
}

TEST_F(ItemObjectNetworkableTest, SignedFieldsHoldTheirRangeAndTheReceiverChecksItsOwn)
{
    ItemBody* server = item(Vec3());
    ItemBody* client = item(Vec3());
    auto* sn = make<ItemObjectNetworkable>(server);
    auto* cn = make<ItemObjectNetworkable>(client);
    // The holder field reaches equally far on both sides of zero: 9 bits take -255 to 255 and
    // refuse -256 as well as 256. The 5-bit team takes -15 and 15 and refuses 16.
    struct Row {
        int holder;
        int team;
        bool written; // fits the 9- and 5-bit fields
        bool applied; // a holder and team this side has
    };
    const Row rows[] = {
        {255, 2, true, true},   {-1, -1, true, true},    {-255, 0, true, false},
        {0, -15, true, false},  {0, 15, true, false},    {256, 0, false, false},
        {0, 16, false, false},  {-256, 0, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.holder << "/" << row.team);
        // 99 is in no row, so finding it afterwards proves that the read set nothing. A refused
        // record must leave both values alone.
        client->holder = 99;
        client->team = 99;
        server->holder = row.holder;
        server->team = row.team;
        // Stores the row's values as the newest record. The returned mask is not needed, because
        // the write below names both fields itself and so sends them even when a row repeats a
        // value.
        capture(sn);
        net::BitStream out(64);
        const bool written =
            sn->writeUpdate(out, nullptr, ItemObjectNetworkable::kValueA | ItemObjectNetworkable::kValueC, 2);
        EXPECT_EQ(written, row.written);
        EXPECT_FALSE(out.hasError());
        if (!written)
            continue;
        EXPECT_EQ(out.getPosition(), 5u + 9u + 5u);
        // On the wire the values are what was sent.
        net::BitStream raw(64);
        // The 19 bits take 3 bytes. The mask is read off first to reach the holder, and the team
        // follows.
        raw.setReadBuffer(out.getData(), 3);
        raw.readUInt(5);
        EXPECT_EQ(raw.readSignedInt(9), row.holder);
        EXPECT_EQ(raw.readSignedInt(5), row.team);
        net::BitStream in(64);
        in.setReadBuffer(out.getData(), 3);
        EXPECT_EQ(cn->readUpdate(in, 100.0f, false, nullptr, 2), row.applied);
        EXPECT_EQ(client->holder, row.applied ? row.holder : 99);
        EXPECT_EQ(client->team, row.applied ? row.team : 99);
    }
}

TEST_F(ItemObjectNetworkableTest, KitCarriesItsPositionInAOneBitMask)
{
    auto* server = new world::Object(templ);
    auto* client = new world::Object(templ);
    server->setAbsolutePosition(Vec3(4, 5, 6));
    auto* sn = make<KitObjectNetworkable>(server);
    auto* cn = make<KitObjectNetworkable>(client);
    EXPECT_EQ(capture(sn), KitObjectNetworkable::kPosition);
    EXPECT_EQ(capture(sn), 0u);
    ASSERT_TRUE(send(sn, cn, 0xFFFFFFFFu, 100.0f));
    EXPECT_EQ(bits, 1u + 2u + 96u) << "mask, size class 0, three raw floats";
    EXPECT_NEAR(client->getAbsolutePosition().y, 5.0f, 0.0005f);

    // A position that is not a number is refused and the kit stays.
    net::BitStream out(64);
    // Built by hand in the order the networkable reads: the one mask bit, then the position.
    const std::uint32_t one = 1;
    out.writeBits(&one, 1);
    out.writePosition(Vec3(NAN, 0, 0), 0.0005f);
    net::BitStream in(64);
    in.setReadBuffer(out.getData(), (out.getPosition() + 7) / 8);
    EXPECT_FALSE(cn->readUpdate(in, 200.0f, false, nullptr, 2));
    EXPECT_NEAR(client->getAbsolutePosition().y, 5.0f, 0.0005f);
    EXPECT_EQ(cn->history.count, 1);

    // An empty mask still counts as an update. The history now has records from 100 and 300; the
    // refused read at 200 left none.
    ASSERT_TRUE(send(sn, cn, 0, 300.0f));
    EXPECT_EQ(cn->getAverageUpdateInterval(), 100.0f) << "(300 - 100) / 2";
}

} // namespace

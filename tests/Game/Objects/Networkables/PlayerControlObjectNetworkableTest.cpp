// A controllable position's network state between a server position and a
// client position: active weapons and the ducking flag of a position with
// weapons, and the length-framed soldier update of a position whose occupant
// uses his hand weapon (skipped by a receiver without that soldier, refused
// beyond its 11-bit length).

#include "../../../Scene/Object/NeutralControlObject.h"
#include "../../../Scene/Object/NeutralPlayer.h"

#include "Core/DebugMessage.h"
#include "Game/Objects/Networkables/PlayerControlObjectNetworkable.h"
#include "IO/Network/BitStream.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex g_pcoLogLock;
std::string g_pcoLog;

void pcoTestCollectLog(int, const std::string&, const std::string&, int, const std::string& expression,
                       const std::string& text, const std::string&, void*)
{
    std::lock_guard<std::mutex> guard(g_pcoLogLock);
    g_pcoLog += expression + "|" + text + "\n";
}

// A soldier's network state reduced to what the position relies on: it
// writes a set number of bits (alternating 1, 0) and reads back as many as
// it is told, recording what it saw.
class StandInSoldierState final : public core::RefCounted<game::Networkable> {
public:
    void* queryInterface(int id) override
    {
        return id == core::kIdRefCounted || id == game::kIdNetworkable ? static_cast<game::NetworkableBase*>(this)
                                                                        : nullptr;
    }
    void attach(world::IObject* object) override { owner = object; }
    bool captureState(std::uint32_t& mask) override
    {
        mask |= captureBits;
        ++captures;
        return true;
    }
    bool writeUpdate(net::BitStream& s, game::ReferenceStateBuffer*, unsigned mask, int mode) override
    {
        writtenMask = mask;
        writtenMode = mode;
        for (std::uint32_t i = 0; i < bitsToWrite; ++i)
            s.writeBool((i & 1) == 0);
        if (s.hasError()) {
            s.clearError();
            return false;
        }
        return true;
    }
    bool readUpdate(net::BitStream& s, float, bool, game::ReferenceStateBuffer*, int) override
    {
        read.clear();
        for (std::uint32_t i = 0; i < bitsToRead; ++i)
            read.push_back(s.readBool());
        if (s.hasError()) {
            s.clearError();
            return false;
        }
        return true;
    }

    std::uint32_t captureBits = 0;
    int captures = 0;
    std::uint32_t bitsToWrite = 0;
    std::uint32_t bitsToRead = 0;
    unsigned writtenMask = 0;
    int writtenMode = 0;
    std::vector<bool> read;

private:
    ~StandInSoldierState() override = default;
};

// A seat: fire groups of weapons with an active one each, a ducking flag,
// and optionally a soldier using his own weapon there.
class StandInSeat final : public worldtest::NeutralControlObject {
public:
    StandInSeat() : NeutralControlObject(nullptr) {}
    void* queryInterface(int id) override { return NeutralControlObject::queryInterface(id); }
    const std::vector<world::IObject*>& getWeapons(int group) override { return groups[group]; }
    const std::vector<world::IObject*>& getAllWeapons() override { return all; }
    world::IObject* getWeapon(int group) override { return active[group]; }
    void setActiveWeapon(world::IObject* weapon, int group) override
    {
        active[group] = weapon;
        ++selections;
    }
    bool hasVisibleSoldier() override { return soldier != nullptr; }
    world::IObject* getOccupyingSoldier() override { return soldier; }
    bool isDucking() override { return ducking; }
    void setDucking(bool value) override { ducking = value; }

    // Gives each group n weapons (objects of their own).
    void arm(int perGroup)
    {
        for (auto& group : groups)
            for (int i = 0; i < perGroup; ++i) {
                group.push_back(new worldtest::CountingObject(nullptr));
                all.push_back(group.back());
            }
    }

    std::vector<world::IObject*> groups[3];
    std::vector<world::IObject*> all;
    world::IObject* active[3] = {};
    bool ducking = false;
    world::IObject* soldier = nullptr;
    int selections = 0;

protected:
    ~StandInSeat() override
    {
        for (world::IObject* w : all)
            w->release();
    }
};

class PcoNetworkableTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (game::PlayerControlObjectNetworkable* n : made)
            n->release();
        for (world::IObject* o : objects)
            o->release();
    }
    game::PlayerControlObjectNetworkable* attach(world::IObject* position)
    {
        auto* n = new game::PlayerControlObjectNetworkable();
        n->attach(position);
        made.push_back(n);
        return n;
    }
    StandInSeat* seat(int weaponsPerGroup)
    {
        auto* s = new StandInSeat();
        s->arm(weaponsPerGroup);
        objects.push_back(s);
        return s;
    }
    // A soldier object carrying a stand-in state as its networkable.
    world::IObject* soldier(StandInSoldierState*& state)
    {
        auto* object = new worldtest::CountingObject(nullptr);
        state = new StandInSoldierState();
        state->attach(object);
        object->setExtension(world::kExtNetworkable, static_cast<game::NetworkableBase*>(state));
        state->release();
        objects.push_back(object);
        return object;
    }
    // Captures and writes the server side; the written bits are kept in out.
    bool write(game::PlayerControlObjectNetworkable* from, int mode, std::uint32_t* captured = nullptr)
    {
        std::uint32_t mask = 0;
        from->captureState(mask);
        if (captured)
            *captured = mask;
        out.reset();
        markerEnd = 0;
        return from->writeUpdate(out, nullptr, mode == 3 ? 0xFFFFFFFFu : mask & from->getStateMask(mode), mode);
    }
    // Reads what write left, with a marker of 5 bits after it; true when the
    // read succeeded and the marker came out right (the reader stayed in
    // step).
    bool readBack(game::PlayerControlObjectNetworkable* to, int mode, float time = 100.0f)
    {
        // The marker goes on once per written update.
        if (out.getPosition() != markerEnd) {
            out.writeSignedInt(-13, 5);
            markerEnd = out.getPosition();
        }
        const std::uint32_t bits = markerEnd - 5;
        in.setReadBuffer(out.getData(), (out.getPosition() + 7) / 8);
        in.setMode(net::BitStream::kModeRead);
        const bool read = to->readUpdate(in, time, false, nullptr, mode);
        consumed = in.getPosition();
        return read && consumed == bits && in.readSignedInt(5) == -13;
    }

    net::BitStream out{512};
    net::BitStream in{nullptr, 0};
    std::uint32_t consumed = 0;
    std::uint32_t markerEnd = 0;
    std::vector<game::PlayerControlObjectNetworkable*> made;
    std::vector<world::IObject*> objects;
};

TEST_F(PcoNetworkableTest, WeaponPositionSendsActiveWeaponsAndTheClientTakesListedOnes)
{
    StandInSeat* server = seat(3);
    StandInSeat* client = seat(3);
    worldtest::NeutralPlayer driver("driver", 0, 1);
    client->occupant = &driver;
    auto* sn = attach(server);
    auto* cn = attach(client);

    // Group 0: its third weapon; group 1: none; group 2: a weapon from
    // another list (sent as none).
    server->active[0] = server->groups[0][2];
    server->active[2] = server->groups[0][1];
    server->ducking = true;
    std::uint32_t captured = 0;
    ASSERT_TRUE(write(sn, 2, &captured));
    EXPECT_EQ(captured, 0xFu);
    EXPECT_EQ(out.getPosition(), 4u + 3u * 4u + 1u);
    // The values on the wire: index + 1 in 4 bits each.
    in.setReadBuffer(out.getData(), (out.getPosition() + 7) / 8);
    EXPECT_EQ(in.readUInt(4), 0xFu);
    EXPECT_EQ(in.readUInt(4), 3u);
    EXPECT_EQ(in.readUInt(4), 0u);
    EXPECT_EQ(in.readUInt(4), 0u);

    ASSERT_TRUE(readBack(cn, 2));
    EXPECT_EQ(client->active[0], client->groups[0][2]);
    EXPECT_EQ(client->active[1], nullptr);
    EXPECT_EQ(client->active[2], nullptr);
    EXPECT_EQ(client->selections, 1);
    EXPECT_TRUE(client->ducking);

    // Nothing changed: nothing to send.
    ASSERT_TRUE(write(sn, 2, &captured));
    EXPECT_EQ(captured, 0u);
    EXPECT_EQ(out.getPosition(), 4u);
}

TEST_F(PcoNetworkableTest, EmptyPositionTakesOnlyFullStateWrites)
{
    StandInSeat* server = seat(2);
    StandInSeat* client = seat(2);
    auto* sn = attach(server);
    auto* cn = attach(client);
    server->active[1] = server->groups[1][1];
    server->ducking = true;

    ASSERT_TRUE(write(sn, 2));
    ASSERT_TRUE(readBack(cn, 2));
    EXPECT_EQ(client->active[1], nullptr);
    EXPECT_FALSE(client->ducking);

    ASSERT_TRUE(write(sn, 3));
    ASSERT_TRUE(readBack(cn, 3, 200.0f));
    EXPECT_EQ(client->active[1], client->groups[1][1]);
    EXPECT_TRUE(client->ducking);
}

TEST_F(PcoNetworkableTest, WeaponValuesOutsideTheirRangeFailTheWriteOrTheRead)
{
    // The ninth weapon of a group does not fit the field.
    StandInSeat* server = seat(9);
    auto* sn = attach(server);
    server->active[0] = server->groups[0][8];
    EXPECT_FALSE(write(sn, 2));
    EXPECT_FALSE(out.hasError());

    // A received value above 8, or one past the client's list: refused or
    // ignored, the client's weapon stays.
    StandInSeat* client = seat(2);
    worldtest::NeutralPlayer driver("driver", 0, 1);
    client->occupant = &driver;
    client->active[0] = client->groups[0][0];
    auto* cn = attach(client);
    struct Row {
        std::uint32_t value;
        bool accepted;
    };
    for (const Row& row : {Row{12u, false}, Row{8u, true}, Row{3u, true}}) {
        out.reset();
        std::uint32_t groupZero = 1;
        out.writeBits(&groupZero, 4);
        std::uint32_t v = row.value;
        out.writeBits(&v, 4);
        EXPECT_EQ(readBack(cn, 2), row.accepted) << row.value;
        EXPECT_FALSE(in.hasError());
        EXPECT_EQ(client->active[0], client->groups[0][0]) << row.value;
    }
}

TEST_F(PcoNetworkableTest, HandWeaponPositionFramesTheSoldierUpdateByItsLength)
{
    StandInSoldierState* serverSoldier = nullptr;
    StandInSoldierState* clientSoldier = nullptr;
    StandInSeat* server = seat(0);
    StandInSeat* client = seat(0);
    StandInSeat* bare = seat(0);
    auto* sn = attach(server);
    auto* cn = attach(client);
    auto* bn = attach(bare);

    // No soldier with his weapon: exactly 11 zero bits, and the reader
    // reads nothing more.
    ASSERT_TRUE(write(sn, 2));
    ASSERT_EQ(out.getPosition(), 11u);
    in.setReadBuffer(out.getData(), 2);
    EXPECT_EQ(in.readUInt(11), 0u);
    ASSERT_TRUE(readBack(cn, 2));

    server->soldier = soldier(serverSoldier);
    client->soldier = soldier(clientSoldier);
    serverSoldier->captureBits = 0x40;
    serverSoldier->bitsToWrite = 37;
    clientSoldier->bitsToRead = 37;
    std::uint32_t captured = 0;
    ASSERT_TRUE(write(sn, 2, &captured));
    EXPECT_EQ(captured, 0x40u);
    EXPECT_EQ(serverSoldier->writtenMask, 0x40u);
    EXPECT_EQ(out.getPosition(), 11u + 37u);
    ASSERT_TRUE(readBack(cn, 2));
    ASSERT_EQ(clientSoldier->read.size(), 37u);
    EXPECT_TRUE(clientSoldier->read[0]);
    EXPECT_FALSE(clientSoldier->read[1]);

    // A receiver without that soldier passes over the bits.
    ASSERT_TRUE(readBack(bn, 2));

    // A soldier reading fewer bits than were sent leaves the stream after
    // all of them; one that wants more is held to its bits and refused.
    clientSoldier->bitsToRead = 20;
    EXPECT_TRUE(readBack(cn, 2));
    clientSoldier->bitsToRead = 40;
    EXPECT_FALSE(readBack(cn, 2));
    EXPECT_EQ(consumed, 11u + 37u);
    EXPECT_FALSE(in.hasError());

    // A length that passes the end of the data is refused.
    out.reset();
    std::uint32_t length = 600;
    out.writeBits(&length, 11);
    in.setReadBuffer(out.getData(), 4);
    EXPECT_FALSE(bn->readUpdate(in, 300.0f, false, nullptr, 2));
    EXPECT_FALSE(in.hasError());
}

TEST_F(PcoNetworkableTest, SoldierUpdateOfElevenBitsLengthOrMoreFailsWithAReport)
{
    g_pcoLog.clear();
    core::setDebugCallback(core::DLLog, &pcoTestCollectLog, nullptr);
    StandInSoldierState* state = nullptr;
    StandInSeat* server = seat(0);
    server->soldier = soldier(state);
    auto* sn = attach(server);
    struct Row {
        std::uint32_t bits;
        bool written;
    };
    for (const Row& row : {Row{2047u, true}, Row{2048u, false}}) {
        state->bitsToWrite = row.bits;
        EXPECT_EQ(write(sn, 2), row.written) << row.bits;
        EXPECT_FALSE(out.hasError());
    }
    core::setDebugCallback(core::DLLog, nullptr, nullptr);
    std::lock_guard<std::mutex> guard(g_pcoLogLock);
    EXPECT_EQ(g_pcoLog, "bitSize < (1 << SoldierMaxNumBitsPerNetUpdate)|too many bits written to network by soldier "
                        "sitting in vehicle (handweapon active), numBits:2048\n");
}

} // namespace
